// The Standard Timing dialog, opened from the settings page on real widgets:
// what it lists for each source, what it refuses, and what its OK and Cancel
// do to the page and the record.
#include "EdidBytes.h"
#include "PageTestSupport.h"
#include "ScriptedServices.h"
#include "StandardTimingDlg.h"
#include "TestFiles.h"
#include "TimingList.h"
#include "TimingSources.h"
#include "TimingView.h"
#include "tk_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace testsupport;

namespace {

using Steps = std::function<void(StandardTimingDlg&)>;

// Opens the dialog from the page with the example record, runs `steps` on it,
// and ends it with `code` unless the steps ended it.
struct Opened {
    ScriptedServices services;
    StandalonePage page{SetExample};
};

void Open(Opened& o, const Steps& steps, std::optional<int> code = tk::IDCANCEL) {
    o.services.runs[IDD_STANDARD_TIMING].before = [&steps](tk::Dialog& d) { steps(static_cast<StandardTimingDlg&>(d)); };
    o.services.runs[IDD_STANDARD_TIMING].code = code;
    o.page.page.OnBnClickedStandardTiming();
    QCOMPARE(o.services.modalRuns, QList<int>{IDD_STANDARD_TIMING});
}

tk::ListView* List(StandardTimingDlg& d) { return qobject_cast<tk::ListView*>(d.GetDlgItem(IDC_STD_LIST)); }

// The rows the list shows now, as the view sees them (behind the filter).
int ShownCount(StandardTimingDlg& d) { return List(d)->model()->rowCount(); }
QString Cell(StandardTimingDlg& d, int row, int column) {
    return List(d)->model()->index(row, column).data().toString();
}
QStringList ShownNames(StandardTimingDlg& d) {
    QStringList names;
    for (int i = 0; i < ShownCount(d); ++i) names << Cell(d, i, TimingListModel::kName);
    return names;
}
int ShownRowOf(StandardTimingDlg& d, const QString& name) {
    return static_cast<int>(ShownNames(d).indexOf(name));
}
QString SelectedName(StandardTimingDlg& d) {
    const int row = List(d)->GetCurSel();
    return row < 0 ? QString() : Cell(d, row, TimingListModel::kName);
}

// The column texts of the shown row whose name is `name`; empty if none.
QStringList RowOf(StandardTimingDlg& d, const QString& name) {
    const int row = ShownRowOf(d, name);
    if (row < 0) return {};
    QStringList columns;
    for (int c = 0; c < TimingListModel::kColumnCount; ++c) columns << Cell(d, row, c);
    return columns;
}

// Selects the row named `name` as a click would.
bool Pick(StandardTimingDlg& d, const QString& name) {
    const int row = ShownRowOf(d, name);
    if (row < 0) return false;
    const QModelIndex index = List(d)->model()->index(row, 0);
    List(d)->scrollTo(index);
    QTest::mouseClick(List(d)->viewport(), Qt::LeftButton, {}, List(d)->visualRect(index).center());
    return true;
}

// The keyboard focus arriving in the list by Tab.
void TabInto(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

void PickFormat(StandardTimingDlg& d, int index) {
    tk::ComboBox* formats = d.Combo(IDC_PIXEL_FORMAT);
    formats->SetCurSel(index);
    emit formats->picked(index);
}

void PickSource(StandardTimingDlg& d, int source) {
    tk::ComboBox* sources = d.Combo(IDC_STD_SOURCE);
    sources->SetCurSel(source);
    emit sources->picked(source);
}

void PickFormula(StandardTimingDlg& d, int formula) {
    tk::ComboBox* formulas = d.Combo(IDC_STD_FORMULA);
    formulas->SetCurSel(formula);
    emit formulas->picked(formula);
}

QString Label(StandardTimingDlg& d, int id) { return qobject_cast<QLabel*>(d.GetDlgItem(id))->text(); }
bool OkEnabled(StandardTimingDlg& d) { return d.GetDlgItem(tk::IDOK)->isEnabled(); }

}  // namespace

class TestStandardTimingDialog : public QObject {
    Q_OBJECT

private slots:
    void sourcesComeFromTheTable();
    void filterNarrowsTheList_data();
    void filterNarrowsTheList();
    void aspectTellsRowsApart();
    void selectionKeptAcrossFiltering();
    void rowsTheDeviceCannotMake();
    void firstDownSelectsTheFirstRow();
    void columnsShowWholeTexts();
    void formatChangesClocksAndVerdicts();
    void okTakesTheTimingIntoThePage();
    void cancelChangesNothing();
    void edidListsPreferredFirst();
    void brokenEdidListsNothing();
    void damagedExtensionWarns();
    void malformedModeline();
    void fitOfTheWorkedExample();
    void fitRefusalShowsItsWayOut();
    void linesText_data();
    void linesText();
    void formulaGivesOneTiming();
    void withTheReceiverChosen();
};

// The Source list is the source table, in its order; each source shows its
// own inputs and hides the others'.
void TestStandardTimingDialog::sourcesComeFromTheTable() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        const auto table = SourceTable();
        QCOMPARE(d.Combo(IDC_STD_SOURCE)->count(), int(table.size()));
        QSet<int> inputs;
        for (const SourceEntry& entry : table) inputs.unite(QSet<int>(entry.controls.begin(), entry.controls.end()));
        for (int i = 0; i < int(table.size()); ++i) {
            const SourceEntry& entry = table[std::size_t(i)];
            QCOMPARE(d.Combo(IDC_STD_SOURCE)->itemText(i), QString::fromUtf8(entry.name));
            PickSource(d, i);
            for (int id : inputs) {
                const bool own = std::find(entry.controls.begin(), entry.controls.end(), id) != entry.controls.end();
                QVERIFY2(d.GetDlgItem(id)->isVisible() == own,
                         qPrintable(QStringLiteral("%1: control %2").arg(entry.name).arg(id)));
            }
        }
    });
}

// Typing narrows the catalogue to the rows whose read-aloud text holds the
// filter, case ignored; every row's accessible text starts with its name and
// its size and refresh, then its aspect ratio.
void TestStandardTimingDialog::filterNarrowsTheList_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("1080p60") << "1080p60" << QStringList{"VIC 16", "VIC 76", "VIC 90", "DMT 0x52"};
    QTest::newRow("vic 9, case ignored") << "vic 9" << QStringList{"VIC 9", "VIC 90", "VIC 91", "VIC 92", "VIC 93",
                                                                   "VIC 94", "VIC 95", "VIC 96", "VIC 97", "VIC 98",
                                                                   "VIC 99"};
    QTest::newRow("by the aspect ratio") << "1080p60, aspect 64:27" << QStringList{"VIC 76", "VIC 90"};
    QTest::newRow("nothing matches") << "4096x4096" << QStringList{};
}

void TestStandardTimingDialog::filterNarrowsTheList() {
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        QCOMPARE(std::size_t(ShownCount(d)), qiv::Catalogue().size());
        QCOMPARE(d.focusWidget(), d.GetDlgItem(IDC_STD_FILTER));
        QCOMPARE(d.GetDlgItem(IDC_STD_FILTER)->accessibleName(), QStringLiteral("Filter"));
        Type(d, IDC_STD_FILTER, filter);
        for (int i = 0; i < ShownCount(d); ++i) {
            const QString spoken = List(d)->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
            QVERIFY2(spoken.startsWith(Cell(d, i, 0) + ' ' + Cell(d, i, 1) + ", aspect " + Cell(d, i, 2)),
                     qPrintable(spoken));
            QVERIFY2(spoken.contains(filter, Qt::CaseInsensitive), qPrintable(spoken));
        }
        QCOMPARE(ShownNames(d), names);
        // The list is the proxy over every row of the source.
        QCOMPARE(List(d)->model(), &d.Shown());
        QCOMPARE(std::size_t(d.Rows().rowCount()), qiv::Catalogue().size());
    });
}

// VIC 16 and VIC 76 have the same counts and clocks; their aspect ratios
// tell them apart, in the column and in what a screen reader reads. A DMT
// mode has the ratio its standard names it by.
void TestStandardTimingDialog::aspectTellsRowsApart() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        QCOMPARE(List(d)->model()->headerData(TimingListModel::kAspect, Qt::Horizontal).toString(),
                 QStringLiteral("Aspect"));
        QCOMPARE(RowOf(d, QStringLiteral("VIC 16")).mid(1, 3), (QStringList{"1920x1080p60", "16:9", "148.5 MHz"}));
        QCOMPARE(RowOf(d, QStringLiteral("VIC 76")).mid(1, 3), (QStringList{"1920x1080p60", "64:27", "148.5 MHz"}));
        QCOMPARE(RowOf(d, QStringLiteral("VIC 98")).value(2), QStringLiteral("256:135"));
        QCOMPARE(RowOf(d, QStringLiteral("DMT 0x51")).mid(1, 2), (QStringList{"1366x768p60", "16:9"}));
        const QString spoken =
            List(d)->model()->index(ShownRowOf(d, QStringLiteral("VIC 76")), 0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(spoken.startsWith(QStringLiteral("VIC 76 1920x1080p60, aspect 64:27, ")), qPrintable(spoken));

        // A modeline states no ratio.
        PickSource(d, StandardTimingDlg::kModeline);
        Type(d, IDC_STD_MODELINE, QStringLiteral("148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"));
        QCOMPARE(Cell(d, 0, TimingListModel::kAspect), QStringLiteral("-"));
        QVERIFY(!List(d)->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().contains("aspect"));
    });
}

// The proxy keeps the selected row selected while the filter, "Show only
// ..." and the pixel format change around it; a filter that hides it ends the
// selection and disables OK.
void TestStandardTimingDialog::selectionKeptAcrossFiltering() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        QVERIFY(Pick(d, QStringLiteral("VIC 16")));
        QVERIFY(OkEnabled(d));
        Type(d, IDC_STD_FILTER, QStringLiteral("1080p"));
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 16"));
        d.Check(IDC_STD_MAKEABLE_ONLY)->click();
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 16"));
        PickFormat(d, 1);  // RGB888: every row evaluated again
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 16"));
        QVERIFY2(Label(d, IDC_STD_VERDICT).startsWith(QStringLiteral("Tight")), qPrintable(Label(d, IDC_STD_VERDICT)));
        Type(d, IDC_STD_FILTER, QStringLiteral("1080p"));
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 16"));

        Type(d, IDC_STD_FILTER, QStringLiteral("DMT"));
        QCOMPARE(List(d)->GetCurSel(), -1);
        QVERIFY(!OkEnabled(d));
        QVERIFY(!d.Preview()->isVisible());
    });
}

// VIC 90 (2560x1080 at 198 MHz) needs 99 MHz in YUV: not listed. Its row is
// greyed with the reason as tooltip; the keyboard selects it, OK stays
// disabled, and the status line says why, to the eye and to a screen reader.
// "Show only what the device can make" hides it.
void TestStandardTimingDialog::rowsTheDeviceCannotMake() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        Type(d, IDC_STD_FILTER, QStringLiteral("1080p60"));
        const QModelIndex vic90 = List(d)->model()->index(ShownRowOf(d, QStringLiteral("VIC 90")), 0);
        QVERIFY(vic90.isValid());
        QVERIFY(vic90.flags() & Qt::ItemIsSelectable);
        QCOMPARE(vic90.data(Qt::ForegroundRole).value<QBrush>().color(),
                 QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY2(vic90.data(Qt::ToolTipRole).toString().contains(QStringLiteral("99")),
                 qPrintable(vic90.data(Qt::ToolTipRole).toString()));
        QCOMPARE(Cell(d, vic90.row(), TimingListModel::kVerdict), QStringLiteral("Cannot be made"));

        QLabel* status = qobject_cast<QLabel*>(d.GetDlgItem(IDC_STD_STATUS));
        // VIC 16, VIC 76, VIC 90: three Downs after tabbing in.
        TabInto(List(d));
        for (int i = 0; i < 3; ++i) QTest::keyClick(List(d), Qt::Key_Down);
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 90"));
        QVERIFY(!OkEnabled(d));
        const QString expected = QStringLiteral("The device cannot make VIC 90 2560x1080p60: PCLK 99 MHz is not one of "
                                                "the device's pixel clocks");
        QVERIFY2(status->text().startsWith(expected), qPrintable(status->text()));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(status);
        QVERIFY(reader);
        QVERIFY2(reader->text(QAccessible::Description).startsWith(expected),
                 qPrintable(reader->text(QAccessible::Description)));
        // The list reads the row with its reason as well.
        QVERIFY(List(d)->currentIndex().siblingAtColumn(0).data(Qt::AccessibleTextRole).toString().contains(
            QStringLiteral("cannot be made: PCLK 99 MHz")));
        // The reason is said once: the verdict under the preview is empty.
        QCOMPARE(Label(d, IDC_STD_VERDICT), QString());
        // Enter on the list takes nothing.
        QTest::keyClick(List(d), Qt::Key_Return);
        QVERIFY(!d.m_take);

        // Up to VIC 76, which can be made: the reason goes, OK comes back.
        QTest::keyClick(List(d), Qt::Key_Up);
        QVERIFY(OkEnabled(d));
        QCOMPARE(status->text(), QString());

        d.Check(IDC_STD_MAKEABLE_ONLY)->click();
        QVERIFY(RowOf(d, QStringLiteral("VIC 90")).isEmpty());
        QCOMPARE(ShownCount(d), 3);
    });
}

// Tabbing into the list selects nothing; the first Down selects the first
// row, not the second.
void TestStandardTimingDialog::firstDownSelectsTheFirstRow() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        Type(d, IDC_STD_FILTER, QStringLiteral("1080p60"));
        TabInto(List(d));
        QCOMPARE(List(d)->GetCurSel(), -1);
        QTest::keyClick(List(d), Qt::Key_Down);
        QCOMPARE(SelectedName(d), QStringLiteral("VIC 16"));
        QVERIFY(OkEnabled(d));
    });
}

// At the dialog's default size every column shows its widest text whole
// ("Cannot be made" in the Verdict column among them) without scrolling.
void TestStandardTimingDialog::columnsShowWholeTexts() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        QApplication::processEvents();
        QHeaderView* header = List(d)->header();
        const QFontMetrics fm(List(d)->font());
        int total = 0;
        for (int c = 0; c < TimingListModel::kColumnCount; ++c) {
            int widest = fm.horizontalAdvance(List(d)->model()->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < ShownCount(d); ++r) widest = std::max(widest, fm.horizontalAdvance(Cell(d, r, c)));
            QVERIFY2(header->sectionSize(c) >= widest,
                     qPrintable(QStringLiteral("column %1: %2 < %3").arg(c).arg(header->sectionSize(c)).arg(widest)));
            total += header->sectionSize(c);
        }
        QVERIFY2(total <= List(d)->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(total).arg(List(d)->viewport()->width())));
        QVERIFY(!List(d)->horizontalScrollBar()->isVisible());
    });
}

// The pixel format re-evaluates every row: VIC 16 needs 74.25 MHz in YUV
// (load 67.5 %, OK) and 148.5 MHz in RGB888 (99.9 %, Tight).
void TestStandardTimingDialog::formatChangesClocksAndVerdicts() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        QCOMPARE(Selected(d, IDC_PIXEL_FORMAT), QStringLiteral("YUV4:2:2 8bit"));
        QCOMPARE(RowOf(d, QStringLiteral("VIC 16")),
                 (QStringList{"VIC 16", "1920x1080p60", "16:9", "148.5 MHz", "74.25 MHz", "67.5 %", "OK"}));
        PickFormat(d, 1);
        QCOMPARE(RowOf(d, QStringLiteral("VIC 16")),
                 (QStringList{"VIC 16", "1920x1080p60", "16:9", "148.5 MHz", "148.5 MHz", "99.9 %", "Tight"}));
    });
}

// OK on VIC 16 in RGB888 puts the mapped timing into the page as the
// generator's OK does: the boxes, the PCLK list, the pixel format; the
// record follows.
void TestStandardTimingDialog::okTakesTheTimingIntoThePage() {
    Opened o;
    Open(
        o,
        [&](StandardTimingDlg& d) {
            PickFormat(d, 1);
            Type(d, IDC_STD_FILTER, QStringLiteral("VIC 16 "));
            QVERIFY(Pick(d, QStringLiteral("VIC 16")));
            QVERIFY(OkEnabled(d));
            QVERIFY2(Label(d, IDC_STD_VERDICT).startsWith(QStringLiteral("Tight")), qPrintable(Label(d, IDC_STD_VERDICT)));
            QTest::keyClick(d.GetDlgItem(tk::IDOK), Qt::Key_Space);
        },
        std::nullopt);
    tk::Dialog& page = o.page.page;
    const QStringList expected{"11000", "2464000", "44", "44", "2156", "1125", "90392", "1920", "1080", "280"};
    QStringList shown;
    for (int id : {IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSIP, IDC_HSPP, IDC_HSPR, IDC_DESP, IDC_DEPP, IDC_DEPR, IDC_DEIP})
        shown << Text(page, id);
    QCOMPARE(shown, expected);
    QCOMPARE(Selected(page, IDC_PARALLEL_PCLK), QStringLiteral("148.500000"));
    QCOMPARE(Selected(page, IDC_PIXEL_FORMAT), QStringLiteral("RGB888"));
    QCOMPARE(Text(page, IDC_ACTIVE_WIDTH), QStringLiteral("1920"));
    const sQIVSettingInfo2& r = o.page.record();
    QCOMPARE(r.nHSPR, 1125);
    QCOMPARE(r.nFrameHeight, 2475000);
    QCOMPARE(r.dPclkMHz, 148.5);
    QCOMPARE(r.nPixelFormat, 1);
    QCOMPARE(r.nBusBits, 24);
}

// A selection and a changed format, then Cancel: the record byte for byte.
void TestStandardTimingDialog::cancelChangesNothing() {
    Opened o;
    const QByteArray before = Bytes(o.page.record());
    Open(o, [&](StandardTimingDlg& d) {
        PickFormat(d, 1);
        QVERIFY(Pick(d, QStringLiteral("DMT 0x04")));
        QVERIFY(OkEnabled(d));
        QTest::keyClick(&d, Qt::Key_Escape);
    }, std::nullopt);
    QCOMPARE(Bytes(o.page.record()), before);
    QCOMPARE(Text(o.page.page, IDC_HSPP), QStringLiteral("4500"));
}

// A television's EDID: its detailed timings first (the preferred 1080p60,
// then 720p60 and 1080i60, which cannot be made), then its VICs.
void TestStandardTimingDialog::edidListsPreferredFirst() {
    QTemporaryDir dir;
    const edidbytes::Bytes bytes = edidbytes::Television();
    const QString path = dir.filePath(QStringLiteral("tv.bin"));
    QVERIFY(WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    Opened o;
    o.services.openAnswer = path;
    Open(o, [&](StandardTimingDlg& d) {
        PickSource(d, StandardTimingDlg::kEdid);
        QVERIFY(d.GetDlgItem(IDC_STD_OPEN)->isVisible());
        QCOMPARE(ShownCount(d), 0);
        QTest::keyClick(d.GetDlgItem(IDC_STD_OPEN), Qt::Key_Space);
        QCOMPARE(o.services.openRequests.size(), 1);
        QVERIFY2(Label(d, IDC_STD_STATUS).startsWith(QStringLiteral("tv.bin: ")), qPrintable(Label(d, IDC_STD_STATUS)));
        const QStringList names = ShownNames(d);
        QVERIFY2(names.size() >= 4, qPrintable(names.join(", ")));
        QCOMPARE(names.mid(0, 3), (QStringList{"EDID DTD 1", "EDID DTD 2", "EDID DTD 3"}));
        QCOMPARE(Cell(d, 0, TimingListModel::kSize), QStringLiteral("1920x1080p60"));
        // A detailed timing states no aspect ratio; a VIC the EDID names has the catalogue's.
        QCOMPARE(Cell(d, 0, TimingListModel::kAspect), QStringLiteral("-"));
        QCOMPARE(Cell(d, 3, TimingListModel::kAspect), QStringLiteral("16:9"));
        const QModelIndex interlaced = List(d)->model()->index(2, 0);
        QVERIFY(!interlaced.data(TimingListModel::kMakeableRole).toBool());
        QVERIFY2(interlaced.data(Qt::ToolTipRole).toString().contains(QStringLiteral("nterlaced")),
                 qPrintable(interlaced.data(Qt::ToolTipRole).toString()));
        QVERIFY(names[3].startsWith(QStringLiteral("VIC ")));
    });
}

// A truncated EDID and a wrong checksum: the reason in the status line, an
// empty list, OK disabled.
void TestStandardTimingDialog::brokenEdidListsNothing() {
    QTemporaryDir dir;
    edidbytes::Bytes truncated = edidbytes::Television();
    truncated.resize(200);
    edidbytes::Bytes checksum = edidbytes::Monitor();
    checksum[127] ^= 1;
    for (const auto& file : {std::pair{QStringLiteral("cut.bin"), truncated},
                             std::pair{QStringLiteral("sum.bin"), checksum}}) {
        const QString name = file.first;
        const edidbytes::Bytes& bytes = file.second;
        const QString path = dir.filePath(name);
        QVERIFY(WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
        Opened o;
        Open(o, [&](StandardTimingDlg& d) {
            PickSource(d, StandardTimingDlg::kEdid);
            QVERIFY(!d.OpenEdid(path));
            const QString status = Label(d, IDC_STD_STATUS);
            QVERIFY2(status.startsWith(name + QStringLiteral(" is not a usable EDID: ")), qPrintable(status));
            QCOMPARE(ShownCount(d), 0);
            QVERIFY(!OkEnabled(d));
        });
    }
}

// A damaged extension block: the rest is listed, and the status line names
// the block and says why it was skipped.
void TestStandardTimingDialog::damagedExtensionWarns() {
    QTemporaryDir dir;
    edidbytes::Bytes bytes = edidbytes::Television();
    bytes[255] += 1;  // the CTA-861 block's checksum
    const QString path = dir.filePath(QStringLiteral("tv.bin"));
    QVERIFY(WriteFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        PickSource(d, StandardTimingDlg::kEdid);
        QVERIFY(d.OpenEdid(path));
        QCOMPARE(Label(d, IDC_STD_STATUS),
                 QStringLiteral("tv.bin: 5 timings, the preferred one first. Warning: block 1 (CTA-861) skipped: wrong "
                                "checksum (its bytes sum to 0x01 modulo 256, not 0)."));
        QCOMPARE(ShownCount(d), 5);
        QCOMPARE(Cell(d, 0, TimingListModel::kName), QStringLiteral("EDID DTD 1"));
    });
}

// A malformed modeline says why under the box and lists nothing; a good one
// is one row, selected, and an interlaced one is refused with its reason.
void TestStandardTimingDialog::malformedModeline() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        PickSource(d, StandardTimingDlg::kModeline);
        QVERIFY(d.GetDlgItem(IDC_STD_MODELINE)->isVisible());
        QVERIFY(!d.GetDlgItem(IDC_STD_FILTER)->isVisible());
        Type(d, IDC_STD_MODELINE, QStringLiteral("148.5 1920 2008 2052 2200 1080 1084 1089"));
        QVERIFY2(Label(d, IDC_STD_STATUS).startsWith(QStringLiteral("Not a modeline: ")), qPrintable(Label(d, IDC_STD_STATUS)));
        QCOMPARE(ShownCount(d), 0);
        QVERIFY(!OkEnabled(d));

        Type(d, IDC_STD_MODELINE, QStringLiteral("148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"));
        QCOMPARE(Label(d, IDC_STD_STATUS), QString());
        QCOMPARE(ShownCount(d), 1);
        QCOMPARE(List(d)->GetCurSel(), 0);
        QVERIFY(OkEnabled(d));

        // An interlaced one is selected too, with its reason in the status line.
        Type(d, IDC_STD_MODELINE, QStringLiteral("74.25 1920 2008 2052 2200 1080 1084 1094 1125 Interlace"));
        QCOMPARE(List(d)->GetCurSel(), 0);
        QVERIFY(!OkEnabled(d));
        QVERIFY2(Label(d, IDC_STD_STATUS).startsWith(QStringLiteral("The device cannot make Modeline 1920x1080i")),
                 qPrintable(Label(d, IDC_STD_STATUS)));
        QVERIFY2(Label(d, IDC_STD_STATUS).contains(QStringLiteral(": interlaced")), qPrintable(Label(d, IDC_STD_STATUS)));
    });
}

// 1920 x 1080 at 60 fps in YUV over the page's 4 lanes at 800 Mbps: 74.25 MHz,
// load 67.5 %, OK; at 1 lane nothing fits and the ways out are named.
void TestStandardTimingDialog::fitOfTheWorkedExample() {
    Opened o;
    Open(o, [&](StandardTimingDlg& d) {
        PickSource(d, StandardTimingDlg::kFit);
        Type(d, IDC_STD_WIDTH, QStringLiteral("1920"));
        Type(d, IDC_STD_HEIGHT, QStringLiteral("1080"));
        Type(d, IDC_STD_FPS, QStringLiteral("60"));
        QCOMPARE(Text(d, IDC_STD_LOAD_LIMIT), QStringLiteral("0.9"));
        QCOMPARE(RowOf(d, QStringLiteral("Fit")),
                 (QStringList{"Fit", "1920x1080p60", "-", "148.5 MHz", "74.25 MHz", "67.5 %", "OK"}));
        QCOMPARE(Label(d, IDC_STD_STATUS), QStringLiteral("At 74.25 MHz: frames of 1125 lines of 1100 PCLK, 60 fps."));
        QVERIFY(OkEnabled(d));
        // 640 x 480 at 30 fps: the size as the catalogue writes it.
        Type(d, IDC_STD_WIDTH, QStringLiteral("640"));
        Type(d, IDC_STD_HEIGHT, QStringLiteral("480"));
        Type(d, IDC_STD_FPS, QStringLiteral("30"));
        QCOMPARE(Cell(d, 0, TimingListModel::kSize), QStringLiteral("640x480p30"));
        Type(d, IDC_STD_FPS, QStringLiteral("0"));
        QCOMPARE(ShownCount(d), 0);
        QVERIFY2(Label(d, IDC_STD_STATUS).startsWith(QStringLiteral("No timing fits: ")), qPrintable(Label(d, IDC_STD_STATUS)));
        QVERIFY(!OkEnabled(d));
    });
}

// At 1 lane no timing fits 1920 x 1080 at 60 fps: the refusal ends with its
// way out (the data rate or lane count that would carry it), and the status
// line wraps so that all of it shows at the dialog's default size.
void TestStandardTimingDialog::fitRefusalShowsItsWayOut() {
    Opened o;
    o.page.page.Combo(IDC_LANE_COUNT)->SetCurSel(0);
    emit o.page.page.Combo(IDC_LANE_COUNT)->picked(0);
    Open(o, [&](StandardTimingDlg& d) {
        PickSource(d, StandardTimingDlg::kFit);
        Type(d, IDC_STD_WIDTH, QStringLiteral("1920"));
        Type(d, IDC_STD_HEIGHT, QStringLiteral("1080"));
        Type(d, IDC_STD_FPS, QStringLiteral("60"));
        QCOMPARE(ShownCount(d), 0);
        auto* status = qobject_cast<QLabel*>(d.GetDlgItem(IDC_STD_STATUS));
        QVERIFY2(status->text().startsWith(QStringLiteral("No timing fits: ")), qPrintable(status->text()));
        QVERIFY2(status->text().contains(QRegularExpression(QStringLiteral("needs \\d+ Mbps or \\d+ lanes\\.$"))),
                 qPrintable(status->text()));
        QVERIFY(status->wordWrap());
        QApplication::processEvents();
        QVERIFY2(status->heightForWidth(status->width()) <= status->height(),
                 qPrintable(QStringLiteral("needs %1 px, has %2")
                                .arg(status->heightForWidth(status->width()))
                                .arg(status->height())));
        QVERIFY(status->geometry().right() <= d.rect().right() && status->geometry().bottom() <= d.rect().bottom());
    });
}

void TestStandardTimingDialog::linesText_data() {
    QTest::addColumn<double>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1125.0 << "1125";
    QTest::newRow("a fraction") << 1234.125 << "1234.1";
    QTest::newRow("just under whole") << 1124.96 << "1125.0";
}

void TestStandardTimingDialog::linesText() {
    QFETCH(double, lines);
    QFETCH(QString, text);
    QCOMPARE(LinesText(lines), text);
}

// CVT and GTF for a size and rate typed in: the one timing as a row (greyed
// with its reason when the device cannot make its clock), no row and the
// formula's reason when it gives none, and OK takes a makeable one.
void TestStandardTimingDialog::formulaGivesOneTiming() {
    Opened o;
    Open(
        o,
        [&](StandardTimingDlg& d) {
            PickSource(d, StandardTimingDlg::kFormula);
            QVERIFY(d.GetDlgItem(IDC_STD_FORMULA)->isVisible() && d.GetDlgItem(IDC_STD_WIDTH)->isVisible());
            QVERIFY(!d.GetDlgItem(IDC_STD_LOAD_LIMIT)->isVisible() && !d.GetDlgItem(IDC_STD_FILTER)->isVisible());
            Type(d, IDC_STD_WIDTH, QStringLiteral("1920"));
            Type(d, IDC_STD_HEIGHT, QStringLiteral("1080"));
            Type(d, IDC_STD_FPS, QStringLiteral("60"));
            // CVT's 173 MHz is 86.5 MHz of PCLK in YUV, not a device clock.
            QCOMPARE(RowOf(d, QStringLiteral("CVT")).mid(1, 4),
                     (QStringList{"1920x1080p60", "-", "173 MHz", "86.5 MHz"}));
            QCOMPARE(List(d)->GetCurSel(), 0);
            QVERIFY2(Label(d, IDC_STD_STATUS)
                         .startsWith(QStringLiteral("The device cannot make CVT 1920x1080p60: PCLK 86.5 MHz")),
                     qPrintable(Label(d, IDC_STD_STATUS)));
            QVERIFY(!OkEnabled(d));
            PickFormula(d, StandardTimingDlg::kGtf);
            Type(d, IDC_STD_WIDTH, QStringLiteral("1280"));
            Type(d, IDC_STD_HEIGHT, QStringLiteral("960"));
            Type(d, IDC_STD_FPS, QStringLiteral("75"));
            QCOMPARE(RowOf(d, QStringLiteral("GTF")).mid(1, 3), (QStringList{"1280x960p75", "-", "129.859 MHz"}));

            // A width that is not whole cells: CVT-RB refuses, CVT-RB2 takes it.
            PickFormula(d, StandardTimingDlg::kCvtRb);
            Type(d, IDC_STD_WIDTH, QStringLiteral("1921"));
            QCOMPARE(ShownCount(d), 0);
            QCOMPARE(Label(d, IDC_STD_STATUS),
                     QStringLiteral("CVT-RB gives no timing: width 1921 is not a multiple of 8: CVT-RB counts the line "
                                    "in cells of 8 pixels (1920 and 1928 are; CVT-RB2 takes any width)"));
            QVERIFY(!OkEnabled(d));
            PickFormula(d, StandardTimingDlg::kCvtRb2);
            QCOMPARE(RowOf(d, QStringLiteral("CVT-RB2")).value(1), QStringLiteral("1921x960p75"));
            // The formula gives a timing; the device cannot make an odd width
            // at 2 pixels per PCLK, and the status line says so.
            QCOMPARE(Label(d, IDC_STD_STATUS),
                     QStringLiteral("The device cannot make CVT-RB2 1921x960p75: horizontal active 1921 is not a whole "
                                    "number of PCLK at 2 pixels per PCLK (YUV4:2:2 8bit)"));

            // CVT-RB at 1600 x 1200, 50 Hz: 108 MHz, a 54 MHz PCLK; selected, OK.
            PickFormula(d, StandardTimingDlg::kCvtRb);
            Type(d, IDC_STD_WIDTH, QStringLiteral("1600"));
            Type(d, IDC_STD_HEIGHT, QStringLiteral("1200"));
            Type(d, IDC_STD_FPS, QStringLiteral("50"));
            QCOMPARE(RowOf(d, QStringLiteral("CVT-RB")).mid(1, 4),
                     (QStringList{"1600x1200p50", "-", "108 MHz", "54 MHz"}));
            QCOMPARE(List(d)->GetCurSel(), 0);
            QVERIFY(OkEnabled(d));
            QTest::keyClick(d.GetDlgItem(tk::IDOK), Qt::Key_Space);
        },
        std::nullopt);
    // Totals 1760 x 1229 at 2 pixels per PCLK: lines of 880 PCLK.
    const sQIVSettingInfo2& r = o.page.record();
    QCOMPARE(r.dPclkMHz, 54.0);
    QCOMPARE(r.nHSPR, 1229);
    QCOMPARE(r.nDEPP, 800);
    QCOMPARE(r.nDEPR, 1200);
    QCOMPARE(r.nFrameHeight, 1229 * 880);
}

QTEST_MAIN(TestStandardTimingDialog)
#include "tst_standardtimingdialog.moc"

// With a receiver chosen on the settings page (a user's profile taking lines
// of at most 1920 pixels), the rows it refuses give its reason as their
// verdict, "Show only ..." hides them and says so, the preview carries its
// verdict, and the fit keeps to its limits.
void TestStandardTimingDialog::withTheReceiverChosen() {
    ConfigHome config;
    QVERIFY(config.WriteProfile(QStringLiteral("narrow.toml"),
                                "id = \"narrow\"\nname = \"Narrow RX\"\nsource = \"a test\"\nwidth = [1, 1920]\n"));
    config.Choose(QStringLiteral("narrow"));
    Opened o;
    QCOMPARE(o.page.page.GetDlgItemText(IDC_LINK_RECEIVER), QStringLiteral("Narrow RX (narrow) (yours)"));
    Open(o, [&](StandardTimingDlg& d) {
        QCOMPARE(d.GetDlgItemText(IDC_STD_MAKEABLE_ONLY),
                 QStringLiteral("Show only what the device &can make and Narrow RX takes"));
        // VIC 97 (3840x2160p60) is made by the device but is too wide for
        // the receiver; VIC 16 is not.
        const QString refused = RowOf(d, QStringLiteral("VIC 97")).value(TimingListModel::kVerdict);
        QVERIFY2(refused.startsWith(QStringLiteral("Narrow RX refuses: ")) && refused.contains(QStringLiteral("3840")),
                 qPrintable(refused));
        QVERIFY(!RowOf(d, QStringLiteral("VIC 16")).value(TimingListModel::kVerdict).contains(QStringLiteral("refuses")));
        // The row reads aloud with the refusal too; it can still be taken.
        QVERIFY(Pick(d, QStringLiteral("VIC 97")));
        QVERIFY(List(d)->currentIndex().siblingAtColumn(0).data(Qt::AccessibleTextRole).toString().endsWith(refused));
        QVERIFY(OkEnabled(d));
        QVERIFY2(d.Preview()->accessibleDescription().contains(QStringLiteral("Receiver Narrow RX: refuses (1 finding).")),
                 qPrintable(d.Preview()->accessibleDescription()));

        d.Check(IDC_STD_MAKEABLE_ONLY)->click();
        QVERIFY(RowOf(d, QStringLiteral("VIC 97")).isEmpty());
        QVERIFY(!RowOf(d, QStringLiteral("VIC 16")).isEmpty());
        QVERIFY(RowOf(d, QStringLiteral("VIC 90")).isEmpty());  // the device cannot make it
        d.Check(IDC_STD_MAKEABLE_ONLY)->click();
        QVERIFY(!RowOf(d, QStringLiteral("VIC 97")).isEmpty());

        // The fit refuses a picture wider than the receiver takes, whatever
        // the timing, and fits one it takes.
        PickSource(d, StandardTimingDlg::kFit);
        Type(d, IDC_STD_WIDTH, QStringLiteral("2560"));
        Type(d, IDC_STD_HEIGHT, QStringLiteral("1080"));
        Type(d, IDC_STD_FPS, QStringLiteral("30"));
        QCOMPARE(ShownCount(d), 0);
        QVERIFY2(Label(d, IDC_STD_STATUS).startsWith(QStringLiteral("No timing fits: ")) &&
                     Label(d, IDC_STD_STATUS).contains(QStringLiteral("Narrow RX")),
                 qPrintable(Label(d, IDC_STD_STATUS)));
        Type(d, IDC_STD_WIDTH, QStringLiteral("1920"));
        QCOMPARE(ShownCount(d), 1);
        QCOMPARE(Cell(d, 0, TimingListModel::kVerdict), QStringLiteral("OK"));
    });
}
