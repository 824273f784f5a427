// orvane's start-up as a process (startup_app: the real start-up with its
// message boxes and modal run reported, see there), started from a copy in a
// folder of the test's own, so that the settings file beside the program is
// the test's too:
//
//  - argument 1 is the settings file, whatever it looks like, and nothing
//    after it has an effect, not even the toolkit's own options;
//  - the warnings before the dialog: a missing file, a file that does not load;
//  - the close box ends with IDCANCEL and status 255, Apply with 0.
#include "QIVSettingHelper.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::FolderEntries;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {

// The file every row starts on: a small valid file in a shape the program
// would never write, so that any save shows.
const QByteArray kStartText = "[Timing]\nVSSP = 7\n";
const QByteArray kGarbage = "[Timing]\nVSSP = 7\ngarbage\n";

struct Outcome {
    bool finished = false;
    int status = -1;
    QStringList messages;
    QStringList dialogs;
    QStringList results;
    QString errors;
    QString Describe() const {
        return QStringLiteral("status %1; messages %2; dialogs %3; results %4; stderr: %5")
            .arg(finished ? QString::number(status) : QStringLiteral("(crashed or hung)"),
                 messages.join(QLatin1String(" | ")), dialogs.join(QLatin1String(" | ")),
                 results.join(QLatin1String(" | ")), errors);
    }
};

// A message as startup_app reports it.
QString Escaped(QString text) {
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void argumentOneIsTheFile_data();
    void argumentOneIsTheFile();
    void missingFile_data();
    void missingFile();
    void fileThatDoesNotLoad_data();
    void fileThatDoesNotLoad();
    void closeBoxAndApply_data();
    void closeBoxAndApply();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Bin(const QString& name = {}) const { return QDir(m_dir->filePath("bin")).filePath(name); }
    QString Cwd(const QString& name = {}) const { return QDir(m_dir->filePath("cwd")).filePath(name); }
    // The settings file a start without argument opens, as the program names it.
    QString DefaultPath() const { return QDir(QFileInfo(Bin()).canonicalFilePath()).filePath("QIVGenerator.qiv"); }
    Outcome Start(const QStringList& arguments, const QByteArray& end = "close") const;
};

void TestStartup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath("bin"));
    QVERIFY(QDir(m_dir->path()).mkpath("cwd"));
    QVERIFY(QFile::copy(QStringLiteral(ORVANE_STARTUP_APP), Bin("orvane")));
}

Outcome TestStartup::Start(const QStringList& arguments, const QByteArray& end) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORVANE_STARTUP_END", QString::fromLatin1(end));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(Cwd());
    process.start(Bin("orvane"), arguments);
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    } else {
        outcome.finished = process.exitStatus() == QProcess::NormalExit;
        outcome.status = process.exitCode();
    }
    outcome.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("message: "))) outcome.messages << line.mid(9);
        if (line.startsWith(QLatin1String("dialog: "))) outcome.dialogs << line.mid(8);
        if (line.startsWith(QLatin1String("result: "))) outcome.results << line.mid(8);
    }
    return outcome;
}

void TestStartup::argumentOneIsTheFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");  // in the working folder
    // Names of the toolkit's options are names of files like any other.
    QTest::newRow("-reverse as argument 1") << QStringList{"-reverse"} << "-reverse";
    QTest::newRow("-style as argument 1") << QStringList{"-style", "fusion"} << "-style";
    QTest::newRow("-platform as argument 1") << QStringList{"-platform", "offscreen"} << "-platform";
    QTest::newRow("-session as argument 1") << QStringList{"-session", "s.qiv"} << "-session";
    // Nothing after argument 1 has an effect: no right-to-left layout, no
    // other platform (one that does not exist would end the program).
    QTest::newRow("-reverse after the file") << QStringList{"s.qiv", "-reverse"} << "s.qiv";
    QTest::newRow("-platform after the file") << QStringList{"s.qiv", "-platform", "no-such-platform"} << "s.qiv";
    QTest::newRow("more options after the file")
        << QStringList{"s.qiv", "-display", ":99", "-session", "x", "-qwindowtitle", "T", "-reverse"} << "s.qiv";
    QTest::newRow("another file after the file") << QStringList{"s.qiv", "other.qiv"} << "s.qiv";
}

void TestStartup::argumentOneIsTheFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QVERIFY(WriteFile(Cwd(file), kStartText));
    const Outcome outcome = Start(arguments);
    QVERIFY2(outcome.finished, qPrintable(outcome.Describe()));
    QVERIFY2(outcome.messages.isEmpty(), qPrintable(outcome.Describe()));
    QCOMPARE(outcome.dialogs, QStringList{"rtl=0 path=" + file});
    QCOMPARE(outcome.results, QStringList{"2"});
    QCOMPARE(outcome.status, 255);
    QCOMPARE(ReadAll(Cwd(file)), kStartText);
    QCOMPARE(FolderEntries(Cwd()), QStringList{file});
}

void TestStartup::missingFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");  // "" for the default path
    QTest::newRow("no argument, nothing beside the program") << QStringList{} << QString();
    QTest::newRow("an empty argument") << QStringList{""} << "";
    QTest::newRow("a relative path") << QStringList{"sub/none.qiv"} << "sub/none.qiv";
    QTest::newRow("an absolute path") << QStringList{"/nonexistent/none.qiv"} << "/nonexistent/none.qiv";
}

// A warning naming the file, no dialog, status 255 and no file created.
void TestStartup::missingFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);
    if (arguments.isEmpty()) shown = DefaultPath();
    const Outcome outcome = Start(arguments);
    QVERIFY2(outcome.finished, qPrintable(outcome.Describe()));
    QCOMPARE(outcome.messages, QStringList{Escaped("File does not exist.\r\n[" + shown + "]")});
    QVERIFY2(outcome.dialogs.isEmpty(), qPrintable(outcome.Describe()));
    QCOMPARE(outcome.status, 255);
    QCOMPARE(FolderEntries(Cwd()), QStringList{});
    QCOMPARE(FolderEntries(Bin()), QStringList{"orvane"});
}

void TestStartup::fileThatDoesNotLoad_data() {
    QTest::addColumn<bool>("noArgument");     // start on the default file itself
    QTest::addColumn<QByteArray>("beside");   // the default file; null: none
    QTest::addColumn<bool>("defaultShown");   // false: the built-in defaults
    QTest::addColumn<QByteArray>("bad");      // the file named as argument 1
    QTest::addColumn<QString>("reason");      // what the message says after the file name
    const QString line3 = QStringLiteral(", line 3: ");
    QTest::newRow("the default file loads") << false << kStartText << true << kGarbage << line3;
    QTest::newRow("no default file") << false << QByteArray() << false << kGarbage << line3;
    QTest::newRow("the default file does not load either") << false << kGarbage << false << kGarbage << line3;
    QTest::newRow("the default file itself does not load") << true << kGarbage << false << kGarbage << line3;
    // An empty file is no settings file, not a file of built-in values.
    const QString empty = QStringLiteral(": holds no settings");
    QTest::newRow("an empty file") << false << kStartText << true << QByteArray("") << empty;
    QTest::newRow("comments only") << false << kStartText << true << QByteArray("; Orvane settings\n\n") << empty;
    QTest::newRow("the default file itself is empty") << true << QByteArray("") << false << kGarbage << empty;
}

// The warning names the file and the reason, and says which settings the
// dialog shows; closing then leaves both files as they were.
void TestStartup::fileThatDoesNotLoad() {
    QFETCH(bool, noArgument);
    QFETCH(QByteArray, beside);
    QFETCH(bool, defaultShown);
    QFETCH(QByteArray, bad);
    QFETCH(QString, reason);
    if (!beside.isNull()) QVERIFY(WriteFile(Bin("QIVGenerator.qiv"), beside));
    QStringList arguments;
    if (!noArgument) {
        QVERIFY(WriteFile(Cwd("bad.qiv"), bad));
        arguments << "bad.qiv";
    }
    const Outcome outcome = Start(arguments);
    QVERIFY2(outcome.finished, qPrintable(outcome.Describe()));
    QCOMPARE(outcome.messages.size(), 1);
    const QString message = outcome.messages.constFirst();
    const QString file = noArgument ? DefaultPath() : QStringLiteral("bad.qiv");
    QVERIFY2(message.startsWith(Escaped("The settings file could not be loaded:\n" + file + reason)),
             qPrintable(message));
    const QString shows = defaultShown ? "The dialog shows the default settings file (" + DefaultPath() + ")."
                                       : QStringLiteral("The dialog shows the built-in defaults.");
    QVERIFY2(message.contains(shows), qPrintable(message));
    QCOMPARE(outcome.results, QStringList{"2"});
    QCOMPARE(outcome.status, 255);
    if (!noArgument) QCOMPARE(ReadAll(Cwd("bad.qiv")), bad);
    if (!beside.isNull()) QCOMPARE(ReadAll(Bin("QIVGenerator.qiv")), beside);
}

void TestStartup::closeBoxAndApply_data() {
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("close box") << QByteArray("close") << 2 << 255;
    QTest::newRow("Apply") << QByteArray("apply") << 1 << 0;
}

// The close box during the real modal run is Cancel: a regression here would
// turn Cancel into "applied" for a launcher that reads the status.
void TestStartup::closeBoxAndApply() {
    QFETCH(QByteArray, end);
    QFETCH(int, code);
    QFETCH(int, status);
    QVERIFY(WriteFile(Cwd("s.qiv"), kStartText));
    const Outcome outcome = Start({Cwd("s.qiv")}, end);
    QVERIFY2(outcome.finished, qPrintable(outcome.Describe()));
    QVERIFY2(outcome.messages.isEmpty(), qPrintable(outcome.Describe()));
    QCOMPARE(outcome.results, QStringList{QString::number(code)});
    QCOMPARE(outcome.status, status);
    const QByteArray after = ReadAll(Cwd("s.qiv"));
    if (status != 0) {
        QCOMPARE(after, kStartText);
    } else {
        QVERIFY(after != kStartText);
        CQIVSettingHelper written;
        QCOMPARE(written.LoadFrom(QFile::encodeName(Cwd("s.qiv")).constData(), nullptr, 0), 0);
        QCOMPARE(written.nVSSP, 7);
    }
    QCOMPARE(FolderEntries(Cwd()), QStringList{"s.qiv"});
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
