// A power cut at any moment of a save leaves the previous or the new settings
// file, whole; what it may leave beside it is a temporary file.
//
// Each save runs once under strace. The recorder (SaveTrace.h) turns the
// trace into the operations on the file's folder, and every state that a
// power cut could leave on the disk (CrashStates.h) is written to a scratch
// folder and loaded with the settings library. Saves done the way they must
// not be show that the check finds the states that lose data.
#include "CrashStates.h"
#include "SaveRecords.h"
#include "SaveTrace.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace reliability;
using namespace testsupport;

namespace {

const QString kStrace = QStringLiteral(ORVANE_STRACE);
const QString kHelper = QStringLiteral(ORVANE_SAVE_HELPER);
const QString kCli = QStringLiteral(ORVANE_CLI_PATH);
const QString kFileName = QStringLiteral("settings.qiv");
// At most 2^16 states at one crash point; the saves here leave far fewer
// operations unflushed at once.
constexpr int kMaxUnflushed = 16;
// Losses quoted in a report.
constexpr int kLossesShown = 3;

unsigned CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Runs a program under strace in `workingFolder` and reads the trace.
bool Trace(const QStringList& command, const QString& workingFolder, QByteArray& trace, QString& error) {
    QTemporaryDir logs;
    if (!logs.isValid()) {
        error = QStringLiteral("no folder for the trace");
        return false;
    }
    const QString log = logs.filePath(QStringLiteral("trace"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer stops the process with ptrace when it exits, which cannot
    // work under strace; the other saving tests run the same programs
    // untraced, with the leak check.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : asan + QStringLiteral(":detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(kStrace, StraceArguments(log) + command);
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        error = QStringLiteral("strace did not run: %1").arg(process.errorString());
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral(
                    "the traced run failed (exit status %1). Where strace cannot trace (\"Operation "
                    "not permitted\"), ptrace must be allowed, in a container too. Its messages:\n%2")
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the trace: %1").arg(file.errorString());
        return false;
    }
    trace = file.readAll();
    return true;
}

// The record that the state's settings file holds, loaded from `scratch`, or
// nothing with the reason.
std::optional<QByteArray> LoadState(const FolderFiles& files, const QString& scratch, QString& why) {
    QDir dir(scratch);
    for (const QString& entry : FolderEntries(scratch)) dir.remove(entry);
    for (const auto& [name, body] : files) {
        const QString path = dir.filePath(QFile::decodeName(name));
        if (!WriteFile(path, body.data) || ::chmod(Name(path).constData(), body.mode & 0777) != 0) {
            why = QStringLiteral("cannot write %1 in the scratch folder").arg(path);
            return std::nullopt;
        }
    }
    if (!files.count(Name(kFileName))) {
        why = QStringLiteral("%1 is gone").arg(kFileName);
        return std::nullopt;
    }
    CQIVSettingHelper loaded;
    if (loaded.LoadFrom(Name(dir.filePath(kFileName)).constData(), nullptr, 0) != 0) {
        why = QStringLiteral("%1 does not load: %2")
                  .arg(kFileName, QString::fromStdString(CQIVSettingHelper::LastError()));
        return std::nullopt;
    }
    return Bytes(loaded);
}

QByteArray Key(const FolderFiles& files) {
    QByteArray key;
    for (const auto& [name, body] : files)
        key += name + '\0' + QByteArray::number(body.mode) + '\0' + QByteArray::number(body.data.size()) +
               '\0' + body.data;
    return key;
}

QString Listed(const FolderFiles& files) {
    QStringList list;
    for (const auto& [name, body] : files)
        list.append(QStringLiteral("%1 (%2 bytes, mode %3)")
                        .arg(QString::fromUtf8(name))
                        .arg(body.data.size())
                        .arg(body.mode, 4, 8, QLatin1Char('0')));
    return list.join(QLatin1String(", "));
}

struct Verdict {
    CrashCounts counts;
    qint64 distinct = 0;       // different folder states among them
    qint64 losing = 0;         // states that hold neither the old nor the new settings
    qint64 undone = 0;         // states after the save returned that are as before the save
    qint64 withLeftovers = 0;  // states with a file beside the settings file that was not there before
    QStringList losses;        // the first few of each, described
    QStringList undoings;
};

// One save in a folder of its own: traced, recorded, and every crash state
// judged against the settings before and after.
class SaveUnderTest {
public:
    bool Prepare(bool fileExists, QString& error) {
        if (!m_root.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        // The recorder compares paths as the programs spell them: no symlink
        // in the way.
        m_rootPath = QFileInfo(m_root.path()).canonicalFilePath();
        folder = m_rootPath + QStringLiteral("/save");
        m_scratch = m_rootPath + QStringLiteral("/replay");
        path = folder + QLatin1Char('/') + kFileName;
        if (!QDir().mkdir(folder) || !QDir().mkdir(m_scratch)) {
            error = QStringLiteral("cannot make the folders");
            return false;
        }
        if (fileExists) {
            const CQIVSettingHelper old = RecordA();
            if (old.SaveTo(Name(path).constData()) != 0) {
                error = QString::fromStdString(CQIVSettingHelper::LastError());
                return false;
            }
            m_before = Bytes(old);
        }
        return ReadFolder(folder, m_beforeFolder, error);
    }

    // Runs the save under the recorder and checks that the recording, replayed
    // whole, gives exactly the folder that the save left.
    bool Record(const QStringList& command, QString& error) {
        QByteArray trace;
        if (!Trace(command, m_rootPath, trace, error)) return false;
        if (!RecordSave(trace, folder, m_rootPath, CurrentUmask(), m_beforeFolder, recording, error)) {
            error = QStringLiteral("the recorder refused the trace: ") + error;
            return false;
        }
        FolderState after;
        if (!ReadFolder(folder, after, error)) return false;
        FolderState replayed = recording.start;
        for (const FsOp& op : recording.ops) Apply(op, replayed);
        if (FilesOf(replayed) != FilesOf(after)) {
            error = QStringLiteral("the recording replayed whole gives %1, the save left %2")
                        .arg(Listed(FilesOf(replayed)), Listed(FilesOf(after)));
            return false;
        }
        QString why;
        const std::optional<QByteArray> saved = LoadState(FilesOf(after), m_scratch, why);
        if (!saved) {
            error = QStringLiteral("the save left no settings: ") + why;
            return false;
        }
        m_after = *saved;
        return true;
    }

    bool Judge(Verdict& verdict, QString& error) const {
        QHash<QByteArray, Outcome> seen;
        const auto visit = [&](const CrashState& state) {
            for (const auto& [name, body] : state.files) {
                if (name != Name(kFileName) && !m_beforeFolder.names.count(name)) {
                    ++verdict.withLeftovers;
                    break;
                }
            }
            const QByteArray key = Key(state.files);
            auto found = seen.find(key);
            if (found == seen.end()) {
                ++verdict.distinct;
                found = seen.insert(key, Examine(state.files));
            }
            if (!found->loss.isEmpty()) {
                ++verdict.losing;
                if (verdict.losses.size() < kLossesShown)
                    verdict.losses.append(Describe(recording, state) + QLatin1String(":\n    ") +
                                          found->loss);
            } else if (!found->isNew && state.point == static_cast<int>(recording.ops.size())) {
                // Once the save has returned, the new settings must survive too.
                ++verdict.undone;
                if (verdict.undoings.size() < kLossesShown)
                    verdict.undoings.append(Describe(recording, state) +
                                            QLatin1String(":\n    the save had returned, yet ") + kFileName +
                                            QLatin1String(" is as it was before the save"));
            }
        };
        return ForEachCrashState(recording, kMaxUnflushed, visit, verdict.counts, error);
    }

    QString Report(const Verdict& verdict) const {
        int flushes = 0;
        QStringList ops;
        for (const FsOp& op : recording.ops) {
            flushes += IsFlush(op) ? 1 : 0;
            ops.append(QStringLiteral("  %1. %2").arg(ops.size() + 1).arg(op.what));
        }
        return QStringLiteral(
                   "%1 calls traced, %2 operations on the folder (%3 flushes); %4 crash states checked "
                   "(%5 distinct, %6 crash points, at most %7 operations unflushed at once): %8 lose "
                   "data, %9 undo the save after it returned, %10 leave a temporary file\n")
                   .arg(recording.calls)
                   .arg(recording.ops.size())
                   .arg(flushes)
                   .arg(verdict.counts.states)
                   .arg(verdict.distinct)
                   .arg(verdict.counts.points)
                   .arg(verdict.counts.mostUnflushed)
                   .arg(verdict.losing)
                   .arg(verdict.undone)
                   .arg(verdict.withLeftovers) +
               ops.join(QLatin1Char('\n'));
    }

    QString folder;
    QString path;
    SaveRecording recording;

private:
    struct Outcome {
        QString loss;  // what the state loses; empty when nothing
        bool isNew = false;
    };

    // Nothing is lost when the state's settings file holds exactly the old or
    // exactly the new settings (or, before a first save, is not there yet).
    Outcome Examine(const FolderFiles& files) const {
        if (!m_before && !files.count(Name(kFileName))) return {};
        QString why;
        const std::optional<QByteArray> loaded = LoadState(files, m_scratch, why);
        if (!loaded) return {why};
        if (*loaded == m_after) return {QString(), true};
        if (m_before && *loaded == *m_before) return {};
        return {QStringLiteral("%1 holds neither the old nor the new settings").arg(kFileName)};
    }

    QTemporaryDir m_root;
    QString m_rootPath;
    QString m_scratch;
    FolderState m_beforeFolder;
    std::optional<QByteArray> m_before;
    QByteArray m_after;
};

QByteArray Hex(const QByteArray& text) {
    QByteArray out = "\"";
    for (const char c : text)
        out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    return out + '"';
}

}  // namespace

class TestPowerLoss : public QObject {
    Q_OBJECT
private slots:
    void recorderRefusesWhatItDoesNotModel_data();
    void recorderRefusesWhatItDoesNotModel();
    void saveSurvivesPowerCut_data();
    void saveSurvivesPowerCut();
    void unsafeSaveLosesData_data();
    void unsafeSaveLosesData();
};

void TestPowerLoss::recorderRefusesWhatItDoesNotModel_data() {
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QString>("reason");
    const QByteArray file = Hex("/f/settings.qiv");
    QTest::newRow("unknown call") << QByteArray("fallocate(3, 0, 0, 4096) = 0")
                                  << "call fallocate is not known";
    QTest::newRow("unknown call that failed")
        << QByteArray("copy_file_range(3, NULL, 4, NULL, 10, 0) = -1 EBADF (Bad file descriptor)")
        << "call copy_file_range is not known";
    QTest::newRow("file outside the folder written")
        << "openat(AT_FDCWD, " + Hex("/elsewhere/settings.qiv") + ", O_WRONLY|O_CREAT|O_TRUNC, 0644) = 3"
        << "change to a file outside the folder";
    QTest::newRow("open flag not modelled")
        << "openat(AT_FDCWD, " + file + ", O_WRONLY|O_CREAT|O_DSYNC, 0644) = 3"
        << "open flag O_DSYNC";
    QTest::newRow("written data cut short by strace")
        << "openat(AT_FDCWD, " + file + ", O_WRONLY|O_CREAT, 0644) = 3\n100 write(3, " + Hex("; Orv") +
               "..., 4096) = 4096"
        << "does not hold in full";
    QTest::newRow("child process") << QByteArray(
                                          "clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|SIGCHLD, "
                                          "child_tidptr=0x7f0) = 101")
                                   << "child process";
    QTest::newRow("exchanging rename")
        << "renameat2(AT_FDCWD, " + file + ", AT_FDCWD, " + Hex("/f/b") + ", RENAME_EXCHANGE) = 0"
        << "rename flag RENAME_EXCHANGE";
}

// Anything the recorder cannot model stops it with the trace line, so that a
// save that starts doing something new is looked at rather than passed.
void TestPowerLoss::recorderRefusesWhatItDoesNotModel() {
    QFETCH(QByteArray, call);
    QFETCH(QString, reason);
    const QByteArray trace = "100 execve(" + Hex("/bin/save") + ", [" + Hex("save") +
                             "], 0x7ffc /* 3 vars */) = 0\n100 " + call + "\n";
    SaveRecording recording;
    QString error;
    QVERIFY(
        !RecordSave(trace, QStringLiteral("/f"), QStringLiteral("/"), 022, FolderState{}, recording, error));
    QVERIFY2(error.contains(reason) && error.contains(QLatin1String("line ")), qPrintable(error));
}

void TestPowerLoss::saveSurvivesPowerCut_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("library save over a file") << "library" << true;
    QTest::newRow("library save of a new file") << "library" << false;
    QTest::newRow("orvane-cli generate") << "generate" << true;
}

void TestPowerLoss::saveSurvivesPowerCut() {
    QFETCH(QString, program);
    QFETCH(bool, fileExists);
    SaveUnderTest save;
    QString error;
    QVERIFY2(save.Prepare(fileExists, error), qPrintable(error));
    const QStringList command =
        program == QLatin1String("library")
            ? QStringList{kHelper, QStringLiteral("save"), QStringLiteral("B"), save.path}
            : QStringList{kCli,      QStringLiteral("generate"),
                          save.path, "--width",
                          "1280",    "--height",
                          "720",     "--fps",
                          "60",      "--vblank",
                          "45"};
    QVERIFY2(save.Record(command, error), qPrintable(error));
    if (program == QLatin1String("library"))
        QCOMPARE(ReadAll(save.path), Formatted(RecordB()));
    else
        QVERIFY(ReadAll(save.path) != Formatted(RecordA()));

    Verdict verdict;
    QVERIFY2(save.Judge(verdict, error), qPrintable(error));
    qInfo("%s", qPrintable(save.Report(verdict)));
    QVERIFY2(verdict.losing == 0 && verdict.undone == 0,
             qPrintable((verdict.losses + verdict.undoings).join(QLatin1Char('\n'))));
}

void TestPowerLoss::unsafeSaveLosesData_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("no flush at all") << "no-flush";
    QTest::newRow("rename before the data's flush") << "rename-first";
}

// The same check over saves done the way they must not be: it finds the
// states in which the settings are lost.
void TestPowerLoss::unsafeSaveLosesData() {
    QFETCH(QString, how);
    SaveUnderTest save;
    QString error;
    QVERIFY2(save.Prepare(true, error), qPrintable(error));
    QVERIFY2(save.Record({kHelper, QStringLiteral("unsafe"), how, QStringLiteral("B"), save.path}, error),
             qPrintable(error));
    QCOMPARE(ReadAll(save.path), Formatted(RecordB()));

    Verdict verdict;
    QVERIFY2(save.Judge(verdict, error), qPrintable(error));
    qInfo("%s", qPrintable(save.Report(verdict)));
    QVERIFY2(verdict.losing > 0, "the check found no state that loses data");
    qInfo("for instance, %s", qPrintable(verdict.losses.front()));
}

QTEST_GUILESS_MAIN(TestPowerLoss)
#include "tst_powerloss.moc"
