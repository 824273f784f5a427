// The settings page over a real settings object: what the loads show, what the
// store writes back, the output information, and live recalculation as an
// operator types and picks.
#include "PageTestSupport.h"
#include "WheelEvents.h"
#include "numtext.h"

#include <QAbstractItemView>
#include <QtTest>

#include <array>
#include <cstdint>

using namespace testsupport;

namespace {

struct TimingField {
    int id;
    std::int32_t sQIVSettingInfo2::*field;
    const char* name;
};

const std::array<TimingField, 10> kTiming{{
    {IDC_VSSP, &sQIVSettingInfo2::nVSSP, "VSSP"},
    {IDC_VSPP, &sQIVSettingInfo2::nVSPP, "VSPP"},
    {IDC_HSSP, &sQIVSettingInfo2::nHSSP, "HSSP"},
    {IDC_HSIP, &sQIVSettingInfo2::nHSIP, "HSIP"},
    {IDC_HSPP, &sQIVSettingInfo2::nHSPP, "HSPP"},
    {IDC_HSPR, &sQIVSettingInfo2::nHSPR, "HSPR"},
    {IDC_DESP, &sQIVSettingInfo2::nDESP, "DESP"},
    {IDC_DEPP, &sQIVSettingInfo2::nDEPP, "DEPP"},
    {IDC_DEPR, &sQIVSettingInfo2::nDEPR, "DEPR"},
    {IDC_DEIP, &sQIVSettingInfo2::nDEIP, "DEIP"},
}};

QString Fixed(double value, int decimals) { return QString::fromStdString(numtext::FormatFixed(value, decimals)); }

// Reloads the page as Restore Set does, without the final recalculation.
void Reload(SettingMIPIAdvDlg& page) {
    page.EnableRecalc(false);
    page.LoadFromSetting();
    page.EnableRecalc(true);
}

// What the output boxes show.
QStringList Output(const tk::Dialog& page) {
    return {Text(page, IDC_FRAME_WIDTH), Text(page, IDC_FRAME_HEIGHT), Text(page, IDC_FPS)};
}

}  // namespace

class TestSettingPage : public QObject {
    Q_OBJECT

private slots:
    // Loads and stores.
    void activeSizeFollowsDeppAndDepr();
    void timingBoxesPairWithFields();
    void extSync_data();
    void extSync();
    void listsAndCheckBox_data();
    void listsAndCheckBox();
    void pixelFormat_data();
    void pixelFormat();
    void pixelFormatWithoutSelection();
    void clockListsComeFromTheLibrary();
    void anotherDeviceModelsClocks();
    void dataRate_data();
    void dataRate();
    void pclkWithoutSelectionKeepsTheClock();
    void timingBoxText_data();
    void timingBoxText();
    void initialOutput_data();
    void initialOutput();

    // Live recalculation.
    void typingIntoDeppOrDepr_data();
    void typingIntoDeppOrDepr();
    void oneKeystroke_data();
    void oneKeystroke();
    void typingIntoHsppUpdatesOutputAtOnce();
    void pclkPickRecalculates();
    void otherPicksDoNotRecalculate_data();
    void otherPicksDoNotRecalculate();
    void wheelOverAList_data();
    void wheelOverAList();
    void nothingRecalculatesWhileNotLive_data();
    void nothingRecalculatesWhileNotLive();
};

// --- loads and stores ------------------------------------------------------

void TestSettingPage::activeSizeFollowsDeppAndDepr() {
    StandalonePage p([](sQIVSettingInfo2& r) {
        r.nActiveWidth = 1920;
        r.nActiveHeight = 1080;
        r.nDEPP = 1280;
        r.nDEPR = 720;
    });
    QCOMPARE(Text(p.page, IDC_ACTIVE_WIDTH), QStringLiteral("1280"));
    QCOMPARE(Text(p.page, IDC_DEPP), QStringLiteral("1280"));
    QCOMPARE(Text(p.page, IDC_ACTIVE_HEIGHT), QStringLiteral("720"));
    QCOMPARE(Text(p.page, IDC_DEPR), QStringLiteral("720"));
    // The first fill stores nothing.
    QCOMPARE(p.record().nActiveWidth, 1920);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nActiveWidth, 1280);
    QCOMPARE(p.record().nActiveHeight, 720);
    QCOMPARE(p.record().nDEPP, 1280);
    QCOMPARE(p.record().nDEPR, 720);

    // A reload does the same.
    p.record().nActiveWidth = 3840;
    p.record().nActiveHeight = 2160;
    p.record().nDEPP = 640;
    p.record().nDEPR = 480;
    Reload(p.page);
    QCOMPARE(Text(p.page, IDC_ACTIVE_WIDTH), QStringLiteral("640"));
    QCOMPARE(Text(p.page, IDC_ACTIVE_HEIGHT), QStringLiteral("480"));
    QVERIFY(p.page.calls > 0);
    QCOMPARE(p.page.live, 0);
    p.page.Recalculate();
    QCOMPARE(p.record().nActiveWidth, 640);
    QCOMPARE(p.record().nActiveHeight, 480);
}

// Every box shows its own field and stores into it, also when the page is live
// and each box change stores the partly loaded form.
void TestSettingPage::timingBoxesPairWithFields() {
    StandalonePage p;
    for (std::size_t i = 0; i < kTiming.size(); ++i) p.record().*kTiming[i].field = 1001 + int(i);
    p.page.LoadVideoTiming();
    QVERIFY(p.page.live > 0);
    for (std::size_t i = 0; i < kTiming.size(); ++i) {
        QCOMPARE(Text(p.page, kTiming[i].id), QString::number(1001 + int(i)));
        QCOMPARE(p.record().*kTiming[i].field, 1001 + int(i));
    }
    QCOMPARE(p.record().nFrameWidth, 1004 + 1005);  // HSIP + HSPP
    QCOMPARE(p.record().nFrameHeight, 1001 + 1002);  // VSSP + VSPP

    p.page.EnableRecalc(false);
    for (std::size_t i = 0; i < kTiming.size(); ++i) p.page.SetDlgItemInt(kTiming[i].id, 2001 + int(i));
    p.page.StoreToSetting();
    for (std::size_t i = 0; i < kTiming.size(); ++i)
        QVERIFY2(p.record().*kTiming[i].field == 2001 + int(i), kTiming[i].name);
}

void TestSettingPage::extSync_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("polarity");
    QTest::addColumn<QString>("stretch");
    QTest::addColumn<int>("stored");
    QTest::newRow("0x213") << 0x213 << "Start/Stop" << "L Level" << "Frame" << 0x213;
    QTest::newRow("0x132 frame, neg edge, line") << 0x132 << "Frame" << "Neg Edge" << "Line" << 0x132;
    QTest::newRow("0x7FF other bits cleared") << 0x7FF << "Start/Stop" << "Neg Edge" << "Line+Frame" << 0x333;
    QTest::newRow("-1") << -1 << "Start/Stop" << "Neg Edge" << "Line+Frame" << 0x333;
    QTest::newRow("0") << 0 << "Invalid" << "H Level" << "None" << 0;
}

void TestSettingPage::extSync() {
    QFETCH(int, value);
    QFETCH(QString, mode);
    QFETCH(QString, polarity);
    QFETCH(QString, stretch);
    QFETCH(int, stored);
    StandalonePage p([value](sQIVSettingInfo2& r) { r.nExtSyncMode = value; });
    QCOMPARE(Selected(p.page, IDC_SYNC_MODE), mode);
    QCOMPARE(Selected(p.page, IDC_SYNC_POLARITY), polarity);
    QCOMPARE(Selected(p.page, IDC_SYNC_STRETCH), stretch);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nExtSyncMode, stored);

    // A list without a selection adds nothing.
    p.page.Combo(IDC_SYNC_POLARITY)->SetCurSel(-1);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nExtSyncMode, stored & 0x303);
}

void TestSettingPage::listsAndCheckBox_data() {
    QTest::addColumn<int>("byteSwap");
    QTest::addColumn<int>("lane");
    QTest::addColumn<int>("continuousClock");
    QTest::addColumn<QString>("byteSwapShown");
    QTest::addColumn<QString>("laneShown");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("storedByteSwap");
    QTest::addColumn<int>("storedLane");
    QTest::addColumn<int>("storedClock");
    QTest::newRow("byte swap 2") << 2 << 3 << 1 << "D1,D0,D3,D2" << "4" << true << 2 << 3 << 1;
    QTest::newRow("byte swap 4") << 4 << 3 << 1 << "D3,D2,D1,D0" << "4" << true << 0 << 3 << 1;
    QTest::newRow("byte swap -1") << -1 << 3 << 1 << "D3,D2,D1,D0" << "4" << true << 0 << 3 << 1;
    QTest::newRow("lane 0") << 0 << 0 << 1 << "D3,D2,D1,D0" << "1" << true << 0 << 0 << 1;
    QTest::newRow("lane 4") << 0 << 4 << 1 << "D3,D2,D1,D0" << "<none>" << true << 0 << -1 << 1;
    QTest::newRow("lane -1") << 0 << -1 << 1 << "D3,D2,D1,D0" << "<none>" << true << 0 << -1 << 1;
    QTest::newRow("continuous clock 5") << 0 << 1 << 5 << "D3,D2,D1,D0" << "2" << true << 0 << 1 << 1;
    QTest::newRow("continuous clock 0") << 0 << 1 << 0 << "D3,D2,D1,D0" << "2" << false << 0 << 1 << 0;
}

void TestSettingPage::listsAndCheckBox() {
    QFETCH(int, byteSwap);
    QFETCH(int, lane);
    QFETCH(int, continuousClock);
    QFETCH(QString, byteSwapShown);
    QFETCH(QString, laneShown);
    QFETCH(bool, checked);
    QFETCH(int, storedByteSwap);
    QFETCH(int, storedLane);
    QFETCH(int, storedClock);
    StandalonePage p([&](sQIVSettingInfo2& r) {
        r.nByteSwap = byteSwap;
        r.nLaneIndex = lane;
        r.bContinuousClock = continuousClock;
    });
    QCOMPARE(Selected(p.page, IDC_BYTE_SWAP), byteSwapShown);
    QCOMPARE(Selected(p.page, IDC_LANE_COUNT), laneShown);
    QCOMPARE(p.page.Check(IDC_CONTINUOUS_CLOCK)->GetCheck(), checked);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nByteSwap, storedByteSwap);
    QCOMPARE(p.record().nLaneIndex, storedLane);
    QCOMPARE(p.record().bContinuousClock, storedClock);

    // A byte-swap list without a selection stores 0.
    p.page.Combo(IDC_BYTE_SWAP)->SetCurSel(-1);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nByteSwap, 0);
}

void TestSettingPage::pixelFormat_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("busBits");
    QTest::addColumn<int>("wordBits");
    QTest::newRow("0 YUV") << 0 << "YUV4:2:2 8bit" << 0 << 16 << 32;
    QTest::newRow("1 RGB888") << 1 << "RGB888" << 1 << 24 << 24;
    QTest::newRow("2 Raw10") << 2 << "Raw10" << 2 << 16 << 32;
    QTest::newRow("3 Raw12") << 3 << "Raw12" << 3 << 16 << 32;
    QTest::newRow("4 Raw20") << 4 << "Raw20" << 4 << 24 << 24;
    QTest::newRow("5 has no entry") << 5 << "YUV4:2:2 8bit" << 0 << 16 << 32;
    QTest::newRow("6 Raw16") << 6 << "Raw16" << 6 << 16 << 32;
    QTest::newRow("7 Raw8(16bpp)") << 7 << "Raw8(16bpp)" << 7 << 16 << 32;
    QTest::newRow("8 has no entry") << 8 << "YUV4:2:2 8bit" << 0 << 16 << 32;
    QTest::newRow("10 has no entry") << 10 << "YUV4:2:2 8bit" << 0 << 16 << 32;
}

// After the first fill and after a reload; the widths come from the entry,
// never from the record.
void TestSettingPage::pixelFormat() {
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    QFETCH(int, busBits);
    QFETCH(int, wordBits);
    StandalonePage p([code](sQIVSettingInfo2& r) {
        r.nPixelFormat = code;
        r.nBusBits = r.nWordBits = 99;
    });
    QCOMPARE(Entries(p.page, IDC_PIXEL_FORMAT),
             (QStringList{"YUV4:2:2 8bit", "RGB888", "Raw10", "Raw12", "Raw16", "Raw20", "Raw8(16bpp)"}));
    QCOMPARE(Selected(p.page, IDC_PIXEL_FORMAT), shown);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nPixelFormat, stored);
    QCOMPARE(p.record().nBusBits, busBits);
    QCOMPARE(p.record().nWordBits, wordBits);

    StandalonePage reloaded;
    reloaded.record().nPixelFormat = code;
    reloaded.record().nBusBits = reloaded.record().nWordBits = 99;
    Reload(reloaded.page);
    QCOMPARE(Selected(reloaded.page, IDC_PIXEL_FORMAT), shown);
    QCOMPARE(reloaded.page.Recalculate(), 1);
    QCOMPARE(reloaded.record().nPixelFormat, stored);
    QCOMPARE(reloaded.record().nBusBits, busBits);
    QCOMPARE(reloaded.record().nWordBits, wordBits);
}

void TestSettingPage::pixelFormatWithoutSelection() {
    StandalonePage p([](sQIVSettingInfo2& r) { r.nPixelFormat = 1; });
    p.page.Combo(IDC_PIXEL_FORMAT)->SetCurSel(-1);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nPixelFormat, 0);
    QCOMPARE(p.record().nBusBits, 16);
    QCOMPARE(p.record().nWordBits, 32);
}

// The lists show the library's clocks in its order: MHz with six decimals,
// Mbps with three; the form's own data-rate entries are gone.
void TestSettingPage::clockListsComeFromTheLibrary() {
    QStringList pclk;
    QStringList rates;
    double value = 0.0;
    for (int i = 0; CQIVSettingHelper::EnumPclkFreq("", i, &value, 0) == 0; ++i) pclk << Fixed(value, 6);
    for (int i = 0; CQIVSettingHelper::EnumTxClockFreq("", i, &value) == 0; ++i) rates << Fixed(value, 3);
    QVERIFY(pclk.contains(QStringLiteral("148.500000")));

    StandalonePage p;
    QCOMPARE(Entries(p.page, IDC_PARALLEL_PCLK), pclk);
    QCOMPARE(Entries(p.page, IDC_DATA_RATE), rates);
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("148.500000"));
    QCOMPARE(Selected(p.page, IDC_DATA_RATE), QStringLiteral("800.000"));

    // A reload selects among the present entries and rebuilds nothing.
    p.page.Combo(IDC_PARALLEL_PCLK)->AddString(QStringLiteral("12.000000"));
    p.page.Combo(IDC_DATA_RATE)->AddString(QStringLiteral("77.000"));
    p.record().dPclkMHz = 12.0;
    p.record().dDataRateMbps = 77.0;
    Reload(p.page);
    QCOMPARE(Entries(p.page, IDC_PARALLEL_PCLK), pclk + QStringList{"12.000000"});
    QCOMPARE(Entries(p.page, IDC_DATA_RATE), rates + QStringList{"77.000"});
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("12.000000"));
    QCOMPARE(Selected(p.page, IDC_DATA_RATE), QStringLiteral("77.000"));
}

// A device with three clocks and no data rate: exactly those entries in the
// device's order, an empty data-rate list, and the record's 800 Mbps has no
// entry to show, so the next store writes the 800 fallback.
void TestSettingPage::anotherDeviceModelsClocks() {
    CQIVSettingHelper::SetDeviceClocks({74.25, 27.0, 148.5}, {});
    struct Restore {
        ~Restore() { CQIVSettingHelper::ResetDeviceClocks(); }
    } restore;
    StandalonePage p([](sQIVSettingInfo2& r) { r.dPclkMHz = 27.0; r.dDataRateMbps = 1000.0; });
    QCOMPARE(Entries(p.page, IDC_PARALLEL_PCLK),
             (QStringList{"74.250000", "27.000000", "148.500000"}));
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("27.000000"));
    QCOMPARE(p.page.Combo(IDC_DATA_RATE)->GetCount(), 0);
    QCOMPARE(p.page.Combo(IDC_DATA_RATE)->GetCurSel(), -1);
    p.page.StoreToSetting();
    QCOMPARE(p.record().dPclkMHz, 27.0);
    QCOMPARE(p.record().dDataRateMbps, 800.0);
}

void TestSettingPage::dataRate_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("800") << 800.0 << "800.000" << 800.0;
    QTest::newRow("1500") << 1500.0 << "1500.000" << 1500.0;
    QTest::newRow("unlisted 777") << 777.0 << "<none>" << 800.0;
    QTest::newRow("unlisted 800.0004") << 800.0004 << "800.000" << 800.0;
}

void TestSettingPage::dataRate() {
    QFETCH(double, rate);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    StandalonePage p([rate](sQIVSettingInfo2& r) { r.dDataRateMbps = rate; });
    QCOMPARE(Selected(p.page, IDC_DATA_RATE), shown);
    p.page.StoreToSetting();
    QCOMPARE(p.record().dDataRateMbps, stored);

    // A reload of an unlisted rate clears an earlier selection.
    p.record().dDataRateMbps = 777.0;
    Reload(p.page);
    QCOMPARE(Selected(p.page, IDC_DATA_RATE), QStringLiteral("<none>"));
    p.page.StoreToSetting();
    QCOMPARE(p.record().dDataRateMbps, 800.0);
}

// Without a selected clock the store has no text to read and keeps the clock.
void TestSettingPage::pclkWithoutSelectionKeepsTheClock() {
    StandalonePage p([](sQIVSettingInfo2& r) { r.dPclkMHz = 100.0; });
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("<none>"));
    p.page.StoreToSetting();
    QCOMPARE(p.record().dPclkMHz, 100.0);

    StandalonePage q;
    QCOMPARE(Selected(q.page, IDC_PARALLEL_PCLK), QStringLiteral("148.500000"));
    q.record().dPclkMHz = 42.0;
    Reload(q.page);
    QCOMPARE(Selected(q.page, IDC_PARALLEL_PCLK), QStringLiteral("<none>"));
    QCOMPARE(q.page.Recalculate(), 1);
    QCOMPARE(q.record().dPclkMHz, 42.0);
    QCOMPARE(Text(q.page, IDC_FPS), Fixed(42e6 / q.record().nFrameHeight, 3));
}

void TestSettingPage::timingBoxText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("leading number") << "12abc" << 12;
    QTest::newRow("spaces and sign") << "  -45" << -45;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("beyond 32 bits") << "99999999999" << INT32_MAX;
    QTest::newRow("below 32 bits") << "-99999999999" << INT32_MIN;
}

void TestSettingPage::timingBoxText() {
    QFETCH(QString, text);
    QFETCH(int, stored);
    StandalonePage p;
    p.page.EnableRecalc(false);
    for (const TimingField& t : kTiming) p.page.SetDlgItemText(t.id, text);
    p.page.StoreToSetting();
    for (const TimingField& t : kTiming) QVERIFY2(p.record().*t.field == stored, t.name);
    // DEPP and DEPR carried the same number into Width and Height.
    QCOMPARE(p.record().nActiveWidth, stored);
    QCOMPARE(p.record().nActiveHeight, stored);
}

void TestSettingPage::initialOutput_data() {
    QTest::addColumn<int>("hsip");
    QTest::addColumn<int>("hspp");
    QTest::addColumn<int>("vssp");
    QTest::addColumn<int>("vspp");
    QTest::addColumn<double>("pclk");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("60 fps") << 280 << 1920 << 100000 << 2375000 << 148.5
                            << QStringList{"2200", "2475000", "60.000"};
    QTest::newRow("clock 0") << 280 << 1920 << 100000 << 2375000 << 0.0 << QStringList{"2200", "2475000", "0.000"};
    QTest::newRow("line 0") << 0 << 0 << 100000 << 2375000 << 148.5 << QStringList{"0", "2475000", "0.000"};
    QTest::newRow("line sums to 0") << -1920 << 1920 << 100000 << 2375000 << 148.5
                                    << QStringList{"0", "2475000", "0.000"};
    QTest::newRow("frame 0") << 280 << 1920 << 0 << 0 << 148.5 << QStringList{"2200", "0", "0.000"};
    // A frame of 2^28 PCLK or more lasts longer than 1.8 s at 148.5 MHz; the
    // rate must still be the clock divided by the frame height.
    QTest::newRow("frame of 2^28 PCLK") << 280 << 1920 << 100 << 268435356 << 148.5
                                        << QStringList{"2200", "268435456", Fixed(148.5e6 / 268435456, 3)};
    QTest::newRow("frame of 2^29 PCLK") << 280 << 1920 << 0 << 536870912 << 148.5
                                        << QStringList{"2200", "536870912", Fixed(148.5e6 / 536870912, 3)};
    QTest::newRow("half a frame per second") << 280 << 1920 << 45 << 296999955 << 148.5
                                             << QStringList{"2200", "297000000", "0.500"};
}

// The first fill shows its own computation; the record's frame size is left
// for the first store to take from the boxes.
void TestSettingPage::initialOutput() {
    QFETCH(int, hsip);
    QFETCH(int, hspp);
    QFETCH(int, vssp);
    QFETCH(int, vspp);
    QFETCH(double, pclk);
    QFETCH(QStringList, shown);
    StandalonePage p([&](sQIVSettingInfo2& r) {
        r.nHSIP = hsip;
        r.nHSPP = hspp;
        r.nVSSP = vssp;
        r.nVSPP = vspp;
        r.dPclkMHz = pclk;
        r.nFrameWidth = 7;
        r.nFrameHeight = 9;
    });
    QCOMPARE(Output(p.page), shown);
    QCOMPARE(p.record().nFrameWidth, 7);
    QCOMPARE(p.record().nFrameHeight, 9);
    p.page.StoreToSetting();
    QCOMPARE(p.record().nFrameWidth, shown[0].toInt());
    QCOMPARE(p.record().nFrameHeight, shown[1].toInt());
}

// --- live recalculation ----------------------------------------------------

void TestSettingPage::typingIntoDeppOrDepr_data() {
    QTest::addColumn<bool>("depp");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("mirrored");
    QTest::newRow("1285 into DEPP") << true << "1285" << "1285";
    QTest::newRow("12ab into DEPP") << true << "12ab" << "12";
    QTest::newRow("letters into DEPP") << true << "ab" << "0";
    QTest::newRow("-7 into DEPP") << true << "-7" << "-7";
    QTest::newRow("720 into DEPR") << false << "720" << "720";
    QTest::newRow("72x into DEPR") << false << "72x" << "72";
}

void TestSettingPage::typingIntoDeppOrDepr() {
    QFETCH(bool, depp);
    QFETCH(QString, keys);
    QFETCH(QString, mirrored);
    StandalonePage p;
    Type(p.page, depp ? IDC_DEPP : IDC_DEPR, keys);
    QCOMPARE(Text(p.page, depp ? IDC_ACTIVE_WIDTH : IDC_ACTIVE_HEIGHT), mirrored);
    const int value = mirrored.toInt();
    QCOMPARE(depp ? p.record().nActiveWidth : p.record().nActiveHeight, value);
    QCOMPARE(depp ? p.record().nDEPP : p.record().nDEPR, value);
    // The other one is untouched.
    QCOMPARE(depp ? p.record().nActiveHeight : p.record().nActiveWidth, depp ? 1080 : 960);
}

void TestSettingPage::oneKeystroke_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("recalculations");
    QTest::newRow("DEPP") << IDC_DEPP << 2;
    QTest::newRow("DEPR") << IDC_DEPR << 2;
    QTest::newRow("HSPP") << IDC_HSPP << 1;
    QTest::newRow("VSSP") << IDC_VSSP << 1;
    QTest::newRow("DEIP") << IDC_DEIP << 1;
}

// One keystroke in DEPP or DEPR recalculates first with the old Width or
// Height, then, nested in the mirroring, with the new one.
void TestSettingPage::oneKeystroke() {
    QFETCH(int, id);
    QFETCH(int, recalculations);
    StandalonePage p;
    tk::EditBox* edit = p.page.Edit(id);
    edit->setFocus();
    edit->end(false);
    const sQIVSettingInfo2 before = p.record();
    QTest::keyClick(edit, Qt::Key_1);
    QCOMPARE(p.page.calls, recalculations);
    QCOMPARE(p.page.live, recalculations);
    if (id == IDC_DEPP) {
        QCOMPARE(p.page.stored[0].nDEPP, before.nDEPP * 10 + 1);
        QCOMPARE(p.page.stored[0].nActiveWidth, before.nActiveWidth);
        QCOMPARE(p.page.stored[1].nActiveWidth, before.nDEPP * 10 + 1);
    } else if (id == IDC_DEPR) {
        QCOMPARE(p.page.stored[0].nActiveHeight, before.nActiveHeight);
        QCOMPARE(p.page.stored[1].nActiveHeight, before.nDEPR * 10 + 1);
    }
}

// Frame Width follows HSIP + HSPP and the FPS box the library's frame rate
// after every keystroke.
void TestSettingPage::typingIntoHsppUpdatesOutputAtOnce() {
    StandalonePage p;
    Type(p.page, IDC_HSIP, QStringLiteral("0"));
    QCOMPARE(Text(p.page, IDC_FRAME_WIDTH), QStringLiteral("4500"));
    tk::EditBox* hspp = p.page.Edit(IDC_HSPP);
    hspp->setFocus();
    hspp->selectAll();
    QTest::keyClick(hspp, Qt::Key_Delete);
    // A line of 0 PCLK has no frame rate.
    QCOMPARE(Output(p.page), (QStringList{"0", "4949999", "0.000"}));
    QCOMPARE(p.record().nFrameWidth, 0);
    for (QChar key : QStringLiteral("4564")) {
        QTest::keyClicks(hspp, QString(key));
        const int width = p.record().nHSIP + p.record().nHSPP;
        QCOMPARE(p.record().nHSPP, Text(p.page, IDC_HSPP).toInt());
        QCOMPARE(p.record().nFrameWidth, width);
        QCOMPARE(Text(p.page, IDC_FRAME_WIDTH), QString::number(width));
        QCOMPARE(Text(p.page, IDC_FPS), Fixed(CQIVSettingHelper::CalculateFPS(&p.record()), 3));
    }
    QCOMPARE(Output(p.page), (QStringList{"4564", "4949999", "30.000"}));
}

// The operator's pick in the clock list stores the whole form, the clock
// included, and shows the new rate.
void TestSettingPage::pclkPickRecalculates() {
    StandalonePage p;
    // A selection made by the program is no pick.
    p.page.Combo(IDC_PARALLEL_PCLK)->SetCurSel(0);
    p.page.Combo(IDC_BYTE_SWAP)->SetCurSel(2);
    QCOMPARE(p.page.calls, 0);
    p.page.Combo(IDC_PARALLEL_PCLK)->SelectString(QStringLiteral("148.5"));

    tk::ComboBox* pclk = p.page.Combo(IDC_PARALLEL_PCLK);
    pclk->setFocus();
    QTest::keyClick(pclk, Qt::Key_Down);
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("165.000000"));
    QCOMPARE(p.page.live, 1);
    QCOMPARE(p.record().dPclkMHz, 165.0);
    QCOMPARE(p.record().nByteSwap, 2);
    QCOMPARE(Text(p.page, IDC_FPS), Fixed(165e6 / 4949999, 3));

    // A pick from the opened list does the same.
    p.page.ResetCounts();
    pclk->showPopup();
    QTRY_VERIFY(pclk->view()->isVisible());
    QTest::keyClick(pclk->view(), Qt::Key_Down);
    QTest::keyClick(pclk->view(), Qt::Key_Return);
    QTRY_VERIFY(!pclk->view()->isVisible());
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("297.000000"));
    QCOMPARE(p.page.live, 1);
    QCOMPARE(p.record().dPclkMHz, 297.0);
}

void TestSettingPage::otherPicksDoNotRecalculate_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("key");
    QTest::newRow("pixel format") << IDC_PIXEL_FORMAT << int(Qt::Key_Down);
    QTest::newRow("data rate") << IDC_DATA_RATE << int(Qt::Key_Down);
    QTest::newRow("lane count") << IDC_LANE_COUNT << int(Qt::Key_Up);
    QTest::newRow("sync mode") << IDC_SYNC_MODE << int(Qt::Key_Down);
    QTest::newRow("sync polarity") << IDC_SYNC_POLARITY << int(Qt::Key_Down);
    QTest::newRow("sync stretch") << IDC_SYNC_STRETCH << int(Qt::Key_Down);
    QTest::newRow("byte swap") << IDC_BYTE_SWAP << int(Qt::Key_Down);
    QTest::newRow("continuous clock") << IDC_CONTINUOUS_CLOCK << int(Qt::Key_Space);
}

// These choices reach the record at the next store, not before.
void TestSettingPage::otherPicksDoNotRecalculate() {
    QFETCH(int, id);
    QFETCH(int, key);
    StandalonePage p([](sQIVSettingInfo2& r) { r.nFrameWidth = r.nFrameHeight = 5; });
    const QByteArray before = Bytes(p.record());
    const QStringList output = Output(p.page);
    const QString shown = p.page.GetDlgItemText(id) + QString::number(p.page.Check(IDC_CONTINUOUS_CLOCK)->GetCheck());
    QWidget* control = p.page.GetDlgItem(id);
    control->setFocus();
    QTest::keyClick(control, Qt::Key(key));
    QVERIFY2(p.page.GetDlgItemText(id) + QString::number(p.page.Check(IDC_CONTINUOUS_CLOCK)->GetCheck()) != shown,
             "the key changed nothing");
    QCOMPARE(p.page.calls, 0);
    QCOMPARE(Bytes(p.record()), before);
    QCOMPARE(Output(p.page), output);

    // The next listened edit takes the choice along: retyping VSSP's own
    // value leaves the record differing from the start only in the frame size
    // and the choice.
    Type(p.page, IDC_VSSP, QStringLiteral("45"));
    QVERIFY(p.page.live > 0);
    sQIVSettingInfo2 expected{};
    std::memcpy(static_cast<void*>(&expected), before.constData(), sizeof expected);
    expected.nFrameWidth = 4564;
    expected.nFrameHeight = 4949999;
    QCOMPARE(p.record().nFrameWidth, expected.nFrameWidth);
    QCOMPARE(p.record().nFrameHeight, expected.nFrameHeight);
    QVERIFY2(Bytes(p.record()) != Bytes(expected), "the choice did not reach the record");
}

void TestSettingPage::wheelOverAList_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("focused");
    for (int id : {IDC_PIXEL_FORMAT, IDC_PARALLEL_PCLK, IDC_DATA_RATE, IDC_LANE_COUNT, IDC_SYNC_MODE,
                   IDC_SYNC_POLARITY, IDC_SYNC_STRETCH, IDC_BYTE_SWAP})
        QTest::addRow("list %d without the focus", id) << id << false;
    QTest::newRow("clock list with the focus") << IDC_PARALLEL_PCLK << true;
}

// The pointer passing over a list while the operator scrolls changes nothing:
// not the list, not the record, no recalculation, and the focus stays where
// it was. In the list that has the focus the wheel picks, as a key does.
void TestSettingPage::wheelOverAList() {
    QFETCH(int, id);
    QFETCH(bool, focused);
    StandalonePage p;
    p.page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    tk::ComboBox* list = p.page.Combo(id);
    QWidget* focus = focused ? static_cast<QWidget*>(list) : p.page.Edit(IDC_HSPP);
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());
    const QString shown = Selected(p.page, id);
    const QByteArray before = Bytes(p.record());
    const QStringList output = Output(p.page);

    WheelDown(list);
    QVERIFY(focus->hasFocus());
    if (!focused) {
        QCOMPARE(Selected(p.page, id), shown);
        QCOMPARE(p.page.calls, 0);
        QCOMPARE(Bytes(p.record()), before);
        QCOMPARE(Output(p.page), output);
    } else {
        QCOMPARE(Selected(p.page, id), QStringLiteral("165.000000"));
        QCOMPARE(p.page.live, 1);
        QCOMPARE(p.record().dPclkMHz, 165.0);
        QCOMPARE(Text(p.page, IDC_FPS), Fixed(165e6 / 4949999, 3));
    }
}

void TestSettingPage::nothingRecalculatesWhileNotLive_data() {
    QTest::addColumn<bool>("beforeInitPage");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("before InitPage") << true << false;
    // Either flag alone keeps the record as it is.
    QTest::newRow("before InitPage, recalculation enabled") << true << true;
    QTest::newRow("between EnableRecalc(false) and (true)") << false << false;
}

void TestSettingPage::nothingRecalculatesWhileNotLive() {
    QFETCH(bool, beforeInitPage);
    QFETCH(bool, enabled);
    StandalonePage p({}, !beforeInitPage);
    p.page.EnableRecalc(enabled);
    const QByteArray before = Bytes(p.record());
    const QStringList output = Output(p.page);

    Type(p.page, IDC_HSPP, QStringLiteral("1234"));
    Type(p.page, IDC_VSSP, QStringLiteral("99"));
    Type(p.page, IDC_DEPP, QStringLiteral("640"));
    Type(p.page, IDC_DEPR, QStringLiteral("48x"));
    if (p.page.Combo(IDC_PARALLEL_PCLK)->GetCount() > 1) {
        p.page.Combo(IDC_PARALLEL_PCLK)->setFocus();
        QTest::keyClick(p.page.Combo(IDC_PARALLEL_PCLK), Qt::Key_Down);
    }
    QVERIFY(p.page.calls > 0);
    QCOMPARE(p.page.live, 0);
    QCOMPARE(Bytes(p.record()), before);
    QCOMPARE(Output(p.page), output);
    // The mirroring runs all the same.
    QCOMPARE(Text(p.page, IDC_ACTIVE_WIDTH), QStringLiteral("640"));
    QCOMPARE(Text(p.page, IDC_ACTIVE_HEIGHT), QStringLiteral("48"));

    if (!beforeInitPage) {
        p.page.EnableRecalc(true);
        QCOMPARE(Bytes(p.record()), before);
        QCOMPARE(p.page.Recalculate(), 1);
        QCOMPARE(p.record().nHSPP, 1234);
        QCOMPARE(p.record().nActiveWidth, 640);
        QCOMPARE(p.record().nActiveHeight, 48);
        QCOMPARE(Text(p.page, IDC_FRAME_WIDTH), QString::number(p.record().nHSIP + 1234));
    }
}

QTEST_MAIN(TestSettingPage)
#include "tst_settingpage.moc"
