// Every file of the fuzzer's seed corpus and of its regressions keeps the
// parser's properties (settings_roundtrip.h): a refused file leaves the record
// alone and says why; an accepted one survives a save and a load unchanged.
#include "settings_roundtrip.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestFuzzRegress : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegress::replay_data() {
    QTest::addColumn<QString>("path");
    for (const char* folder : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(ORVANE_FUZZ_DIR "/") + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + name)) << dir.filePath(name);
    }
}

void TestFuzzRegress::replay() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    const std::string failure =
        fuzzcheck::CheckRoundTrip(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QVERIFY2(failure.empty(), failure.c_str());
}

QTEST_GUILESS_MAIN(TestFuzzRegress)
#include "tst_fuzzregress.moc"
