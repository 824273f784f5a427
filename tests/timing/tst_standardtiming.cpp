// Standard timings: the catalogue against the standards' printed figures and
// its own invariants, the codes by which an EDID names DMT modes, the mapping
// of the design's worked examples and its refusals, modelines, and EDIDs
// built from published descriptor bytes, from codes and with DisplayID
// blocks, with each way of breaking them.
#include "EdidBytes.h"
#include "FormulaTiming.h"
#include "LinkWords.h"
#include "StandardTiming.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const qiv::DeviceClocks kClocks = {{25.175, 27.0, 54.0, 74.25, 108.0, 148.5, 165.0, 297.0},
                                   {400, 600, 800, 1000, 1200, 1500, 2000, 2500}};

// 4 lanes at 800 Mbps, continuous clock, the other fields as after a fresh
// start's example.
sQIVSettingInfo2 Link() {
    sQIVSettingInfo2 r{};
    r.nLaneIndex = 3;
    r.dDataRateMbps = 800;
    r.bContinuousClock = 1;
    return r;
}

const qiv::StandardTiming& Vic(int vic) {
    const qiv::StandardTiming* t = qiv::FindVic(vic);
    if (!t) qFatal("no VIC %d", vic);
    return *t;
}

const qiv::StandardTiming& Dmt(int id) {
    const qiv::StandardTiming* t = qiv::FindDmt(id);
    if (!t) qFatal("no DMT 0x%02X", id);
    return *t;
}

QStringList FullNames(const std::vector<qiv::StandardTiming>& timings) {
    QStringList names;
    for (const qiv::StandardTiming& t : timings) names << QString::fromStdString(qiv::FullName(t));
    return names;
}

std::span<const std::uint8_t> Span(const edidbytes::Bytes& b) { return {b.data(), b.size()}; }

QByteArray ToQBytes(const edidbytes::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Clock in kHz, then active, front porch, sync and back porch horizontally
// and vertically.
QList<qint64> Counts(const qiv::StandardTiming& t) {
    return {t.pixelClockHz / 1000, t.hactive, t.hfront, t.hsync, t.hback, t.vactive, t.vfront, t.vsync, t.vback};
}

// The timings of an EDID that must be read, with its warnings.
std::vector<qiv::StandardTiming> ReadEdid(const edidbytes::Bytes& bytes, QStringList* warnings = nullptr) {
    std::string reason;
    std::vector<std::string> notes;
    const auto timings = qiv::ParseEdid(Span(bytes), reason, &notes);
    if (!timings) qFatal("EDID refused: %s", reason.c_str());
    if (warnings)
        for (const std::string& n : notes) *warnings << QString::fromStdString(n);
    return *timings;
}

// The rows of one source, by full name.
QStringList NamesOf(const std::vector<qiv::StandardTiming>& timings, qiv::TimingSource source) {
    QStringList names;
    for (const qiv::StandardTiming& t : timings)
        if (t.source == source) names << QString::fromStdString(qiv::FullName(t));
    return names;
}

// A base block of EDID 1.`revision` with these standard timing codes (the
// rest of the eight slots 01 01) and no established timings.
edidbytes::Bytes WithStandardCodes(int revision, std::initializer_list<std::uint8_t> codes,
                                   const edidbytes::Descriptor& fourth = edidbytes::kName) {
    edidbytes::Bytes b =
        edidbytes::BaseBlock({edidbytes::kDtd720p60, edidbytes::kName, edidbytes::kRangeLimits, fourth}, 0);
    b[19] = static_cast<std::uint8_t>(revision);
    b[35] = b[36] = b[37] = 0;
    std::size_t at = 38;
    for (std::uint8_t byte : codes) b[at++] = byte;
    edidbytes::FixChecksum(b, 0);
    return b;
}

}  // namespace

class TestStandardTiming : public QObject {
    Q_OBJECT

private slots:
    void catalogueInvariants();
    void printedRows_data();
    void printedRows();
    void workedExamples_data();
    void workedExamples();
    void refusals_data();
    void refusals();
    void modelines_data();
    void modelines();
    void malformedModelines_data();
    void malformedModelines();
    void dmtCodes();
    void edidFromPublishedBytes();
    void establishedTimings();
    void timingsByCode();
    void standardCodes_data();
    void standardCodes();
    void displayIdTimings();
    void brokenEdids_data();
    void brokenEdids();
    void edidFiles_data();
    void edidFiles();
};

void TestStandardTiming::catalogueInvariants() {
    QSet<int> vics, dmts;
    QSet<int> interlaced;
    for (const qiv::StandardTiming& t : qiv::Catalogue()) {
        const QString name = QString::fromStdString(qiv::FullName(t));
        const bool cta = t.source == qiv::TimingSource::Cta;
        QVERIFY2(cta || t.source == qiv::TimingSource::Dmt, qPrintable(name));
        QVERIFY2(!(cta ? vics : dmts).contains(cta ? t.vic : t.dmtId), qPrintable(name + " twice"));
        (cta ? vics : dmts).insert(cta ? t.vic : t.dmtId);
        if (t.interlaced) interlaced.insert(cta ? t.vic : 1000 + t.dmtId);
        // Active and sync positive, porches not negative.
        QVERIFY2(t.hactive > 0 && t.hsync > 0 && t.vactive > 0 && t.vsync > 0, qPrintable(name));
        QVERIFY2(t.hfront >= 0 && t.hback >= 0 && t.vfront >= 0 && t.vback >= 0, qPrintable(name));
        QVERIFY2(t.pixelClockHz > 0 && t.pixelClockHz % 1000 == 0, qPrintable(name));
        // The rate from clock and totals is the one the name gives. The DMT
        // names two modes by a rate further off: it prints 72.809 Hz for
        // 640x480 "at 72 Hz" and 60.317 Hz for 800x600 "at 60 Hz".
        const double rate = qiv::RefreshHz(t);
        if (!cta && t.dmtId == 0x05)
            QVERIFY2(std::abs(rate - 72.809) < 0.001, qPrintable(name));
        else if (!cta && t.dmtId == 0x09)
            QVERIFY2(std::abs(rate - 60.317) < 0.001, qPrintable(name));
        else
            QVERIFY2(std::abs(rate - t.nominalHz) <= 0.005 * t.nominalHz,
                     qPrintable(name + ": " + QString::number(rate, 'f', 3) + " Hz"));
        QVERIFY2(name.contains(t.interlaced ? "i" + QString::number(t.nominalHz) : "p" + QString::number(t.nominalHz)),
                 qPrintable(name));
        // Every interlaced row is refused, every other one has a shape.
        const qiv::TimingMapping m = qiv::MapTiming(t, 1, kClocks.pclkMHz, true);
        QVERIFY2(m.take.has_value() != t.interlaced, qPrintable(name + ": " + QString::fromStdString(m.reason)));
    }
    QSet<int> expectedVics, expectedDmts;
    for (int v = 1; v <= 127; ++v) expectedVics.insert(v);
    for (int v = 193; v <= 219; ++v) expectedVics.insert(v);
    for (int id = 0x01; id <= 0x58; ++id) expectedDmts.insert(id);
    QCOMPARE(vics, expectedVics);
    QCOMPARE(dmts, expectedDmts);
    QCOMPARE(interlaced, (QSet<int>{5, 6, 7, 10, 11, 20, 21, 22, 25, 26, 39, 40, 44, 45, 46, 50, 51, 54, 55, 58, 59,
                                    1000 + 0x0F}));
    // The 525-line formats carry their 59.94 Hz clocks.
    for (int vic : {1, 2, 3, 8, 9, 12, 13, 14, 15, 35, 36, 48, 49, 56, 57})
        QVERIFY2(QList<std::int64_t>({25175000, 27000000, 54000000, 108000000}).contains(Vic(vic).pixelClockHz),
                 qPrintable(QString::number(vic)));
    // A stable order: the VICs ascending, then the DMT ids ascending.
    const std::vector<qiv::StandardTiming>& all = qiv::Catalogue();
    QCOMPARE(all.front().vic, 1);
    QCOMPARE(all[126].vic, 127);
    QCOMPARE(all[127].vic, 193);
    QCOMPARE(all[154].dmtId, 0x01);
    QCOMPARE(all.back().dmtId, 0x58);
    QVERIFY(!qiv::FindVic(128) && !qiv::FindVic(0) && !qiv::FindVic(220) && !qiv::FindDmt(0x59));
}

void TestStandardTiming::printedRows_data() {
    // The figures as the standards print them: totals per frame (an
    // interlaced frame is two fields and, but for 1080i50 of 1250 lines,
    // half a line), front porch and sync, the clock in kHz.
    QTest::addColumn<bool>("dmt");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("figures");  // htotal vtotal hfront hsync vfront vsync clock
    QTest::newRow("VIC 1") << false << 1 << "VIC 1 640x480p60" << QList<int>{800, 525, 16, 96, 10, 2, 25175};
    QTest::newRow("VIC 2") << false << 2 << "VIC 2 720x480p60" << QList<int>{858, 525, 16, 62, 9, 6, 27000};
    QTest::newRow("VIC 4") << false << 4 << "VIC 4 1280x720p60" << QList<int>{1650, 750, 110, 40, 5, 5, 74250};
    QTest::newRow("VIC 5") << false << 5 << "VIC 5 1920x1080i60" << QList<int>{2200, 1125, 88, 44, 2, 5, 74250};
    QTest::newRow("VIC 16") << false << 16 << "VIC 16 1920x1080p60" << QList<int>{2200, 1125, 88, 44, 4, 5, 148500};
    QTest::newRow("VIC 17") << false << 17 << "VIC 17 720x576p50" << QList<int>{864, 625, 12, 64, 5, 5, 27000};
    QTest::newRow("VIC 39") << false << 39 << "VIC 39 1920x1080i50" << QList<int>{2304, 1250, 32, 168, 23, 5, 72000};
    QTest::newRow("VIC 97") << false << 97 << "VIC 97 3840x2160p60" << QList<int>{4400, 2250, 176, 88, 8, 10, 594000};
    QTest::newRow("VIC 193") << false << 193 << "VIC 193 5120x2160p120"
                             << QList<int>{5500, 2250, 164, 88, 8, 10, 1485000};
    QTest::newRow("VIC 219") << false << 219 << "VIC 219 4096x2160p120"
                             << QList<int>{4400, 2250, 88, 88, 8, 10, 1188000};
    QTest::newRow("DMT 0x04, borders in the porches")
        << true << 0x04 << "DMT 0x04 640x480p60" << QList<int>{800, 525, 16, 96, 10, 2, 25175};
    QTest::newRow("DMT 0x05") << true << 0x05 << "DMT 0x05 640x480p72" << QList<int>{832, 520, 24, 40, 9, 3, 31500};
    QTest::newRow("DMT 0x0F, interlaced") << true << 0x0F << "DMT 0x0F 1024x768i87"
                                          << QList<int>{1264, 817, 8, 176, 0, 4, 44900};
    QTest::newRow("DMT 0x52") << true << 0x52 << "DMT 0x52 1920x1080p60" << QList<int>{2200, 1125, 88, 44, 4, 5, 148500};
    // Published tables and CVT-RB agree on 1474 and 1525 lines: 3 lines of
    // front porch and 4 of sync for 4:3.
    QTest::newRow("DMT 0x43, a frame of 1474 lines")
        << true << 0x43 << "DMT 0x43 1856x1392p120" << QList<int>{2016, 1474, 48, 32, 3, 4, 356500};
    QTest::newRow("DMT 0x4B, a frame of 1525 lines")
        << true << 0x4B << "DMT 0x4B 1920x1440p120" << QList<int>{2080, 1525, 48, 32, 3, 4, 380500};
    QTest::newRow("DMT 0x58, reduced blanking v2")
        << true << 0x58 << "DMT 0x58 4096x2160p60" << QList<int>{4176, 2222, 8, 32, 48, 8, 556188};
}

void TestStandardTiming::printedRows() {
    QFETCH(bool, dmt);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QList<int>, figures);
    const qiv::StandardTiming& t = dmt ? Dmt(id) : Vic(id);
    QCOMPARE(QString::fromStdString(qiv::FullName(t)), name);
    const std::int64_t frameLines = t.interlaced ? 2 * t.VTotal() + (t.wholeLineFields ? 0 : 1) : t.VTotal();
    QCOMPARE(t.HTotal(), std::int64_t{figures[0]});
    QCOMPARE(frameLines, std::int64_t{figures[1]});
    QCOMPARE(t.hfront, std::int64_t{figures[2]});
    QCOMPARE(t.hsync, std::int64_t{figures[3]});
    QCOMPARE(t.vfront, std::int64_t{figures[4]});
    QCOMPARE(t.vsync, std::int64_t{figures[5]});
    QCOMPARE(t.pixelClockHz, std::int64_t{figures[6]} * 1000);
}

void TestStandardTiming::workedExamples_data() {
    QTest::addColumn<bool>("dmt");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("pclk");
    QTest::addColumn<QList<int>>("values");  // VSSP VSPP HSSP HSPP HSIP HSPR DESP DEPP DEIP DEPR
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("load");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("S1 VIC 16 YUV") << false << 16 << 0 << 74.25
                                   << QList<int>{5500, 1232000, 22, 1078, 22, 1125, 45196, 960, 140, 1080} << 60.0
                                   << 0.6752 << "ok";
    QTest::newRow("S2 VIC 16 RGB888") << false << 16 << 1 << 148.5
                                      << QList<int>{11000, 2464000, 44, 2156, 44, 1125, 90392, 1920, 280, 1080}
                                      << 60.0 << 0.9992 << "tight";
    QTest::newRow("S3 VIC 4 RGB888") << false << 4 << 1 << 74.25
                                     << QList<int>{8250, 1229250, 40, 1610, 40, 750, 41510, 1280, 370, 720} << 60.0
                                     << 0.4501 << "ok";
    QTest::newRow("S4 DMT 0x04 RGB888") << true << 0x04 << 1 << 25.175
                                        << QList<int>{1600, 418400, 96, 704, 96, 525, 28144, 640, 160, 480} << 59.940
                                        << 0.1637 << "ok";
}

void TestStandardTiming::workedExamples() {
    QFETCH(bool, dmt);
    QFETCH(int, id);
    QFETCH(int, format);
    QFETCH(double, pclk);
    QFETCH(QList<int>, values);
    QFETCH(double, fps);
    QFETCH(double, load);
    QFETCH(QString, verdict);
    const qiv::TimingRow row = qiv::EvaluateTiming(dmt ? Dmt(id) : Vic(id), Link(), format, kClocks);
    QVERIFY2(row.makeable, row.reason.c_str());
    QVERIFY(row.reason.empty());
    QCOMPARE(*row.devicePclkMHz, pclk);
    QVERIFY(row.record && row.link);
    const sQIVSettingInfo2& r = *row.record;
    QCOMPARE((QList<int>{r.nVSSP, r.nVSPP, r.nHSSP, r.nHSPP, r.nHSIP, r.nHSPR, r.nDESP, r.nDEPP, r.nDEIP, r.nDEPR}),
             values);
    // The record as after taking the timing: sums, size, clock and format.
    QCOMPARE(r.nFrameWidth, r.nHSIP + r.nHSPP);
    QCOMPARE(r.nFrameHeight, r.nVSSP + r.nVSPP);
    QCOMPARE(r.nActiveWidth, r.nDEPP);
    QCOMPARE(r.nActiveHeight, r.nDEPR);
    QCOMPARE(r.dPclkMHz, pclk);
    QCOMPARE(r.nPixelFormat, qiv::PixelFormatCodeFromIndex(format));
    QCOMPARE(r.nBusBits, qiv::BusBitsFromIndex(format));
    QVERIFY(std::abs(qiv::FrameRateOf(r.dPclkMHz, r.nFrameHeight) - fps) < 0.0005);
    // The last HS pulse ends exactly at the frame end: no overrun.
    const qiv::LinkFigures& link = row.link->link;
    QVERIFY2(std::abs(*link.utilisation - load) < 0.00005, qPrintable(QString::number(*link.utilisation)));
    QCOMPARE(QString::fromLatin1(qiv::VerdictName(*link.verdict)), verdict);
    for (const qiv::Finding& f : row.link->findings)
        QVERIFY2(f.code != qiv::FindingCode::DeOverrun && f.code != qiv::FindingCode::HsOverrun &&
                     f.code != qiv::FindingCode::LineMismatch,
                 qiv::FindingText(f).c_str());
}

void TestStandardTiming::refusals_data() {
    QTest::addColumn<QString>("timing");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("anyClock");
    QTest::addColumn<bool>("shaped");  // the ten values exist
    QTest::addColumn<QString>("reason");
    QTest::newRow("S5 VIC 4 YUV: the way out named") << "vic4" << 0 << false << true
        << "PCLK 37.125 MHz is not one of the device's pixel clocks (RGB888 would give 74.25 MHz)";
    QTest::newRow("S5 with any clock") << "vic4" << 0 << true << true << "";
    QTest::newRow("no format gives a listed clock") << "dmt05" << 1 << false << true
        << "PCLK 31.5 MHz is not one of the device's pixel clocks";
    QTest::newRow("interlaced") << "vic5" << 1 << true << false << "interlaced";
    QTest::newRow("double scan") << "doublescan" << 1 << true << false << "double scan";
    QTest::newRow("odd sync at 2 pixels per PCLK") << "dmt51" << 0 << true << false
        << "horizontal sync 143 is not a whole number of PCLK at 2 pixels per PCLK (YUV4:2:2 8bit)";
    QTest::newRow("odd sync at 1 pixel per PCLK is fine") << "dmt51" << 1 << true << true << "";
    QTest::newRow("sync 0") << "sync0" << 1 << true << false << "horizontal sync 0 is not positive";
    QTest::newRow("negative back porch") << "backneg" << 1 << true << false << "vertical back porch -3 is negative";
    QTest::newRow("value beyond 32 bits") << "tall" << 1 << true << false << "VSPP 2199989000 does not fit in 32 bits";
    QTest::newRow("frame beyond 32 bits") << "longsync" << 1 << true << false
        << "VSSP + VSPP (one frame) 2200000000 does not fit in 32 bits";
    QTest::newRow("count beyond 32 bits") << "wide" << 1 << true << false
        << "horizontal active 3000000000 does not fit in 32 bits";
    QTest::newRow("unknown VIC") << "vic230" << 1 << true << false << "VIC 230 is not in the catalogue";
}

void TestStandardTiming::refusals() {
    QFETCH(QString, timing);
    QFETCH(int, format);
    QFETCH(bool, anyClock);
    QFETCH(bool, shaped);
    QFETCH(QString, reason);
    qiv::StandardTiming t = Vic(16);
    if (timing == "vic4") t = Vic(4);
    if (timing == "vic5") t = Vic(5);
    if (timing == "dmt05") t = Dmt(0x05);
    if (timing == "dmt51") t = Dmt(0x51);
    if (timing == "doublescan") t.doubleScan = true;
    if (timing == "sync0") t.hsync = 0;
    if (timing == "backneg") t.vback = -3;
    if (timing == "tall") t.vactive = 1000000 - 45;  // 1000000 lines of 2200 PCLK
    if (timing == "longsync") {  // VSSP and VSPP 1100000000 each
        t.vsync = 500000;
        t.vactive = 500000 - 40;
    }
    if (timing == "wide") t.hactive = 3000000000;
    if (timing == "vic230") {
        t = qiv::StandardTiming{};
        t.source = qiv::TimingSource::EdidVic;
        t.vic = 230;
        t.known = false;
    }
    const qiv::TimingMapping m = qiv::MapTiming(t, format, kClocks.pclkMHz, anyClock);
    QCOMPARE(m.take.has_value(), shaped);
    QCOMPARE(m.makeable, reason.isEmpty());
    if (reason.isEmpty())
        QVERIFY(m.reason.empty());
    else
        QVERIFY2(QString::fromStdString(m.reason).startsWith(reason), m.reason.c_str());
}

void TestStandardTiming::modelines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("same");  // the catalogue row it equals, counts and clock
    QTest::addColumn<QString>("label");
    QTest::newRow("VIC 16") << "148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync" << "VIC 16" << "";
    QTest::newRow("keyword, name, blanks, flags in any case")
        << "  Modeline \"1920x1080 TV\"\t148.5 1920 2008 2052 2200  1080 1084 1089 1125 +HSync +VSYNC\n" << "VIC 16"
        << "1920x1080 TV";
    QTest::newRow("DMT 0x04, negative syncs, clock with four decimals")
        << "modeline \"640x480\" 25.1750 640 656 752 800 480 490 492 525 -hsync -vsync" << "DMT 0x04" << "640x480";
    QTest::newRow("clock with an exponent") << "1.485e2 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"
                                            << "VIC 16" << "";
    QTest::newRow("interlaced: lines per frame, halved to a field")
        << "74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace +hsync +vsync" << "VIC 5" << "";
}

void TestStandardTiming::modelines() {
    QFETCH(QString, text);
    QFETCH(QString, same);
    QFETCH(QString, label);
    std::string reason;
    const auto t = qiv::ParseModeline(text.toStdString(), reason);
    QVERIFY2(t, reason.c_str());
    const qiv::StandardTiming& row = same.startsWith("VIC") ? Vic(same.mid(4).toInt()) : Dmt(same.mid(6).toInt(nullptr, 16));
    QCOMPARE((QList<qint64>{t->hactive, t->hfront, t->hsync, t->hback, t->vactive, t->vfront, t->vsync, t->vback,
                            t->pixelClockHz}),
             (QList<qint64>{row.hactive, row.hfront, row.hsync, row.hback, row.vactive, row.vfront, row.vsync,
                            row.vback, row.pixelClockHz}));
    QCOMPARE(t->hsyncPositive, row.hsyncPositive);
    QCOMPARE(t->vsyncPositive, row.vsyncPositive);
    QCOMPARE(t->interlaced, row.interlaced);
    QCOMPARE(QString::fromStdString(t->label), label);
    QCOMPARE(t->source, qiv::TimingSource::Modeline);
    // Written back, it reads the same.
    const auto again = qiv::ParseModeline(qiv::FormatModeline(*t), reason);
    QVERIFY2(again, reason.c_str());
    QCOMPARE(qiv::FormatModeline(*again), qiv::FormatModeline(*t));
    QCOMPARE(again->HTotal(), t->HTotal());
    QCOMPARE(again->VTotal(), t->VTotal());
}

void TestStandardTiming::malformedModelines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    const QString v = " 1080 1084 1089 1125";
    QTest::newRow("empty") << "" << "too few numbers: 0 of 9";
    QTest::newRow("too few numbers") << "148.5 1920 2008 2052 2200 1080 1084 1089 +hsync" << "too few numbers: 8 of 9";
    QTest::newRow("too many numbers") << "148.5 1920 2008 2052 2200" + v + " 7" << "too many numbers: \"7\" after VTOTAL";
    // The clock: 0.001 to 100000 MHz, anything else refused with the range.
    const QString range = " is not a clock from 0.001 to 100000 MHz";
    QTest::newRow("clock not a number") << "fast 1920 2008 2052 2200" + v << "CLOCK: \"fast\"" + range;
    QTest::newRow("clock below a kilohertz") << "0.0000001 1920 2008 2052 2200" + v << "CLOCK: \"0.0000001\"" + range;
    QTest::newRow("clock just below a kilohertz") << "0.00099 1920 2008 2052 2200" + v << "CLOCK: \"0.00099\"" + range;
    QTest::newRow("clock above 100 GHz") << "100000.001 1920 2008 2052 2200" + v << "CLOCK: \"100000.001\"" + range;
    QTest::newRow("clock of 11 digits") << "99999999999 1920 2008 2052 2200" + v << "CLOCK: \"99999999999\"" + range;
    QTest::newRow("clock with a huge exponent") << "1e308 1920 2008 2052 2200" + v << "CLOCK: \"1e308\"" + range;
    QTest::newRow("clock not finite") << "inf 1920 2008 2052 2200" + v << "CLOCK: \"inf\"" + range;
    QTest::newRow("count not a number") << "148.5 19x0 2008 2052 2200" + v << "HDISP: \"19x0\" is not a whole number";
    QTest::newRow("count with a fraction") << "148.5 1920 2008.5 2052 2200" + v
                                           << "HSYNCSTART: \"2008.5\" is not a whole number";
    QTest::newRow("count beyond 64 bits") << "148.5 1920 2008 2052 99999999999999999999" + v
                                          << "HTOTAL: \"99999999999999999999\" does not fit in 64 bits";
    QTest::newRow("negative count") << "148.5 1920 2008 2052 2200 -1080 1084 1089 1125" << "VDISP -1080 is negative";
    QTest::newRow("sync starts before the display ends") << "148.5 1920 1900 2052 2200" + v
        << "HSYNCSTART 1900 is before HDISP 1920 (the sync starts before the display ends)";
    QTest::newRow("sync ends before it starts") << "148.5 1920 2008 2000 2200" + v
        << "HSYNCEND 2000 is before HSYNCSTART 2008 (the sync ends before it starts)";
    QTest::newRow("sync ends after the total") << "148.5 1920 2008 2052 2200 1080 1084 1130 1125"
        << "VSYNCEND 1130 is after VTOTAL 1125 (the sync ends after the total)";
    QTest::newRow("clock 0") << "0 1920 2008 2052 2200" + v << "CLOCK: \"0\"" + range;
    QTest::newRow("negative clock") << "-148.5 1920 2008 2052 2200" + v << "CLOCK: \"-148.5\"" + range;
    QTest::newRow("unknown flag") << "148.5 1920 2008 2052 2200" + v + " +CSync" << "unknown flag \"+CSync\"";
    // 39 ASCII bytes, then characters of two bytes: the quote stops before
    // the one that the 40th byte starts, never inside it.
    QTest::newRow("long unknown flag cut at a character") << "148.5 1920 2008 2052 2200" + v + " " +
                                                                 QString(39, QLatin1Char('x')) + QString(3, QChar(0xE9))
                                                          << "unknown flag \"" + QString(39, QLatin1Char('x')) + "...\"";
    QTest::newRow("both polarities") << "148.5 1920 2008 2052 2200" + v + " +hsync -HSYNC"
                                     << "both polarities of hsync given";
    QTest::newRow("name without its closing quote") << "Modeline \"1920x1080 148.5 1920" << "the name's closing quote is missing";
}

void TestStandardTiming::malformedModelines() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    std::string got;
    QVERIFY(!qiv::ParseModeline(text.toStdString(), got));
    QVERIFY2(QString::fromStdString(got).startsWith(reason), got.c_str());
}

// Every code the DMT standard gives a mode decodes to that mode: a standard
// timing's two bytes to its width, height (at EDID 1.3's aspect ratios) and
// rate; a CVT code's to its lines and width, and CVT computes the mode's very
// numbers from them.
void TestStandardTiming::dmtCodes() {
    constexpr int kStdAcross[] = {16, 4, 5, 16}, kStdDown[] = {10, 3, 4, 9};
    constexpr int kCvtAcross[] = {4, 16, 16, 15}, kCvtDown[] = {3, 9, 10, 9};
    QSet<int> standard, cvt;
    int standardCodes = 0, cvtCodes = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const auto b0 = static_cast<std::uint8_t>(first), b1 = static_cast<std::uint8_t>(second);
            if (const qiv::StandardTiming* t = qiv::FindDmtByStandardCode(b0, b1)) {
                const int width = (first + 31) * 8;
                QCOMPARE(t->hactive, std::int64_t{width});
                QCOMPARE(t->vactive, std::int64_t{width * kStdDown[second >> 6] / kStdAcross[second >> 6]});
                // The DMT standard gives 1024x768 at 70 Hz the code 61 4C,
                // whose rate bits say 72 Hz.
                QCOMPARE(t->dmtId == 0x11 ? 72 : t->nominalHz, (second & 0x3F) + 60);
                standard.insert(t->dmtId);
                ++standardCodes;
            }
            if ((second & 0x03) != 0) continue;  // reserved bits of a CVT code
            const int lines = ((first | (second & 0xF0) << 4) + 1) * 2;
            const int aspect = second >> 2 & 0x03;
            const int width = lines * kCvtAcross[aspect] / kCvtDown[aspect] / 8 * 8;
            for (int rate : {50, 60, 75, 85}) {
                for (bool rb : {false, true}) {
                    const qiv::StandardTiming* t = qiv::FindDmtByCvtCode(b0, b1, rate, rb);
                    if (!t) continue;
                    const QString name = QString::fromStdString(qiv::FullName(*t));
                    QCOMPARE(t->vactive, std::int64_t{lines});
                    QCOMPARE(t->hactive, std::int64_t{width});
                    QCOMPARE(t->nominalHz, rate);
                    std::string reason;
                    const auto computed = qiv::CvtTiming(width, lines, rate, rb ? 1 : 0, reason);
                    QVERIFY2(computed, reason.c_str());
                    QVERIFY2(Counts(*computed) == Counts(*t), qPrintable(name));
                    cvt.insert(t->dmtId);
                    ++cvtCodes;
                }
            }
        }
    }
    // One code a mode: 49 modes have a standard timing code, 28 a CVT code.
    QCOMPARE(standard.size(), 49);
    QCOMPARE(standardCodes, 49);
    QCOMPARE(cvt.size(), 28);
    QCOMPARE(cvtCodes, 28);
}

void TestStandardTiming::edidFromPublishedBytes() {
    std::string reason;
    const auto timings = qiv::ParseEdid(Span(edidbytes::Television()), reason);
    QVERIFY2(timings, reason.c_str());
    // The detailed timings in order, the preferred first, the display
    // descriptors skipped; then the video data block's VICs, reserved
    // bytes skipped and the unknown kept; then the established timings.
    QCOMPARE(FullNames(*timings), (QStringList{"EDID DTD 1 1920x1080p60", "EDID DTD 2 1280x720p60",
                                               "EDID DTD 3 1920x1080i60", "VIC 16 1920x1080p60", "VIC 4 1280x720p60",
                                               "VIC 5 1920x1080i60", "VIC 95 3840x2160p30", "VIC 193 5120x2160p120",
                                               "VIC 230 unknown", "DMT 0x04 640x480p60", "DMT 0x09 800x600p60",
                                               "DMT 0x10 1024x768p60"}));
    const qiv::StandardTiming& preferred = timings->front();
    QCOMPARE(preferred.source, qiv::TimingSource::EdidDtd);
    QCOMPARE(preferred.dtdNumber, 1);
    // The descriptor gives VIC 16 exactly.
    QCOMPARE(Counts(preferred), Counts(Vic(16)));
    QVERIFY(preferred.hsyncPositive && preferred.vsyncPositive && !preferred.interlaced);
    const qiv::StandardTiming& field = (*timings)[2];
    QVERIFY(field.interlaced);
    QCOMPARE(field.VTotal(), Vic(5).VTotal());
    QCOMPARE((*timings)[3].source, qiv::TimingSource::EdidVic);
    QVERIFY((*timings)[3].native);
    QVERIFY(!(*timings)[4].native);
    QVERIFY(!(*timings)[8].known);
    // An established timing is the DMT row under the EDID's source.
    const qiv::StandardTiming& established = (*timings)[9];
    QCOMPARE(established.source, qiv::TimingSource::EdidEstablished);
    QCOMPARE(established.dmtId, 0x04);
    QCOMPARE(Counts(established), Counts(Dmt(0x04)));
    QCOMPARE(std::string(qiv::SourceName(established.source)), std::string("edid-established"));

    const auto monitor = qiv::ParseEdid(Span(edidbytes::Monitor()), reason);
    QVERIFY2(monitor, reason.c_str());
    QCOMPARE(FullNames(*monitor), (QStringList{"EDID DTD 1 1280x720p60", "DMT 0x04 640x480p60", "DMT 0x09 800x600p60",
                                               "DMT 0x10 1024x768p60"}));
}

// Every established timing I and II, in bit order from byte 0x23 bit 7; the
// five that are no DMT mode carry their own numbers. Established timings III
// likewise, its reserved bits naming nothing.
void TestStandardTiming::establishedTimings() {
    edidbytes::Bytes b = WithStandardCodes(3, {});
    b[35] = b[36] = b[37] = 0xFF;  // byte 0x25's bits 6-0 are the manufacturer's
    edidbytes::FixChecksum(b, 0);
    const std::vector<qiv::StandardTiming> timings = ReadEdid(b);
    QCOMPARE(NamesOf(timings, qiv::TimingSource::EdidEstablished),
             (QStringList{"EST 720x400p70", "EST 720x400p88", "DMT 0x04 640x480p60", "EST 640x480p67",
                          "DMT 0x05 640x480p72", "DMT 0x06 640x480p75", "DMT 0x08 800x600p56", "DMT 0x09 800x600p60",
                          "DMT 0x0A 800x600p72", "DMT 0x0B 800x600p75", "EST 832x624p75", "DMT 0x0F 1024x768i87",
                          "DMT 0x10 1024x768p60", "DMT 0x11 1024x768p70", "DMT 0x12 1024x768p75",
                          "DMT 0x24 1280x1024p75", "EST 1152x870p75"}));
    // Clock; horizontal front porch, sync, back porch; the same vertically.
    const QMap<QString, QList<qint64>> own = {
        {"EST 720x400p70", {28320, 720, 18, 108, 54, 400, 12, 2, 35}},
        {"EST 720x400p88", {35500, 720, 18, 108, 54, 400, 21, 2, 26}},
        {"EST 640x480p67", {30240, 640, 64, 64, 96, 480, 3, 3, 39}},
        {"EST 832x624p75", {57284, 832, 32, 64, 224, 624, 1, 3, 39}},
        {"EST 1152x870p75", {100000, 1152, 48, 128, 128, 870, 3, 3, 39}},
    };
    for (const qiv::StandardTiming& t : timings) {
        const QString name = QString::fromStdString(qiv::FullName(t));
        if (own.contains(name)) QCOMPARE(Counts(t), own.value(name));
        // The interlaced one is listed and refused by the mapping.
        if (t.dmtId == 0x0F) QVERIFY(qiv::MapTiming(t, 1, kClocks.pclkMHz, true).reason.starts_with("interlaced"));
    }

    const std::vector<qiv::StandardTiming> iii =
        ReadEdid(WithStandardCodes(4, {}, edidbytes::EstablishedIII({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    const QStringList names = NamesOf(iii, qiv::TimingSource::EdidEstablished);
    QCOMPARE(names.size(), 44);
    QCOMPARE(names.front(), "DMT 0x01 640x350p85");
    QCOMPARE(names[8], "DMT 0x16 1280x768p60");
    QCOMPARE(names.back(), "DMT 0x4A 1920x1440p75");
}

// A monitor that names its timings by code, each kind in its place.
void TestStandardTiming::timingsByCode() {
    QStringList warnings;
    const std::vector<qiv::StandardTiming> timings = ReadEdid(edidbytes::CodedMonitor(), &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(FullNames(timings),
             (QStringList{"EDID DTD 1 1920x1080p60",
                          // established I and II, then III
                          "EST 720x400p70", "DMT 0x04 640x480p60", "EST 1152x870p75", "DMT 0x01 640x350p85",
                          "DMT 0x4A 1920x1440p75",
                          // standard timings, then those of the 0xFA descriptor
                          "DMT 0x1C 1280x800p60", "CVT 1280x960p75", "DMT 0x33 1600x1200p60", "DMT 0x15 1152x864p75",
                          // CVT codes: 50 and 60 Hz; 60 Hz and 60 Hz with reduced blanking, DMT modes
                          "CVT 1920x1080p50", "CVT 1920x1080p60", "DMT 0x1C 1280x800p60", "DMT 0x1B 1280x800p60"}));
    QStringList sources;
    for (const qiv::StandardTiming& t : timings) sources << qiv::SourceName(t.source);
    QCOMPARE(sources, (QStringList{"edid-dtd", "edid-established", "edid-established", "edid-established",
                                   "edid-established", "edid-established", "edid-standard", "edid-standard",
                                   "edid-standard", "edid-standard", "edid-cvt", "edid-cvt", "edid-cvt", "edid-cvt"}));
    // A computed row has the formula's numbers: CVT 1920x1080 at 60 Hz is
    // 173 MHz, totals 2576 x 1120.
    const qiv::StandardTiming& cvt60 = timings[11];
    QCOMPARE(cvt60.pixelClockHz, std::int64_t{173000000});
    QCOMPARE(cvt60.HTotal(), std::int64_t{2576});
    QCOMPARE(cvt60.VTotal(), std::int64_t{1120});

    // Lines at an aspect ratio that is no whole number of 8-pixel cells:
    // 768 lines at 16:9 are 1360 pixels. Every rate, in the listed order.
    const std::vector<qiv::StandardTiming> wide =
        ReadEdid(WithStandardCodes(4, {}, edidbytes::CvtCodes({{768, 1, 0x1F, 3}})));
    QCOMPARE(NamesOf(wide, qiv::TimingSource::EdidCvt),
             (QStringList{"CVT 1360x768p50", "CVT 1360x768p60", "CVT 1360x768p75", "CVT 1360x768p85",
                          "CVT-RB 1360x768p60"}));

    // A code too small for the formula's blanking is skipped with a warning
    // naming its byte; the codes around it are read.
    QStringList small;
    const std::vector<qiv::StandardTiming> tiny = ReadEdid(
        WithStandardCodes(4, {}, edidbytes::CvtCodes({{2, 0, 0x08}, {1080, 1, 0x08}})), &small);
    QCOMPARE(NamesOf(tiny, qiv::TimingSource::EdidCvt), QStringList{"CVT 1920x1080p60"});
    QCOMPARE(small.size(), 1);
    QVERIFY2(
        small.front().startsWith("block 0, byte 0x72: CVT code of 2 lines at 60 Hz skipped: width 0 is not positive"),
        qPrintable(small.front()));
}

// A standard timing's two bytes by EDID version: a DMT mode's code is that
// mode; any other is computed, with CVT from EDID 1.4 on and with GTF
// before; the aspect code 00 is 16:10 from EDID 1.3 on and 1:1 before.
void TestStandardTiming::standardCodes_data() {
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("name");  // empty: no timing
    QTest::addColumn<QString>("warning");
    QTest::newRow("1.4, a DMT mode's code") << 4 << 0x81 << 0x00 << "DMT 0x1C 1280x800p60" << "";
    QTest::newRow("1.4, no DMT mode: CVT") << 4 << 0x81 << 0x4F << "CVT 1280x960p75" << "";
    QTest::newRow("1.3, no DMT mode: GTF") << 3 << 0x81 << 0x4F << "GTF 1280x960p75" << "";
    QTest::newRow("1.3, aspect 00 is 16:10") << 3 << 0x81 << 0x00 << "DMT 0x1C 1280x800p60" << "";
    QTest::newRow("1.2, aspect 00 is 1:1, no DMT mode") << 2 << 0x81 << 0x00 << "GTF 1280x1280p60" << "";
    QTest::newRow("1.0, a 4:3 DMT mode") << 0 << 0x61 << 0x40 << "DMT 0x10 1024x768p60" << "";
    QTest::newRow("1.4, 5:4") << 4 << 0x81 << 0x80 << "DMT 0x23 1280x1024p60" << "";
    QTest::newRow("1.4, the largest code") << 4 << 0xFF << 0xFF << "CVT 2288x1287p123" << "";
    QTest::newRow("1.4, the smallest code") << 4 << 0x02 << 0xC0 << "CVT 264x148p60" << "";
    QTest::newRow("1.3, the smallest code: too small for GTF")
        << 3 << 0x02 << 0x00 << ""
        << "block 0, byte 0x26: standard timing 264x165 at 60 Hz skipped: GTF 264x165 at 60 Hz gives a horizontal "
           "front porch of -24";
    QTest::newRow("unused slot 01 01") << 4 << 0x01 << 0x01 << "" << "";
    QTest::newRow("first byte 00") << 4 << 0x00 << 0x40 << "" << "";
}

void TestStandardTiming::standardCodes() {
    QFETCH(int, revision);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QStringList warnings;
    const std::vector<qiv::StandardTiming> timings = ReadEdid(
        WithStandardCodes(revision, {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)}), &warnings);
    QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) QVERIFY2(warnings.front().startsWith(warning), qPrintable(warnings.front()));
    const QStringList names = NamesOf(timings, qiv::TimingSource::EdidStandard);
    QCOMPARE(names, name.isEmpty() ? QStringList{} : QStringList{name});
    if (name.isEmpty()) return;
    // A computed row has the formula's very numbers.
    const qiv::StandardTiming& t = timings.back();
    std::string reason;
    if (t.madeBy == qiv::TimingSource::Cvt || t.madeBy == qiv::TimingSource::Gtf) {
        const auto computed = t.madeBy == qiv::TimingSource::Cvt
                                  ? qiv::CvtTiming(int(t.hactive), int(t.vactive), t.nominalHz, 0, reason)
                                  : qiv::GtfTiming(int(t.hactive), int(t.vactive), t.nominalHz, reason);
        QVERIFY2(computed, reason.c_str());
        QCOMPARE(Counts(t), Counts(*computed));
    } else {
        QCOMPARE(Counts(t), Counts(Dmt(t.dmtId)));
    }
}

// DisplayID blocks: a type VII timing (DisplayID 2.0, clock in kHz) and a
// type I timing (DisplayID 1.3, clock in 10 kHz), after the base block's
// rows, in block order, the preferred flag kept; an interlaced one's lines
// per frame halved to a field's.
void TestStandardTiming::displayIdTimings() {
    QStringList warnings;
    const std::vector<qiv::StandardTiming> timings = ReadEdid(edidbytes::DisplayIdMonitor(), &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(FullNames(timings), (QStringList{"EDID DTD 1 1920x1080p60", "DMT 0x04 640x480p60", "DMT 0x09 800x600p60",
                                              "DMT 0x10 1024x768p60", "DisplayID 2560x1440p144",
                                              "DisplayID 1920x1080p60"}));
    const qiv::StandardTiming& vii = timings[4];
    QCOMPARE(vii.source, qiv::TimingSource::EdidDisplayId);
    QCOMPARE(std::string(qiv::SourceName(vii.source)), std::string("edid-displayid"));
    QCOMPARE(Counts(vii), (QList<qint64>{580078, 2560, 48, 32, 80, 1440, 3, 5, 33}));
    QVERIFY(vii.preferred && vii.hsyncPositive && vii.vsyncPositive && !vii.interlaced);
    const qiv::StandardTiming& typeI = timings[5];
    QCOMPARE(Counts(typeI), Counts(Vic(16)));
    QVERIFY(!typeI.preferred);
    const qiv::TimingMapping m = qiv::MapTiming(typeI, 1, kClocks.pclkMHz);
    QVERIFY2(m.makeable, m.reason.c_str());

    // 1920x1080i: 1080 lines and 44 of blanking a frame (front porch 4, sync
    // 10), negative syncs; per field VIC 5's 540, 2, 5 and 15.
    edidbytes::DisplayIdTiming interlaced = {7425, 1920, 280, 88, 44, 1080, 44, 4, 10};
    interlaced.interlaced = true;
    interlaced.hsyncPositive = interlaced.vsyncPositive = false;
    edidbytes::Bytes edid = edidbytes::BaseBlock({edidbytes::kDtd720p60, edidbytes::kName, edidbytes::kRangeLimits,
                                                  edidbytes::kName},
                                                 1);
    const edidbytes::Bytes block = edidbytes::DisplayIdBlock(0x12, edidbytes::DisplayIdTimingBlock(0x03, {interlaced}));
    edid.insert(edid.end(), block.begin(), block.end());
    edidbytes::FixChecksum(edid, 1);
    const std::vector<qiv::StandardTiming> fields = ReadEdid(edid);
    const qiv::StandardTiming& field = fields.back();
    QCOMPARE(QString::fromStdString(qiv::FullName(field)), "DisplayID 1920x1080i60");
    QVERIFY(field.interlaced && !field.hsyncPositive && !field.vsyncPositive);
    QCOMPARE(Counts(field), Counts(Vic(5)));
}

void TestStandardTiming::brokenEdids_data() {
    using edidbytes::Bytes;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");  // empty: read, with the first timing named in `first`
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");       // the timings read
    QTest::addColumn<QString>("warning");  // the one warning, or empty for none
    const Bytes tv = edidbytes::Television();
    // A change to the CTA-861 block with its checksum made right again.
    const auto cta = [&](std::size_t at, std::uint8_t value) {
        Bytes b = tv;
        b[128 + at] = value;
        edidbytes::FixChecksum(b, 1);
        return b;
    };
    // The DisplayID monitor with block 1 replaced, its checksum made right.
    const auto displayId = [](const Bytes& block) {
        Bytes b = edidbytes::DisplayIdMonitor();
        std::copy(block.begin(), block.end(), b.begin() + 128);
        edidbytes::FixChecksum(b, 1);
        return b;
    };
    const Bytes timingBlock = edidbytes::DisplayIdTimingBlock(0x22, {edidbytes::kDisplayId1440p144});

    Bytes checksum0 = tv;
    checksum0[127] ^= 1;
    Bytes checksum1 = tv;
    checksum1[255] += 1;
    Bytes header = tv;
    header[0] = 0x01;
    edidbytes::FixChecksum(header, 0);
    Bytes announces3 = tv;
    announces3[126] = 3;
    edidbytes::FixChecksum(announces3, 0);
    Bytes clock0 = tv;
    clock0[54] = clock0[55] = 0;
    edidbytes::FixChecksum(clock0, 0);
    Bytes sync0 = edidbytes::Monitor();
    sync0[54 + 9] = 0;
    edidbytes::FixChecksum(sync0, 0);
    Bytes sectionSum = edidbytes::DisplayIdMonitor();
    sectionSum[128 + 10] ^= 0x40;  // inside the section; only the block's checksum made right
    edidbytes::FixChecksum(sectionSum, 1);
    Bytes sectionLong = edidbytes::DisplayIdMonitor();
    sectionLong[128 + 2] = 122;
    edidbytes::FixChecksum(sectionLong, 1);
    Bytes runsPast = timingBlock;
    runsPast[2] = 40;
    Bytes partDescriptor = timingBlock;
    partDescriptor.push_back(0x00);
    partDescriptor[2] = 21;
    Bytes filler = timingBlock;
    for (char byte : {'\0', '\0', '\0', 'J', 'U', 'N', 'K'}) filler.push_back(static_cast<std::uint8_t>(byte));
    Bytes otherBlocks = {0x7F, 0x00, 0x03, 0x01, 0x02, 0x03};  // a vendor block, skipped
    otherBlocks.insert(otherBlocks.end(), timingBlock.begin(), timingBlock.end());

    const QString dtd1 = "EDID DTD 1 1920x1080p60";
    QTest::newRow("the television") << ToQBytes(tv) << "" << dtd1 << 12 << "";
    QTest::newRow("empty") << QByteArray() << "truncated: 0 bytes, a base block needs 128" << "" << 0 << "";
    QTest::newRow("truncated") << ToQBytes(tv).left(100) << "truncated: 100 bytes, a base block needs 128" << "" << 0
                               << "";
    QTest::newRow("not whole blocks") << ToQBytes(tv).left(200) << "200 bytes is not a whole number of 128-byte blocks"
                                      << "" << 0 << "";
    QTest::newRow("more than 256 blocks") << QByteArray(257 * 128, 0) << "32896 bytes: more than the 256 blocks" << ""
                                          << 0 << "";
    QTest::newRow("wrong header") << ToQBytes(header) << "wrong header: 01 FF FF FF FF FF FF 00" << "" << 0 << "";
    QTest::newRow("base block checksum") << ToQBytes(checksum0) << "block 0: wrong checksum" << "" << 0 << "";
    QTest::newRow("more extension blocks announced than present")
        << ToQBytes(announces3) << "the base block announces 3 extension blocks (512 bytes), the file has 256 bytes"
        << "" << 0 << "";
    // A damaged extension block is skipped, the rest read.
    QTest::newRow("extension block checksum")
        << ToQBytes(checksum1) << "" << dtd1 << 5
        << "block 1 (CTA-861) skipped: wrong checksum (its bytes sum to 0x01 modulo 256, not 0)";
    QTest::newRow("data block runs past the detailed timings")
        << ToQBytes(cta(4, 0x51)) << "" << dtd1 << 5
        << "block 1 (CTA-861) skipped: the data block at byte 4 (17 bytes) runs past the detailed timings at byte 21";
    QTest::newRow("timing offset outside the block")
        << ToQBytes(cta(2, 130)) << "" << dtd1 << 5
        << "block 1 (CTA-861) skipped: the timing offset 130 points outside the block";
    QTest::newRow("timing offset in the header")
        << ToQBytes(cta(2, 2)) << "" << dtd1 << 5
        << "block 1 (CTA-861) skipped: the timing offset 2 points into the block's header";
    QTest::newRow("timing offset 0: no data blocks, no timings") << ToQBytes(cta(2, 0)) << "" << dtd1 << 5 << "";
    QTest::newRow("clock 0: skipped, the rest read") << ToQBytes(clock0) << "" << "EDID DTD 1 1280x720p60" << 11 << "";
    QTest::newRow("sync 0: listed as it is") << ToQBytes(sync0) << "" << "EDID DTD 1 1280x720p60" << 4 << "";
    QTest::newRow("DisplayID section checksum")
        << ToQBytes(sectionSum) << "" << dtd1 << 5
        << "block 1 (DisplayID) skipped: wrong DisplayID checksum (the section's bytes sum to 0x40 modulo 256, not 0)";
    QTest::newRow("DisplayID section longer than its block")
        << ToQBytes(sectionLong) << "" << dtd1 << 5
        << "block 1 (DisplayID) skipped: its DisplayID section of 122 bytes runs past the block";
    QTest::newRow("DisplayID data block runs past the section")
        << ToQBytes(displayId(edidbytes::DisplayIdBlock(0x20, runsPast))) << "" << dtd1 << 5
        << "block 1 (DisplayID) skipped: the DisplayID data block at byte 5 (40 bytes) runs past the section's end at "
           "byte 28";
    QTest::newRow("DisplayID timing block of part of a descriptor")
        << ToQBytes(displayId(edidbytes::DisplayIdBlock(0x20, partDescriptor))) << "" << dtd1 << 5
        << "block 1 (DisplayID) skipped: the DisplayID timing data block at byte 5 holds 21 bytes, not a whole "
           "number of 20-byte descriptors";
    QTest::newRow("DisplayID filler after the last data block")
        << ToQBytes(displayId(edidbytes::DisplayIdBlock(0x20, filler))) << "" << dtd1 << 6 << "";
    QTest::newRow("DisplayID data blocks of other kinds skipped")
        << ToQBytes(displayId(edidbytes::DisplayIdBlock(0x20, otherBlocks))) << "" << dtd1 << 6 << "";
}

void TestStandardTiming::brokenEdids() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, first);
    QFETCH(int, count);
    QFETCH(QString, warning);
    std::string got;
    std::vector<std::string> warnings;
    const auto timings = qiv::ParseEdid(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}, got, &warnings);
    if (!reason.isEmpty()) {
        QVERIFY(!timings);
        QVERIFY2(QString::fromStdString(got).startsWith(reason), got.c_str());
        return;
    }
    QVERIFY2(timings && !timings->empty(), got.c_str());
    QCOMPARE(QString::fromStdString(qiv::FullName(timings->front())), first);
    QCOMPARE(int(timings->size()), count);
    QStringList notes;
    for (const std::string& w : warnings) notes << QString::fromStdString(w);
    QCOMPARE(notes, warning.isEmpty() ? QStringList{} : QStringList{warning});
    // Whatever the descriptor holds, the mapping says why or makes it.
    const qiv::TimingMapping m = qiv::MapTiming(timings->front(), 1, kClocks.pclkMHz);
    QVERIFY(m.makeable || !m.reason.empty());
    if (timings->front().hsync == 0) QCOMPARE(m.reason, std::string("horizontal sync 0 is not positive"));
}

void TestStandardTiming::edidFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");  // qiv::EdidFile::Status
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("timings");
    const int read = int(qiv::EdidFile::Status::Read);
    const int unreadable = int(qiv::EdidFile::Status::Unreadable);
    const int notEdid = int(qiv::EdidFile::Status::NotEdid);
    // The detailed timings and VICs, then the timings the base block names by code.
    QTest::newRow("a television's EDID") << "television" << read << "" << 12;
    QTest::newRow("no such file") << "missing" << unreadable << "No such file or directory" << 0;
    QTest::newRow("a folder") << "folder" << unreadable << "file to open is a directory" << 0;
    QTest::newRow("truncated") << "truncated" << notEdid << "truncated: 100 bytes, a base block needs 128" << 0;
    // Larger than any EDID: refused without reading it whole.
    QTest::newRow("more than 256 blocks") << "huge" << notEdid
                                          << "more than 32768 bytes, the 256 blocks an EDID can have" << 0;
}

// An EDID file as the command line and the dialog read it.
void TestStandardTiming::edidFiles() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(int, timings);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(kind + ".bin");
    const edidbytes::Bytes tv = edidbytes::Television();
    edidbytes::Bytes bytes;
    if (kind == "television") bytes = tv;
    if (kind == "truncated") bytes.assign(tv.begin(), tv.begin() + 100);
    // Whole blocks of a real EDID's bytes, more than 256 of them.
    while (kind == "huge" && bytes.size() <= qiv::kMaxEdidBytes) bytes.insert(bytes.end(), tv.begin(), tv.end());
    if (kind == "folder") path = dir.path();
    if (!bytes.empty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const qiv::EdidFile edid = qiv::ReadEdidFile(QFile::encodeName(path).toStdString());
    QCOMPARE(int(edid.status), status);
    QCOMPARE(QString::fromStdString(edid.reason), reason);
    QCOMPARE(int(edid.timings.size()), timings);
}

QTEST_APPLESS_MAIN(TestStandardTiming)
#include "tst_standardtiming.moc"
