// Saving is crash-safe: a process killed at any moment of a save leaves the
// previous or the new settings file, never a mix or a truncated file; what a
// kill may leave beside it is a complete copy under a temporary name, which
// does not get in the way of the next save. A save that runs out
// of space or meets a read-only file or folder fails with a message and
// leaves the previous file byte for byte.
//
// The saves run in save_helper child processes, so that they can be killed,
// limited in file size and run as an unprivileged user (the permission cases
// mean nothing to root, and CI runs as root).
#include "SaveRecords.h"
#include "TestFiles.h"
#include "TestSeed.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace reliability;
using namespace testsupport;

namespace {

const QString kHelper = QStringLiteral(ORVANE_SAVE_HELPER);
const QString kFileName = QStringLiteral("settings.qiv");

// Whether the folder's file system gives unnamed temporary files, which a
// killed save cannot leave behind.
bool HasUnnamedTemporaryFiles(const QString& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(Name(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

struct Run {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString error;  // stderr
};

Run RunHelper(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    run.finished = process.waitForStarted(30000) && process.waitForFinished(60000);
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

}  // namespace

class TestCrashSafe : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesOldOrNewFile();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void permissions_data();
    void permissions();
};

// The helper saves A, B, A, B, ... over one file; it is killed with SIGKILL
// after a random delay spread over several saves, and the file must then load
// as A or as B.
void TestCrashSafe::killedSaveLeavesOldOrNewFile() {
    constexpr int kKills = 200;
    const std::uint64_t seed = TestSeed("killedSaveLeavesOldOrNewFile");
    std::mt19937_64 random(seed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kFileName);
    const QByteArray name = Name(path);
    const CQIVSettingHelper a = RecordA();
    const CQIVSettingHelper b = RecordB();
    QVERIFY(Formatted(a).size() != Formatted(b).size());

    // Spread the kills over about four saves' time on this machine.
    QElapsedTimer timer;
    timer.start();
    constexpr int kTimedSaves = 6;
    for (int i = 0; i < kTimedSaves; ++i) QCOMPARE((i % 2 ? b : a).SaveTo(name.constData()), 0);
    const qint64 saveMicroseconds = qMax<qint64>(100, timer.nsecsElapsed() / 1000 / kTimedSaves);
    std::uniform_int_distribution<qint64> delays(0, 4 * saveMicroseconds);

    // On Linux the new file is written unnamed (O_TMPFILE); as the target
    // exists, it is then linked under "<file>.XXXXXX" and renamed over the
    // target. A kill between those two calls leaves that complete copy behind.
    // Where the file system has no unnamed files, the file is written under
    // that name from the start, and a kill may leave a partial one.
    const bool unnamedTemporaries = HasUnnamedTemporaryFiles(dir.path());
    const QRegularExpression temporaryName(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(kFileName) + "\\.[A-Za-z0-9]{6}"));
    int leftA = 0, leftB = 0;
    QSet<QString> leftBehind;
    for (int kill = 1; kill <= kKills; ++kill) {
        const qint64 delay = delays(random);
        const QString context =
            QStringLiteral("kill %1 after %2 us (seed %3)").arg(kill).arg(delay).arg(seed);

        // The helper's saves go over whatever earlier kills left in the folder.
        QProcess child;
        child.start(kHelper, {QStringLiteral("loop"), path});
        QVERIFY2(child.waitForStarted(30000), qPrintable(context + ": " + child.errorString()));
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(30000), qPrintable(context + ": the helper did not start saving"));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        QCOMPARE(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        QVERIFY2(child.waitForFinished(30000), qPrintable(context));
        // Still saving when it was killed: a save that failed ends the helper.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(context + ": the helper stopped by itself: " + child.readAllStandardError()));

        // The file, and any copy left behind after an unnamed write, holds
        // one whole record.
        for (const QString& entry : FolderEntries(dir.path())) {
            if (entry != kFileName) {
                QVERIFY2(temporaryName.match(entry).hasMatch(),
                         qPrintable(context + ": unexpected file " + entry));
                if (leftBehind.contains(entry)) continue;
                leftBehind.insert(entry);
                if (!unnamedTemporaries) continue;
            }
            CQIVSettingHelper loaded;
            const QByteArray entryName = Name(dir.filePath(entry));
            QVERIFY2(loaded.LoadFrom(entryName.constData(), nullptr, 0) == 0,
                     qPrintable(context + ": " + QString::fromStdString(CQIVSettingHelper::LastError())));
            const bool isA = Bytes(loaded) == Bytes(a);
            if (!isA && Bytes(loaded) != Bytes(b))
                QFAIL(qPrintable(context + ": " + entry + " holds neither record:\n" + ReadAll(dir.filePath(entry))));
            if (entry == kFileName) ++(isA ? leftA : leftB);
        }
    }
    qInfo("%d kills during saves: %d left record A, %d record B; %lld temporary file(s) left behind "
          "(unnamed temporary files %s)",
          kKills, leftA, leftB, static_cast<long long>(leftBehind.size()),
          unnamedTemporaries ? "available" : "not available");
    // Both records seen: the kills did land while the helper was saving.
    QVERIFY2(leftA > 0 && leftB > 0, qPrintable(QStringLiteral("seed %1").arg(seed)));

    // Whatever was left behind does not get in the way of the next save.
    QCOMPARE(b.SaveTo(name.constData()), 0);
    QCOMPARE(ReadAll(path), Formatted(b));
}

void TestCrashSafe::fileSizeLimit_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("fits");
    const qint64 size = Formatted(RecordB()).size();
    QTest::newRow("no room at all") << qint64(0) << false;
    QTest::newRow("room for 64 bytes") << qint64(64) << false;
    QTest::newRow("one byte short") << size - 1 << false;
    QTest::newRow("just enough") << size << true;
}

// A disk that fills up mid-save, made with the process's file size limit
// (which binds root too): the save fails with a message and the previous
// file keeps every byte.
void TestCrashSafe::fileSizeLimit() {
    QFETCH(qint64, limit);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kFileName);
    QCOMPARE(RecordA().SaveTo(Name(path).constData()), 0);
    const QByteArray previous = ReadAll(path);

    const Run run = RunHelper(kHelper, {QStringLiteral("save"), QStringLiteral("B"), path,
                                        QStringLiteral("--fsize-limit"), QString::number(limit)});
    QVERIFY2(run.finished && run.status == QProcess::NormalExit, qPrintable(run.error));
    QCOMPARE(FolderEntries(dir.path()), QStringList{kFileName});
    if (fits) {
        QCOMPARE(run.code, 0);
        QCOMPARE(ReadAll(path), Formatted(RecordB()));
        return;
    }
    QCOMPARE(run.code, 1);
    QCOMPARE(ReadAll(path), previous);
    QVERIFY2(run.error.startsWith("Cannot write " + path + ": "), qPrintable(run.error));
    QVERIFY2(run.error.contains("File too large"), qPrintable(run.error));
}

void TestCrashSafe::permissions_data() {
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("writable file and folder") << 0644 << true;
    QTest::newRow("read-only file") << 0444 << true;
    QTest::newRow("read-only folder") << 0644 << false;
    QTest::newRow("read-only file and folder") << 0444 << false;
    // A saved file keeps every bit, not only those Qt's permissions name.
    QTest::newRow("set-user-ID file") << 04755 << true;
    QTest::newRow("set-group-ID file") << 02750 << true;
    QTest::newRow("sticky file") << 01666 << true;
    QTest::newRow("owner-only file") << 0600 << true;
}

// The saving user may not write the file or the folder. Root may write
// anything, so as root the helper runs as "nobody" (setpriv); the file and
// the folder are then nobody's where they are meant to be writable. A save
// that succeeds keeps the file's mode bits exactly; one that fails changes
// neither the bytes nor the bits.
void TestCrashSafe::permissions() {
    QFETCH(int, fileMode);
    QFETCH(bool, folderWritable);
    const bool fileWritable = (fileMode & 0200) != 0;
    const bool root = ::geteuid() == 0;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY2(nobody, "no user nobody to drop privileges to");
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The unprivileged user must reach the helper and the case folder.
    QCOMPARE(::chmod(Name(dir.path()).constData(), 0755), 0);
    const QString helper = dir.filePath(QStringLiteral("save_helper"));
    QVERIFY(QFile::copy(kHelper, helper));
    QCOMPARE(::chmod(Name(helper).constData(), 0755), 0);

    const QString folder = dir.filePath(QStringLiteral("case"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QLatin1Char('/') + kFileName;
    QCOMPARE(RecordA().SaveTo(Name(path).constData()), 0);
    const QByteArray previous = ReadAll(path);
    // The saving user owns the file; its folder is the user's only when it is
    // meant to be writable (a folder of root's, or mode 0555 otherwise).
    QCOMPARE(::chown(Name(path).constData(), uid, gid), 0);
    QCOMPARE(::chmod(Name(path).constData(), static_cast<mode_t>(fileMode)), 0);
    if (folderWritable) QCOMPARE(::chown(Name(folder).constData(), uid, gid), 0);
    QCOMPARE(::chmod(Name(folder).constData(), folderWritable || root ? 0755 : 0555), 0);

    QString program = helper;
    QStringList arguments{QStringLiteral("save"), QStringLiteral("B"), path};
    if (root) {
        program = QStringLiteral("setpriv");
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                                QStringLiteral("--clear-groups"), helper} +
                    arguments;
    }
    const Run run = RunHelper(program, arguments);
    ::chmod(Name(folder).constData(), 0755);  // so that the folder can be removed
    QVERIFY2(run.finished && run.status == QProcess::NormalExit, qPrintable(run.error));
    QCOMPARE(FolderEntries(folder), QStringList{kFileName});

    struct stat st {};
    QCOMPARE(::stat(Name(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), fileMode);
    if (fileWritable && folderWritable) {
        QVERIFY2(run.code == 0, qPrintable(run.error));
        QCOMPARE(ReadAll(path), Formatted(RecordB()));
        return;
    }
    QCOMPARE(run.code, 1);
    QCOMPARE(ReadAll(path), previous);
    QVERIFY2(run.error.startsWith("Cannot write " + path + ": "), qPrintable(run.error));
    // A writable file in a folder that takes no new file: the folder is named.
    if (fileWritable)
        QCOMPARE(run.error, "Cannot write " + path + ": cannot create a file in " + folder + "/: Permission denied");
    qInfo("%s", qPrintable(run.error));
}

QTEST_GUILESS_MAIN(TestCrashSafe)
#include "tst_crashsafe.moc"
