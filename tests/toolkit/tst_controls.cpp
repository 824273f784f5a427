// The controls' platform behaviours: the edit box's update notification on
// every change (typed, set, set to the same text; synchronous), the list's
// pick notification for the operator only, "no selection", and selection by
// text.
#include "WheelEvents.h"
#include "resource.h"
#include "tk_controls.h"
#include "tk_dialog.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QSignalSpy>
#include <QtTest>

using testsupport::WheelDown;

namespace {

// Counts notifications and remembers whether each came while a set was still
// running and what the box held at that moment.
struct UpdateProbe {
    explicit UpdateProbe(tk::EditBox& edit) : box(edit) {
        QObject::connect(&box, &tk::EditBox::updated, [this] {
            ++count;
            if (insideSet) ++countInsideSet;
            texts << box.Text();
        });
    }
    void Set(const QString& text) {
        insideSet = true;
        box.SetText(text);
        insideSet = false;
    }
    tk::EditBox& box;
    bool insideSet = false;
    int count = 0;
    int countInsideSet = 0;
    QStringList texts;
};

QStringList Entries(const tk::ComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.GetCount(); ++i) out << combo.GetLBText(i);
    return out;
}

// A window that counts the wheel events its children pass on.
class WheelSink : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

}  // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void editNotifiesOnProgrammaticSet();
    void editNotifiesOnSameText();
    void editNotifiesOnEmptyToEmpty();
    void editNotifiesOnTypedText();
    void editNotifiesOnTypedSameCharacter();
    void editNotifiesOnDelete();
    void editNotificationMayNest();
    void readOnlyEditStillNotifiesOnSet();
    void dialogSetDlgItemTextNotifies();

    void listPickNotifiesWithKeyboard();
    void listPickNotifiesFromPopup();
    void listSelectionByProgramIsSilent();
    void listWheel_data();
    void listWheel();
    void setCurSel_data();
    void setCurSel();
    void selectString_data();
    void selectString();
    void selectStringNoMatchClearsSelection();
    void selectStringOnEmptyList();
    void addAndInsertKeepOrder();
    void resetContentLeavesNoSelection();

    void tabControlKeepsSelectionForUnknownIndex();
    void tabControlDisplayRectIsInsideTheFrame();
};

// --- edit box ---------------------------------------------------------------

void TestControls::editNotifiesOnProgrammaticSet() {
    tk::EditBox edit;
    UpdateProbe probe(edit);
    probe.Set(QStringLiteral("45"));
    QCOMPARE(probe.count, 1);
    QCOMPARE(probe.countInsideSet, 1);
    QCOMPARE(probe.texts, QStringList{QStringLiteral("45")});
    probe.Set(QStringLiteral("4949954"));
    QCOMPARE(probe.countInsideSet, 2);
    QCOMPARE(probe.texts.last(), QStringLiteral("4949954"));
}

void TestControls::editNotifiesOnSameText() {
    tk::EditBox edit;
    edit.SetText(QStringLiteral("1080"));
    UpdateProbe probe(edit);
    probe.Set(QStringLiteral("1080"));
    QCOMPARE(probe.count, 1);
    QCOMPARE(probe.countInsideSet, 1);
    probe.Set(QStringLiteral("1080"));
    QCOMPARE(probe.countInsideSet, 2);
}

void TestControls::editNotifiesOnEmptyToEmpty() {
    tk::EditBox edit;
    UpdateProbe probe(edit);
    probe.Set(QString());
    QCOMPARE(probe.countInsideSet, 1);
    probe.Set(QStringLiteral(""));
    QCOMPARE(probe.countInsideSet, 2);
}

void TestControls::editNotifiesOnTypedText() {
    tk::EditBox edit;
    UpdateProbe probe(edit);
    QTest::keyClicks(&edit, QStringLiteral("123"));
    QCOMPARE(edit.Text(), QStringLiteral("123"));
    QCOMPARE(probe.count, 3);
    QCOMPARE(probe.texts, (QStringList{"1", "12", "123"}));
    QCOMPARE(probe.countInsideSet, 0);
}

// Typing over a selection with the character it holds leaves the text as it
// was; the platform's edit box still reports the edit.
void TestControls::editNotifiesOnTypedSameCharacter() {
    tk::EditBox edit;
    edit.SetText(QStringLiteral("5"));
    edit.selectAll();
    UpdateProbe probe(edit);
    QTest::keyClick(&edit, Qt::Key_5);
    QCOMPARE(edit.Text(), QStringLiteral("5"));
    QCOMPARE(probe.count, 1);
}

void TestControls::editNotifiesOnDelete() {
    tk::EditBox edit;
    edit.SetText(QStringLiteral("64"));
    edit.end(false);
    UpdateProbe probe(edit);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.Text(), QStringLiteral("6"));
    QCOMPARE(probe.count, 1);
    // Backspace in an empty box changes nothing and reports nothing.
    edit.SetText(QString());
    const int before = probe.count;
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(probe.count, before);
}

// A handler that sets another box runs that box's notification before its
// own set returns (the page's DEPP -> Width mirror relies on it).
void TestControls::editNotificationMayNest() {
    tk::EditBox depp;
    tk::EditBox width;
    QStringList events;
    QObject::connect(&width, &tk::EditBox::updated, [&] { events << "width " + width.Text(); });
    QObject::connect(&depp, &tk::EditBox::updated, [&] {
        events << "depp " + depp.Text();
        width.SetText(depp.Text());
        events << "depp done";
    });
    depp.SetText(QStringLiteral("960"));
    QCOMPARE(events, (QStringList{"depp 960", "width 960", "depp done"}));
}

void TestControls::readOnlyEditStillNotifiesOnSet() {
    tk::EditBox edit;
    edit.setReadOnly(true);
    UpdateProbe probe(edit);
    probe.Set(QStringLiteral("4564"));
    probe.Set(QStringLiteral("4564"));
    QCOMPARE(probe.countInsideSet, 2);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    QCOMPARE(edit.Text(), QStringLiteral("4564"));
    QCOMPARE(probe.count, 2);
}

void TestControls::dialogSetDlgItemTextNotifies() {
    QWidget host;
    tk::Dialog page(IDD_SETTING_MIPI_ADV);
    page.Create(&host);
    tk::EditBox* edit = page.Edit(IDC_VSSP);
    QVERIFY(edit);
    UpdateProbe probe(*edit);
    probe.insideSet = true;
    page.SetDlgItemText(IDC_VSSP, QStringLiteral("45"));
    page.SetDlgItemText(IDC_VSSP, QStringLiteral("45"));
    page.SetDlgItemInt(IDC_VSSP, 45);
    page.SetDlgItemInt(IDC_VSSP, -7);
    probe.insideSet = false;
    QCOMPARE(probe.countInsideSet, 4);
    QCOMPARE(page.GetDlgItemText(IDC_VSSP), QStringLiteral("-7"));
    QCOMPARE(page.GetDlgItemInt(IDC_VSSP), -7);
}

// --- lists ------------------------------------------------------------------

void TestControls::listPickNotifiesWithKeyboard() {
    tk::ComboBox combo;
    combo.addItems({"Invalid", "Start", "Frame", "Start/Stop"});
    combo.SetCurSel(0);
    QSignalSpy picked(&combo, &tk::ComboBox::picked);
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.GetCurSel(), 1);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 1);
    QTest::keyClick(&combo, Qt::Key_End);
    QCOMPARE(combo.GetCurSel(), 3);
    QCOMPARE(picked.count(), 2);
}

// The operator opens the list and clicks an entry.
void TestControls::listPickNotifiesFromPopup() {
    QWidget window;
    auto* combo = new tk::ComboBox(&window);
    combo->addItems({"H Level", "L Level", "Pos Edge", "Neg Edge"});
    combo->SetCurSel(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy picked(combo, &tk::ComboBox::picked);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex index = view->model()->index(2, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 2);
    QCOMPARE(combo->GetCurSel(), 2);
}

void TestControls::listSelectionByProgramIsSilent() {
    tk::ComboBox combo;
    combo.addItems({"None", "Line", "Frame", "Line+Frame"});
    QSignalSpy picked(&combo, &tk::ComboBox::picked);
    combo.SetCurSel(2);
    combo.SetCurSel(-1);
    combo.SetCurSel(9);
    combo.SelectString(QStringLiteral("line"));
    combo.SelectString(QStringLiteral("nothing"));
    combo.AddString(QStringLiteral("Extra"));
    combo.InsertString(0, QStringLiteral("First"));
    combo.ResetContent();
    QCOMPARE(picked.count(), 0);
}

void TestControls::listWheel_data() {
    QTest::addColumn<bool>("clickFirst");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("picks");
    QTest::addColumn<int>("passedOn");
    QTest::newRow("without the focus: passed to the parent") << false << 0 << 0 << 1;
    QTest::newRow("focused by a click: next entry") << true << 1 << 1 << 0;
}

// A pointer rolling past a list must not change the setting: the wheel picks
// only in the list that has the keyboard focus, and a wheel does not give it
// the focus. A click does.
void TestControls::listWheel() {
    QFETCH(bool, clickFirst);
    QFETCH(int, selected);
    QFETCH(int, picks);
    QFETCH(int, passedOn);
    WheelSink window;
    auto* edit = new QLineEdit(&window);
    auto* combo = new tk::ComboBox(&window);
    combo->addItems({"YUV4:2:2 8bit", "RGB888", "Raw10", "Raw12"});
    combo->SetCurSel(0);
    combo->move(0, 40);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    if (clickFirst) {
        QTest::mouseClick(combo, Qt::LeftButton);
        combo->hidePopup();
        QTRY_VERIFY(combo->hasFocus());
    }
    QSignalSpy picked(combo, &tk::ComboBox::picked);
    WheelDown(combo);
    QCOMPARE(combo->GetCurSel(), selected);
    QCOMPARE(picked.count(), picks);
    QCOMPARE(window.wheels, passedOn);
    QCOMPARE(combo->hasFocus(), clickFirst);
}

void TestControls::setCurSel_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("selected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 3 << 3;
    QTest::newRow("-1 clears") << -1 << -1;
    QTest::newRow("beyond last clears") << 4 << -1;
    QTest::newRow("far beyond clears") << 1000 << -1;
    QTest::newRow("other negative clears") << -5 << -1;
}

void TestControls::setCurSel() {
    QFETCH(int, index);
    QFETCH(int, selected);
    tk::ComboBox combo;
    combo.addItems({"1", "2", "3", "4"});
    combo.SetCurSel(1);
    combo.SetCurSel(index);
    QCOMPARE(combo.GetCurSel(), selected);
    QCOMPARE(combo.currentIndex(), selected);
    if (selected < 0) QVERIFY(combo.currentText().isEmpty());
}

void TestControls::selectString_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    const QStringList clocks{"74.250000", "148.500000", "148.350000", "27.000000"};
    QTest::newRow("exact") << clocks << "148.500000" << 1;
    QTest::newRow("prefix, first match from entry 1") << clocks << "148" << 1;
    QTest::newRow("entry 0 is searched last") << QStringList{"ab1", "x", "ab2"} << "ab" << 2;
    QTest::newRow("entry 0 when nothing after it matches") << QStringList{"ab1", "x", "y"} << "ab" << 0;
    QTest::newRow("entry 0 in a one-entry list") << QStringList{"800.000"} << "800" << 0;
    QTest::newRow("case ignored") << QStringList{"YUV", "Raw10", "RAW12"} << "raw1" << 1;
    QTest::newRow("case ignored, upper text") << QStringList{"yuv", "raw10"} << "RAW" << 1;
    QTest::newRow("prefix only, not inside") << QStringList{"a800", "b800"} << "800" << -1;
    QTest::newRow("longer text than entry") << QStringList{"80", "800"} << "800.000" << -1;
    QTest::newRow("empty text matches entry 1") << QStringList{"a", "b", "c"} << "" << 1;
    QTest::newRow("data rates") << QStringList{"400.000", "800.000", "1000.000"} << "800.000" << 1;
}

void TestControls::selectString() {
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(int, selected);
    tk::ComboBox combo;
    combo.addItems(entries);
    QCOMPARE(combo.SelectString(text), selected);
    QCOMPARE(combo.GetCurSel(), selected);
}

void TestControls::selectStringNoMatchClearsSelection() {
    tk::ComboBox combo;
    combo.addItems({"400.000", "800.000"});
    combo.SetCurSel(1);
    QCOMPARE(combo.SelectString(QStringLiteral("123.000")), -1);
    QCOMPARE(combo.GetCurSel(), -1);
}

void TestControls::selectStringOnEmptyList() {
    tk::ComboBox combo;
    QCOMPARE(combo.SelectString(QStringLiteral("148.500000")), -1);
    QCOMPARE(combo.GetCurSel(), -1);
}

void TestControls::addAndInsertKeepOrder() {
    tk::ComboBox combo;
    QCOMPARE(combo.AddString(QStringLiteral("Raw10")), 0);
    QCOMPARE(combo.AddString(QStringLiteral("RGB888")), 1);
    QCOMPARE(combo.AddString(QStringLiteral("Raw12")), 2);
    QCOMPARE(combo.InsertString(0, QStringLiteral("YUV")), 0);
    QCOMPARE(combo.InsertString(-1, QStringLiteral("Raw8")), 4);
    QCOMPARE(combo.InsertString(2, QStringLiteral("B")), 2);
    QCOMPARE(Entries(combo), (QStringList{"YUV", "Raw10", "B", "RGB888", "Raw12", "Raw8"}));
}

void TestControls::resetContentLeavesNoSelection() {
    tk::ComboBox combo;
    combo.addItems({"YUV"});
    combo.SetCurSel(0);
    combo.ResetContent();
    QCOMPARE(combo.GetCount(), 0);
    QCOMPARE(combo.GetCurSel(), -1);
    combo.AddString(QStringLiteral("YUV4:2:2 8bit"));
    QCOMPARE(combo.GetCurSel(), -1);
}

// --- tab control ------------------------------------------------------------

void TestControls::tabControlKeepsSelectionForUnknownIndex() {
    tk::TabControl tabs;
    QCOMPARE(tabs.GetCurSel(), -1);
    QCOMPARE(tabs.InsertItem(0, QStringLiteral("QIV-MIPI")), 0);
    QCOMPARE(tabs.GetCurSel(), 0);
    for (int index : {5, 1, -1, -100}) {
        tabs.SetCurSel(index);
        QCOMPARE(tabs.GetCurSel(), 0);
    }
}

void TestControls::tabControlDisplayRectIsInsideTheFrame() {
    QWidget window;
    window.resize(600, 700);
    auto* tabs = new tk::TabControl(&window);
    tabs->setGeometry(9, 9, 570, 630);
    tabs->InsertItem(0, QStringLiteral("QIV-MIPI"));
    const QRect before = tabs->DisplayRect();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(tabs->DisplayRect(), before);
    QVERIFY(tabs->geometry().contains(before));
    // Below the row of tabs.
    QVERIFY(before.top() >= tabs->mapTo(&window, tabs->tabBar()->geometry().bottomLeft()).y());
    // Where the tab widget itself puts the page of the tab.
    auto* stack = tabs->findChild<QStackedWidget*>();
    QVERIFY(stack);
    QCOMPARE(QRect(stack->mapTo(&window, QPoint(0, 0)), stack->size()), before);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
