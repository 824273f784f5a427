// The CSI-2 link check and the timing findings: the worked examples of the
// design notes, the boundaries of the verdict, each finding, and inputs at the
// edges of their types.
#include "LinkCheck.h"
#include "LinkWords.h"
#include "TimingSynthesis.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const std::vector<double> kPclkList = {25.175, 27.0, 54.0, 74.25, 108.0, 148.5, 165.0, 297.0};
const std::vector<double> kRateList = {400, 600, 800, 1000, 1200, 1500, 2000, 2500};

qiv::LinkInputs Synthesised(int width, int height, double fps, int vblank, bool separate, int format) {
    const TimingSynthesisResult t = SynthesizeTiming(width, height, fps, vblank, separate, format);
    if (!t.bSuccess) qFatal("synthesis refused %dx%d@%g", width, height, fps);
    qiv::LinkInputs in;
    in.timing = t;
    in.dPclkMHz = 148.5;
    in.nPixelFormatIndex = format;
    in.nLaneIndex = 3;
    in.dDataRateMbps = 800;
    in.bContinuousClock = true;
    in.nActiveWidth = t.nDEPP;
    in.nActiveHeight = t.nDEPR;
    in.pclkListMHz = kPclkList;
    in.dataRateListMbps = kRateList;
    return in;
}

// The bundled example: 1920 x 1080, 30 fps, YUV, separate HS/DE, 4 lanes at 800.
qiv::LinkInputs Example() { return Synthesised(1920, 1080, 30, 45, true, 0); }

// A small timing whose load is exact in binary: YUV, 4 lanes at 400 Mbps,
// continuous clock, PCLK 1000 MHz (so a line of N PCLK lasts N ns). DEPP 99
// gives 101 bytes per lane: 2020 ns burst + 410 ns overhead = 2430 ns.
qiv::LinkInputs Exact(int depp, int line) {
    qiv::LinkInputs in;
    in.timing = {0, 1000000, 0, 100, line - 100, 1, 0, depp, 1, line - depp};
    in.dPclkMHz = 1000;
    in.nPixelFormatIndex = 0;
    in.nLaneIndex = 3;
    in.dDataRateMbps = 400;
    in.bContinuousClock = true;
    in.nActiveWidth = depp;
    in.nActiveHeight = 1;
    in.pclkListMHz = {1000};
    in.dataRateListMbps = {400};
    return in;
}

// The example as a file holds it, every field consistent.
sQIVSettingInfo2 ExampleRecord() {
    sQIVSettingInfo2 r{};
    const qiv::LinkInputs in = Example();
    qiv::TakeTiming(r, {in.timing, 148.5, 0});
    r.nLaneIndex = 3;
    r.dDataRateMbps = 800;
    r.bContinuousClock = 1;
    return r;
}

const qiv::DeviceClocks kClocks{kPclkList, kRateList};

QStringList Codes(const qiv::LinkReport& report) {
    QStringList codes;
    for (const qiv::Finding& f : report.findings) codes << QString::fromLatin1(qiv::CodeName(f.code));
    return codes;
}

}  // namespace

class TestLinkCheck : public QObject {
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void verdictBoundaries_data();
    void verdictBoundaries();
    void lanesAndRates_data();
    void lanesAndRates();
    void findings_data();
    void findings();
    void trainEnds_data();
    void trainEnds();
    void messagesNameTheValues();
    void recordFindings_data();
    void recordFindings();
    void notesFollowWhatTheFormWouldStore();
    void extremeInputs_data();
    void extremeInputs();
    void verdictText_data();
    void verdictText();
    void waysOutWithinChoices_data();
    void waysOutWithinChoices();
    void frameLinesText_data();
    void frameLinesText();
};

void TestLinkCheck::workedExamples_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("laneBytes");
    QTest::addColumn<double>("burstNs");
    QTest::addColumn<double>("overheadNs");
    QTest::addColumn<double>("lineNs");
    QTest::addColumn<double>("load");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<double>("minRate");  // 0: none
    QTest::addColumn<int>("minLanes");    // 0: none
    QTest::addColumn<double>("okRate");   // the way out to ok; 0: none
    QTest::addColumn<int>("okLanes");     // 0: none
    // PCLK 148.5 MHz, 800 Mbps, V-blank 45, timings from the synthesis.
    QTest::newRow("1 bundled example") << 1920 << 1080 << 30.0 << true << 0 << 4 << true << 4564 << 1920 << 16
                                       << 3840 << 962 << 9620.0 << 382.5 << 30734.007 << 0.3255 << "ok" << 400.0 << 2 << 400.0 << 2;
    QTest::newRow("2 1080p60 RGB888") << 1920 << 1080 << 60.0 << true << 1 << 4 << true << 2281 << 1920 << 24
                                      << 5760 << 1442 << 14420.0 << 382.5 << 15360.269 << 0.9637 << "tight" << 800.0
                                      << 4 << 1000.0 << 0;
    QTest::newRow("3 as 2 on two lanes") << 1920 << 1080 << 60.0 << true << 1 << 2 << true << 2281 << 1920 << 24
                                         << 5760 << 2883 << 28830.0 << 382.5 << 15360.269 << 1.9018 << "over"
                                         << 2000.0 << 4 << 2000.0 << 0;
    QTest::newRow("4 as 2 without continuous clock")
        << 1920 << 1080 << 60.0 << true << 1 << 4 << false << 2281 << 1920 << 24 << 5760 << 1442 << 14420.0
        << 1027.5 << 15360.269 << 1.0057 << "over" << 1000.0 << 0 << 1000.0 << 0;
    QTest::newRow("5 2160p30 Raw10") << 3840 << 2160 << 30.0 << true << 2 << 4 << false << 2285 << 3840 << 10
                                     << 4800 << 1202 << 12020.0 << 1027.5 << 15387.205 << 0.8479 << "ok" << 800.0
                                     << 4 << 0.0 << 0;
    QTest::newRow("6 720p60 YUV one lane") << 1280 << 720 << 60.0 << false << 0 << 1 << true << 3416 << 1280 << 16
                                           << 2560 << 2566 << 25660.0 << 382.5 << 23003.367 << 1.1321 << "over"
                                           << 1000.0 << 2 << 1200.0 << 2;
}

void TestLinkCheck::workedExamples() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, fps);
    QFETCH(bool, separate);
    QFETCH(int, format);
    QFETCH(int, lanes);
    QFETCH(bool, continuous);
    qiv::LinkInputs in = Synthesised(width, height, fps, 45, separate, format);
    in.nLaneIndex = lanes - 1;
    in.bContinuousClock = continuous;
    const qiv::LinkReport report = qiv::CheckLink(in);
    const qiv::LinkFigures& link = report.link;

    QTEST(in.timing.nHSIP + in.timing.nHSPP, "line");
    QTEST(static_cast<int>(link.pixelsPerLine), "pixels");
    QTEST(link.bitsPerPixel, "bpp");
    QVERIFY(link.payloadBytes && link.laneBytes && link.burstNs && link.overheadNs && link.lineNs);
    QTEST(static_cast<int>(*link.payloadBytes), "payload");
    QTEST(static_cast<int>(*link.laneBytes), "laneBytes");
    QTEST(*link.burstNs, "burstNs");
    QTEST(*link.overheadNs, "overheadNs");
    QFETCH(double, lineNs);
    QCOMPARE(std::round(*link.lineNs * 1000) / 1000, lineNs);
    QFETCH(double, load);
    QVERIFY(link.utilisation);
    QCOMPARE(std::round(*link.utilisation * 10000) / 10000, load);
    QTEST(QString::fromLatin1(qiv::VerdictName(*link.verdict)), "verdict");
    QFETCH(double, minRate);
    QCOMPARE(link.minListedRateMbps.value_or(0.0), minRate);
    QTEST(link.minLanes.value_or(0), "minLanes");
    QFETCH(double, okRate);
    QCOMPARE(link.okRateMbps.value_or(0.0), okRate);
    QTEST(link.okLanes.value_or(0), "okLanes");
    QCOMPARE(link.linkFrequencyHz.value_or(0), std::int64_t{400000000});
    QCOMPARE(*link.lanes, lanes);
}

void TestLinkCheck::verdictBoundaries_data() {
    QTest::addColumn<int>("depp");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("load exactly 90 %") << 99 << 2700 << "ok" << QStringList{};
    QTest::newRow("one byte more per lane at 90 %") << 100 << 2700 << "tight" << QStringList{"link-tight"};
    QTest::newRow("load exactly 100 %") << 99 << 2430 << "tight" << QStringList{"link-tight"};
    QTest::newRow("one byte more per lane at 100 %") << 100 << 2430 << "over" << QStringList{"link-over"};
}

void TestLinkCheck::verdictBoundaries() {
    QFETCH(int, depp);
    QFETCH(int, line);
    const qiv::LinkReport report = qiv::CheckLink(Exact(depp, line));
    QVERIFY(report.link.verdict);
    QTEST(QString::fromLatin1(qiv::VerdictName(*report.link.verdict)), "verdict");
    QTEST(Codes(report), "codes");
}

void TestLinkCheck::lanesAndRates_data() {
    QTest::addColumn<int>("laneIndex");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("hasLanes");
    QTest::addColumn<bool>("hasLoad");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("lane index -1") << -1 << 800.0 << false << false << QStringList{"lanes-unset"};
    QTest::newRow("lane index 4") << 4 << 800.0 << false << false << QStringList{"lanes-unset"};
    QTest::newRow("lane index 0: one lane") << 0 << 800.0 << true << true << QStringList{"link-over"};
    QTest::newRow("rate not in the list") << 3 << 900.0 << true << true << QStringList{"clock-unlisted"};
    QTest::newRow("rate 0") << 3 << 0.0 << true << false << QStringList{"clock-invalid"};
    QTest::newRow("rate negative") << 3 << -800.0 << true << false << QStringList{"clock-invalid"};
}

void TestLinkCheck::lanesAndRates() {
    QFETCH(int, laneIndex);
    QFETCH(double, rate);
    QFETCH(bool, hasLanes);
    QFETCH(bool, hasLoad);
    qiv::LinkInputs in = Example();
    in.nLaneIndex = laneIndex;
    in.dDataRateMbps = rate;
    const qiv::LinkReport report = qiv::CheckLink(in);
    QCOMPARE(report.link.lanes.has_value(), hasLanes);
    QCOMPARE(report.link.laneBytes.has_value(), hasLanes);
    QCOMPARE(report.link.utilisation.has_value(), hasLoad);
    QCOMPARE(report.link.verdict.has_value(), hasLoad);
    QCOMPARE(report.link.burstNs.has_value(), hasLoad);
    QCOMPARE(report.link.linkFrequencyHz.has_value(), rate > 0);
    // Without lanes, the smallest rate is absent but the fewest lanes are not.
    QCOMPARE(report.link.minListedRateMbps.has_value(), hasLanes);
    QCOMPARE(report.link.minLanes.has_value(), rate > 0);
    QTEST(Codes(report), "codes");
}

void TestLinkCheck::findings_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("the example is consistent") << "" << 0 << QStringList{};
    QTest::newRow("HSPP 0") << "HSPP" << 0 << QStringList{"nonpositive", "line-mismatch"};
    QTest::newRow("VSSP -1") << "VSSP" << -1 << QStringList{"nonpositive"};
    QTest::newRow("VSSP 0 is a start position") << "VSSP" << 0 << QStringList{};
    QTest::newRow("DEPR 0") << "DEPR" << 0 << QStringList{"nonpositive", "size-mismatch"};
    QTest::newRow("DE lines past the frame") << "VSPP" << 4000000 << QStringList{"de-overrun", "hs-overrun"};
    QTest::newRow("DESP pushes DE past the frame") << "DESP" << 100000 << QStringList{"de-overrun"};
    QTest::newRow("HSPR pushes HS past the frame") << "HSPR" << 1100 << QStringList{"hs-overrun"};
    // The last pulse, not the idle after it, must end within the frame of
    // 4949999 PCLK: DE's ends at DESP + 1079 x 4564 + 960, HS's at
    // HSSP + 1079 x 4564 + 4500.
    QTest::newRow("last DE pulse ends at the frame end") << "DESP" << 24483 << QStringList{};
    QTest::newRow("last DE pulse ends 1 PCLK later") << "DESP" << 24484 << QStringList{"de-overrun"};
    QTest::newRow("last HS pulse ends at the frame end") << "HSSP" << 20943 << QStringList{};
    QTest::newRow("last HS pulse ends 1 PCLK later") << "HSSP" << 20944 << QStringList{"hs-overrun"};
    QTest::newRow("HS line longer than DE line") << "HSPP" << 4501 << QStringList{"line-mismatch"};
    QTest::newRow("Width differs from DEPP") << "Width" << 1920 << QStringList{"size-mismatch"};
    QTest::newRow("PCLK 150 not listed") << "PCLK" << 150 << QStringList{"clock-unlisted"};
    QTest::newRow("PCLK 0") << "PCLK" << 0 << QStringList{"clock-invalid"};
    QTest::newRow("PCLK 0 hides the link findings") << "PCLK+lanes" << 0 << QStringList{"clock-invalid"};
    QTest::newRow("nonpositive hides the link findings")
        << "HSIP+lanes" << -64 << QStringList{"nonpositive", "line-mismatch"};
    QTest::newRow("link over on one lane at 1000 MHz PCLK")
        << "PCLK+lanes" << 1000 << QStringList{"link-over", "clock-unlisted"};
}

void TestLinkCheck::findings() {
    QFETCH(QString, field);
    QFETCH(int, value);
    qiv::LinkInputs in = Example();
    qiv::TimingValues& t = in.timing;
    if (field == "HSPP") t.nHSPP = value;
    if (field == "VSSP") t.nVSSP = value;
    if (field == "VSPP") t.nVSPP = value;
    if (field == "DEPR") t.nDEPR = value;
    if (field == "DESP") t.nDESP = value;
    if (field == "HSPR") t.nHSPR = value;
    if (field == "HSSP") t.nHSSP = value;
    if (field == "Width") in.nActiveWidth = value;
    if (field.startsWith("PCLK")) in.dPclkMHz = value;
    if (field.startsWith("HSIP")) t.nHSIP = value;
    if (field.endsWith("+lanes")) in.nLaneIndex = 0;
    QTEST(Codes(qiv::CheckLink(in)), "codes");
}

void TestLinkCheck::trainEnds_data() {
    QTest::addColumn<int>("hspr");
    QTest::addColumn<int>("depr");
    QTest::addColumn<QStringList>("codes");
    // A frame of 1000 PCLK in lines of 100 that start 10 PCLK in: the tenth
    // pulse of each train ends at the frame end and its idle runs past it.
    QTest::newRow("last pulses end at the frame end, idles past it") << 10 << 10 << QStringList{};
    QTest::newRow("one HS pulse more") << 11 << 10 << QStringList{"hs-overrun"};
    QTest::newRow("one DE line more") << 10 << 11 << QStringList{"de-overrun"};
}

void TestLinkCheck::trainEnds() {
    QFETCH(int, hspr);
    QFETCH(int, depr);
    qiv::LinkInputs in = Exact(90, 100);
    in.timing = {0, 1000, 10, 10, 90, hspr, 10, 90, depr, 10};
    in.nActiveHeight = depr;
    in.dPclkMHz = 1;
    in.pclkListMHz = {1};
    QTEST(Codes(qiv::CheckLink(in)), "codes");
}

void TestLinkCheck::messagesNameTheValues() {
    qiv::LinkInputs in = Example();
    in.timing.nDESP = 100000;
    in.timing.nHSPP = 4501;
    in.nLaneIndex = 0;
    const qiv::LinkReport report = qiv::CheckLink(in);
    QCOMPARE(Codes(report), (QStringList{"de-overrun", "link-over", "line-mismatch"}));
    const auto message = [&](int i) {
        return QString::fromStdString(qiv::FindingText(report.findings[static_cast<std::size_t>(i)]));
    };
    QVERIFY2(message(0).contains("DESP + (DEPR - 1) x (DEPP + DEIP) + DEPP = 100000 + 1079 x (960 + 3604) + 960 = "
                                 "5025516 PCLK") &&
                 message(0).contains("4949999 PCLK"),
             qPrintable(message(0)));
    QVERIFY2(message(1).contains("800 Mbps on 1 lane") && message(1).contains("%"), qPrintable(message(1)));
    QVERIFY2(message(2).contains("4565") && message(2).contains("4564"), qPrintable(message(2)));
    QCOMPARE(qiv::SeverityOf(report.findings[0].code), qiv::Severity::Error);
    QCOMPARE(qiv::SeverityOf(report.findings[2].code), qiv::Severity::Warning);
    QVERIFY(report.HasError());
    QCOMPARE(report.FirstProblem(), &report.findings[0]);
}

void TestLinkCheck::recordFindings_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");     // the one record finding, or empty
    QTest::addColumn<QString>("message");
    const QString sums = "; the dialog shows and the next Apply writes the sums";
    QTest::newRow("the example changes nothing") << "" << 0.0 << "" << "";
    QTest::newRow("FrameHeight 1000") << "FrameHeight" << 1000.0 << "frame-stale"
                                      << "FrameHeight 1000 differs from VSSP + VSPP = 4949999" + sums;
    QTest::newRow("FrameWidth and FrameHeight")
        << "FrameWidth+FrameHeight" << 0.0 << "frame-stale"
        << "FrameWidth 0 differs from HSIP + HSPP = 4564, FrameHeight 0 differs from VSSP + VSPP = 4949999" + sums;
    // VSSP + VSPP wraps in 32 bits, as the page stores it.
    QTest::newRow("a wrapped frame sum is not stale") << "VSPP wrapped" << 0.0 << "" << "";
    QTest::newRow("data rate 750") << "DataRateMbps" << 750.0 << "form-normalises"
                                   << "Data rate 750 Mbps is not a device rate; Apply writes 800 Mbps";
    QTest::newRow("data rate 0") << "DataRateMbps" << 0.0 << "form-normalises"
                                 << "Data rate 0 Mbps is not a device rate; Apply writes 800 Mbps";
    QTest::newRow("data rate 800.0004 shows rounded") << "DataRateMbps" << 800.0004 << "form-normalises"
                                                      << "Data rate 800.0004 Mbps shows as 800.000; Apply writes 800 Mbps";
    QTest::newRow("PCLK 148.5000004 shows rounded") << "PclkMHz" << 148.5000004 << "form-normalises"
                                                    << "PCLK 148.5000004 MHz shows as 148.500000; Apply writes 148.5 MHz";
    QTest::newRow("an unlisted PCLK is kept") << "PclkMHz" << 150.0 << "" << "";
    QTest::newRow("lane index 7") << "LaneIndex" << 7.0 << "form-normalises"
                                  << "Lane index 7 names no lane count; Apply writes -1 (no lanes)";
    QTest::newRow("lane index -1 is what Apply writes") << "LaneIndex" << -1.0 << "" << "";
    QTest::newRow("byte swap -1") << "ByteSwap" << -1.0 << "form-normalises"
                                  << "Byte swap -1 is not a byte order; Apply writes 0 (D3,D2,D1,D0)";
    QTest::newRow("pixel format code 5") << "PixelFormat" << 5.0 << "form-normalises"
                                         << "Pixel format code 5 has no entry; Apply writes 0 (YUV4:2:2 8bit)";
    QTest::newRow("pixel format code 7 has an entry") << "PixelFormat" << 7.0 << "" << "";
    QTest::newRow("bus bits of another format") << "BusBits" << 24.0 << "form-normalises"
                                                << "BusBits 24 and WordBits 32 do not match YUV4:2:2 8bit; Apply "
                                                   "writes 16 and 32";
    QTest::newRow("ExtSyncMode 0x7FF") << "ExtSyncMode" << 2047.0 << "form-normalises"
                                       << "ExtSyncMode 2047 has bits outside mode, polarity and stretch; Apply "
                                          "writes 819";
    QTest::newRow("ExtSyncMode 0x213 fits its fields") << "ExtSyncMode" << 531.0 << "" << "";
    QTest::newRow("ContinuousClock 5") << "ContinuousClock" << 5.0 << "form-normalises"
                                       << "ContinuousClock 5 is neither 0 nor 1; Apply writes 1";
    QTest::newRow("ContinuousClock 0") << "ContinuousClock" << 0.0 << "" << "";
    QTest::newRow("two values: one finding") << "LaneIndex+ByteSwap" << 4.0 << "form-normalises"
                                             << "Lane index 4 names no lane count; Apply writes -1 (no lanes). Byte "
                                                "swap 4 is not a byte order; Apply writes 0 (D3,D2,D1,D0)";
}

// What opening the record in the dialog and pressing Apply would change,
// besides Width and Height ("size-mismatch" of the link check).
void TestLinkCheck::recordFindings() {
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, message);
    sQIVSettingInfo2 r = ExampleRecord();
    const auto i = static_cast<std::int32_t>(value);
    if (field.contains("FrameWidth")) r.nFrameWidth = i;
    if (field.contains("FrameHeight")) r.nFrameHeight = i;
    if (field == "VSPP wrapped") {
        r.nVSPP = INT32_MAX;
        r.nFrameHeight = qiv::FrameHeight(r.nVSSP, r.nVSPP);
        QVERIFY(r.nFrameHeight < 0);
    }
    if (field == "DataRateMbps") r.dDataRateMbps = value;
    if (field == "PclkMHz") r.dPclkMHz = value;
    if (field.contains("LaneIndex")) r.nLaneIndex = i;
    if (field.contains("ByteSwap")) r.nByteSwap = i;
    if (field == "PixelFormat") r.nPixelFormat = i;
    if (field == "BusBits") r.nBusBits = i;
    if (field == "ExtSyncMode") r.nExtSyncMode = i;
    if (field == "ContinuousClock") r.bContinuousClock = i;

    QStringList found;
    for (const qiv::Finding& f : qiv::CheckRecord(r, kClocks).findings) {
        if (f.code != qiv::FindingCode::FrameStale && f.code != qiv::FindingCode::FormNormalises) continue;
        QCOMPARE(qiv::SeverityOf(f.code), qiv::Severity::Info);
        QCOMPARE(QString::fromStdString(qiv::FindingText(f)), message);
        found << QString::fromLatin1(qiv::CodeName(f.code));
    }
    QCOMPARE(found, code.isEmpty() ? QStringList{} : QStringList{code});
    // The link check of the same values, as a form shows them, has neither.
    QCOMPARE(Codes(qiv::CheckLink([&] {
                 qiv::LinkInputs in = qiv::LinkInputsOf(r);
                 in.pclkListMHz = kPclkList;
                 in.dataRateListMbps = kRateList;
                 return in;
             }())).filter(QRegularExpression("frame-stale|form-normalises")),
             QStringList{});
}

// A note stays while the form would store the file's value or what Apply
// writes for it; once the operator picks another value it is theirs.
void TestLinkCheck::notesFollowWhatTheFormWouldStore() {
    sQIVSettingInfo2 loaded = ExampleRecord();
    loaded.nLaneIndex = 7;
    loaded.dDataRateMbps = 750;
    loaded.nActiveWidth = 1920;  // DEPP is 960
    loaded.nFrameHeight = 1000;
    const auto notes = [&](const sQIVSettingInfo2& now) {
        std::vector<qiv::ApplyNote> all = qiv::FormNormalisations(loaded, now, kClocks);
        for (qiv::ApplyNote& size : qiv::SizeNormalisations(loaded, now)) all.push_back(size);
        return QString::fromStdString(qiv::NotesText(all));
    };
    const QString all = "Data rate 750 Mbps is not a device rate; Apply writes 800 Mbps. Lane index 7 names no lane "
                        "count; Apply writes -1 (no lanes). Width 1920 differs from DEPP 960; Apply writes 960. "
                        "FrameHeight 1000 differs from VSSP + VSPP = 4949999; Apply writes 4949999";
    QCOMPARE(notes(loaded), all);

    sQIVSettingInfo2 stored = loaded;  // what the page's store writes
    stored.nLaneIndex = -1;
    stored.dDataRateMbps = 800;
    stored.nActiveWidth = 960;
    stored.nFrameHeight = 4949999;
    QCOMPARE(notes(stored), all);

    sQIVSettingInfo2 picked = stored;  // the operator's own values
    picked.nLaneIndex = 1;
    picked.dDataRateMbps = 1200;
    picked.nActiveWidth = 1000;
    picked.nFrameHeight = 5000000;
    QCOMPARE(notes(picked), QString());
}

void TestLinkCheck::extremeInputs_data() {
    QTest::addColumn<int>("timing");
    QTest::addColumn<double>("pclk");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("laneIndex");
    const int lo = std::numeric_limits<std::int32_t>::min();
    const int hi = std::numeric_limits<std::int32_t>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int timing : {lo, -1, 0, 1, hi}) {
        const QByteArray t = QByteArray::number(timing);
        QTest::newRow("all " + t + ", PCLK 148.5") << timing << 148.5 << 800.0 << 3;
        QTest::newRow("all " + t + ", PCLK 0, rate 0") << timing << 0.0 << 0.0 << 3;
        QTest::newRow("all " + t + ", PCLK 1e300, rate 1e300") << timing << 1e300 << 1e300 << 3;
        QTest::newRow("all " + t + ", PCLK 5e-324, rate 5e-324") << timing << 5e-324 << 5e-324 << 0;
        QTest::newRow("all " + t + ", NaN clocks") << timing << nan << nan << 3;
        QTest::newRow("all " + t + ", infinite clocks") << timing << inf << -inf << lo;
    }
}

void TestLinkCheck::extremeInputs() {
    QFETCH(int, timing);
    QFETCH(double, pclk);
    QFETCH(double, rate);
    QFETCH(int, laneIndex);
    qiv::LinkInputs in = Example();
    in.timing = {timing, timing, timing, timing, timing, timing, timing, timing, timing, timing};
    in.dPclkMHz = pclk;
    in.dDataRateMbps = rate;
    in.nLaneIndex = laneIndex;
    in.nActiveWidth = timing;
    in.nActiveHeight = timing;
    const qiv::LinkReport report = qiv::CheckLink(in);
    const qiv::LinkFigures& link = report.link;
    // Every figure that is present is a number, and the load is never made
    // from a line time that is not positive.
    for (const auto& figure : {link.burstNs, link.overheadNs, link.lineNs})
        if (figure) QVERIFY(!std::isnan(*figure));
    if (link.utilisation) {
        QVERIFY(!std::isnan(*link.utilisation));
        QVERIFY(link.lineNs && *link.lineNs > 0);
    }
    if (link.linkFrequencyHz) QVERIFY(*link.linkFrequencyHz >= 0);
    if (timing <= 0) QVERIFY(Codes(report).contains("nonpositive"));
    if (!(pclk > 0) || !std::isfinite(pclk)) QVERIFY(Codes(report).contains("clock-invalid"));
    for (const qiv::Finding& f : report.findings) QVERIFY(!qiv::FindingText(f).empty());
    QVERIFY(!qiv::VerdictText(link).empty());
    if (link.utilisation) QVERIFY(!qiv::LoadText(*link.utilisation).empty());
}

void TestLinkCheck::verdictText_data() {
    QTest::addColumn<int>("laneIndex");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("load");
    QTest::newRow("ok") << 3 << true << "OK" << "32.5 %";
    QTest::newRow("over with both ways out") << 0 << true << "Over: needs 1200 Mbps or 2 lanes" << "126.4 %";
    QTest::newRow("no lanes") << -1 << true << "No link figures" << "";
}

void TestLinkCheck::verdictText() {
    QFETCH(int, laneIndex);
    QFETCH(bool, continuous);
    qiv::LinkInputs in = Example();
    in.nLaneIndex = laneIndex;
    in.bContinuousClock = continuous;
    const qiv::LinkReport report = qiv::CheckLink(in);
    QTEST(QString::fromStdString(qiv::VerdictText(report.link)), "text");
    QTEST(report.link.utilisation ? QString::fromStdString(qiv::LoadText(*report.link.utilisation)) : QString(),
          "load");
}

// A frame of whole lines reads as an integer, any other with one decimal.
void TestLinkCheck::frameLinesText_data() {
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("1080p60: 1125 whole lines") << qint64{1237500} << qint64{1100} << "1125";
    QTest::newRow("bundled example: 1084.6 lines") << qint64{4949999} << qint64{4564} << "1084.6";
    QTest::newRow("a tenth of a line short of whole") << qint64{12339} << qint64{10} << "1233.9";
    QTest::newRow("a frame shorter than a line") << qint64{5} << qint64{10} << "0.5";
    QTest::newRow("frame of 2^32 - 2 PCLK, lines of 1 PCLK") << qint64{4294967294} << qint64{1} << "4294967294";
    QTest::newRow("no line") << qint64{1000} << qint64{0} << "";
}

void TestLinkCheck::frameLinesText() {
    QFETCH(qint64, frame);
    QFETCH(qint64, line);
    QTEST(QString::fromStdString(qiv::FrameLinesText(frame, line)), "text");
}

void TestLinkCheck::waysOutWithinChoices_data() {
    QTest::addColumn<QList<int>>("lanes");  // the lane counts allowed
    QTest::addColumn<double>("maxRate");    // the listed rates allowed, up to this
    QTest::addColumn<double>("rate");       // the way out; 0: none
    QTest::addColumn<int>("fewestLanes");   // 0: none
    // Worked example 6: 720p60 YUV on 1 lane at 800 Mbps is over; the
    // device's choices give the check's figures.
    QTest::newRow("the device's choices") << QList<int>{1, 2, 3, 4} << 2500.0 << 1000.0 << 2;
    QTest::newRow("rates up to 800: only more lanes") << QList<int>{1, 2, 4} << 800.0 << 0.0 << 2;
    // With the line's own lane count refused no rate is offered, whatever
    // the rates.
    QTest::newRow("1 lane not allowed: no rate") << QList<int>{2, 4} << 2500.0 << 0.0 << 2;
    QTest::newRow("4 lanes only") << QList<int>{4} << 600.0 << 0.0 << 4;
    QTest::newRow("nothing allowed") << QList<int>{} << 0.0 << 0.0 << 0;
}

// The ways out are looked for within the lane counts and rates allowed, as a
// receiver narrows them.
void TestLinkCheck::waysOutWithinChoices() {
    QFETCH(QList<int>, lanes);
    QFETCH(double, maxRate);
    qiv::LinkInputs in = Synthesised(1280, 720, 60, 45, false, 0);
    in.nLaneIndex = 0;
    const qiv::LinkFigures link = qiv::CheckLink(in).link;

    qiv::LinkChoices allowed;
    allowed.lanes.assign(lanes.begin(), lanes.end());
    for (double rate : kRateList)
        if (rate <= maxRate) allowed.rates.push_back(qiv::LinkRateOf(rate));
    qiv::LineOnLink line;
    line.payloadBytes = *link.payloadBytes;
    line.lineNs = *link.lineNs;
    line.lanes = 1;
    line.rate = qiv::LinkRateOf(800);
    const qiv::WaysOut ways = qiv::FindWaysOut(line, qiv::kLoadTightLimit, allowed);
    QTEST(ways.rateMbps.value_or(0.0), "rate");
    QTEST(ways.lanes.value_or(0), "fewestLanes");
    if (lanes.size() == qiv::kMaxLanes && maxRate == kRateList.back()) {
        QCOMPARE(ways.rateMbps, link.minListedRateMbps);
        QCOMPARE(ways.lanes, link.minLanes);
    }
    // Without a line time nothing fits; without lanes no rate, without a
    // rate no lane count is offered.
    line.lineNs = 0.0;
    QVERIFY(!qiv::FindWaysOut(line, qiv::kLoadTightLimit, allowed).rateMbps);
    line.lineNs = *link.lineNs;
    line.lanes.reset();
    QVERIFY(!qiv::FindWaysOut(line, qiv::kLoadTightLimit, allowed).rateMbps);
    line.lanes = 1;
    line.rate.reset();
    QVERIFY(!qiv::FindWaysOut(line, qiv::kLoadTightLimit, allowed).lanes);
}

QTEST_APPLESS_MAIN(TestLinkCheck)
#include "tst_linkcheck.moc"
