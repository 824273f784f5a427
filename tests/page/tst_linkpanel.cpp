// The "CSI-2 Link" panel of the settings page: what it shows as the operator
// types into the timing boxes and picks in the lists that change the link,
// and that following the form never stores anything into the record.
#include "PageTestSupport.h"
#include "tk_controls.h"

#include <QLabel>
#include <QtTest>

using namespace testsupport;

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
    void findingsInTheTooltip();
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
        << QStringList{"type " + hspp + " 0"} << false << "2320.9 %" << "Over: no listed rate or lane count fits"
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
// figures, a grey bar, and the warning names the form's lane index.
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
             QStringLiteral("Warning: No lane count: lane index -1 names none of 1 to 4 lanes"));
    QCOMPARE(qobject_cast<tk::LevelBar*>(p.page.GetDlgItem(IDC_LINK_LOAD_BAR))->Color(), QColor(0x9a, 0x9a, 0x9a));

    // Picking a lane count brings the figures back.
    Do(p.page, QStringLiteral("key %1 Down").arg(IDC_LANE_COUNT));
    QCOMPARE(Selected(p.page, IDC_LANE_COUNT), QStringLiteral("1"));
    QCOMPARE(Shown(p.page, IDC_LINK_LOAD), QStringLiteral("126.4 %"));
}

// The line shows the first problem, cut to the label's width; the tooltip
// lists every finding.
void TestLinkPanel::findingsInTheTooltip() {
    StandalonePage p(SetExample);
    Type(p.page, IDC_HSPP, QStringLiteral("1496"));
    auto* label = qobject_cast<QLabel*>(p.page.GetDlgItem(IDC_LINK_FINDING));
    QVERIFY(label);
    const QStringList tip = label->toolTip().split(QLatin1Char('\n'));
    QCOMPARE(tip.size(), 2);
    QVERIFY2(tip[0].startsWith(QLatin1String("Warning: Link tight: ")), qPrintable(tip[0]));
    QVERIFY2(tip[1].startsWith(QLatin1String("Warning: HS line HSIP + HSPP = 64 + 1496 = 1560 PCLK")), qPrintable(tip[1]));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));

    // Back to a consistent timing: the line and the tooltip say so.
    Type(p.page, IDC_HSPP, QStringLiteral("4500"));
    QCOMPARE(label->text(), QStringLiteral("Timing consistent"));
    QVERIFY(!label->toolTip().contains(QLatin1String("Warning")));
}

QTEST_MAIN(TestLinkPanel)
#include "tst_linkpanel.moc"
