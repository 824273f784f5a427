// The link check with a receiver: each rx- finding at its boundary, the ways
// out kept to what the receiver takes, and, over seeded random timings and
// every shipped profile, the findings against a second, plain computation of
// the limits.
#include "LinkCheck.h"
#include "LinkFit.h"
#include "LinkWords.h"
#include "ReceiverRegistry.h"
#include "TestSeed.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>

namespace {

const std::vector<double> kPclkList = {25.175, 27.0, 54.0, 74.25, 108.0, 148.5, 165.0, 297.0};
const std::vector<double> kRateList = {400, 600, 800, 1000, 1200, 1500, 2000, 2500};

// A line whose figures are round: YUV (2 pixels a PCLK, 16 bits), PCLK 1000
// MHz so that a line of N PCLK lasts N ns. DEPP 100 on a line of 1000 PCLK:
// 200 pixels, a payload of 400 bytes, 200 Mpixel/s; 4 lanes at 800 Mbps.
qiv::LinkInputs Line(int depp = 100, int line = 1000, int depr = 10) {
    qiv::LinkInputs in;
    in.timing = {0, 1000000, 0, 100, line - 100, 1, 0, depp, depr, line - depp};
    in.dPclkMHz = 1000;
    in.nPixelFormatIndex = 0;
    in.nLaneIndex = 3;
    in.dDataRateMbps = 800;
    in.bContinuousClock = true;
    in.nActiveWidth = depp;
    in.nActiveHeight = depr;
    in.pclkListMHz = {1000};
    in.dataRateListMbps = kRateList;
    return in;
}

qiv::ReceiverProfile Receiver() {
    qiv::ReceiverProfile rx;
    rx.id = "test-rx";
    rx.name = "Test RX";
    rx.source = "the test";
    return rx;
}

std::set<std::string> RxCodes(const qiv::LinkReport& report) {
    std::set<std::string> codes;
    for (const qiv::Finding& f : report.findings)
        if (qiv::FamilyOf(f.code) == qiv::FindingFamily::Receiver) codes.insert(qiv::CodeName(f.code));
    return codes;
}

const qiv::Finding* FindingOf(const qiv::LinkReport& report, qiv::FindingCode code) {
    for (const qiv::Finding& f : report.findings)
        if (f.code == code) return &f;
    return nullptr;
}

using Change = std::function<void(qiv::ReceiverProfile&, qiv::LinkInputs&)>;

// The plain figures of one format: pixels a PCLK and bits a pixel on the
// link, and the bits of the CSI-2 data type a receiver reads.
struct PlainFormat {
    int pixelsPerPclk;
    int linkBits;
    const char* type;
    int typeBits;
};
// YUV4:2:2 8bit, RGB888, Raw10, Raw12, Raw16, Raw20, Raw8(16bpp).
constexpr PlainFormat kPlainFormats[] = {
    {2, 16, "YUV422_8", 16}, {1, 24, "RGB888", 24}, {2, 10, "RAW10", 10}, {2, 12, "RAW12", 12},
    {2, 16, "RAW16", 16},    {1, 20, "RAW20", 20},  {2, 16, "RAW8", 8},
};

// What a receiver refuses, computed again from the design's rules without
// the check's code.
std::set<std::string> PlainRxCodes(const qiv::ReceiverProfile& rx, const qiv::LinkInputs& in) {
    std::set<std::string> codes;
    const PlainFormat& f = kPlainFormats[in.nPixelFormatIndex];
    const int lanes = in.nLaneIndex + 1;
    if (rx.lanes && lanes >= 1 && lanes <= 4 && std::count(rx.lanes->begin(), rx.lanes->end(), lanes) == 0)
        codes.insert("rx-lanes");
    if (rx.rateMbps && !(in.dDataRateMbps >= rx.rateMbps->min && in.dDataRateMbps <= rx.rateMbps->max))
        codes.insert("rx-rate");
    if (rx.dataTypes) {
        bool taken = false;
        for (qiv::Csi2DataType t : *rx.dataTypes) taken = taken || std::string(qiv::Csi2DataTypeName(t)) == f.type;
        if (!taken) codes.insert("rx-format");
    }
    if ((rx.clock == qiv::ReceiverClock::Continuous && !in.bContinuousClock) ||
        (rx.clock == qiv::ReceiverClock::NonContinuous && in.bContinuousClock))
        codes.insert("rx-clock");
    const std::int64_t linkPixels = std::int64_t{in.timing.nDEPP} * f.pixelsPerPclk;
    const std::int64_t pixels = linkPixels * f.linkBits / f.typeBits;
    const std::int64_t lines = in.timing.nDEPR;
    const std::int64_t payload = (linkPixels * f.linkBits + 7) / 8;
    const double lineNs = (in.timing.nHSIP + in.timing.nHSPP) * 1000.0 / in.dPclkMHz;
    if ((rx.width && (pixels < rx.width->min || pixels > rx.width->max)) ||
        (rx.height && (lines < rx.height->min || lines > rx.height->max)))
        codes.insert("rx-size");
    if ((rx.widthMultiple && pixels % *rx.widthMultiple) || (rx.heightMultiple && lines % *rx.heightMultiple) ||
        (rx.lineBytesMultiple && payload % *rx.lineBytesMultiple))
        codes.insert("rx-align");
    if (rx.lineBytesMax && payload > *rx.lineBytesMax) codes.insert("rx-line-bytes");
    if (rx.pixelRateMax && pixels * 1000.0 / lineNs > *rx.pixelRateMax) codes.insert("rx-pixel-rate");
    return codes;
}

}  // namespace

class TestReceiverCheck : public QObject {
    Q_OBJECT

private slots:
    void boundaries_data();
    void boundaries();
    void onlyTheFirstFourWithoutAFrame();
    void messagesNameReceiverValueAndLimit_data();
    void messagesNameReceiverValueAndLimit();
    void noLimitsIsNoReceiver();
    void waysOutKeepToTheReceiver();
    void shippedProfilesAgainstPlainLimits();
    void fitRefusedAtOnce_data();
    void fitRefusedAtOnce();
    void fitPixelRateAgainstBruteForce();
};

void TestReceiverCheck::boundaries_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("expected");  // the rx- code, or "" for none

    const auto lanes = [](std::vector<int> taken, int count) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.lanes = taken;
            in.nLaneIndex = count - 1;
        };
    };
    QTest::newRow("lanes: taken") << lanes({1, 2}, 2) << "";
    QTest::newRow("lanes: one past") << lanes({1, 2}, 3) << "rx-lanes";
    QTest::newRow("lanes: a gap") << lanes({1, 2, 4}, 3) << "rx-lanes";
    QTest::newRow("lanes: unset is not judged") << lanes({1}, 0) << "";

    const auto rate = [](double min, double max, double rate) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.rateMbps = qiv::LimitRange<double>{min, max};
            in.dDataRateMbps = rate;
        };
    };
    QTest::newRow("rate: on min") << rate(800, 1500, 800) << "";
    QTest::newRow("rate: below min") << rate(800.001, 1500, 800) << "rx-rate";
    QTest::newRow("rate: on max") << rate(80, 800, 800) << "";
    QTest::newRow("rate: above max") << rate(80, 799.999, 800) << "rx-rate";
    QTest::newRow("rate: not finite") << rate(0, 2500, std::numeric_limits<double>::quiet_NaN()) << "rx-rate";
    QTest::newRow("rate: infinite") << rate(0, 2500, std::numeric_limits<double>::infinity()) << "rx-rate";

    const auto types = [](std::vector<qiv::Csi2DataType> taken, int format) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.dataTypes = taken;
            in.nPixelFormatIndex = format;
        };
    };
    QTest::newRow("format: taken") << types({qiv::Csi2DataType::RAW10}, 2) << "";
    QTest::newRow("format: not taken") << types({qiv::Csi2DataType::RAW10}, 0) << "rx-format";
    QTest::newRow("format: Raw8(16bpp) is RAW8") << types({qiv::Csi2DataType::RAW8}, 6) << "";
    QTest::newRow("format: Raw8(16bpp) is no RAW16") << types({qiv::Csi2DataType::RAW16}, 6) << "rx-format";

    const auto clock = [](qiv::ReceiverClock asked, bool continuous) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.clock = asked;
            in.bContinuousClock = continuous;
        };
    };
    QTest::newRow("clock: either") << clock(qiv::ReceiverClock::Either, false) << "";
    QTest::newRow("clock: continuous asked") << clock(qiv::ReceiverClock::Continuous, false) << "rx-clock";
    QTest::newRow("clock: non-continuous asked") << clock(qiv::ReceiverClock::NonContinuous, true) << "rx-clock";
    QTest::newRow("clock: non-continuous given") << clock(qiv::ReceiverClock::NonContinuous, false) << "";

    // The receiver's pixels: 2 x DEPP for YUV, 4 x DEPP for Raw8(16bpp).
    const auto width = [](std::int64_t min, std::int64_t max, int depp, int format) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.width = qiv::LimitRange<std::int64_t>{min, max};
            in = Line(depp);
            in.nPixelFormatIndex = format;
        };
    };
    QTest::newRow("width: on max") << width(1, 200, 100, 0) << "";
    QTest::newRow("width: one past max") << width(1, 201, 101, 0) << "rx-size";
    QTest::newRow("width: on min") << width(200, 4096, 100, 0) << "";
    QTest::newRow("width: below min") << width(202, 4096, 100, 0) << "rx-size";
    QTest::newRow("width: Raw8(16bpp) counts RAW8 pixels") << width(1, 400, 100, 6) << "";
    QTest::newRow("width: Raw8(16bpp) one past") << width(1, 399, 100, 6) << "rx-size";

    const auto height = [](std::int64_t min, std::int64_t max, int depr) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.height = qiv::LimitRange<std::int64_t>{min, max};
            in = Line(100, 1000, depr);
        };
    };
    QTest::newRow("height: on max") << height(0, 10, 10) << "";
    QTest::newRow("height: one past max") << height(0, 10, 11) << "rx-size";
    QTest::newRow("height: below min") << height(11, 20, 10) << "rx-size";

    const auto align = [](std::optional<std::int64_t> w, std::optional<std::int64_t> h,
                          std::optional<std::int64_t> bytes, int depp, int depr) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.widthMultiple = w;
            rx.heightMultiple = h;
            rx.lineBytesMultiple = bytes;
            in = Line(depp, 1000, depr);
        };
    };
    QTest::newRow("align: pixels a multiple") << align(8, {}, {}, 100, 10) << "";
    QTest::newRow("align: pixels not") << align(8, {}, {}, 101, 10) << "rx-align";
    QTest::newRow("align: lines a multiple") << align({}, 2, {}, 100, 10) << "";
    QTest::newRow("align: lines not") << align({}, 2, {}, 100, 11) << "rx-align";
    QTest::newRow("align: payload a multiple") << align({}, {}, 16, 100, 10) << "";
    QTest::newRow("align: payload not") << align({}, {}, 16, 101, 10) << "rx-align";

    const auto bytes = [](std::int64_t max, int depp) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.lineBytesMax = max;
            in = Line(depp);
        };
    };
    QTest::newRow("line bytes: on max") << bytes(400, 100) << "";
    QTest::newRow("line bytes: one past") << bytes(400, 101) << "rx-line-bytes";

    // 200 pixels in a line of 1000, 1001 and 999 ns.
    const auto pixelRate = [](double max, int line) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
            rx.pixelRateMax = max;
            in = Line(100, line);
        };
    };
    QTest::newRow("pixel rate: inside") << pixelRate(200, 1001) << "";
    QTest::newRow("pixel rate: on max") << pixelRate(200, 1000) << "";
    QTest::newRow("pixel rate: one past") << pixelRate(200, 999) << "rx-pixel-rate";
}

void TestReceiverCheck::boundaries() {
    QFETCH(Change, change);
    QFETCH(QString, expected);
    qiv::ReceiverProfile rx = Receiver();
    qiv::LinkInputs in = Line();
    change(rx, in);
    in.receiver = &rx;
    const std::set<std::string> codes = RxCodes(qiv::CheckLink(in));
    const std::set<std::string> wanted =
        expected.isEmpty() ? std::set<std::string>{} : std::set<std::string>{expected.toStdString()};
    QCOMPARE(codes, wanted);
    QCOMPARE(codes, PlainRxCodes(rx, in));
}

// Without a frame or a usable clock, only lanes, rate, format and clock are
// judged: the sizes and the pixel rate would be figures of nothing.
void TestReceiverCheck::onlyTheFirstFourWithoutAFrame() {
    qiv::ReceiverProfile rx = Receiver();
    rx.lanes = std::vector<int>{1};
    rx.dataTypes = std::vector<qiv::Csi2DataType>{qiv::Csi2DataType::RAW10};
    rx.width = qiv::LimitRange<std::int64_t>{1, 10};
    rx.pixelRateMax = 1;
    rx.lineBytesMax = 1;
    for (int broken = 0; broken < 2; ++broken) {
        qiv::LinkInputs in = Line();
        if (broken == 0) in.timing.nHSPP = 0;
        else in.dPclkMHz = 0;
        in.receiver = &rx;
        QCOMPARE(RxCodes(qiv::CheckLink(in)), (std::set<std::string>{"rx-format", "rx-lanes"}));
    }
    qiv::LinkInputs in = Line();
    in.receiver = &rx;
    QCOMPARE(RxCodes(qiv::CheckLink(in)),
             (std::set<std::string>{"rx-format", "rx-lanes", "rx-line-bytes", "rx-pixel-rate", "rx-size"}));
}

void TestReceiverCheck::messagesNameReceiverValueAndLimit_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("lanes") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) { rx.lanes = {{1, 2}}; })
                           << "Test RX takes 1 or 2 lanes, not 4; needs 1 lane (load 44.4 %)";
    QTest::newRow("one lane") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) { rx.lanes = {{2}}; })
                              << "Test RX takes 2 lanes, not 4; needs 2 lanes (load 24.1 %)";
    QTest::newRow("rate") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) {
        rx.rateMbps = qiv::LimitRange<double>{80, 600};
    }) << "Test RX takes 80 to 600 Mbps a lane, not 800 Mbps; needs 400 Mbps (load 24.5 %)";
    QTest::newRow("rate, no min") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) {
        rx.rateMbps = qiv::LimitRange<double>{0, 600};
    }) << "Test RX takes at most 600 Mbps a lane, not 800 Mbps; needs 400 Mbps (load 24.5 %)";
    QTest::newRow("format") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) {
        rx.dataTypes = {{qiv::Csi2DataType::RAW8, qiv::Csi2DataType::RAW10, qiv::Csi2DataType::RAW12}};
    }) << "Test RX takes RAW8, RAW10 or RAW12, not YUV422_8";
    QTest::newRow("clock") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) {
        rx.clock = qiv::ReceiverClock::NonContinuous;
    }) << "Test RX takes a non-continuous clock, not a continuous one";
    QTest::newRow("size, both") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) {
        rx.width = qiv::LimitRange<std::int64_t>{32, 100};
        rx.height = qiv::LimitRange<std::int64_t>{0, 8};
    }) << "Test RX takes lines of 32 to 100 pixels, not 200, and at most 8 lines, not 10";
    QTest::newRow("align") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs& in) {
        rx.widthMultiple = 8;
        rx.lineBytesMultiple = 64;
        in = Line(101, 10000);
    }) << "Test RX takes lines of a multiple of 8 pixels, not 202, and a line payload of a multiple of 64 "
          "bytes, not 404";
    QTest::newRow("line bytes") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) { rx.lineBytesMax = 256; })
                                << "Test RX takes at most 256 bytes a line, not 400";
    QTest::newRow("pixel rate") << Change([](qiv::ReceiverProfile& rx, qiv::LinkInputs&) { rx.pixelRateMax = 15; })
                                << "Test RX takes at most 15 Mpixel/s, not 20.0 (200 pixels in 10000.0 ns)";
}

void TestReceiverCheck::messagesNameReceiverValueAndLimit() {
    QFETCH(Change, change);
    QFETCH(QString, message);
    // A line of 10000 ns that 4 lanes at 800 Mbps carry at 14.0 %.
    qiv::ReceiverProfile rx = Receiver();
    qiv::LinkInputs in = Line(100, 10000);
    change(rx, in);
    in.receiver = &rx;
    const qiv::LinkReport report = qiv::CheckLink(in);
    QCOMPARE(report.ReceiverFindings(), std::size_t{1});
    const qiv::Finding* f = nullptr;
    for (const qiv::Finding& each : report.findings)
        if (qiv::FamilyOf(each.code) == qiv::FindingFamily::Receiver) f = &each;
    QVERIFY(f);
    QCOMPARE(QString::fromStdString(qiv::FindingText(*f)), message);
    QCOMPARE(qiv::SeverityOf(f->code), qiv::Severity::Error);
}

// A profile that limits nothing changes no figure and adds no finding: with
// no limit the check is the link's alone.
void TestReceiverCheck::noLimitsIsNoReceiver() {
    const qiv::ReceiverProfile rx = Receiver();
    for (int lanes = 0; lanes < 4; ++lanes) {
        for (double rate : {400.0, 800.0, 1500.0}) {
            qiv::LinkInputs in = Line(300, 1000);
            in.nLaneIndex = lanes;
            in.dDataRateMbps = rate;
            const qiv::LinkReport plain = qiv::CheckLink(in);
            in.receiver = &rx;
            const qiv::LinkReport judged = qiv::CheckLink(in);
            QCOMPARE(judged.link.minListedRateMbps, plain.link.minListedRateMbps);
            QCOMPARE(judged.link.minLanes, plain.link.minLanes);
            QCOMPARE(judged.link.okRateMbps, plain.link.okRateMbps);
            QCOMPARE(judged.link.okLanes, plain.link.okLanes);
            QCOMPARE(judged.findings.size(), plain.findings.size());
            QCOMPARE(judged.ReceiverFindings(), std::size_t{0});
        }
    }
}

void TestReceiverCheck::waysOutKeepToTheReceiver() {
    // DEPP 300 on a line of 4000 ns: 1200 payload bytes. At 800 Mbps 4 lanes
    // take 85.1 %, 2 lanes 160.3 %; on 2 lanes 1500 Mbps takes 89.6 %, 1200
    // Mbps 109.8 %.
    qiv::ReceiverProfile rx = Receiver();
    rx.lanes = std::vector<int>{1, 2};
    qiv::LinkInputs in = Line(300, 4000);
    in.receiver = &rx;
    // rx-lanes stands: no rate at all, and no lane count the receiver takes
    // fits at 800 Mbps.
    qiv::LinkReport report = qiv::CheckLink(in);
    QCOMPARE(RxCodes(report), std::set<std::string>{"rx-lanes"});
    QVERIFY(!report.link.minListedRateMbps && !report.link.okRateMbps);
    QVERIFY(!report.link.minLanes && !report.link.okLanes);
    QVERIFY(!FindingOf(report, qiv::FindingCode::RxLanes)->Has("needs lanes"));
    // From 2 lanes, with 4 among the counts taken: 4 lanes is the way out.
    rx.lanes = std::vector<int>{1, 2, 4};
    in.nLaneIndex = 1;
    in.dDataRateMbps = 800;
    report = qiv::CheckLink(in);
    QCOMPARE(report.link.minLanes, std::optional<int>(4));

    // On 2 lanes the link is over, and 1500 Mbps is the way out while the
    // receiver's window reaches it; below it nothing fits.
    rx.lanes = std::vector<int>{1, 2};
    report = qiv::CheckLink(in);
    QVERIFY(RxCodes(report).empty());
    QCOMPARE(report.link.verdict, qiv::Verdict::Over);
    QCOMPARE(report.link.okRateMbps, std::optional<double>(1500));
    QCOMPARE(report.link.minListedRateMbps, std::optional<double>(1500));
    QVERIFY(!report.link.minLanes);
    rx.rateMbps = qiv::LimitRange<double>{80, 1499};
    report = qiv::CheckLink(in);
    QVERIFY(!report.link.okRateMbps && !report.link.minListedRateMbps);

    // rx-rate stands: no lane count at the refused rate; the smallest rate
    // inside the window that fits is named in the finding.
    rx.lanes.reset();
    rx.rateMbps = qiv::LimitRange<double>{80, 1000};
    in.nLaneIndex = 3;
    in.dDataRateMbps = 2000;
    report = qiv::CheckLink(in);
    QCOMPARE(RxCodes(report), std::set<std::string>{"rx-rate"});
    QVERIFY(!report.link.minLanes && !report.link.okLanes);
    QCOMPARE(report.link.okRateMbps, std::optional<double>(800));
    QCOMPARE(FindingOf(report, qiv::FindingCode::RxRate)->Real("needs rate"), 800.0);
}

// Seeded random timings against every shipped profile: the check's rx-
// findings are exactly what the plain computation refuses, and every way
// out names only lane counts and rates the receiver takes and fits.
void TestReceiverCheck::shippedProfilesAgainstPlainLimits() {
    const qiv::ReceiverRegistry registry = qiv::ReceiverRegistry::Load(qiv::BuiltInReceiverProfiles(), std::nullopt);
    QVERIFY(registry.BuiltInsLoaded());
    QVERIFY(!registry.Profiles().empty());
    const std::uint64_t seed = reliability::TestSeed("TestReceiverCheck::shippedProfilesAgainstPlainLimits");
    std::mt19937_64 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 400; ++round) {
        const int depp = pick(1, 4200);
        const int line = depp + pick(1, 3000);
        const int depr = pick(1, 4400);
        qiv::LinkInputs in;
        in.timing = {0, 0, 0, line / 2, line - line / 2, depr, 0, depp, depr, line - depp};
        in.timing.nVSPP = depr * line + pick(0, 100000);
        in.dPclkMHz = kPclkList[static_cast<std::size_t>(pick(0, int(kPclkList.size()) - 1))];
        in.nPixelFormatIndex = pick(0, 6);
        in.nLaneIndex = pick(0, 3);
        in.dDataRateMbps = kRateList[static_cast<std::size_t>(pick(0, int(kRateList.size()) - 1))];
        in.bContinuousClock = pick(0, 1) == 1;
        in.nActiveWidth = depp;
        in.nActiveHeight = depr;
        in.pclkListMHz = kPclkList;
        in.dataRateListMbps = kRateList;
        for (const qiv::RegisteredProfile& each : registry.Profiles()) {
            const qiv::ReceiverProfile& rx = each.profile;
            in.receiver = &rx;
            const qiv::LinkReport report = qiv::CheckLink(in);
            const QByteArray where = QByteArray("seed ") + QByteArray::number(qulonglong(seed)) + ", round " +
                                     QByteArray::number(round) + ", " + rx.id.c_str();
            QVERIFY2(RxCodes(report) == PlainRxCodes(rx, in), where.constData());
            const qiv::LinkFigures& link = report.link;
            for (std::optional<int> lanes : {link.minLanes, link.okLanes}) {
                if (!lanes) continue;
                QVERIFY2(qiv::ReceiverTakesLanes(rx, *lanes), where.constData());
                QVERIFY2(qiv::ReceiverTakesRate(rx, in.dDataRateMbps), where.constData());
                const double busy = qiv::LineBusyNs(std::int64_t{depp} * kPlainFormats[in.nPixelFormatIndex].pixelsPerPclk,
                                                    in.nPixelFormatIndex, *lanes, in.dDataRateMbps, in.bContinuousClock);
                QVERIFY2(busy / *link.lineNs <= qiv::kLoadTightLimit, where.constData());
            }
            for (std::optional<double> rate : {link.minListedRateMbps, link.okRateMbps}) {
                if (!rate) continue;
                QVERIFY2(qiv::ReceiverTakesRate(rx, *rate), where.constData());
                QVERIFY2(link.lanes && qiv::ReceiverTakesLanes(rx, *link.lanes), where.constData());
            }
        }
    }
}

// The fit with a receiver is refused at once, naming the first rx- finding,
// when the picture or the link breaks a limit: each limit inside, on and
// one past its edge. 1920 x 1080 at 30 fps, YUV, 4 lanes at 800 Mbps:
// 1920 pixels, 3840 payload bytes.
void TestReceiverCheck::fitRefusedAtOnce_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("expected");  // the rx- code, or "" for a fit
    const auto limit = [](std::function<void(qiv::ReceiverProfile&)> set) -> Change {
        return [=](qiv::ReceiverProfile& rx, qiv::LinkInputs&) { set(rx); };
    };
    QTest::newRow("lanes taken") << limit([](auto& rx) { rx.lanes = {{2, 4}}; }) << "";
    QTest::newRow("lanes refused") << limit([](auto& rx) { rx.lanes = {{1, 2}}; }) << "rx-lanes";
    QTest::newRow("rate on max") << limit([](auto& rx) { rx.rateMbps = qiv::LimitRange<double>{0, 800}; }) << "";
    QTest::newRow("rate past max") << limit([](auto& rx) { rx.rateMbps = qiv::LimitRange<double>{0, 799}; })
                                   << "rx-rate";
    QTest::newRow("format") << limit([](auto& rx) { rx.dataTypes = {{qiv::Csi2DataType::RAW10}}; }) << "rx-format";
    QTest::newRow("clock") << limit([](auto& rx) { rx.clock = qiv::ReceiverClock::NonContinuous; }) << "rx-clock";
    QTest::newRow("width on max") << limit([](auto& rx) { rx.width = qiv::LimitRange<std::int64_t>{0, 1920}; })
                                  << "";
    QTest::newRow("width past max") << limit([](auto& rx) { rx.width = qiv::LimitRange<std::int64_t>{0, 1919}; })
                                    << "rx-size";
    QTest::newRow("height past max") << limit([](auto& rx) { rx.height = qiv::LimitRange<std::int64_t>{0, 1079}; })
                                     << "rx-size";
    QTest::newRow("width multiple") << limit([](auto& rx) { rx.widthMultiple = 128; }) << "";
    QTest::newRow("width not a multiple") << limit([](auto& rx) { rx.widthMultiple = 256; }) << "rx-align";
    QTest::newRow("lines not a multiple") << limit([](auto& rx) { rx.heightMultiple = 16; }) << "rx-align";
    QTest::newRow("line bytes on max") << limit([](auto& rx) { rx.lineBytesMax = 3840; }) << "";
    QTest::newRow("line bytes past max") << limit([](auto& rx) { rx.lineBytesMax = 3839; }) << "rx-line-bytes";
    QTest::newRow("the first of several: lanes before format") << limit([](auto& rx) {
        rx.dataTypes = {{qiv::Csi2DataType::RAW10}};
        rx.lanes = {{1}};
    }) << "rx-lanes";
}

void TestReceiverCheck::fitRefusedAtOnce() {
    QFETCH(Change, change);
    QFETCH(QString, expected);
    qiv::ReceiverProfile rx = Receiver();
    qiv::LinkInputs unused;
    change(rx, unused);
    qiv::FitRequest request;
    request.nWidth = 1920;
    request.nHeight = 1080;
    request.dFrameRate = 30;
    request.receiver = &rx;
    const qiv::LinkFit fit = qiv::FitToLink(request, {kPclkList, kRateList});
    if (expected.isEmpty()) {
        QVERIFY2(fit.bFits, fit.reason.c_str());
        QCOMPARE(fit.check.ReceiverFindings(), std::size_t{0});
        return;
    }
    QVERIFY(!fit.bFits);
    QCOMPARE(fit.bound, qiv::FitBound::Receiver);
    QVERIFY(fit.receiverFinding);
    QCOMPARE(QString(qiv::CodeName(*fit.receiverFinding)), expected);
    QVERIFY2(fit.reason.starts_with("Test RX takes "), fit.reason.c_str());
}

// The shortest line with a pixel rate, against a plain search: random
// pictures and receivers with a pixel rate; each fit's clock is the first
// listed one at which some line from the pixels' shortest up to the frame's
// longest satisfies the link and the pixel rate, its line the shortest such
// line or the smallest divisor of the frame at most a quarter longer, and
// the fitted timing's check finds nothing of the receiver and a load within
// the limit. A refusal means no clock has such a line.
void TestReceiverCheck::fitPixelRateAgainstBruteForce() {
    const std::uint64_t seed = reliability::TestSeed("TestReceiverCheck::fitPixelRateAgainstBruteForce");
    std::mt19937_64 random(seed);
    const auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::vector<double> pclks = {25.175, 27.0, 54.0, 74.25, 108.0, 148.5};
    for (int round = 0; round < 300; ++round) {
        qiv::ReceiverProfile rx = Receiver();
        rx.pixelRateMax = pick(20, 400) + pick(0, 9) / 10.0;
        qiv::FitRequest r;
        r.nPixelFormatIndex = pick(0, 6);
        const int ppc = kPlainFormats[r.nPixelFormatIndex].pixelsPerPclk;
        r.nWidth = pick(1, 2000) * ppc;
        r.nHeight = pick(1, 1200);
        r.dFrameRate = pick(1, 120);
        r.nLanes = pick(1, 4);
        r.dDataRateMbps = kRateList[static_cast<std::size_t>(pick(0, int(kRateList.size()) - 1))];
        r.bContinuousClock = pick(0, 1) == 1;
        r.receiver = &rx;
        const qiv::LinkFit fit = qiv::FitToLink(r, {pclks, kRateList});
        const QByteArray where = "seed " + QByteArray::number(qulonglong(seed)) + ", round " + QByteArray::number(round);

        const std::int64_t activePclk = r.nWidth / ppc;
        const std::int64_t pixels = std::int64_t{r.nWidth} * kPlainFormats[r.nPixelFormatIndex].linkBits /
                                    kPlainFormats[r.nPixelFormatIndex].typeBits;
        const double busy = qiv::LineBusyNs(r.nWidth, r.nPixelFormatIndex, r.nLanes, r.dDataRateMbps, r.bContinuousClock);
        std::optional<std::size_t> clock;
        std::int64_t shortest = 0, frame = 0, lineMax = 0;
        for (std::size_t c = 0; c < pclks.size() && !clock; ++c) {
            frame = std::llround(std::floor(pclks[c] * 1e6 / r.dFrameRate + 0.5));
            lineMax = frame / (r.nHeight + 10);
            for (std::int64_t line = activePclk + 40; line <= lineMax; ++line) {
                const double ns = line * 1000.0 / pclks[c];
                if (busy / ns <= r.dLoadLimit && !(pixels * 1000.0 / ns > *rx.pixelRateMax)) {
                    clock = c;
                    shortest = line;
                    break;
                }
            }
        }
        QVERIFY2(fit.bFits == clock.has_value(), where.constData());
        if (!fit.bFits) continue;
        QCOMPARE(fit.dPclkMHz, pclks[*clock]);
        const std::int64_t line = fit.nLinePclk;
        std::int64_t expected = shortest;
        for (std::int64_t l = shortest; l <= std::min(lineMax, shortest + shortest / 4); ++l)
            if (frame % l == 0) {
                expected = l;
                break;
            }
        QVERIFY2(line == expected, where.constData());
        QVERIFY2(fit.check.ReceiverFindings() == 0, where.constData());
        QVERIFY2(*fit.check.link.utilisation <= r.dLoadLimit, where.constData());
    }
}

QTEST_APPLESS_MAIN(TestReceiverCheck)
#include "tst_receivercheck.moc"
