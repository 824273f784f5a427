// The timing synthesis: the worked examples, the refusals, the HSIP and HSSP
// boundaries and inputs at the edges of int32 and double.
#include "TimingSynthesis.h"
#include "wrap32.h"

#include <QtTest>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

void AddInputColumns() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("vblank");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<int>("format");
}

}  // namespace

class TestSynthesis : public QObject {
    Q_OBJECT

private slots:
    void succeeds_data();
    void succeeds();
    void refuses_data();
    void refuses();
    void extremeInputs_data();
    void extremeInputs();
};

void TestSynthesis::succeeds_data() {
    AddInputColumns();
    QTest::addColumn<int>("VSSP");
    QTest::addColumn<int>("VSPP");
    QTest::addColumn<int>("HSSP");
    QTest::addColumn<int>("HSIP");
    QTest::addColumn<int>("HSPP");
    QTest::addColumn<int>("HSPR");
    QTest::addColumn<int>("DESP");
    QTest::addColumn<int>("DEPP");
    QTest::addColumn<int>("DEPR");
    QTest::addColumn<int>("DEIP");
    QTest::addColumn<int>("linePeriod");
    QTest::addColumn<int>("frameLength");

    // The six worked examples A-F and the fractional rate.
    QTest::newRow("A: 1920x1080 at 30 fps, vblank 45, YUV, separate")
        << 1920 << 1080 << 30.0 << 45 << true << 0
        << 45 << 4949954 << 1945 << 64 << 4500 << 1080 << 2009 << 960 << 1080 << 3604 << 4564 << 4949999;
    QTest::newRow("B: as A with HS equal to DE")
        << 1920 << 1080 << 30.0 << 45 << false << 0
        << 45 << 4949954 << 2009 << 3604 << 960 << 1080 << 2009 << 960 << 1080 << 3604 << 4564 << 4949999;
    QTest::newRow("C: as A in RGB888, 24-bit so DEPP is the width")
        << 1920 << 1080 << 30.0 << 45 << true << 1
        << 45 << 4949954 << 1945 << 64 << 4500 << 1080 << 2009 << 1920 << 1080 << 2644 << 4564 << 4949999;
    QTest::newRow("D: vblank 10000, HSSP reduced twice")
        << 1920 << 1080 << 30.0 << 10000 << true << 0
        << 10000 << 4940000 << 2808 << 64 << 4482 << 1082 << 11964 << 960 << 1080 << 3586 << 4546 << 4950000;
    QTest::newRow("E: 136.6 fps, DEIP 40 gives HSIP 20, HSSP reduced once")
        << 1920 << 1080 << 136.6 << 45 << true << 0
        << 45 << 1087070 << 989 << 20 << 980 << 1081 << 2009 << 960 << 1080 << 40 << 1000 << 1087115;
    QTest::newRow("F: 3840x2160 at 30 fps, HSSP reduced once")
        << 3840 << 2160 << 30.0 << 45 << true << 0
        << 45 << 4949954 << 1580 << 64 << 2221 << 2161 << 3929 << 1920 << 2160 << 365 << 2285 << 4949999;
    QTest::newRow("29.97 fps: fractional rate, odd remainder loses one")
        << 1920 << 1080 << 29.97 << 45 << true << 0
        << 45 << 4954908 << 1945 << 64 << 4505 << 1080 << 2009 << 960 << 1080 << 3609 << 4569 << 4954953;

    // DEIP at the HSIP boundaries. At 30 fps with an even V-blank B,
    // VSPP - DESP = 4948036 - 2B for 1920x1080, so B = (4948036 - 1084 L) / 2
    // gives the line period L = 960 + DEIP. Such a long V-blank also moves
    // DESP far beyond one line, so these rows reduce HSSP by many periods.
    QTest::newRow("DEIP 1 with HS equal to DE: HSIP 1")
        << 1920 << 1080 << 30.0 << 1953156 << false << 0
        << 1953156 << 2996844 << 1955120 << 1 << 960 << 1080 << 1955120 << 960 << 1080 << 1 << 961 << 4950000;
    QTest::newRow("DEIP 127: HSIP 63, HSSP reduced 1735 times")
        << 1920 << 1080 << 30.0 << 1884864 << true << 0
        << 1884864 << 3065136 << 820 << 63 << 1024 << 2815 << 1886828 << 960 << 1080 << 127 << 1087 << 4950000;
    QTest::newRow("DEIP 128: HSIP capped at 64, HSSP reduced 1733 times")
        << 1920 << 1080 << 30.0 << 1884322 << true << 0
        << 1884322 << 3065678 << 718 << 64 << 1024 << 2813 << 1886286 << 960 << 1080 << 128 << 1088 << 4950000;
    QTest::newRow("DEIP 40: HSIP 20")
        << 1920 << 1080 << 30.0 << 1932018 << true << 0
        << 1932018 << 3017982 << 962 << 20 << 980 << 3013 << 1933982 << 960 << 1080 << 40 << 1000 << 4950000;
    QTest::newRow("DEIP 41: HSIP 20, the halving truncates")
        << 1920 << 1080 << 30.0 << 1931476 << true << 0
        << 1931476 << 3018524 << 489 << 20 << 981 << 3011 << 1933440 << 960 << 1080 << 41 << 1001 << 4950000;

    // HSSP at one and two line periods (DESP - 64 = L and 2L).
    QTest::newRow("HSSP equal to L stays, HSPR stays H")
        << 1920 << 1080 << 30.0 << 2659 << true << 0
        << 2659 << 4947340 << 4559 << 64 << 4495 << 1080 << 4623 << 960 << 1080 << 3599 << 4559 << 4949999;
    QTest::newRow("HSSP equal to 2L: reduced once to L, HSPR H+1")
        << 1920 << 1080 << 30.0 << 7202 << true << 0
        << 7202 << 4942798 << 4551 << 64 << 4487 << 1081 << 9166 << 960 << 1080 << 3591 << 4551 << 4950000;
    QTest::newRow("HS equal to DE: HSSP beyond L is not reduced")
        << 1920 << 1080 << 30.0 << 7202 << false << 0
        << 7202 << 4942798 << 9166 << 3591 << 960 << 1080 << 9166 << 960 << 1080 << 3591 << 4551 << 4950000;

    // Which width goes where, and which formats count as 24-bit.
    QTest::newRow("odd width 1921 in YUV: DEPP 960, DESP uses 1921")
        << 1921 << 1080 << 30.0 << 45 << true << 0
        << 45 << 4949954 << 1946 << 64 << 4500 << 1080 << 2010 << 960 << 1080 << 3604 << 4564 << 4949999;
    QTest::newRow("index -1 (no format selected) is non-24-bit")
        << 1920 << 1080 << 30.0 << 45 << true << -1
        << 45 << 4949954 << 1945 << 64 << 4500 << 1080 << 2009 << 960 << 1080 << 3604 << 4564 << 4949999;
    QTest::newRow("index 5 Raw20 is 24-bit")
        << 1920 << 1080 << 30.0 << 45 << true << 5
        << 45 << 4949954 << 1945 << 64 << 4500 << 1080 << 2009 << 1920 << 1080 << 2644 << 4564 << 4949999;
}

void TestSynthesis::succeeds() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, fps);
    QFETCH(int, vblank);
    QFETCH(bool, separate);
    QFETCH(int, format);

    const TimingSynthesisResult r = SynthesizeTiming(width, height, fps, vblank, separate, format);
    QVERIFY(r.bSuccess);

    QTEST(r.nVSSP, "VSSP");
    QTEST(r.nVSPP, "VSPP");
    QTEST(r.nHSSP, "HSSP");
    QTEST(r.nHSIP, "HSIP");
    QTEST(r.nHSPP, "HSPP");
    QTEST(r.nHSPR, "HSPR");
    QTEST(r.nDESP, "DESP");
    QTEST(r.nDEPP, "DEPP");
    QTEST(r.nDEPR, "DEPR");
    QTEST(r.nDEIP, "DEIP");

    // The frame and line lengths the caller stores as the frame size.
    QTEST(wrap32::Add(r.nVSSP, r.nVSPP), "frameLength");
    QTEST(wrap32::Add(r.nHSIP, r.nHSPP), "linePeriod");
    QTEST(wrap32::Add(r.nDEPP, r.nDEIP), "linePeriod");
}

void TestSynthesis::refuses_data() {
    AddInputColumns();

    QTest::newRow("4000 fps: L 32, DEIP -928") << 1920 << 1080 << 4000.0 << 45 << false << 0;
    QTest::newRow("3840x2160 at 60 fps, vblank 90: DEIP -779") << 3840 << 2160 << 60.0 << 90 << true << 0;
    QTest::newRow("frame rate 0: infinite frame period") << 1920 << 1080 << 0.0 << 45 << true << 0;
    QTest::newRow("0.05 fps: frame period beyond 32 bits") << 1920 << 1080 << 0.05 << 45 << true << 0;
    QTest::newRow("60000 fps: L 0, DEIP -960") << 1920 << 1080 << 60000.0 << 45 << true << 0;
    QTest::newRow("DEIP 1 with separate HS/DE: HSIP 0") << 1920 << 1080 << 30.0 << 1953156 << true << 0;
    QTest::newRow("vblank leaves one PCLK: VSPP 0") << 1920 << 1080 << 30.0 << 4949999 << true << 0;
    QTest::newRow("negative frame rate") << 1920 << 1080 << -30.0 << 45 << true << 0;
    QTest::newRow("NaN frame rate") << 1920 << 1080 << std::numeric_limits<double>::quiet_NaN() << 45 << true << 0;
}

void TestSynthesis::refuses() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, fps);
    QFETCH(int, vblank);
    QFETCH(bool, separate);
    QFETCH(int, format);

    const TimingSynthesisResult r = SynthesizeTiming(width, height, fps, vblank, separate, format);
    QVERIFY(!r.bSuccess);
    // The reason names the frame rate as the cause, one way or the other.
    const std::string reason = SynthesisRefusalReason(width, height, fps, vblank, separate, format);
    QVERIFY2(reason.rfind("The frame rate ", 0) == 0, reason.c_str());
    // No partial result: a refusal carries no values at all.
    const TimingSynthesisResult empty;
    QCOMPARE(r.nVSSP, empty.nVSSP);
    QCOMPARE(r.nVSPP, empty.nVSPP);
    QCOMPARE(r.nHSSP, empty.nHSSP);
    QCOMPARE(r.nHSIP, empty.nHSIP);
    QCOMPARE(r.nHSPP, empty.nHSPP);
    QCOMPARE(r.nHSPR, empty.nHSPR);
    QCOMPARE(r.nDESP, empty.nDESP);
    QCOMPARE(r.nDEPP, empty.nDEPP);
    QCOMPARE(r.nDEPR, empty.nDEPR);
    QCOMPARE(r.nDEIP, empty.nDEIP);
}

// Inputs where sums wrap, divisions have no 32-bit quotient or the frame
// period is not a number. Built with -fsanitize=undefined these rows prove that
// no signed overflow or invalid conversion runs; without it they still check
// the outcome and, on success, the relations every result keeps.
void TestSynthesis::extremeInputs_data() {
    AddInputColumns();
    QTest::addColumn<bool>("success");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double denorm = std::numeric_limits<double>::denorm_min();
    const double dmax = std::numeric_limits<double>::max();

    QTest::newRow("width INT32_MAX: DESP wraps") << kMax << 1080 << 30.0 << 45 << true << 0 << false;
    QTest::newRow("width INT32_MAX, HS equal to DE") << kMax << 1080 << 30.0 << 45 << false << 0 << false;
    QTest::newRow("width INT32_MIN, separate: L negative") << kMin << 1080 << 30.0 << 45 << true << 0 << false;
    QTest::newRow("width INT32_MIN, HS equal to DE: wrapped success")
        << kMin << 1080 << 30.0 << 45 << false << 0 << true;
    QTest::newRow("width INT32_MIN, RGB888, HS equal to DE: DEIP wraps positive")
        << kMin << 1080 << 30.0 << 45 << false << 1 << true;
    QTest::newRow("height INT32_MAX: divisor wraps") << 1920 << kMax << 30.0 << 45 << true << 0 << false;
    QTest::newRow("height INT32_MAX, HS equal to DE") << 1920 << kMax << 30.0 << 45 << false << 0 << false;
    QTest::newRow("height INT32_MIN") << 1920 << kMin << 30.0 << 45 << true << 0 << false;
    QTest::newRow("height INT32_MIN, HS equal to DE") << 1920 << kMin << 30.0 << 45 << false << 0 << false;
    QTest::newRow("vblank INT32_MAX: VSPP negative") << 1920 << 1080 << 30.0 << kMax << true << 0 << false;
    QTest::newRow("vblank INT32_MIN: VSPP beyond 32 bits") << 1920 << 1080 << 30.0 << kMin << true << 0 << false;
    QTest::newRow("format INT32_MAX is non-24-bit") << 1920 << 1080 << 30.0 << 45 << true << kMax << true;
    QTest::newRow("format INT32_MIN is non-24-bit") << 1920 << 1080 << 30.0 << 45 << true << kMin << true;
    QTest::newRow("every int INT32_MIN") << kMin << kMin << 30.0 << kMin << true << kMin << false;
    QTest::newRow("every int INT32_MAX") << kMax << kMax << 30.0 << kMax << true << kMax << false;

    QTest::newRow("fps +0") << 1920 << 1080 << 0.0 << 45 << true << 0 << false;
    QTest::newRow("fps -0") << 1920 << 1080 << -0.0 << 45 << true << 0 << false;
    QTest::newRow("fps +inf: frame period 0") << 1920 << 1080 << inf << 45 << true << 0 << false;
    QTest::newRow("fps -inf") << 1920 << 1080 << -inf << 45 << true << 0 << false;
    QTest::newRow("fps NaN, HS equal to DE") << 1920 << 1080 << nan << 45 << false << 0 << false;
    QTest::newRow("fps smallest denormal: frame period overflows") << 1920 << 1080 << denorm << 45 << true << 0 << false;
    QTest::newRow("fps negative denormal") << 1920 << 1080 << -denorm << 45 << true << 0 << false;
    QTest::newRow("fps largest double") << 1920 << 1080 << dmax << 45 << true << 0 << false;
    QTest::newRow("fps lowest double") << 1920 << 1080 << -dmax << 45 << true << 0 << false;
    QTest::newRow("fps 1e-300") << 1920 << 1080 << 1e-300 << 45 << true << 0 << false;
    QTest::newRow("fps -30 with vblank INT32_MIN: VSPP positive, L negative")
        << 1920 << 1080 << -30.0 << kMin << true << 0 << false;
    QTest::newRow("fps 148500000: one-PCLK frame") << 1920 << 1080 << 148500000.0 << 45 << true << 0 << false;
    QTest::newRow("fps 0.0692: frame period just fits 32 bits") << 1920 << 1080 << 0.0692 << 45 << true << 0 << true;
    QTest::newRow("fps 0.0691: frame period just beyond 32 bits") << 1920 << 1080 << 0.0691 << 45 << true << 0 << false;

    // The cases without a defined result.
    QTest::newRow("height -4: line-period divisor 0") << 1920 << -4 << 30.0 << 45 << true << 0 << false;
    QTest::newRow("height -4, HS equal to DE") << 1920 << -4 << 30.0 << 45 << false << 0 << false;
    // VSPP 4949954 - DESP (45 + 44 + W) wraps to INT32_MIN, divided by -1.
    QTest::newRow("height -5 with VSPP - DESP = INT32_MIN: quotient beyond 32 bits")
        << -2142533783 << -5 << 30.0 << 45 << true << 0 << false;
    QTest::newRow("height -5 with VSPP - DESP = INT32_MIN, HS equal to DE")
        << -2142533783 << -5 << 30.0 << 45 << false << 0 << false;

    // A negative width can pass step 8 with a line period of 0 or less: DEPP
    // -5000 gives DEIP = L + 5000. HS equal to DE stores it as it is; with
    // separate HS/DE the reduction of HSSP has no line period to work with.
    QTest::newRow("negative width, L 0, HS equal to DE: succeeds")
        << -10000 << 4959862 << 30.0 << 45 << false << 0 << true;
    QTest::newRow("negative width, L -1, HS equal to DE: succeeds")
        << -10000 << -4959869 << 30.0 << 45 << false << 0 << true;
    QTest::newRow("negative width, L 0, separate, HSSP below L: refused")
        << -10000 << 4959862 << 30.0 << 45 << true << 0 << false;
    QTest::newRow("negative width, L 0, separate, HSSP 9980 above L: refused")
        << -10000 << 4919953 << 30.0 << 20000 << true << 0 << false;
}

void TestSynthesis::extremeInputs() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, fps);
    QFETCH(int, vblank);
    QFETCH(bool, separate);
    QFETCH(int, format);
    QFETCH(bool, success);

    const TimingSynthesisResult r = SynthesizeTiming(width, height, fps, vblank, separate, format);
    QCOMPARE(r.bSuccess, success);
    // A reason exactly for a refusal, worked out as safely as the refusal.
    QCOMPARE(SynthesisRefusalReason(width, height, fps, vblank, separate, format).empty(), success);
    if (!r.bSuccess) return;

    QCOMPARE(r.nVSSP, vblank);
    QCOMPARE(r.nDEPR, height);
    QVERIFY(r.nVSPP > 0);
    QVERIFY(r.nDEIP > 0);
    QVERIFY(r.nHSIP > 0);
    const std::int32_t line = wrap32::Add(r.nDEPP, r.nDEIP);
    QCOMPARE(wrap32::Add(r.nHSIP, r.nHSPP), line);
    if (separate) {
        QVERIFY(r.nHSSP >= 1 && r.nHSSP <= line);
    } else {
        QCOMPARE(r.nHSSP, r.nDESP);
        QCOMPARE(r.nHSPR, height);
    }
}

QTEST_APPLESS_MAIN(TestSynthesis)
#include "tst_synthesis.moc"
