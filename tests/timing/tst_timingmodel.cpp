// The timing model: frame sums, the two frame rates, taking a timing into a
// record, and what each pixel format moves per clock.
#include "TimingModel.h"

#include <QtTest>

#include <cstring>
#include <limits>

// Checks the qiv timing functions against a sQIVSettingInfo2 record, one test slot per behaviour.
// Table-driven slots read their rows from the matching _data slot, while the timing-copy test uses
// one fixed set of values. The two tests that write a timing into a record fill it with a known
// byte pattern first, then compare the whole record by bytes, so a stray write anywhere in it
// fails. Each test builds its own record, so no state passes between them.
class TestTimingModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows by name: a slot called X_data runs before X and is not itself a test,
    // so both must be renamed together.
    void frameSums_data();
    void frameSums();
    void frameRates_data();
    void frameRates();
    void applyTimingChangesOnlyTheTiming();
    void takeTiming_data();
    void takeTiming();
    void formats_data();
    void formats();
};

void TestTimingModel::frameSums_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("sum");
    const int hi = std::numeric_limits<std::int32_t>::max();
    const int lo = std::numeric_limits<std::int32_t>::min();
    QTest::newRow("example line") << 64 << 4500 << 4564;
    QTest::newRow("negative part") << -10 << 4 << -6;
    // The sum is expected to wrap in two's complement, so INT32_MAX + 1 gives INT32_MIN rather
    // than saturating.
    QTest::newRow("wraps past INT32_MAX") << hi << 1 << lo;
    QTest::newRow("wraps past INT32_MIN") << lo << -1 << hi;
}

void TestTimingModel::frameSums() {
    QFETCH(int, a);
    QFETCH(int, b);
    QTEST(qiv::FrameWidth(a, b), "sum");
    QTEST(qiv::FrameHeight(a, b), "sum");
    sQIVSettingInfo2 info{};
    info.nHSIP = a;
    info.nHSPP = b;
    // The vertical pair is filled in the opposite order to the horizontal one; both sums must
    // still come out the same.
    info.nVSSP = b;
    info.nVSPP = a;
    qiv::UpdateFrameSize(info);
    QTEST(info.nFrameWidth, "sum");
    QTEST(info.nFrameHeight, "sum");
}

void TestTimingModel::frameRates_data() {
    QTest::addColumn<int>("vssp");
    QTest::addColumn<int>("vspp");
    QTest::addColumn<int>("frameWidth");  // stored in the record
    QTest::addColumn<double>("pclk");
    QTest::addColumn<double>("device");
    QTest::addColumn<double>("firstShown");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double example = 148.5e6 / 4949999;  // 30.000006 fps
    QTest::newRow("example 30 fps") << 45 << 4949954 << 4564 << 148.5 << example << example;
    // Only the device rate drops to 0 when the stored width is 0; the first shown rate still comes
    // out as 148.5e6 / (45 + 4949954).
    QTest::newRow("stored frame width 0") << 45 << 4949954 << 0 << 148.5 << 0.0 << example;
    QTest::newRow("clock 0") << 45 << 4949954 << 4564 << 0.0 << 0.0 << 0.0;
    // -1.0 is a marker for "expect NaN", which the test body turns into an isnan check.
    QTest::newRow("NaN clock") << 45 << 4949954 << 4564 << nan << 0.0 << -1.0;
    QTest::newRow("frame height 0") << 0 << 0 << 4564 << 148.5 << 0.0 << 0.0;
    // 2^28 PCLK and more: a 32-bit count of eighths would wrap.
    QTest::newRow("frame of 2^28 PCLK") << 0 << 268435456 << 4564 << 148.5 << 148.5e6 / 268435456 << 148.5e6 / 268435456;
    // The shown rate keeps its sign, 100e6 / -100 = -1e6, while the device rate is 0.
    QTest::newRow("negative frame height") << -100 << 0 << 4564 << 100.0 << 0.0 << -1e6;
}

void TestTimingModel::frameRates() {
    QFETCH(int, vssp);
    QFETCH(int, vspp);
    QFETCH(int, frameWidth);
    QFETCH(double, pclk);
    QFETCH(double, device);
    QFETCH(double, firstShown);
    sQIVSettingInfo2 info{};
    info.nVSSP = vssp;
    info.nVSPP = vspp;
    // These parts add up to 4564 in every row, so a row with another frameWidth has a stored width
    // that disagrees with its parts.
    info.nHSIP = 64;
    info.nHSPP = 4500;
    info.nFrameWidth = frameWidth;
    info.nFrameHeight = vssp + vspp;
    info.dPclkMHz = pclk;
    QCOMPARE(qiv::DeviceFrameRate(info), device);
    const double shown = qiv::FirstShownFrameRate(info);
    if (firstShown == -1.0)
        QVERIFY(std::isnan(shown));  // no guard against NaN: the page shows what the device would compute
    else
        QCOMPARE(shown, firstShown);
}

void TestTimingModel::applyTimingChangesOnlyTheTiming() {
    sQIVSettingInfo2 info;
    // A non-zero fill makes an unwanted write of zero show up too.
    std::memset(&info, 0x5A, sizeof info);
    // The values are positional, in the order of the assignments to untouched below.
    const qiv::TimingValues t{45, 4949954, 1945, 64, 4500, 1080, 2009, 960, 1080, 3604};
    qiv::ApplyTiming(info, t);
    QCOMPARE(qiv::TimingOf(info), t);
    QCOMPARE(info.nFrameWidth, 4564);
    QCOMPARE(info.nFrameHeight, 4949999);
    // Everything else, the library's own bytes included, is as it was.
    sQIVSettingInfo2 untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    untouched.nVSSP = 45;
    untouched.nVSPP = 4949954;
    untouched.nHSSP = 1945;
    untouched.nHSIP = 64;
    untouched.nHSPP = 4500;
    untouched.nHSPR = 1080;
    untouched.nDESP = 2009;
    untouched.nDEPP = 960;
    untouched.nDEPR = 1080;
    untouched.nDEIP = 3604;
    untouched.nFrameWidth = 4564;
    untouched.nFrameHeight = 4949999;
    QCOMPARE(std::memcmp(&info, &untouched, sizeof info), 0);
}

void TestTimingModel::takeTiming_data() {
    QTest::addColumn<int>("format");  // -1: none given, the record's stays
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("busBits");
    QTest::addColumn<int>("wordBits");
    // 0x5A5A5A5A is the test's fill pattern read as an int, so this row expects the three format
    // fields to be left alone.
    QTest::newRow("format kept") << -1 << 0x5A5A5A5A << 0x5A5A5A5A << 0x5A5A5A5A;
    QTest::newRow("RGB888") << 1 << 1 << 24 << 24;
    // The list index is not the code stored in the record: index 4 stores 6. Its 32 word bits
    // equal 2 pixels per clock times 16 bits.
    QTest::newRow("Raw16: code 6") << 4 << 6 << 16 << 32;
}

void TestTimingModel::takeTiming() {
    QFETCH(int, format);
    sQIVSettingInfo2 info;
    std::memset(&info, 0x5A, sizeof info);
    const qiv::TimingValues t{11000, 2464000, 44, 44, 2156, 1125, 90392, 1920, 1080, 280};
    qiv::TimingTake take{t, 148.5, std::nullopt};
    // Without a format the optional stays empty; -1 itself is never passed on.
    if (format >= 0) take.pixelFormatIndex = format;
    qiv::TakeTiming(info, take);

    // What a whole timing sets: the values, the sums, the size, the clock and
    // the format; every other byte as it was.
    sQIVSettingInfo2 expected;
    std::memset(&expected, 0x5A, sizeof expected);
    // The expected record relies on ApplyTiming, which applyTimingChangesOnlyTheTiming checks
    // separately.
    qiv::ApplyTiming(expected, t);
    expected.nActiveWidth = 1920;
    expected.nActiveHeight = 1080;
    expected.dPclkMHz = 148.5;
    QTEST(int(info.nPixelFormat), "code");
    QTEST(int(info.nBusBits), "busBits");
    QTEST(int(info.nWordBits), "wordBits");
    // These three were just checked against the row, and a failed QTEST returns early, so copying
    // them leaves the byte comparison to judge the rest.
    expected.nPixelFormat = info.nPixelFormat;
    expected.nBusBits = info.nBusBits;
    expected.nWordBits = info.nWordBits;
    // 44 + 2156 = 2200, and below 11000 + 2464000 = 2475000.
    QCOMPARE(info.nFrameWidth, 2200);
    QCOMPARE(info.nFrameHeight, 2475000);
    QCOMPARE(std::memcmp(&info, &expected, sizeof info), 0);
}

void TestTimingModel::formats_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pixelsPerPclk");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::newRow("0 YUV4:2:2 8bit") << 0 << 2 << 16;
    QTest::newRow("1 RGB888") << 1 << 1 << 24;
    QTest::newRow("2 Raw10") << 2 << 2 << 10;
    QTest::newRow("3 Raw12") << 3 << 2 << 12;
    QTest::newRow("4 Raw16") << 4 << 2 << 16;
    QTest::newRow("5 Raw20") << 5 << 1 << 20;
    QTest::newRow("6 Raw8(16bpp)") << 6 << 2 << 16;
    // Valid indices run from 0 to 6; the values just outside, -1 and 7, must give the same answers
    // as index 0.
    QTest::newRow("no selection counts as 0") << -1 << 2 << 16;
    QTest::newRow("past the list counts as 0") << 7 << 2 << 16;
}

void TestTimingModel::formats() {
    QFETCH(int, index);
    QTEST(qiv::PixelsPerPclk(index), "pixelsPerPclk");
    QTEST(qiv::BitsPerPixel(index), "bitsPerPixel");
}

// The generated main creates no application object, so slots added here cannot rely on one. The
// moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestTimingModel)
#include "tst_timingmodel.moc"
