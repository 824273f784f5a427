// orvane-cli lint, show --json and export over inputs no one should write:
// the fuzzer's seed corpus (and the inputs it once found a fault with) and
// settings files with every timing value at the ends of its type, clocks of
// 0 and 1e300 and a data rate of 0. Every run must end by itself, within the
// time limit, with a status the command documents, and its JSON must parse.
// The sanitized suite runs this too, so a sanitizer report fails it there.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Settings with the ten timing values all at `timing`, the clock at `pclk`
// MHz, the rate at `rate` Mbps and the lane index at `lane`.
QByteArray Extreme(const QByteArray& timing, const QByteArray& pclk, const QByteArray& rate,
                   const QByteArray& lane = "3", const QByteArray& size = "960") {
    QByteArray text = "[File]\nFormat = 1\n[ActiveVideo]\nWidth = " + size + "\nHeight = " + size + "\n[Timing]\n";
    for (const char* key : {"VSSP", "VSPP", "HSSP", "HSPP", "HSIP", "HSPR", "DESP", "DEPP", "DEIP", "DEPR"})
        text += QByteArray(key) + " = " + timing + "\n";
    text += "PclkMHz = " + pclk + "\n[MIPI]\nDataRateMbps = " + rate + "\nLaneIndex = " + lane + "\n";
    return text;
}

// The commands run over every input, with the exit statuses they may end with
// (0 fine, 1 a finding or nothing to export, 2 the file did not load).
const QList<QStringList> kCommands{
    {"lint", "%F"}, {"lint", "%F", "--json", "--strict"}, {"show", "%F", "--json"},
    {"export", "%F", "--dt"}, {"export", "%F", "--json"}};

}  // namespace

class TestCliBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void commandsEndWell_data();
    void commandsEndWell();

private:
    QTemporaryDir m_dir;
};

void TestCliBadInput::initTestCase() { QVERIFY(m_dir.isValid()); }

void TestCliBadInput::commandsEndWell_data() {
    QTest::addColumn<QString>("path");
    for (const char* folder : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(ORVANE_FUZZ_DIR "/") + QLatin1String(folder));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(QLatin1String(folder) + '/' + file.fileName())) << file.filePath();
    }

    const QList<QPair<const char*, QByteArray>> extremes{
        {"timing -2147483648", Extreme("-2147483648", "148.5", "800")},
        {"timing 0", Extreme("0", "148.5", "800")},
        {"timing 2147483647", Extreme("2147483647", "148.5", "800")},
        {"timing 2147483647, 1 lane, RGB888-sized", Extreme("2147483647", "148.5", "800", "0", "2147483647")},
        {"timing -2147483648, sizes -2147483648", Extreme("-2147483648", "148.5", "800", "3", "-2147483648")},
        {"PCLK 0", Extreme("1000", "0", "800")},
        {"PCLK 1e300", Extreme("1000", "1e300", "800")},
        {"PCLK 1e300, timing 2147483647", Extreme("2147483647", "1e300", "800")},
        {"PCLK 1e300, timing 1, rate 1e-300", Extreme("1", "1e300", "1e-300")},
        {"PCLK -1e300", Extreme("1000", "-1e300", "800")},
        {"rate 0", Extreme("1000", "148.5", "0")},
        {"rate 0, timing 0, PCLK 0", Extreme("0", "0", "0")},
        {"rate 1e300", Extreme("1000", "148.5", "1e300")},
        {"rate 1e300, timing 2147483647, PCLK 1e-300", Extreme("2147483647", "1e-300", "1e300")},
        {"lane index -2147483648", Extreme("1000", "148.5", "800", "-2147483648")},
        {"lane index 2147483647", Extreme("1000", "148.5", "800", "2147483647")},
    };
    for (const auto& [name, text] : extremes) {
        const QString path = m_dir.filePath(QString::fromLatin1(name).replace(' ', '_') + ".qiv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        QTest::newRow(name) << path;
    }
}

void TestCliBadInput::commandsEndWell() {
    QFETCH(QString, path);
    for (QStringList args : kCommands) {
        args.replaceInStrings(QStringLiteral("%F"), path);
        const QString what = args.join(' ');
        QProcess process;
        process.start(QStringLiteral(ORVANE_CLI_PATH), args);
        QVERIFY2(process.waitForStarted(10000), qPrintable(what));
        QVERIFY2(process.waitForFinished(60000), qPrintable(what + ": still running after 60 s"));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(what + ": crashed"));
        const int status = process.exitCode();
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(status == 0 || status == 1 || status == 2,
                 qPrintable(what + QStringLiteral(": exit status %1: ").arg(status) + QString::fromUtf8(err)));
        const QByteArray out = process.readAllStandardOutput();
        if (status == 2) {
            QVERIFY2(out.isEmpty() && !err.isEmpty(), qPrintable(what));
            continue;
        }
        // A load that worked prints something; JSON must be JSON.
        const bool exportRefused = args.front() == QLatin1String("export") && status == 1;
        QVERIFY2(exportRefused ? out.isEmpty() && !err.isEmpty() : !out.isEmpty(), qPrintable(what));
        if (args.contains(QStringLiteral("--json")) && !exportRefused) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
            QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(),
                     qPrintable(what + ": " + error.errorString() + "\n" + QString::fromUtf8(out)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliBadInput)
#include "tst_cli_badinput.moc"
