// The "CSI-2 Link" panel of the settings page: what it shows as the operator
// types into the timing boxes and picks in the lists that change the link,
// and that following the form never stores anything into the record.
#include "LinkWords.h"
#include "PageTestSupport.h"
#include "TimingSynthesis.h"
#include "tk_controls.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <functional>

using namespace testsupport;

using Edit = std::function<void(sQIVSettingInfo2&)>;
Q_DECLARE_METATYPE(Edit)

namespace {

// One operator step: "type ID TEXT" clears the box and types, "key ID KEY"
// sends one key (Up, Down, Space) to the control, which picks in a list.
void Do(tk::Dialog& page, const QString& step) {
    const QStringList parts = step.split(QLatin1Char(' '));
    QCOMPARE(parts.size(), 3);
    const int id = parts[1].toInt();
    if (parts[0] == QLatin1String("type")) {
        Type(page, id, parts[2]);
        return;
    }
    QWidget* control = page.GetDlgItem(id);
    QVERIFY(control);
    control->setFocus();
    const Qt::Key key = parts[2] == QLatin1String("Up")     ? Qt::Key_Up
                        : parts[2] == QLatin1String("Down") ? Qt::Key_Down
                                                            : Qt::Key_Space;
    QTest::keyClick(control, key);
}

QString Shown(const tk::Dialog& page, int id) {
    auto* label = qobject_cast<QLabel*>(page.GetDlgItem(id));
    return label ? label->text() : QStringLiteral("<no label>");
}

}  // namespace

class TestLinkPanel : public QObject {
    Q_OBJECT

private slots:
    void followsTheForm_data();
    void followsTheForm();
    void noLaneCount();
    void everyFindingShownWhole_data();
    void everyFindingShownWhole();
    void wayOut_data();
    void wayOut();
    void wayOutInOnePlace();
    void buttonsNamedByWhatTheyShow();
    void notesSayWhatApplyChanges_data();
    void notesSayWhatApplyChanges();
    void notesFollowTheOperator();
    void notesAfterReload();
};

void TestLinkPanel::followsTheForm_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("recordKept");  // the steps only pick in lists that do not recalculate
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("lineTime");
    QTest::addColumn<QString>("burstTime");
    QTest::addColumn<QString>("finding");  // the start of the line
    QTest::addColumn<QColor>("color");

    // The picture's colour-blind-safe palette: bluish green, orange, vermillion.
    const QColor green(0x00, 0x9e, 0x73), amber(0xe6, 0x9f, 0x00), red(0xd5, 0x5e, 0x00);
    const QString hspp = QString::number(IDC_HSPP), lanes = QString::number(IDC_LANE_COUNT);
    const QString format = QString::number(IDC_PIXEL_FORMAT), rate = QString::number(IDC_DATA_RATE);
    const QString clock = QString::number(IDC_CONTINUOUS_CLOCK), pclk = QString::number(IDC_PARALLEL_PCLK);

    QTest::newRow("as loaded") << QStringList{} << true << "32.5 %" << "OK" << "30.734 µs" << "9.620 µs"
                               << "Timing consistent" << green;
    // 3846 bytes on one lane: 38460 ns + 382.5 ns of a 30734 ns line.
    QTest::newRow("1 lane picked") << QStringList{"key " + lanes + " Up", "key " + lanes + " Up", "key " + lanes + " Up"}
                                   << true << "126.4 %" << "Over: needs 1200 Mbps or 2 lanes" << "30.734 µs"
                                   << "38.460 µs" << "Error: Link over: the line needs 38842.5 ns of 30734.0 ns"
                                   << red;
    // A line of 1496 + 64 PCLK lasts 10505 ns: 95.2 % with the 10002.5 ns.
    QTest::newRow("HSPP typed short") << QStringList{"type " + hspp + " 1496"} << false << "95.2 %"
                                      << "Tight: less than 10 % to spare" << "10.505 µs" << "9.620 µs"
                                      << "Warning: Link tight: the line needs 10002.5 ns of 10505.1 ns" << amber;
    // 3 lanes: 1282 bytes, 12820 + 382.5 ns of 10505 ns.
    QTest::newRow("HSPP typed short, then 3 lanes")
        << QStringList{"type " + hspp + " 1496", "key " + lanes + " Up"} << false << "125.7 %"
        << "Over: needs 1200 Mbps or 4 lanes" << "10.505 µs" << "12.820 µs"
        << "Error: Link over: the line needs 13202.5 ns of 10505.1 ns" << red;
    // RGB888: 960 pixels of 24 bits, 722 bytes a lane.
    QTest::newRow("RGB888 picked") << QStringList{"key " + format + " Down"} << true << "24.7 %" << "OK"
                                   << "30.734 µs" << "7.220 µs" << "Timing consistent" << green;
    // Without continuous clock the clock lane adds 645 ns.
    QTest::newRow("Continuous Clock cleared") << QStringList{"key " + clock + " Space"} << true << "34.6 %" << "OK"
                                              << "30.734 µs" << "9.620 µs" << "Timing consistent" << green;
    // 600 Mbps: 962 x 8 x 1.667 ns = 12826.7 ns, and 391.7 ns of overhead.
    QTest::newRow("600 Mbps picked") << QStringList{"key " + rate + " Up"} << true << "43.0 %" << "OK"
                                     << "30.734 µs" << "12.827 µs" << "Timing consistent" << green;
    // 74.25 MHz doubles the line time; the pick recalculates as before.
    QTest::newRow("PCLK 74.25 picked") << QStringList{"key " + pclk + " Up", "key " + pclk + " Up"} << false
                                       << "16.3 %" << "OK" << "61.468 µs" << "9.620 µs" << "Timing consistent"
                                       << green;
    QTest::newRow("HSPP typed 0: not a frame")
        << QStringList{"type " + hspp + " 0"} << false << "2320.9 %" << "Over: no listed data rate or lane count helps"
        << "0.431 µs" << "9.620 µs" << "Error: Not a frame: HSPP 0" << red;
}

void TestLinkPanel::followsTheForm() {
    QFETCH(QStringList, steps);
    QFETCH(bool, recordKept);
    QFETCH(QString, load);
    QFETCH(QString, verdict);
    QFETCH(QString, lineTime);
    QFETCH(QString, burstTime);
    QFETCH(QString, finding);
    QFETCH(QColor, color);

    StandalonePage p(SetExample);
    const QByteArray before = Bytes(p.record());
    for (const QString& step : steps) Do(p.page, step);

    QCOMPARE(Shown(p.page, IDC_LINK_LOAD), load);
    QCOMPARE(Shown(p.page, IDC_LINK_VERDICT), verdict);
    QCOMPARE(Shown(p.page, IDC_LINK_LINE_TIME), lineTime);
    QCOMPARE(Shown(p.page, IDC_LINK_BURST_TIME), burstTime);
    const QString line = p.page.GetDlgItem(IDC_LINK_FINDING)->accessibleDescription();
    QVERIFY2(line.startsWith(finding), qPrintable(line));
    auto* bar = qobject_cast<tk::LevelBar*>(p.page.GetDlgItem(IDC_LINK_LOAD_BAR));
    QVERIFY(bar);
    QCOMPARE(bar->Color(), color);
    if (recordKept) QCOMPARE(Bytes(p.record()), before);
}

// A lane index the list cannot show leaves it without a selection: no lane
// figures, a grey bar, a note that Apply writes -1, and the warning names the
// form's lane index.
void TestLinkPanel::noLaneCount() {
    StandalonePage p([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nLaneIndex = 7;
    });
    QCOMPARE(Shown(p.page, IDC_LINK_LOAD), QStringLiteral("-"));
    QCOMPARE(Shown(p.page, IDC_LINK_VERDICT), QStringLiteral("No link figures"));
    QCOMPARE(Shown(p.page, IDC_LINK_LINE_TIME), QStringLiteral("30.734 \u00b5s"));
    QCOMPARE(Shown(p.page, IDC_LINK_BURST_TIME), QStringLiteral("-"));
    QCOMPARE(p.page.GetDlgItem(IDC_LINK_FINDING)->accessibleDescription(),
             QStringLiteral("Note: Lane index 7 names no lane count; Apply writes -1 (no lanes)\n"
                            "Warning: No lane count: lane index -1 names none of 1 to 4 lanes"));
    QCOMPARE(qobject_cast<tk::LevelBar*>(p.page.GetDlgItem(IDC_LINK_LOAD_BAR))->Color(), QColor(0x9a, 0x9a, 0x9a));

    // Picking a lane count brings the figures back.
    Do(p.page, QStringLiteral("key %1 Down").arg(IDC_LANE_COUNT));
    QCOMPARE(Selected(p.page, IDC_LANE_COUNT), QStringLiteral("1"));
    QCOMPARE(Shown(p.page, IDC_LINK_LOAD), QStringLiteral("126.4 %"));
}

// The findings area shows every note and finding, one to a line, whole: the
// label holds the whole text, wraps it to its width and is tall enough for
// every wrapped line (the area scrolls when it holds more than it shows); the
// one-line labels hold their whole texts within their widths.
void TestLinkPanel::everyFindingShownWhole_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("hspp");  // typed into HSPP after the first fill; "" none
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two warnings") << Edit(SetExample) << "1496"
                                  << QStringList{"Warning: Link tight: the line needs 10002.5 ns of 10505.1 ns (95.2 %) "
                                                 "at 800 Mbps on 4 lanes, less than 10 % to spare",
                                                 "Warning: HS line HSIP + HSPP = 64 + 1496 = 1560 PCLK differs from DE "
                                                 "line DEPP + DEIP = 960 + 3604 = 4564 PCLK"};
    QTest::newRow("four notes and a warning") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nByteSwap = 9;
        r.nPixelFormat = 5;
        r.nExtSyncMode = 0x7FF;
        r.bContinuousClock = 5;
        r.dPclkMHz = 150;
    }) << "" << QStringList{"Note: Byte swap 9 is not a byte order; Apply writes 0 (D3,D2,D1,D0)",
                           "Note: Pixel format code 5 has no entry; Apply writes 0 (YUV4:2:2 8bit)",
                           "Note: ExtSyncMode 2047 has bits outside mode, polarity and stretch; Apply writes 819",
                           "Note: ContinuousClock 5 is neither 0 nor 1; Apply writes 1",
                           "Warning: PCLK 150 MHz is not one of the device's pixel clocks"};
    QTest::newRow("over with no way out") << Edit(SetExample) << "0"
                                          << QStringList{"Error: Not a frame: HSPP 0 (counts must be positive, start "
                                                         "positions not negative)"};
}

void TestLinkPanel::everyFindingShownWhole() {
    QFETCH(Edit, edit);
    QFETCH(QString, hspp);
    QFETCH(QStringList, lines);
    StandalonePage p(edit);
    p.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));
    if (!hspp.isEmpty()) Type(p.page, IDC_HSPP, hspp);
    QApplication::processEvents();

    auto* label = qobject_cast<QLabel*>(p.page.GetDlgItem(IDC_LINK_FINDING));
    QVERIFY(label);
    QVERIFY2(label->text().startsWith(lines.join(QLatin1Char('\n'))), qPrintable(label->text()));
    QVERIFY(label->wordWrap());
    QVERIFY(!label->text().contains(QChar(0x2026)));
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    // Nothing of the area lies outside the panel's frame.
    auto* area = p.page.findChild<QScrollArea*>();
    QVERIFY(area);
    QCOMPARE(area->widget(), label);
    QCOMPARE(label->width(), area->viewport()->width());
    for (int id : {IDC_LINK_LOAD, IDC_LINK_VERDICT, IDC_LINK_LINE_TIME, IDC_LINK_BURST_TIME}) {
        auto* one = qobject_cast<QLabel*>(p.page.GetDlgItem(id));
        QVERIFY2(one->fontMetrics().horizontalAdvance(one->text()) <= one->width(), qPrintable(one->text()));
        QCOMPARE(one->text(), one->accessibleDescription());
    }
}

namespace {

void OneLane(sQIVSettingInfo2& r) {
    SetExample(r);
    r.nLaneIndex = 0;
}

// 1920 x 1080 at 60 fps in RGB888 from the generator: tight at 4 lanes and 800 Mbps.
void Tight1080p60(sQIVSettingInfo2& r) {
    SetExample(r);
    const TimingSynthesisResult t = SynthesizeTiming(1920, 1080, 60.0, 45, true, 1);
    QVERIFY(t.bSuccess);
    qiv::TakeTiming(r, GeneratorTake(t, 1));
}

// The same on 1 lane at the fastest listed rate: only more lanes help.
void OneLaneAtTheFastestRate1080p60(sQIVSettingInfo2& r) {
    Tight1080p60(r);
    r.nLaneIndex = 0;
    r.dDataRateMbps = 2500;
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The button's text while shown, "" when hidden.
QString Offered(const tk::Dialog& page, int id) {
    auto* button = qobject_cast<QPushButton*>(page.GetDlgItem(id));
    return button && !button->isHidden() ? button->text() : QString();
}

}  // namespace

// Tight or over, the panel offers the way out to ok; a click picks that entry
// as the operator would, the verdict turns OK, the buttons go and the record
// waits for the next store.
void TestLinkPanel::wayOut_data() {
    QTest::addColumn<Edit>("setup");
    QTest::addColumn<QString>("rate");   // the rate button's text; "" none
    QTest::addColumn<QString>("lanes");  // the lanes button's text
    QTest::addColumn<QString>("rateLoad");  // the load after a click on each
    QTest::addColumn<QString>("lanesLoad");
    QTest::newRow("bundled example: ok, nothing offered") << Edit(SetExample) << "" << "" << "" << "";
    QTest::newRow("1 lane: over") << Edit(OneLane) << "Use 1200 Mbps" << "Use 2 lanes" << "84.6 %" << "63.8 %";
    QTest::newRow("tight at 4 lanes: only a rate") << Edit(Tight1080p60) << "Use 1000 Mbps" << "" << "77.6 %" << "";
    QTest::newRow("1 lane at 2500 Mbps: only lanes") << Edit(OneLaneAtTheFastestRate1080p60) << "" << "Use 2 lanes" << ""
                                                     << "62.4 %";
}

void TestLinkPanel::wayOut() {
    QFETCH(Edit, setup);
    QFETCH(QString, rate);
    QFETCH(QString, lanes);
    struct Way {
        int button;
        int list;
        QString text;
        QString load;
    };
    QFETCH(QString, rateLoad);
    QFETCH(QString, lanesLoad);
    const Way ways[] = {{IDC_LINK_USE_RATE, IDC_DATA_RATE, rate, rateLoad},
                        {IDC_LINK_USE_LANES, IDC_LANE_COUNT, lanes, lanesLoad}};
    for (const Way& way : ways) {
        StandalonePage p(setup);
        QCOMPARE(Offered(p.page, IDC_LINK_USE_RATE), rate);
        QCOMPARE(Offered(p.page, IDC_LINK_USE_LANES), lanes);
        if (way.text.isEmpty()) continue;
        const QByteArray before = Bytes(p.record());
        auto* button = qobject_cast<QPushButton*>(p.page.GetDlgItem(way.button));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        // "Use 1200 Mbps" picks "1200.000"; "Use 2 lanes" picks "2".
        QVERIFY2(way.text.contains(QLatin1Char(' ') + Selected(p.page, way.list).section(QLatin1Char('.'), 0, 0) +
                                   QLatin1Char(' ')),
                 qPrintable(Selected(p.page, way.list)));
        QCOMPARE(Shown(p.page, IDC_LINK_VERDICT), QStringLiteral("OK"));
        QCOMPARE(Shown(p.page, IDC_LINK_LOAD), way.load);
        QCOMPARE(Offered(p.page, IDC_LINK_USE_RATE), QString());
        QCOMPARE(Offered(p.page, IDC_LINK_USE_LANES), QString());
        QCOMPARE(Bytes(p.record()), before);
    }
}

// The way out sits in one place whatever it offers: the first button shown
// stands where the rate button stands when both are offered.
void TestLinkPanel::wayOutInOnePlace() {
    StandalonePage both(OneLane);
    StandalonePage rateOnly(Tight1080p60);
    StandalonePage lanesOnly(OneLaneAtTheFastestRate1080p60);
    QWidget* rate = both.page.GetDlgItem(IDC_LINK_USE_RATE);
    QWidget* lanes = both.page.GetDlgItem(IDC_LINK_USE_LANES);
    QVERIFY(!rate->isHidden() && !lanes->isHidden());
    QVERIFY(!rate->geometry().intersects(lanes->geometry()));
    QCOMPARE(rateOnly.page.GetDlgItem(IDC_LINK_USE_RATE)->pos(), rate->pos());
    QVERIFY(rateOnly.page.GetDlgItem(IDC_LINK_USE_LANES)->isHidden());
    QCOMPARE(lanesOnly.page.GetDlgItem(IDC_LINK_USE_LANES)->pos(), rate->pos());
    QVERIFY(lanesOnly.page.GetDlgItem(IDC_LINK_USE_RATE)->isHidden());

    // An offer that changes moves the buttons with it: a line of 1800 + 64
    // PCLK on 1 lane needs more than the fastest rate, and 4 lanes fit it.
    const QPoint first = rate->pos();
    Type(both.page, IDC_HSPP, QStringLiteral("1800"));
    QVERIFY(rate->isHidden());
    QCOMPARE(Offered(both.page, IDC_LINK_USE_LANES), QStringLiteral("Use 4 lanes"));
    QCOMPARE(lanes->pos(), first);
}

// A screen reader hears what a button shows: the way-out buttons by their
// offer, as it changes, and the Standard Timing button by its caption.
void TestLinkPanel::buttonsNamedByWhatTheyShow() {
    StandalonePage p(OneLane);
    QCOMPARE(AccessibleName(p.page.GetDlgItem(IDC_LINK_USE_RATE)), QStringLiteral("Use 1200 Mbps"));
    QCOMPARE(AccessibleName(p.page.GetDlgItem(IDC_LINK_USE_LANES)), QStringLiteral("Use 2 lanes"));
    QCOMPARE(AccessibleName(p.page.GetDlgItem(IDC_STANDARD_TIMING)), QStringLiteral("Standard Timing..."));
    QCOMPARE(AccessibleName(p.page.GetDlgItem(IDC_EASY_TIMING_GENERATOR)), QStringLiteral("Easy Timing Generator..."));
    // A shorter line needs a faster rate or more lanes: the names follow.
    Type(p.page, IDC_HSPP, QStringLiteral("3000"));
    for (int id : {IDC_LINK_USE_RATE, IDC_LINK_USE_LANES}) {
        auto* button = qobject_cast<QPushButton*>(p.page.GetDlgItem(id));
        QVERIFY(!button->isHidden());
        QCOMPARE(AccessibleName(button), button->text());
    }
    QVERIFY(AccessibleName(p.page.GetDlgItem(IDC_LINK_USE_RATE)) != QStringLiteral("Use 1200 Mbps"));
    QVERIFY(AccessibleName(p.page.GetDlgItem(IDC_LINK_USE_LANES)) != QStringLiteral("Use 2 lanes"));
}

void TestLinkPanel::notesSayWhatApplyChanges_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("line");
    // What the store writes: data rate, byte swap, pixel format code,
    // ExtSyncMode, ContinuousClock, BusBits, WordBits, Width, Height,
    // FrameHeight.
    QTest::addColumn<QString>("stored");
    const QString example = QStringLiteral("800 0 0 0 1 16 32 960 1080 4949999");
    QTest::newRow("data rate 750") << Edit([](sQIVSettingInfo2& r) { r.dDataRateMbps = 750; })
                                   << "Note: Data rate 750 Mbps is not a device rate; the figures are at 800 Mbps, what Apply writes" << example;
    QTest::newRow("byte swap, pixel format code, external sync, continuous clock")
        << Edit([](sQIVSettingInfo2& r) {
               r.nByteSwap = 9;
               r.nPixelFormat = 5;
               r.nExtSyncMode = 0x7FF;
               r.bContinuousClock = 5;
           })
        << "Note: Byte swap 9 is not a byte order; Apply writes 0 (D3,D2,D1,D0)\nNote: Pixel format code 5 has no "
           "entry; Apply writes 0 (YUV4:2:2 8bit)\nNote: ExtSyncMode 2047 has bits outside mode, polarity and "
           "stretch; Apply writes 819\nNote: ContinuousClock 5 is neither 0 nor 1; Apply writes 1"
        << "800 0 0 819 1 16 32 960 1080 4949999";
    QTest::newRow("bus and word bits of another format")
        << Edit([](sQIVSettingInfo2& r) { r.nBusBits = r.nWordBits = 24; })
        << "Note: BusBits 24 and WordBits 24 do not match YUV4:2:2 8bit; Apply writes 16 and 32" << example;
    QTest::newRow("Width and Height other than DEPP and DEPR")
        << Edit([](sQIVSettingInfo2& r) {
               r.nActiveWidth = 1920;
               r.nActiveHeight = 1000;
           })
        << "Note: Width 1920 differs from DEPP 960; Apply writes 960\nNote: Height 1000 differs from DEPR 1080; "
           "Apply writes 1080"
        << example;
    QTest::newRow("a stale FrameHeight") << Edit([](sQIVSettingInfo2& r) { r.nFrameHeight = 1000; })
                                         << "Note: FrameHeight 1000 differs from VSSP + VSPP = 4949999; Apply "
                                            "writes 4949999"
                                         << example;
    QTest::newRow("a note and a problem")
        << Edit([](sQIVSettingInfo2& r) {
               r.dDataRateMbps = 750;
               r.dPclkMHz = 150;
           })
        << "Note: Data rate 750 Mbps is not a device rate; the figures are at 800 Mbps, what Apply writes\nWarning: PCLK 150 MHz is not one "
           "of the device's pixel clocks"
        << example;
}

// After the first fill, the findings name each value of the record that the
// form cannot show and what Apply writes for it, a line each, before any
// problem; the label shows the same whole text, and the next store writes
// just that.
void TestLinkPanel::notesSayWhatApplyChanges() {
    QFETCH(Edit, edit);
    QFETCH(QString, line);
    QFETCH(QString, stored);
    StandalonePage p([&](sQIVSettingInfo2& r) {
        SetExample(r);
        edit(r);
    });
    auto* label = qobject_cast<QLabel*>(p.page.GetDlgItem(IDC_LINK_FINDING));
    QVERIFY(label);
    QCOMPARE(label->accessibleDescription(), line);
    QCOMPARE(label->text(), line);

    // The frame size as Apply takes it: from the boxes that show the sums.
    p.page.StoreToSetting();
    const sQIVSettingInfo2& r = p.record();
    QStringList written;
    for (const double value : {r.dDataRateMbps, double(r.nByteSwap), double(r.nPixelFormat), double(r.nExtSyncMode),
                               double(r.bContinuousClock), double(r.nBusBits), double(r.nWordBits),
                               double(r.nActiveWidth), double(r.nActiveHeight), double(r.nFrameHeight)})
        written << QString::number(value, 'g', 10);
    QCOMPARE(written.join(' '), stored);
}

// A note holds while the form would write what it says: an edit elsewhere
// keeps it, picking another value of its own ends it.
void TestLinkPanel::notesFollowTheOperator() {
    StandalonePage p([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.dDataRateMbps = 750;
    });
    const QString note = QStringLiteral("Note: Data rate 750 Mbps is not a device rate; the figures are at 800 Mbps, what Apply writes");
    const auto line = [&] { return p.page.GetDlgItem(IDC_LINK_FINDING)->accessibleDescription(); };
    QCOMPARE(line(), note);
    Type(p.page, IDC_HSPP, QStringLiteral("4400"));  // a live edit stores 800 into the record
    QCOMPARE(p.record().dDataRateMbps, 800.0);
    QVERIFY2(line().startsWith(note), qPrintable(line()));
    Do(p.page, QStringLiteral("key %1 Down").arg(IDC_DATA_RATE));  // the operator picks a rate
    QVERIFY2(!line().contains(QLatin1String("Note:")), qPrintable(line()));
}

// RESTORE SET reloads the page: the notes are those of the record restored.
void TestLinkPanel::notesAfterReload() {
    StandalonePage p([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.dDataRateMbps = 750;
    });
    SetExample(p.record());
    p.record().nLaneIndex = 4;
    p.page.EnableRecalc(false);
    p.page.LoadFromSetting();
    p.page.EnableRecalc(true);
    p.page.Recalculate();
    QVERIFY2(p.page.GetDlgItem(IDC_LINK_FINDING)->accessibleDescription().startsWith(
                 QLatin1String("Note: Lane index 4 names no lane count; Apply writes -1 (no lanes)\nWarning: ")),
             qPrintable(p.page.GetDlgItem(IDC_LINK_FINDING)->accessibleDescription()));
    QCOMPARE(QString::fromStdString(qiv::NotesText(p.page.ApplyNotes())),
             QStringLiteral("Lane index 4 names no lane count; Apply writes -1 (no lanes)"));
}

QTEST_MAIN(TestLinkPanel)
#include "tst_linkpanel.moc"
