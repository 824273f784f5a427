// Building dialogs from templates: every control of templates 100, 102, 129
// and 131 exists, is of its kind, sits at its converted position, carries the
// name a screen reader reads and the properties the template gives it; the
// settings page's keyboard order.
#include "tk_dialog.h"
#include "tk_template.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <memory>

namespace {

const QList<int> kTemplates{100, 102, 129, 131};

// The page's keyboard order.
const QList<int> kPageTabOrder{1062, 1063, 1064, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212,
                               1057, 1058, 1179, 1054, 1178, 1080, 1053, 1072, 1128, 1129, 1130, 1131};

// Builds a dialog from its template the way the program does: a page as a
// child of a host window, the others as windows of their own.
struct Built {
    std::unique_ptr<QWidget> host;
    tk::Dialog* dialog = nullptr;
    std::unique_ptr<tk::Dialog> window;
};

Built Build(int id) {
    Built b;
    if (tk::Template(id).style.contains(QStringLiteral("child"))) {
        b.host = std::make_unique<QWidget>();
        b.dialog = new tk::Dialog(id);
        b.dialog->Create(b.host.get());
    } else {
        b.window = std::make_unique<tk::Dialog>(id);
        b.window->Create(nullptr);
        b.dialog = b.window.get();
    }
    return b;
}

tk::BaseUnits UnitsOf(const QWidget& dialog) {
    const QFontMetrics fm(dialog.font());
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.ascent() + fm.descent()};
}

bool IsKind(const QWidget* w, const QString& kind) {
    if (kind == QLatin1String("edit")) return qobject_cast<const tk::EditBox*>(w);
    if (kind == QLatin1String("combo")) return qobject_cast<const tk::ComboBox*>(w);
    if (kind == QLatin1String("check")) return qobject_cast<const tk::CheckBox*>(w);
    if (kind == QLatin1String("bar")) return qobject_cast<const tk::LevelBar*>(w);
    if (kind == QLatin1String("button") || kind == QLatin1String("defbutton")) {
        auto* button = qobject_cast<const QPushButton*>(w);
        return button && button->isDefault() == (kind == QLatin1String("defbutton"));
    }
    if (kind == QLatin1String("label")) return qobject_cast<const QLabel*>(w);
    if (kind == QLatin1String("group")) return qobject_cast<const QGroupBox*>(w);
    if (kind == QLatin1String("tab")) return qobject_cast<const tk::TabControl*>(w);
    if (kind == QLatin1String("icon")) {
        auto* label = qobject_cast<const QLabel*>(w);
        return label && !label->pixmap().isNull();
    }
    return false;
}

QString TextOf(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    return {};
}

// The geometry the template asks for; a combo's template height includes its
// dropped-down list, so only x, y and width are compared for combos.
bool AtPosition(const QWidget* w, const tk::ControlTemplate& ct, tk::BaseUnits units) {
    const QRect expected = tk::DluToPixels(ct.rect, units);
    const QRect actual = w->geometry();
    if (ct.kind == QLatin1String("combo"))
        return actual.x() == expected.x() && actual.y() == expected.y() && actual.width() == expected.width();
    return actual == expected;
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Ids of the focusable widgets met when walking the focus chain from `start`
// once round, as the Tab key visits them.
QList<int> TabWalk(const tk::Dialog& dialog, QWidget* start) {
    QHash<QWidget*, int> ids;
    for (const tk::ControlTemplate& ct : tk::Template(dialog.TemplateId()).controls)
        if (ct.id >= 0) ids.insert(dialog.GetDlgItem(ct.id), ct.id);
    QList<int> order;
    QWidget* w = start;
    do {
        const bool tabStop = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
                             dialog.isAncestorOf(w) && w->isVisibleTo(&dialog);
        if (tabStop) order << ids.value(w, -1);
        w = w->nextInFocusChain();
    } while (w != start && order.size() <= 100);
    return order;
}

}  // namespace

class TestTemplates : public QObject {
    Q_OBJECT

private slots:
    void everyControlAtItsPosition_data();
    void everyControlAtItsPosition();
    void dialogSize_data();
    void dialogSize();
    void dialogFontIsTheTemplatesFont();
    void accessibleNames_data();
    void accessibleNames();
    void labelsNameTheirControls_data();
    void labelsNameTheirControls();
    void pageTabOrder();
    void pageTabKeyWalk();
    void mainDialogTabStops();
    void pageEditBoxes();
    void pageLists();
    void pageFixedListEntries_data();
    void pageFixedListEntries();
    void captions();
};

void TestTemplates::everyControlAtItsPosition_data() {
    QTest::addColumn<int>("templateId");
    for (int id : kTemplates) QTest::newRow(qPrintable(QString::number(id))) << id;
}

void TestTemplates::everyControlAtItsPosition() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    const tk::BaseUnits units = UnitsOf(*b.dialog);
    const tk::BaseUnits used = tk::BaseUnitsOf(b.dialog->font());
    QCOMPARE(used.cx, units.cx);
    QCOMPARE(used.cy, units.cy);

    QSet<QWidget*> matched;
    int withId = 0;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        const QString what = QStringLiteral("%1 %2 \"%3\" at %4,%5")
                                 .arg(ct.kind)
                                 .arg(ct.id)
                                 .arg(ct.text)
                                 .arg(ct.rect.x())
                                 .arg(ct.rect.y());
        if (ct.id >= 0) {
            ++withId;
            QWidget* w = b.dialog->GetDlgItem(ct.id);
            QVERIFY2(w, qPrintable(what + ": no control with this id"));
            QVERIFY2(IsKind(w, ct.kind), qPrintable(what + ": wrong kind"));
            QVERIFY2(AtPosition(w, ct, units),
                     qPrintable(what + QStringLiteral(": at %1,%2 %3x%4")
                                           .arg(w->x())
                                           .arg(w->y())
                                           .arg(w->width())
                                           .arg(w->height())));
            QCOMPARE(w->parentWidget(), b.dialog);
            matched << w;
            continue;
        }
        // Controls without an id: a widget of the kind, with the text, there.
        QWidget* found = nullptr;
        for (QWidget* w : b.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (matched.contains(w) || !IsKind(w, ct.kind) || !AtPosition(w, ct, units)) continue;
            if (ct.kind != QLatin1String("icon") && TextOf(w) != ct.text) continue;
            found = w;
            break;
        }
        QVERIFY2(found, qPrintable(what + ": missing"));
        matched << found;
    }
    QVERIFY(withId > 0);
}

void TestTemplates::dialogSize_data() { everyControlAtItsPosition_data(); }

void TestTemplates::dialogSize() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    QCOMPARE(b.dialog->size(), tk::DluToPixels(tk::Template(templateId).size, UnitsOf(*b.dialog)));
}

void TestTemplates::dialogFontIsTheTemplatesFont() {
    for (int id : kTemplates) {
        Built b = Build(id);
        QCOMPARE(b.dialog->font(), tk::TemplateFont(tk::Template(id)));
    }
}

void TestTemplates::accessibleNames_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QString>("name");
    const auto row = [](int tmpl, int id, const char* name) {
        QTest::newRow(qPrintable(QStringLiteral("%1/%2 %3").arg(tmpl).arg(id).arg(name)))
            << tmpl << id << QString::fromUtf8(name);
    };
    // The page: inputs take their label's text without the colon; the byte
    // swap list, which has no label, its frame's caption.
    row(129, 1062, "Frame Width");
    row(129, 1063, "Frame Height");
    row(129, 1064, "FPS");
    row(129, 1203, "VSSP");
    row(129, 1204, "VSPP");
    row(129, 1205, "HSSP");
    row(129, 1206, "HSPP");
    row(129, 1207, "HSIP");
    row(129, 1208, "HSPR");
    row(129, 1209, "DESP");
    row(129, 1210, "DEPP");
    row(129, 1211, "DEIP");
    row(129, 1212, "DEPR");
    row(129, 1057, "Width");
    row(129, 1058, "Height");
    row(129, 1179, "Pixel Format");
    row(129, 1054, "Parallel PCLK");
    row(129, 1178, "Lane Count");
    row(129, 1053, "Data Rate");
    row(129, 1128, "Mode");
    row(129, 1129, "Polarity");
    row(129, 1130, "Stretch");
    row(129, 1131, "Byte Swap");
    // Buttons and check boxes: the caption without its mnemonic.
    row(129, 1080, "Continuous Clock");
    row(129, 1072, "Easy Timing Generator...");
    row(102, 1025, "Apply");
    row(102, 4, "RESTORE SET");
    row(102, 3, "SAVE SET");
    row(100, 1, "OK");
    row(131, 1081, "Width");
    row(131, 1082, "Height");
    row(131, 1179, "Pixel Format");
    row(131, 1084, "Frame Rate");
    row(131, 1085, "V-Blank");
    row(131, 1000, "Separate HS/DE");
    row(131, 1, "OK");
    row(131, 2, "Cancel");
}

void TestTemplates::accessibleNames() {
    QFETCH(int, templateId);
    QFETCH(int, controlId);
    QFETCH(QString, name);
    Built b = Build(templateId);
    QWidget* w = b.dialog->GetDlgItem(controlId);
    QVERIFY(w);
    QCOMPARE(w->accessibleName(), name);
    QCOMPARE(AccessibleName(w), name);
    QCOMPARE(b.dialog->ControlName(controlId), name);
}

void TestTemplates::labelsNameTheirControls_data() {
    QTest::addColumn<int>("templateId");
    for (int id : kTemplates) QTest::newRow(qPrintable(QString::number(id))) << id;
}

// Every label that the template ties to a control has that control as its
// buddy, so that a screen reader and the label's mnemonic both find it.
void TestTemplates::labelsNameTheirControls() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    const tk::BaseUnits units = UnitsOf(*b.dialog);
    int buddies = 0;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind != QLatin1String("label") || ct.buddy < 0) continue;
        QLabel* label = nullptr;
        for (QLabel* l : b.dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->text() == ct.text && AtPosition(l, ct, units)) label = l;
        QVERIFY2(label, qPrintable(ct.text));
        QVERIFY2(label->buddy() == b.dialog->GetDlgItem(ct.buddy), qPrintable(ct.text));
        ++buddies;
    }
    if (templateId == 129) QCOMPARE(buddies, 22);
}

void TestTemplates::pageTabOrder() {
    Built b = Build(129);
    QCOMPARE(TabWalk(*b.dialog, b.dialog->GetDlgItem(1062)), kPageTabOrder);
}

// The same order with the real Tab key, focus moving from control to control.
void TestTemplates::pageTabKeyWalk() {
    Built b = Build(129);
    b.host->show();
    b.dialog->show();
    b.host->activateWindow();
    if (!QTest::qWaitForWindowActive(b.host.get())) QSKIP("the platform does not activate windows");
    b.dialog->GetDlgItem(1062)->setFocus(Qt::TabFocusReason);
    QList<int> order;
    QHash<QWidget*, int> ids;
    for (int id : kPageTabOrder) ids.insert(b.dialog->GetDlgItem(id), id);
    for (int i = 0; i < kPageTabOrder.size(); ++i) {
        order << ids.value(QApplication::focusWidget(), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, kPageTabOrder);
    QCOMPARE(QApplication::focusWidget(), b.dialog->GetDlgItem(1062));
}

// The main dialog's tab stops are its three buttons; the tab control is not
// one (nor is its row of tabs).
void TestTemplates::mainDialogTabStops() {
    Built b = Build(102);
    QCOMPARE(TabWalk(*b.dialog, b.dialog->GetDlgItem(1025)), (QList<int>{1025, 4, 3}));
    auto* tabs = qobject_cast<tk::TabControl*>(b.dialog->GetDlgItem(1137));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabBar()->focusPolicy() & Qt::TabFocus, Qt::NoFocus);
}

void TestTemplates::pageEditBoxes() {
    Built b = Build(129);
    const QSet<int> readOnly{1057, 1058, 1062, 1063, 1064};
    int edits = 0;
    for (const tk::ControlTemplate& ct : tk::Template(129).controls) {
        if (ct.kind != QLatin1String("edit")) continue;
        ++edits;
        tk::EditBox* edit = b.dialog->Edit(ct.id);
        QVERIFY(edit);
        QCOMPARE(edit->isReadOnly(), readOnly.contains(ct.id));
        QVERIFY2(edit->alignment() & Qt::AlignRight, qPrintable(QString::number(ct.id)));
        QVERIFY(edit->hasFrame());
        QVERIFY(!edit->validator());
        QVERIFY(edit->inputMask().isEmpty());
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QVERIFY2(edit->text().isEmpty(), qPrintable(QString::number(ct.id)));
    }
    QCOMPARE(edits, 15);
}

void TestTemplates::pageLists() {
    Built b = Build(129);
    int lists = 0;
    for (const tk::ControlTemplate& ct : tk::Template(129).controls) {
        if (ct.kind != QLatin1String("combo")) continue;
        ++lists;
        tk::ComboBox* combo = b.dialog->Combo(ct.id);
        QVERIFY(combo);
        QVERIFY2(!combo->isEditable(), qPrintable(QString::number(ct.id)));
        QCOMPARE(combo->GetCurSel(), -1);
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    }
    QCOMPARE(lists, 8);
}

void TestTemplates::pageFixedListEntries_data() {
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("1178 Lane Count") << 1178 << QStringList{"1", "2", "3", "4"};
    QTest::newRow("1128 Mode") << 1128 << QStringList{"Invalid", "Start", "Frame", "Start/Stop"};
    QTest::newRow("1129 Polarity") << 1129 << QStringList{"H Level", "L Level", "Pos Edge", "Neg Edge"};
    QTest::newRow("1130 Stretch") << 1130 << QStringList{"None", "Line", "Frame", "Line+Frame"};
    QTest::newRow("1131 Byte Swap") << 1131
                                    << QStringList{"D3,D2,D1,D0", "D2,D3,D1,D0", "D1,D0,D3,D2", "D0,D1,D2,D3"};
    QTest::newRow("1179 Pixel Format") << 1179 << QStringList{"YUV"};
    QTest::newRow("1053 Data Rate") << 1053 << QStringList{"400", "800"};
    QTest::newRow("1054 Parallel PCLK") << 1054 << QStringList{};
}

void TestTemplates::pageFixedListEntries() {
    QFETCH(int, controlId);
    QFETCH(QStringList, entries);
    Built b = Build(129);
    tk::ComboBox* combo = b.dialog->Combo(controlId);
    QVERIFY(combo);
    QStringList actual;
    for (int i = 0; i < combo->GetCount(); ++i) actual << combo->GetLBText(i);
    QCOMPARE(actual, entries);
}

void TestTemplates::captions() {
    Built main = Build(102);
    QCOMPARE(main.dialog->windowTitle(), QStringLiteral("Orvane"));
    auto* apply = qobject_cast<QPushButton*>(main.dialog->GetDlgItem(1025));
    QVERIFY(apply);
    QCOMPARE(apply->text(), QStringLiteral("&Apply"));
    QVERIFY(apply->isDefault());
    QCOMPARE(main.dialog->GetDlgItemText(4), QStringLiteral("&RESTORE SET"));
    QCOMPARE(main.dialog->GetDlgItemText(3), QStringLiteral("&SAVE SET"));
    QVERIFY(!main.dialog->GetDlgItem(tk::IDOK));
    QVERIFY(!main.dialog->GetDlgItem(tk::IDCANCEL));
    Built about = Build(100);
    QCOMPARE(about.dialog->windowTitle(), QString::fromUtf8("バージョン情報 Orvane"));
    QCOMPARE(about.dialog->GetDlgItemText(tk::IDOK), QStringLiteral("OK"));
    QVERIFY(qobject_cast<QPushButton*>(about.dialog->GetDlgItem(tk::IDOK))->isDefault());
    QStringList texts;
    for (QLabel* l : about.dialog->findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("Orvane, Version 1.0")));
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
