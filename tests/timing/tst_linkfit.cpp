// The fit of a timing to the CSI-2 link: worked cases with their values, the
// refusals with the bound they name and their ways out, and a seeded property
// over random pictures and links: every fit is carried by the link check's own
// figures, describes a whole frame and uses a listed clock; every way out that
// a refusal names makes a fit.
#include "LinkFit.h"
#include "TestSeed.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

const std::vector<double> kPclkList = {25.175, 27.0, 54.0, 74.25, 108.0, 148.5, 165.0, 297.0};
const std::vector<double> kRateList = {400, 600, 800, 1000, 1200, 1500, 2000, 2500};
const qiv::DeviceClocks kClocks{kPclkList, kRateList};

// 1920 x 1080 at 60 fps, YUV4:2:2 8bit, 4 lanes at 800 Mbps, continuous clock.
qiv::FitRequest Request1080p60() {
    qiv::FitRequest r;
    r.nWidth = 1920;
    r.nHeight = 1080;
    r.dFrameRate = 60;
    return r;
}

QStringList Codes(const qiv::LinkReport& report) {
    QStringList codes;
    for (const qiv::Finding& f : report.findings) codes << QString::fromLatin1(qiv::CodeName(f.code));
    return codes;
}

// The link check of the fit, made here from the fit's own values and the
// request's link, not taken from the fit.
qiv::LinkReport CheckOf(const qiv::LinkFit& fit, const qiv::FitRequest& r, const qiv::DeviceClocks& clocks) {
    qiv::LinkInputs in;
    in.timing = fit.timing;
    in.dPclkMHz = fit.dPclkMHz;
    in.nPixelFormatIndex = r.nPixelFormatIndex;
    in.nLaneIndex = r.nLanes - 1;
    in.dDataRateMbps = r.dDataRateMbps;
    in.bContinuousClock = r.bContinuousClock;
    in.nActiveWidth = fit.timing.nDEPP;
    in.nActiveHeight = fit.timing.nDEPR;
    in.pclkListMHz = clocks.pclkMHz;
    in.dataRateListMbps = clocks.dataRateMbps;
    return qiv::CheckLink(in);
}

// The request changed as a table row says: "field=value" items.
qiv::FitRequest Changed(qiv::FitRequest r, const QStringList& changes) {
    for (const QString& change : changes) {
        const QString field = change.section('=', 0, 0);
        const QString text = change.section('=', 1);
        const double value = text == "nan" ? std::numeric_limits<double>::quiet_NaN() : text.toDouble();
        if (field == "width") r.nWidth = int(value);
        else if (field == "height") r.nHeight = int(value);
        else if (field == "fps") r.dFrameRate = value;
        else if (field == "format") r.nPixelFormatIndex = int(value);
        else if (field == "lanes") r.nLanes = int(value);
        else if (field == "rate") r.dDataRateMbps = value;
        else if (field == "noncontinuous") r.bContinuousClock = false;
        else if (field == "pclk") r.pclkMHz = value;
        else if (field == "limit") r.dLoadLimit = value;
        else qFatal("unknown field %s", qPrintable(field));
    }
    return r;
}

}  // namespace

class TestLinkFit : public QObject {
    Q_OBJECT

private slots:
    void fits_data();
    void fits();
    void refusals_data();
    void refusals();
    void property();
    void extremeInputs();
};

void TestLinkFit::fits_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<double>("pclk");
    QTest::addColumn<QList<int>>("timing");  // VSSP VSPP HSSP HSIP HSPP HSPR DESP DEPP DEPR DEIP
    QTest::addColumn<double>("load");        // rounded to 4 decimals

    // The line and frame of the 1080p60 standard at 74.25 MHz: 25.175, 27 and
    // 54 MHz leave lines of 384, 412 and 825 PCLK, short of 960 + 40; 1100 is
    // the smallest divisor of 1237500 from 1000.
    QTest::newRow("worked example: 1080p60 YUV on 4 lanes at 800")
        << QStringList{} << 74.25 << QList<int>{4400, 1233100, 16, 16, 1084, 1125, 8832, 960, 1080, 140} << 0.6752;
    // RGB888 moves one pixel per PCLK: a line of 1960 PCLK needs 148.5 MHz.
    QTest::newRow("fits only at a higher clock: RGB888 at 1000 Mbps")
        << QStringList{"format=1", "rate=1000"} << 148.5
        << QList<int>{7920, 2467080, 16, 16, 1964, 1250, 15872, 1920, 1080, 60} << 0.8935;
    // Two lanes: the link needs 1177 PCLK at 54 MHz (load 0.9), 1413 at 0.75;
    // 1200 and 1440 divide the frame of 1800000.
    QTest::newRow("1080p30 on 2 lanes") << QStringList{"fps=30", "lanes=2"} << 54.0
                                        << QList<int>{4800, 1795200, 16, 16, 1184, 1500, 9632, 960, 1080, 240}
                                        << 0.8826;
    QTest::newRow("1080p30 on 2 lanes, load limit 0.75: a longer line")
        << QStringList{"fps=30", "lanes=2", "limit=0.75"} << 54.0
        << QList<int>{5760, 1794240, 16, 16, 1424, 1250, 11552, 960, 1080, 480} << 0.7355;
    // 148.5 MHz alone: the link needs 1651 PCLK, 1800 is the first divisor of
    // 2475000 from there.
    QTest::newRow("one PCLK forced: 148.5") << QStringList{"pclk=148.5"} << 148.5
                                            << QList<int>{7200, 2467800, 16, 16, 1784, 1375, 14432, 960, 1080, 840}
                                            << 0.8252;
    // 54 MHz gives a frame of 1801802 PCLK and no divisor in 1000..1250: the
    // shortest line, and the last HS idle runs past the frame end.
    QTest::newRow("no divisor in range: 29.97 fps") << QStringList{"fps=29.97"} << 54.0
                                                    << QList<int>{4000, 1797802, 16, 16, 984, 1801, 8032, 960, 1080, 40}
                                                    << 0.5401;
}

void TestLinkFit::fits() {
    QFETCH(QStringList, changes);
    QFETCH(double, pclk);
    QFETCH(QList<int>, timing);
    QFETCH(double, load);
    const qiv::FitRequest r = Changed(Request1080p60(), changes);
    const qiv::LinkFit fit = qiv::FitToLink(r, kClocks);
    QVERIFY2(fit.bFits, fit.reason.c_str());
    QCOMPARE(fit.dPclkMHz, pclk);
    const qiv::TimingValues& t = fit.timing;
    QCOMPARE((QList<int>{t.nVSSP, t.nVSPP, t.nHSSP, t.nHSIP, t.nHSPP, t.nHSPR, t.nDESP, t.nDEPP, t.nDEPR, t.nDEIP}),
             timing);
    QCOMPARE(fit.nFramePclk, std::int64_t{timing[0]} + timing[1]);
    QCOMPARE(fit.nLinePclk, std::int64_t{timing[3]} + timing[4]);
    QCOMPARE(fit.dFrameRate, pclk * 1e6 / double(fit.nFramePclk));
    // The fit's own link check is the check of its values: no finding at all.
    QVERIFY(fit.check.link.utilisation);
    QCOMPARE(std::round(*fit.check.link.utilisation * 10000) / 10000, load);
    QCOMPARE(*fit.check.link.utilisation, *CheckOf(fit, r, kClocks).link.utilisation);
    QCOMPARE(fit.check.link.verdict, std::optional{qiv::Verdict::Ok});
    QCOMPARE(Codes(fit.check), QStringList{});
}

void TestLinkFit::refusals_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("noClocks");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<double>("minRate");  // 0: none
    QTest::addColumn<int>("minLanes");    // 0: none
    QTest::addColumn<QString>("reason");  // a part of it

    const QStringList raw10OneLane{"format=2", "lanes=1", "rate=400"};
    QTest::newRow("no clock fits: Raw10 on 1 lane at 400") << raw10OneLane << false << "line" << 1500.0 << 4
                                                         << "; needs 1500 Mbps or 4 lanes";
    QTest::newRow("the link: busy time and line time named")
        << raw10OneLane << false << "line" << 1500.0 << 4
        << "no listed PCLK gives a line long enough for the link within a frame of 1090 lines: the link is busy "
           "48530.0 ns a line and a load of at most 90.0 % needs a line of 53922.2 ns but 1090 lines at 60 fps "
           "leave 15290.5 ns";
    QTest::newRow("load limit 0.75 at 600 Mbps: only a faster rate helps")
        << QStringList{"rate=600", "limit=0.75"} << false << "line" << 800.0 << 0 << "; needs 800 Mbps";
    QTest::newRow("forced PCLK too slow for the line: nothing helps")
        << QStringList{"pclk=27"} << false << "line" << 0.0 << 0
        << "PCLK 27 MHz gives no line long enough for the pixels within a frame of 1090 lines: a line needs at least "
           "1000 PCLK (960 active and 40 blanking) but PCLK 27 MHz leaves 412 PCLK a line at 60 fps; no listed data "
           "rate or lane count helps";
    QTest::newRow("8K at 120 fps: no clock long enough")
        << QStringList{"width=8192", "height=4320", "fps=120"} << false << "line" << 0.0 << 0
        << "but the fastest listed PCLK 297 MHz leaves 571 PCLK a line";
    QTest::newRow("width 1921 in a 2-pixel format") << QStringList{"width=1921"} << false << "whole-pclk" << 0.0 << 0
                                                    << "the width 1921 is not a whole number of PCLK";
    QTest::newRow("frame rate 0") << QStringList{"fps=0"} << false << "frame-rate" << 0.0 << 0
                                  << "the frame rate 0 is not positive";
    QTest::newRow("frame rate -1") << QStringList{"fps=-1"} << false << "frame-rate" << 0.0 << 0
                                   << "the frame rate -1 is not positive";
    QTest::newRow("frame rate NaN") << QStringList{"fps=nan"} << false << "frame-rate" << 0.0 << 0
                                    << "not a number";
    QTest::newRow("frame rate 1e-9: beyond 32 bits") << QStringList{"fps=1e-9"} << false << "frame" << 0.0 << 0
                                                     << "the frame does not fit in 32 bits: 1e-09 fps at the "
                                                        "slowest listed PCLK 25.175 MHz gives 2.5175e+16 PCLK";
    QTest::newRow("width 0") << QStringList{"width=0"} << false << "picture" << 0.0 << 0 << "0 x 1080";
    QTest::newRow("pixel format index 7") << QStringList{"format=7"} << false << "picture" << 0.0 << 0
                                          << "pixel format index 7";
    QTest::newRow("5 lanes") << QStringList{"lanes=5"} << false << "link" << 0.0 << 0 << "lane count 5";
    QTest::newRow("data rate 0") << QStringList{"rate=0"} << false << "link" << 0.0 << 0 << "data rate 0 Mbps";
    QTest::newRow("load limit 0") << QStringList{"limit=0"} << false << "load-limit" << 0.0 << 0 << "limit 0 ";
    QTest::newRow("load limit 0.95") << QStringList{"limit=0.95"} << false << "load-limit" << 0.0 << 0
                                     << "limit 0.95 ";
    QTest::newRow("PCLK 150 not listed") << QStringList{"pclk=150"} << false << "clock" << 0.0 << 0
                                         << "PCLK 150 MHz is not one of the device's pixel clocks";
    QTest::newRow("no clocks listed") << QStringList{} << true << "clock" << 0.0 << 0 << "no usable pixel clock";
}

void TestLinkFit::refusals() {
    QFETCH(QStringList, changes);
    QFETCH(bool, noClocks);
    QFETCH(double, minRate);
    QFETCH(int, minLanes);
    QFETCH(QString, reason);
    const qiv::DeviceClocks clocks{noClocks ? std::vector<double>{} : kPclkList, kRateList};
    const qiv::LinkFit fit = qiv::FitToLink(Changed(Request1080p60(), changes), clocks);
    QVERIFY(!fit.bFits);
    QTEST(QString::fromLatin1(qiv::FitBoundName(fit.bound)), "bound");
    QCOMPARE(fit.minListedRateMbps.value_or(0.0), minRate);
    QCOMPARE(fit.minLanes.value_or(0), minLanes);
    const QString text = QString::fromStdString(fit.reason);
    QVERIFY2(text.contains(reason), qPrintable(text));
    // One field of a batch line.
    QVERIFY2(!text.contains(',') && !text.contains('\n'), qPrintable(text));
}

// Random pictures and links; the seed is printed and ORVANE_SEED replays it.
// A batch's fitter, which keeps the divisors of the frames it meets, answers
// every case as FitToLink does, and its load is the check's utilisation.
void TestLinkFit::property() {
    const std::uint64_t seed = reliability::TestSeed("TestLinkFit::property");
    std::mt19937_64 random(seed);
    const auto pick = [&](auto low, auto high) {
        if constexpr (std::is_floating_point_v<decltype(low)>)
            return std::uniform_real_distribution<decltype(low)>(low, high)(random);
        else
            return std::uniform_int_distribution<decltype(low)>(low, high)(random);
    };
    const double commonRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 120, 240};

    constexpr int kCases = 4000;
    int fits = 0, waysOut = 0;
    qiv::LinkFitter batch(kClocks, true);
    for (int i = 0; i < kCases; ++i) {
        qiv::FitRequest r;
        r.nPixelFormatIndex = pick(0, 6);
        // Mostly whole PCLK; small heights make long lines (and the divisor
        // search that walks the divisor pairs).
        r.nWidth = pick(1, 4096) * (pick(0, 9) == 0 ? 1 : qiv::PixelsPerPclk(r.nPixelFormatIndex));
        r.nHeight = pick(0, 3) == 0 ? pick(1, 60) : pick(1, 4320);
        r.dFrameRate = pick(0, 1) == 0 ? commonRates[pick(0, 9)] : std::exp(pick(0.0, std::log(500.0)));
        r.nLanes = pick(1, 4);
        r.dDataRateMbps = pick(0, 1) == 0 ? kRateList[std::size_t(pick(0, 7))] : pick(80.0, 2500.0);
        r.bContinuousClock = pick(0, 1) == 0;
        if (pick(0, 2) == 0) r.dLoadLimit = pick(0.05, 0.9);
        if (pick(0, 4) == 0) r.pclkMHz = kPclkList[std::size_t(pick(0, 7))];
        const QByteArray input = QByteArray::number(r.nWidth) + " x " + QByteArray::number(r.nHeight) + " at " +
                                 QByteArray::number(r.dFrameRate, 'g', 17) + " fps, format " +
                                 QByteArray::number(r.nPixelFormatIndex) + ", " + QByteArray::number(r.nLanes) +
                                 " lanes at " + QByteArray::number(r.dDataRateMbps, 'g', 17) + ", continuous " +
                                 QByteArray::number(r.bContinuousClock) + ", limit " +
                                 QByteArray::number(r.dLoadLimit, 'g', 17) + ", PCLK " +
                                 QByteArray::number(r.pclkMHz.value_or(0)) + " (seed " +
                                 QByteArray::number(quint64(seed)) + ")";
        const char* where = input.constData();

        const qiv::LinkFit fit = qiv::FitToLink(r, kClocks);
        const qiv::FitNumbers numbers = batch.Fit(r);
        QVERIFY2(numbers.bFits == fit.bFits, where);
        if (!fit.bFits) {
            QVERIFY2(!fit.reason.empty(), where);
            numtext::TextBuffer reason;
            batch.AppendReason(reason, r, numbers);
            QVERIFY2(reason.View() == fit.reason && qiv::FitBoundOf(numbers.refusal) == fit.bound &&
                         numbers.minListedRateMbps == fit.minListedRateMbps && numbers.minLanes == fit.minLanes,
                     where);
            // Every way out named makes a fit, and a listed rate one step
            // smaller does not.
            if (fit.minListedRateMbps) {
                ++waysOut;
                qiv::FitRequest faster = r;
                faster.dDataRateMbps = *fit.minListedRateMbps;
                QVERIFY2(qiv::FitToLink(faster, kClocks).bFits, where);
                const auto rate = std::find(kRateList.begin(), kRateList.end(), *fit.minListedRateMbps);
                QVERIFY2(rate != kRateList.end(), where);
                if (rate != kRateList.begin()) {
                    faster.dDataRateMbps = *(rate - 1);
                    QVERIFY2(!qiv::FitToLink(faster, kClocks).bFits, where);
                }
            }
            if (fit.minLanes) {
                qiv::FitRequest wider = r;
                wider.nLanes = *fit.minLanes;
                QVERIFY2(qiv::FitToLink(wider, kClocks).bFits, where);
                QVERIFY2(*fit.minLanes > r.nLanes, where);
            }
            continue;
        }
        ++fits;
        QVERIFY2(numbers.timing == fit.timing && numbers.dPclkMHz == fit.dPclkMHz &&
                     numbers.nFramePclk == fit.nFramePclk && numbers.nLinePclk == fit.nLinePclk &&
                     batch.PclkText(numbers.nClock) == numtext::FormatShortest(fit.dPclkMHz),
                 where);
        QVERIFY2(fit.check.link.utilisation && numbers.dLoad == *fit.check.link.utilisation, where);
        const qiv::TimingValues& t = fit.timing;
        // A listed clock, the one asked for when there was one.
        QVERIFY2(std::find(kPclkList.begin(), kPclkList.end(), fit.dPclkMHz) != kPclkList.end(), where);
        if (r.pclkMHz) QVERIFY2(fit.dPclkMHz == *r.pclkMHz, where);
        // The frame the rate asks for, in 32 bits.
        const double frame = std::round(fit.dPclkMHz * 1e6 / r.dFrameRate);
        QVERIFY2(double(fit.nFramePclk) == frame && qiv::FrameLength(t) == fit.nFramePclk, where);
        QVERIFY2(fit.nFramePclk <= std::numeric_limits<std::int32_t>::max(), where);
        // The link check of the values: within the limit, and no finding but
        // an unlisted data rate.
        const qiv::LinkReport check = CheckOf(fit, r, kClocks);
        QVERIFY2(check.link.verdict == qiv::Verdict::Ok, where);
        QVERIFY2(*check.link.utilisation <= r.dLoadLimit, where);
        const bool rateListed = qiv::IsListedClock(r.dDataRateMbps, kRateList, qiv::kDataRateDecimals);
        QVERIFY2(Codes(check) == (rateListed ? QStringList{} : QStringList{"clock-unlisted"}),
                 qPrintable(Codes(check).join(' ') + ": " + where));
        // The fit checks the record it makes, which also notes that the page
        // would store an unlisted data rate as 800 Mbps.
        QVERIFY2(Codes(fit.check) == Codes(check) + (rateListed ? QStringList{} : QStringList{"form-normalises"}),
                 qPrintable(Codes(fit.check).join(' ') + ": " + where));
        // At least H + 10 lines of at least W / p + 40 PCLK.
        const std::int64_t line = fit.nLinePclk;
        QVERIFY2(line >= t.nDEPP + qiv::kFitLineBlankingPclk, where);
        QVERIFY2(fit.nFramePclk / line >= std::int64_t{r.nHeight} + qiv::kFitBlankingLines, where);
        QVERIFY2(std::int64_t{t.nDEPP} * qiv::PixelsPerPclk(r.nPixelFormatIndex) == r.nWidth && t.nDEPR == r.nHeight,
                 where);
        // The line is the shortest one the link allows, or the first divisor
        // of the frame up to a quarter longer.
        const double busy =
            qiv::LineBusyNs(r.nWidth, r.nPixelFormatIndex, r.nLanes, r.dDataRateMbps, r.bContinuousClock);
        const auto within = [&](std::int64_t l) { return busy / (double(l) * 1000.0 / fit.dPclkMHz) <= r.dLoadLimit; };
        std::int64_t shortest = t.nDEPP + qiv::kFitLineBlankingPclk;
        if (!within(shortest)) {
            std::int64_t low = shortest, high = line;  // within(high), !within(low)
            while (high - low > 1) (within((low + high) / 2) ? high : low) = (low + high) / 2;
            shortest = high;
        }
        const std::int64_t longest = std::min(fit.nFramePclk / (std::int64_t{r.nHeight} + 10), shortest + shortest / 4);
        QVERIFY2(line >= shortest && line <= std::max(shortest, longest), where);
        std::int64_t divisor = 0;
        for (std::int64_t l = shortest; l <= longest && divisor == 0; ++l)
            if (fit.nFramePclk % l == 0) divisor = l;
        QVERIFY2(line == (divisor != 0 ? divisor : shortest), where);
    }
    qInfo("%d of %d cases fit; %d refusals name a data rate", fits, kCases, waysOut);
    // The property speaks of fits: the inputs must give enough of them.
    QVERIFY2(fits >= kCases / 5 && waysOut >= kCases / 50, qPrintable(QString::number(fits)));
}

// Inputs at the edges of their types, and clock lists with unusable entries:
// an answer for each, never a crash, a hang or a fit the check refuses.
void TestLinkFit::extremeInputs() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int hi = std::numeric_limits<std::int32_t>::max();
    const int lo = std::numeric_limits<std::int32_t>::min();
    const qiv::DeviceClocks odd{{nan, inf, -1.0, 5e-324, 1e300, 74.25}, {nan, 5e-324, 1e300, 800.0}};
    int fits = 0;
    for (int width : {lo, 1, 2, 1920, hi})
        for (int height : {lo, 1, 1080, hi})
            for (double fps : {5e-324, 1e-300, 1e-3, 60.0, 1e300, inf, -inf})
                for (double rate : {5e-324, 800.0, 1e300})
                    for (double limit : {5e-324, 0.9})
                        for (const qiv::DeviceClocks* clocks : {&kClocks, &odd}) {
                            qiv::FitRequest r;
                            r.nWidth = width;
                            r.nHeight = height;
                            r.dFrameRate = fps;
                            r.nPixelFormatIndex = 1;  // one pixel per PCLK: odd widths too
                            r.dDataRateMbps = rate;
                            r.dLoadLimit = limit;
                            const qiv::LinkFit fit = qiv::FitToLink(r, *clocks);
                            const QByteArray where = QByteArray::number(width) + " x " + QByteArray::number(height) +
                                                     " at " + QByteArray::number(fps) + " fps, " +
                                                     QByteArray::number(rate) + " Mbps, limit " +
                                                     QByteArray::number(limit);
                            if (!fit.bFits) {
                                QVERIFY2(!fit.reason.empty() && fit.reason.find(',') == std::string::npos,
                                         where.constData());
                                continue;
                            }
                            ++fits;
                            QVERIFY2(!fit.check.HasError() && fit.check.link.verdict == qiv::Verdict::Ok,
                                     where.constData());
                            QVERIFY2(std::isfinite(fit.dPclkMHz) && fit.dPclkMHz > 0, where.constData());
                        }
    // Some edges still fit: 1 x 1 at 60 fps, or at 1e300 Mbps.
    QVERIFY(fits > 0);
}

QTEST_APPLESS_MAIN(TestLinkFit)
#include "tst_linkfit.moc"
