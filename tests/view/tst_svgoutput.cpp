// The SVG writer module: found in the first place that has it, and where it
// cannot be loaded, a message that names each place looked in, never a crash.
#include "SvgOutput.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace timingview;

class TestSvgOutput : public QObject {
    Q_OBJECT

private slots:
    void notLoaded_data();
    void notLoaded();
    void firstThatLoads();
};

void TestSvgOutput::notLoaded_data() {
    QTest::addColumn<QStringList>("names");  // in a fresh folder; "text:" makes a text file of that name
    QTest::addColumn<QStringList>("said");
    QTest::newRow("nowhere to look") << QStringList{} << QStringList{"nowhere to look"};
    QTest::newRow("missing") << QStringList{"orvane-svg.so"} << QStringList{"no ", "orvane-svg.so"};
    QTest::newRow("not a library") << QStringList{"text:orvane-svg.so"} << QStringList{"orvane-svg.so"};
    QTest::newRow("missing, then not a library")
        << QStringList{"a/orvane-svg.so", "text:orvane-svg.so"} << QStringList{"no ", "a/orvane-svg.so", "; "};
}

void TestSvgOutput::notLoaded() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, said);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList candidates;
    for (QString name : names) {
        const bool text = name.startsWith(QLatin1String("text:"));
        name.remove(QLatin1String("text:"));
        const QString path = folder.filePath(name);
        if (text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a library\n");
        }
        candidates << path;
    }
    QString error;
    QVERIFY(!LoadSvgWriter(candidates, error));
    QVERIFY2(error.startsWith(QLatin1String("the SVG writer could not be loaded: ")), qPrintable(error));
    for (const QString& part : said) QVERIFY2(error.contains(part), qPrintable(error));
}

// A place without the module is passed over for the next; the module writes
// the picture its caller paints.
void TestSvgOutput::firstThatLoads() {
    QString error;
    const SvgWrite write =
        LoadSvgWriter(QStringList{QStringLiteral("/nonexistent/orvane-svg.so")} + SvgModuleCandidates(), error);
    QVERIFY2(write, qPrintable(error));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    const QSize size(40, 30);
    const QString title = QStringLiteral("Timing picture");
    const QString description = QStringLiteral("a test");
    const SvgPaint paint = [](QPainter& painter, void*) { painter.drawText(QPointF(5, 20), QStringLiteral("HSPP")); };
    QVERIFY(write(&buffer, &size, &title, &description, paint, nullptr));
    for (const char* part : {"<svg", "viewBox=\"0 0 40 30\"", "<title>Timing picture</title>", "HSPP"})
        QVERIFY2(bytes.contains(part), bytes.constData());
}

QTEST_MAIN(TestSvgOutput)
#include "tst_svgoutput.moc"
