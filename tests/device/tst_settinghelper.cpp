// The settings object: constructor values, clock lists, frame rate, and the
// settings file on disk (LoadFrom with its fallback, the atomic SaveTo).
//
// The tests run as root in CI, where permission bits do not stop a write; the
// failures below are made in ways that stop root too (a folder that is a file,
// a missing folder, a symlink loop, the file size limit).
#include "QIVSettingHelper.h"
#include "TestFiles.h"
#include "numtext.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testsupport;

namespace {

// Converts the library's std::string as UTF-8, so a message that holds a non-ASCII path compares
// correctly with a QString.
QString LastError() { return QString::fromStdString(CQIVSettingHelper::LastError()); }

// A settings file that sets VSSP alone.
QByteArray FileWithVSSP(int vssp) { return "[Timing]\nVSSP = " + QByteArray::number(vssp) + "\n"; }

#ifdef Q_OS_UNIX
// Taken before and after a save: equal bits show that the permissions were kept, a different inode
// that the file was replaced and not rewritten in place.
struct FileMode {
    mode_t bits = 0;
    ino_t inode = 0;
};

// When stat fails both members are 0, so a file that has gone missing does not match any mode the
// rows use.
FileMode Mode(const QString& path) {
    struct stat st {};
    // The mask 07777 keeps the set-user-ID, set-group-ID and sticky bits as well as the nine rwx
    // bits, and drops the file type. A file with mode 04755 therefore gives 04755 and not 0755.
    if (::stat(Name(path).constData(), &st) != 0) return {};
    return FileMode{static_cast<mode_t>(st.st_mode & 07777), st.st_ino};
}
#endif

}  // namespace

// Tests the settings object through its public calls, comparing whole records as bytes so that a
// change in an unexpected field shows too. Qt runs a slot X once for each row that X_data adds.
// QVERIFY and QCOMPARE return from the slot when they fail, so process-wide state such as a umask
// or a resource limit must be put back before the first check that follows it.
class TestSettingHelper : public QObject {
    Q_OBJECT

private slots:
    void constructorMakesAUsableFirstStart();
    void enumPclkFreq();
    void enumTxClockFreq();
    void enumRefusesBadArguments_data();
    void enumRefusesBadArguments();
    void calculateFps_data();
    void calculateFps();
    void exampleFileIsTheLibrarysOwn();

    void saveAndLoadRoundTrip();
    void loadReadsUpToTheLimit();
    void loadRefusalLeavesObjectUnchanged_data();
    void loadRefusalLeavesObjectUnchanged();
    void loadFallback_data();
    void loadFallback();
    void utf8Paths();

    void saveFailureKeepsPreviousFile_data();
    void saveFailureKeepsPreviousFile();
    void saveWriteFailureKeepsPreviousFile();
    void saveLeavesNoTemporaryFile();
    void saveThroughSymlink_data();
    void saveThroughSymlink();
    void saveKeepsPermissionBits_data();
    void saveKeepsPermissionBits();
    void rootSaveKeepsOwner();
    void saveNewFileFollowsUmask();

private:
    // Parent of the files and folders the tests create. QTemporaryDir deletes it with its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A fresh empty folder for one test row.
    QString NewFolder();
    // Number of the last folder handed out. It is not reset between slots or rows, which keeps the
    // folder names unique for the whole run.
    int m_nFolder = 0;
};

QString TestSettingHelper::NewFolder() {
    // The counter goes up before it is used, so the folders are case1, case2 and so on. Tests that
    // compare complete folder listings depend on starting with an empty one.
    const QString folder = Path(QString("case%1").arg(++m_nFolder));
    QDir().mkpath(folder);
    return folder;
}

void TestSettingHelper::constructorMakesAUsableFirstStart() {
    const CQIVSettingHelper object;
    // Value initialisation zeroes the fields, so one that is missing from the list below is
    // expected to be 0.
    sQIVSettingInfo2 expected{};  // library-owned bytes 0
    expected.nActiveWidth = 960;
    expected.nActiveHeight = 1080;
    expected.nVSSP = 45;
    expected.nVSPP = 4949954;
    expected.nHSSP = 1945;
    expected.nHSIP = 64;
    expected.nHSPP = 4500;
    expected.nHSPR = 1080;
    expected.nDESP = 2009;
    expected.nDEPP = 960;
    expected.nDEPR = 1080;
    expected.nDEIP = 3604;
    expected.nFrameWidth = 4564;
    expected.nFrameHeight = 4949999;
    expected.dPclkMHz = 148.5;
    expected.dDataRateMbps = 800.0;
    expected.nLaneIndex = 3;
    expected.nPixelFormat = 0;
    expected.nBusBits = 16;
    expected.nWordBits = 32;
    expected.bContinuousClock = 1;
    expected.nExtSyncMode = 0;
    expected.nByteSwap = 0;
    expected.nTabIndex = 0;
    QCOMPARE(Bytes(object), Bytes(expected));

    // Consistent as the page would store it: the sums, DEPP/DEPR mirrored into
    // the active size, bus and word widths of the pixel format.
    QCOMPARE(object.nFrameWidth, object.nHSIP + object.nHSPP);
    // With the constructor values: 45 + 4949954 = 4949999.
    QCOMPARE(object.nFrameHeight, object.nVSSP + object.nVSPP);
    QCOMPARE(object.nActiveWidth, object.nDEPP);
    QCOMPARE(object.nActiveHeight, object.nDEPR);
    // The widths are looked up by list position and not by stored code, hence the conversion
    // first. Code 0 is position 0, which gives 16 bus bits and 32 word bits.
    QCOMPARE(object.nBusBits, qiv::BusBitsFromIndex(qiv::PixelFormatIndexFromCode(object.nPixelFormat)));
    QCOMPARE(object.nWordBits, qiv::WordBitsFromIndex(qiv::PixelFormatIndexFromCode(object.nPixelFormat)));
    // The exact rate is 148.5e6 / 4949999, about 30.000006, so the comparison is made on the text
    // with three decimals.
    QCOMPARE(numtext::FormatFixed(CQIVSettingHelper::CalculateFPS(&object), 3), std::string("30.000"));
}

namespace {
// A template because the two enumerators have different parameter lists; each caller passes a
// lambda that reduces its own to index and output pointer.
template <typename Enum>
QList<double> CollectList(Enum enumerate) {
    // As the page fills its lists: at most 99 entries, output zeroed before
    // each call, the first non-zero result ends the list.
    QList<double> list;
    // The cap also ends the loop for an enumerator that refuses nothing: the list would then have
    // 99 entries and fail the comparison instead of growing without end.
    for (int index = 0; index < 99; ++index) {
        double value = 0.0;
        if (enumerate(index, &value) != 0) break;
        list << value;
    }
    return list;
}
}  // namespace

void TestSettingHelper::enumPclkFreq() {
    // The path names a file this test does not create, and the full list is expected all the same.
    const QList<double> list = CollectList([](int index, double* value) {
        return CQIVSettingHelper::EnumPclkFreq("/any/path.qiv", index, value, 0);
    });
    QCOMPARE(list, (QList<double>{25.175, 27, 54, 74.25, 108, 148.5, 165, 297}));
    // contains() compares with ==, so the constructor's clock has to be exactly one of the entries
    // and not merely close to one.
    QVERIFY(list.contains(CQIVSettingHelper().dPclkMHz));
}

void TestSettingHelper::enumTxClockFreq() {
    const QList<double> list = CollectList([](int index, double* value) {
        // A null path must give the full list too.
        return CQIVSettingHelper::EnumTxClockFreq(nullptr, index, value);
    });
    QCOMPARE(list, (QList<double>{400, 600, 800, 1000, 1200, 1500, 2000, 2500}));
    QVERIFY(list.contains(CQIVSettingHelper().dDataRateMbps));
    // The constructor's rate and the shared default constant are separate values in the code, so
    // each is looked up.
    QVERIFY(list.contains(qiv::kDefaultDataRateMbps));
}

void TestSettingHelper::enumRefusesBadArguments_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // Both lists have eight entries, at 0 to 7, which makes 8 the first index refused.
    QTest::newRow("one past the end") << 8;
    // The page's loop runs while index < 99, so 98 is the highest index it can ask for.
    QTest::newRow("the page's last index") << 98;
    QTest::newRow("int min") << std::numeric_limits<int>::min();
    QTest::newRow("int max") << std::numeric_limits<int>::max();
}

void TestSettingHelper::enumRefusesBadArguments() {
    QFETCH(int, index);
    // A value found in neither list. It must still be there after both refusals, which shows that
    // a refused call leaves the output alone.
    double value = 12345.0;
    QVERIFY(CQIVSettingHelper::EnumPclkFreq("", index, &value, 0) != 0);
    QVERIFY(CQIVSettingHelper::EnumTxClockFreq("", index, &value) != 0);
    QCOMPARE(value, 12345.0);
    // No output to write to: refused for a valid index as well.
    QVERIFY(CQIVSettingHelper::EnumPclkFreq("", 0, nullptr, 0) != 0);
    QVERIFY(CQIVSettingHelper::EnumTxClockFreq("", 0, nullptr) != 0);
}

void TestSettingHelper::calculateFps_data() {
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<double>("pclkMHz");
    QTest::addColumn<double>("fps");
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The rate is the clock in Hz divided by nFrameHeight alone. nFrameWidth does not enter the
    // quotient, although the rows below expect 0 when it is not positive.
    QTest::newRow("constructor values") << 4564 << 4949999 << 148.5 << 148.5e6 / 4949999;
    // 148.5e6 / 2475000 = 60.
    QTest::newRow("exactly 60") << 2200 << 2475000 << 148.5 << 60.0;
    // The smallest frame accepted: 1 MHz over a height of 1 gives 1000000 frames per second.
    QTest::newRow("1 PCLK per frame") << 1 << 1 << 1.0 << 1e6;
    QTest::newRow("frame width 0") << 0 << 2475000 << 148.5 << 0.0;
    QTest::newRow("frame width negative") << -1 << 2475000 << 148.5 << 0.0;
    QTest::newRow("frame height 0") << 2200 << 0 << 148.5 << 0.0;
    QTest::newRow("frame height negative") << 2200 << -2475000 << 148.5 << 0.0;
    QTest::newRow("clock 0") << 2200 << 2475000 << 0.0 << 0.0;
    QTest::newRow("clock negative") << 2200 << 2475000 << -148.5 << 0.0;
    // NaN compares false with everything, so a test such as "clock <= 0" would let it through and
    // the result would be NaN. This row requires 0 instead.
    QTest::newRow("clock NaN") << 2200 << 2475000 << nan << 0.0;
}

void TestSettingHelper::calculateFps() {
    QFETCH(int, frameWidth);
    QFETCH(int, frameHeight);
    QFETCH(double, pclkMHz);
    QFETCH(double, fps);
    CQIVSettingHelper object;
    object.nFrameWidth = frameWidth;
    object.nFrameHeight = frameHeight;
    object.dPclkMHz = pclkMHz;
    // QCOMPARE allows doubles a small relative error, which suits the quotients. Against an
    // expected 0.0 that tolerance vanishes, so the refused rows need exactly 0.
    QCOMPARE(CQIVSettingHelper::CalculateFPS(&object), fps);
    // A null object gives 0 as well, the same answer as for values that have no frame rate.
    QCOMPARE(CQIVSettingHelper::CalculateFPS(nullptr), 0.0);
}

// res/QIVGenerator.qiv is the library's own file for the constructor values,
// byte for byte; regenerate it from FormatSettings when the defaults change.
void TestSettingHelper::exampleFileIsTheLibrarysOwn() {
    const QString path = QStringLiteral(ORVANE_SOURCE_DIR "/res/QIVGenerator.qiv");
    // Compared as raw bytes, so spacing, line ends and the order of keys count and not just the
    // values.
    QCOMPARE(ReadAll(path), Formatted(CQIVSettingHelper()));
    // The load starts from a Marked object and must end at the constructor values in every byte,
    // so nothing that Marked put there may survive it.
    CQIVSettingHelper object = Marked<CQIVSettingHelper>();
    QCOMPARE(object.LoadFrom(Name(path).constData(), nullptr, 0), 0);
    QCOMPARE(Bytes(object), Bytes(CQIVSettingHelper()));
}

void TestSettingHelper::saveAndLoadRoundTrip() {
    QVERIFY(m_dir.isValid());
    CQIVSettingHelper object;
    // The values are picked to strain the text form: both ends of the 32-bit range, 0.1, which has
    // no exact binary form, and a very small exponent. Reading them back must give the same bits,
    // so the doubles need enough digits in the file.
    object.nVSSP = INT32_MIN;
    object.nDEPR = INT32_MAX;
    object.nPixelFormat = 7;
    object.nExtSyncMode = 306;
    object.dPclkMHz = 0.1;
    object.dDataRateMbps = 1e-300;
    const QString path = Path("roundtrip.qiv");
    QCOMPARE(object.SaveTo(Name(path).constData()), 0);
    QCOMPARE(ReadAll(path), Formatted(object));

    CQIVSettingHelper loaded = Marked<CQIVSettingHelper>();
    // Mode -1 with no fallback loads the path alone, as the loadFallback rows also require.
    QCOMPARE(loaded.LoadFrom(Name(path).constData(), nullptr, -1), 0);
    QCOMPARE(Bytes(loaded), Bytes(object));
}

// The reader takes one byte more than the limit to tell the two apart.
void TestSettingHelper::loadReadsUpToTheLimit() {
    const QString path = Path("limit.qiv");
    const QByteArray valid = FileWithVSSP(7);
    // The valid part is 18 bytes, "[Timing]" and "VSSP = 7" with their newlines. Blank lines fill
    // the rest, so the file is exactly kMaxFileBytes long and still parses.
    QByteArray text = valid + QByteArray(CQIVSettingHelper::kMaxFileBytes - valid.size(), '\n');
    QVERIFY(WriteFile(path, text));
    CQIVSettingHelper object;
    QCOMPARE(object.LoadFrom(Name(path).constData(), nullptr, 0), 0);
    QCOMPARE(object.nVSSP, 7);

    // One more blank line changes nothing in the settings, so the refusal can come only from the
    // size.
    QVERIFY(WriteFile(path, text + "\n"));
    QVERIFY(object.LoadFrom(Name(path).constData(), nullptr, 0) != 0);
    QVERIFY2(LastError().contains("larger than 65536 bytes"), qPrintable(LastError()));
}

void TestSettingHelper::loadRefusalLeavesObjectUnchanged_data() {
    // kind: "file" writes `content`; "missing" leaves nothing; "folder" makes a
    // folder; "device" names /dev/null.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // 0 means that the message is not checked for a line; the failures marked so concern the file
    // as a whole.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing" << QByteArray() << 0 << "No such file or directory";
    QTest::newRow("folder") << "folder" << QByteArray() << 0 << "Is a directory";
    QTest::newRow("device") << "device" << QByteArray() << 0 << "Not a regular file";
    // One byte over the limit.
    QTest::newRow("too large") << "file" << QByteArray(CQIVSettingHelper::kMaxFileBytes + 1, ';') << 0
                               << "larger than 65536 bytes";
    QTest::newRow("NUL byte") << "file" << QByteArray("[Timing]\nVSSP = 1\n\0\n", 21) << 3 << "NUL byte";
    // The byte 0xFF does not occur in UTF-8 in any position.
    QTest::newRow("invalid UTF-8") << "file" << QByteArray("; \xFF\n") << 1 << "invalid UTF-8";
    QTest::newRow("unknown key") << "file" << QByteArray("[Timing]\nVSYNC = 1\n") << 2 << "unknown key";
    // 9999999999 is above 2147483647, the largest 32-bit signed value. It must be refused, not cut
    // down or wrapped.
    QTest::newRow("value does not fit") << "file" << QByteArray("[Timing]\nVSSP = 9999999999\n") << 2
                                        << "does not fit in 32 bits";
    QTest::newRow("newer format") << "file" << QByteArray("[File]\nFormat = 2\n[New]\n") << 2
                                  << "written by a newer version of Orvane";
}

void TestSettingHelper::loadRefusalLeavesObjectUnchanged() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, reason);
    // For "missing" nothing is created at this path; the parent folder exists, so only the file
    // itself is absent.
    QString path = NewFolder() + "/settings.qiv";
    if (kind == "file") QVERIFY(WriteFile(path, content));
    if (kind == "folder") QVERIFY(QDir().mkpath(path));
    // /dev/null opens without error and reads as empty, so a reader that did not check the file
    // type would take it for an empty settings file.
    if (kind == "device") path = "/dev/null";

    CQIVSettingHelper object = Marked<CQIVSettingHelper>();
    // Mode 2 permits a fallback but none is given, so the error of the path itself must come
    // through.
    QVERIFY(object.LoadFrom(Name(path).constData(), nullptr, 2) != 0);
    // Compared with a second Marked object: a refusal found half-way through a file must not leave
    // the values read before it in the object.
    QCOMPARE(Bytes(object), Bytes(Marked<CQIVSettingHelper>()));
    const QString message = LastError();
    QVERIFY2(message.contains(path), qPrintable(message));
    if (line > 0) QVERIFY2(message.contains(QString(", line %1: ").arg(line)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestSettingHelper::loadFallback_data() {
    // Files: "primary" sets VSSP 111, "secondary" VSSP 222, "bad" is refused,
    // "missing" does not exist, "null" passes a null pointer.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fallback");
    // The number tells which file was read: 111 for the path, 222 for the fallback.
    QTest::addColumn<int>("loadedVSSP");  // 0: refused
    QTest::newRow("mode 2, path loads") << 2 << "primary" << "secondary" << 111;
    QTest::newRow("mode 2, path missing") << 2 << "missing" << "secondary" << 222;
    // In mode 2 a file that exists but is refused leads to the fallback just as a missing one
    // does.
    QTest::newRow("mode 2, path refused") << 2 << "bad" << "secondary" << 222;
    QTest::newRow("mode 2, no path") << 2 << "null" << "secondary" << 222;
    QTest::newRow("mode 2, no fallback") << 2 << "missing" << "null" << 0;
    QTest::newRow("mode 2, both missing") << 2 << "missing" << "missing" << 0;
    QTest::newRow("mode 2, fallback refused") << 2 << "bad" << "bad" << 0;
    // These four rows give a usable fallback with a mode other than 2, and the load must fail
    // without using it.
    QTest::newRow("mode -1 loads the path alone") << -1 << "missing" << "secondary" << 0;
    QTest::newRow("mode 0 loads the path alone") << 0 << "missing" << "secondary" << 0;
    QTest::newRow("mode 1 loads the path alone") << 1 << "bad" << "secondary" << 0;
    QTest::newRow("mode 3 loads the path alone") << 3 << "missing" << "secondary" << 0;
    QTest::newRow("mode -1, path loads") << -1 << "primary" << "secondary" << 111;
}

void TestSettingHelper::loadFallback() {
    QFETCH(int, mode);
    QFETCH(QString, path);
    QFETCH(QString, fallback);
    QFETCH(int, loadedVSSP);
    const QString folder = NewFolder();
    QVERIFY(WriteFile(folder + "/primary", FileWithVSSP(111)));
    QVERIFY(WriteFile(folder + "/secondary", FileWithVSSP(222)));
    // Refused because the line has no "=" and stands outside a section.
    QVERIFY(WriteFile(folder + "/bad", "VSSP 1\n"));
    const QByteArray pathName = Name(folder + "/" + path);
    const QByteArray fallbackName = Name(folder + "/" + fallback + "-fallback");
    // The two "missing" files differ, so the message shows which was tried.
    const QByteArray fallbackFile = fallback == "missing" ? fallbackName : Name(folder + "/" + fallback);

    CQIVSettingHelper object = Marked<CQIVSettingHelper>();
    // The row text "null" becomes a null pointer here; the names built above from that text are
    // not passed on.
    const int result = object.LoadFrom(path == "null" ? nullptr : pathName.constData(),
                                       fallback == "null" ? nullptr : fallbackFile.constData(), mode);
    if (loadedVSSP != 0) {
        QCOMPARE(result, 0);
        // The files set VSSP alone, so the remaining fields must hold the constructor values and
        // nothing of the Marked object.
        CQIVSettingHelper expected;
        expected.nVSSP = loadedVSSP;
        QCOMPARE(Bytes(object), Bytes(expected));
        return;
    }
    QVERIFY(result != 0);
    QCOMPARE(Bytes(object), Bytes(Marked<CQIVSettingHelper>()));
    const QString message = LastError();
    QVERIFY2(message.contains(QString::fromUtf8(pathName)), qPrintable(message));
    // The message must name the fallback exactly when it was tried. In mode 0, for example, naming
    // it would point the user at a file that was not read.
    const bool fallbackTried = mode == 2 && fallback != "null";
    QCOMPARE(message.contains(QString::fromUtf8(fallbackFile)), fallbackTried);
}

// Narrow paths are UTF-8, in the calls and in the messages.
void TestSettingHelper::utf8Paths() {
    // The literal is split after \x9F because a hex escape takes in as many hex digits as follow,
    // and the "e" of the name would become part of it.
    const QString path = NewFolder() + QString::fromUtf8("/Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xE8\xA8\xAD\xE5\xAE\x9A.qiv");
    const QByteArray name = path.toUtf8();
    CQIVSettingHelper object;
    object.nVSSP = 4242;
    QCOMPARE(object.SaveTo(name.constData()), 0);
    // Qt looks the file up under its Unicode name, which shows that the bytes were not taken in
    // some other encoding. Saving and loading alone would agree even on a garbled name.
    QVERIFY(QFileInfo::exists(path));
    CQIVSettingHelper loaded = Marked<CQIVSettingHelper>();
    QCOMPARE(loaded.LoadFrom(name.constData(), nullptr, 0), 0);
    QCOMPARE(loaded.nVSSP, 4242);

    const QByteArray missing = name + ".missing";
    QVERIFY(loaded.LoadFrom(missing.constData(), nullptr, 0) != 0);
    // Searched as raw bytes, without a conversion to QString, so the message itself has to be
    // UTF-8.
    QVERIFY(CQIVSettingHelper::LastError().find(missing.constData()) != std::string::npos);
}

void TestSettingHelper::saveFailureKeepsPreviousFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder is a file") << "folder is a file" << "Not a directory";
    QTest::newRow("folder missing") << "folder missing" << "No such file or directory";
    // Only the common word is required, since the exact text depends on which step of the save
    // meets the folder.
    QTest::newRow("target is a folder") << "target is a folder" << "directory";
    QTest::newRow("symlink loop") << "symlink loop" << "Too many levels of symbolic links";
    QTest::newRow("PCLK not finite") << "PCLK not finite" << "PclkMHz is not a finite number";
    QTest::newRow("data rate not finite") << "data rate not finite" << "DataRateMbps is not a finite number";
    QTest::newRow("no file name") << "no file name" << "no file name";
}

// Nothing in the folder changes: the previous file keeps its bytes and no
// temporary file is left behind.
void TestSettingHelper::saveFailureKeepsPreviousFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = NewFolder();
    const QByteArray previous = FileWithVSSP(1);
    QVERIFY(WriteFile(folder + "/settings.qiv", previous));
    QVERIFY(WriteFile(folder + "/plain", "a file"));

    CQIVSettingHelper object;
    QString path = folder + "/settings.qiv";
    // Uses the ordinary file "plain" as if it were a folder, which fails for root too.
    if (kind == "folder is a file") path = folder + "/plain/settings.qiv";
    if (kind == "folder missing") path = folder + "/missing/settings.qiv";
    if (kind == "target is a folder") {
        path = folder + "/folder.qiv";
        QVERIFY(QDir().mkpath(path));
    }
    if (kind == "symlink loop") {
        path = folder + "/a.qiv";
        // The two links point at each other by relative name, so following them does not come to
        // an end.
        QVERIFY(QFile::link("b.qiv", folder + "/a.qiv"));
        QVERIFY(QFile::link("a.qiv", folder + "/b.qiv"));
    }
    // The path is valid in the two rows with a bad number, so the number alone must stop the save
    // before settings.qiv is touched.
    if (kind == "PCLK not finite") object.dPclkMHz = std::numeric_limits<double>::quiet_NaN();
    if (kind == "data rate not finite") object.dDataRateMbps = std::numeric_limits<double>::infinity();
    if (kind == "no file name") path.clear();

    // Taken after the row's own folders and links are made, so a difference later comes from
    // SaveTo.
    const QStringList before = FolderEntries(folder);
    QVERIFY(object.SaveTo(Name(path).constData()) != 0);
    QCOMPARE(FolderEntries(folder), before);
    QCOMPARE(ReadAll(folder + "/settings.qiv"), previous);
    QCOMPARE(ReadAll(folder + "/plain"), QByteArray("a file"));
    const QString message = LastError();
    // An empty path leaves nothing to name, so only the opening words are required there.
    const QString start = path.isEmpty() ? QString("Cannot write") : "Cannot write " + path + ": ";
    QVERIFY2(message.startsWith(start), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // A folder that cannot take the new file is named.
    if (kind.startsWith("folder")) {
        // For "folder missing" the whole message is "Cannot write X/missing/settings.qiv: cannot
        // create a file in X/missing/: No such file or directory". The row "target is a folder"
        // does not begin with "folder" and is left out.
        const QString folderPart = "cannot create a file in " + QFileInfo(path).path() + "/: " + reason;
        QVERIFY2(message == start + folderPart, qPrintable(message));
    }
}

// A write that fails half-way (here: the process's file size limit, which
// binds root as well) discards the temporary file and keeps the previous one.
void TestSettingHelper::saveWriteFailureKeepsPreviousFile() {
#ifdef Q_OS_UNIX
    const QString folder = NewFolder();
    const QString path = folder + "/settings.qiv";
    const QByteArray previous = FileWithVSSP(1);
    QVERIFY(WriteFile(path, previous));
    const QByteArray name = Name(path);
    const CQIVSettingHelper object;

    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Copying the old limits keeps the hard limit as it was. Only the soft one is lowered, and a
    // process may raise that again without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 64;  // bytes; the file is several hundred
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, the error SaveTo has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    // If the limit could not be set, no save is tried, as it would succeed and prove nothing; the
    // check on "limited" below then fails the test.
    const int result = limited ? object.SaveTo(name.constData()) : 0;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The checks wait until the limit and the handler are restored. A failed check returns at once
    // and would otherwise leave the 64-byte limit on the test log and on later tests.
    QVERIFY(limited);
    QVERIFY(result != 0);
    QCOMPARE(ReadAll(path), previous);
    QCOMPARE(FolderEntries(folder), QStringList{"settings.qiv"});
    QVERIFY2(LastError().startsWith("Cannot write " + path + ": "), qPrintable(LastError()));
    QVERIFY2(LastError().contains("File too large"), qPrintable(LastError()));
#else
    QSKIP("the file size limit is a POSIX feature");
#endif
}

void TestSettingHelper::saveLeavesNoTemporaryFile() {
    const QString folder = NewFolder();
    const QString path = folder + "/settings.qiv";
    CQIVSettingHelper object;
    QCOMPARE(object.SaveTo(Name(path).constData()), 0);
    QCOMPARE(FolderEntries(folder), QStringList{"settings.qiv"});
    // The first save creates the file and this one replaces it. The changed value shows that the
    // second save took effect.
    object.nVSSP = 99;
    QCOMPARE(object.SaveTo(Name(path).constData()), 0);
    QCOMPARE(FolderEntries(folder), QStringList{"settings.qiv"});
    QCOMPARE(ReadAll(path), Formatted(object));
}

void TestSettingHelper::saveThroughSymlink_data() {
    // link.qiv -> `linkTo`; with `midTo`, link.qiv -> mid.qiv -> `midTo`.
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<QString>("midTo");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("targetExists");
    // The columns are the link's text, the second link's text, whether the first link is absolute,
    // and whether the target exists beforehand.
    QTest::newRow("same folder") << "target.qiv" << "" << false << true;
    QTest::newRow("other folder") << "sub/target.qiv" << "" << false << true;
    QTest::newRow("absolute link") << "sub/target.qiv" << "" << true << true;
    QTest::newRow("chain of two links") << "mid.qiv" << "sub/target.qiv" << false << true;
    QTest::newRow("dangling link creates its target") << "sub/target.qiv" << "" << false << false;
}

// The link stays a link, its target is replaced, and neither folder keeps a
// temporary file.
void TestSettingHelper::saveThroughSymlink() {
    QFETCH(QString, linkTo);
    QFETCH(QString, midTo);
    QFETCH(bool, absolute);
    QFETCH(bool, targetExists);
    const QString folder = NewFolder();
    QVERIFY(QDir().mkpath(folder + "/sub"));
    // The file at the end of the links: with a chain it is what mid.qiv points to, otherwise what
    // link.qiv points to.
    const QString target = folder + "/" + (midTo.isEmpty() ? linkTo : midTo);
    if (targetExists) QVERIFY(WriteFile(target, "previous\n"));
    const QString link = folder + "/link.qiv";
    // A relative link is resolved from the folder that holds it and not from the working
    // directory, so "sub/target.qiv" means the one below this row's folder.
    QVERIFY(QFile::link(absolute ? folder + "/" + linkTo : linkTo, link));
    if (!midTo.isEmpty()) QVERIFY(QFile::link(midTo, folder + "/mid.qiv"));
    const QStringList before = FolderEntries(folder);

    CQIVSettingHelper object;
    object.nHSPP = 2222;
    QCOMPARE(object.SaveTo(Name(link).constData()), 0);

    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget follows a single step, so in the chain row the expected target is mid.qiv and
    // not the final file.
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(folder + "/" + linkTo).absoluteFilePath());
    if (!midTo.isEmpty()) QVERIFY(QFileInfo(folder + "/mid.qiv").isSymLink());
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(ReadAll(target), Formatted(object));
    // This holds for the dangling link as well, because the target created there lies in "sub" and
    // not in this folder.
    QCOMPARE(FolderEntries(folder), before);
    // In the same-folder row nothing belongs in "sub", so it must still be empty.
    QCOMPARE(FolderEntries(folder + "/sub"), target.startsWith(folder + "/sub/") ? QStringList{"target.qiv"} : QStringList{});
}

void TestSettingHelper::saveKeepsPermissionBits_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0755") << 0755;
    // Under a common umask such as 022 a newly created file would get 0644, so this row fails if
    // the old bits are not set explicitly.
    QTest::newRow("0666") << 0666;
    // Root may write these; anyone else is refused and the file stays as it was.
    QTest::newRow("read-only 0444") << 0444;
    QTest::newRow("read-only 0400") << 0400;
    QTest::newRow("set-user-ID 4755") << 04755;
    QTest::newRow("set-group-ID 2750") << 02750;
    QTest::newRow("sticky 1777") << 01777;
}

// The new file replaces the old one (a new inode: renamed over it, not written
// into it) and takes over its permission bits exactly, whoever saves: the
// saving user (root in CI) either may write the file and it keeps every bit,
// or may not and nothing changes. tst_crashsafe saves as an unprivileged user.
void TestSettingHelper::saveKeepsPermissionBits() {
#ifdef Q_OS_UNIX
    QFETCH(int, mode);
    const QString path = NewFolder() + "/settings.qiv";
    QVERIFY(WriteFile(path, "previous\n"));
    // chmod is not subject to the umask, unlike the mode given when a file is created, so the
    // row's bits arrive as written.
    QCOMPARE(::chmod(Name(path).constData(), static_cast<mode_t>(mode)), 0);
    const FileMode before = Mode(path);
    // The system may drop bits, for instance set-group-ID when the caller is not in the file's
    // group. The test then stops here and does not blame the save.
    QCOMPARE(int(before.bits), mode);
    // Asks the system instead of reading the bits, because root may write even a file with mode
    // 0444.
    const bool mayWrite = ::access(Name(path).constData(), W_OK) == 0;

    CQIVSettingHelper object;
    const int result = object.SaveTo(Name(path).constData());
    const FileMode after = Mode(path);
    // Checked before the branch because the bits must be the same after a refused save as after a
    // successful one.
    QCOMPARE(int(after.bits), mode);
    if (!mayWrite) {
        QVERIFY(result != 0);
        QCOMPARE(ReadAll(path), QByteArray("previous\n"));
        return;
    }
    QCOMPARE(result, 0);
    // The new file is written while the old one still exists, so it cannot be given the old one's
    // inode number by chance.
    QVERIFY(after.inode != before.inode);
    QCOMPARE(ReadAll(path), Formatted(object));
#else
    QSKIP("POSIX permission bits");
#endif
}

// Root saving someone else's file leaves it theirs, not root's.
void TestSettingHelper::rootSaveKeepsOwner() {
#ifdef Q_OS_UNIX
    // Without root the chown below would fail in the setup, so the test is skipped and not
    // reported as a failure.
    if (::geteuid() != 0) QSKIP("only root may give a file to another user");
    const QString path = NewFolder() + "/settings.qiv";
    QVERIFY(WriteFile(path, "previous\n"));
    const uid_t uid = 65534;  // any user but root
    const gid_t gid = 65534;
    QCOMPARE(::chown(Name(path).constData(), uid, gid), 0);
    QCOMPARE(::chmod(Name(path).constData(), 0640), 0);

    // The file that takes the old one's place is created by root and so starts out as root's.
    // User, group and mode each have to be carried over, and each is checked.
    QCOMPARE(CQIVSettingHelper().SaveTo(Name(path).constData()), 0);
    struct stat st {};
    QCOMPARE(::stat(Name(path).constData(), &st), 0);
    QCOMPARE(st.st_uid, uid);
    QCOMPARE(st.st_gid, gid);
    QCOMPARE(int(st.st_mode & 07777), 0640);
#else
    QSKIP("POSIX owners");
#endif
}

// A new file gets the usual 0666 less the umask, not a temporary file's 0600.
void TestSettingHelper::saveNewFileFollowsUmask() {
#ifdef Q_OS_UNIX
    const QString path = NewFolder() + "/settings.qiv";
    // The umask belongs to the whole process, so it is put back straight after the save and before
    // a check can return early.
    const mode_t saved = ::umask(027);
    const int result = CQIVSettingHelper().SaveTo(Name(path).constData());
    ::umask(saved);
    QCOMPARE(result, 0);
    // 0666 without the bits of 027 is 0640: the group loses write and others lose everything.
    QCOMPARE(int(Mode(path).bits), 0640);
#else
    QSKIP("POSIX permission bits");
#endif
}

QTEST_APPLESS_MAIN(TestSettingHelper)
#include "tst_settinghelper.moc"
