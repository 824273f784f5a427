// Every input of the main dialog (with its settings page), of the easy timing
// generator and of the Standard Timing dialog has a name a screen reader reads
// and a tooltip that says what the value is; labelled inputs are their label's
// buddy. In every dialog of the program each mnemonic (Alt+letter) names one
// control.
#include "COrvaneDlg.h"
#include "ScriptedServices.h"
#include "TestFiles.h"
#include "MIPITimingGeneratorDlg.h"
#include "SettingMIPIAdvDlg.h"
#include "StandardTimingDlg.h"
#include "resource.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

using namespace testsupport;

namespace {

// The inputs a person can reach: boxes, lists, check boxes and buttons.
QList<QWidget*> Inputs(QWidget& root) {
    QList<QWidget*> inputs;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Parts of compound widgets (a list's line edit, the tab row's scroll
        // arrows) are named by their owner.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (qobject_cast<QTabBar*>(w->parentWidget())) continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w))
            inputs << w;
    }
    return inputs;
}

QString Describe(QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName());
}

void CheckInputs(QWidget& root, int expectedAtLeast) {
    const QList<QWidget*> inputs = Inputs(root);
    QVERIFY2(inputs.size() >= expectedAtLeast, qPrintable(QString::number(inputs.size())));
    QHash<QWidget*, QLabel*> buddyOf;
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->buddy()) buddyOf.insert(label->buddy(), label);
    for (QWidget* w : inputs) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(Describe(w)));
        // Qt reads a drop-down list's current entry as its accessible name
        // once one is selected; every other input reads its own name.
        if (!qobject_cast<QComboBox*>(w)) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(a && a->text(QAccessible::Name) == w->accessibleName(), qPrintable(Describe(w)));
        }
        QVERIFY2(!w->toolTip().isEmpty(), qPrintable(Describe(w) + " has no tooltip"));
        if (QLabel* label = buddyOf.value(w)) {
            QString text = label->text().remove(QLatin1Char('&')).trimmed();
            if (text.endsWith(QLatin1Char(':'))) text.chop(1);
            QCOMPARE(w->accessibleName(), text);
        }
    }
}

// The mnemonic of a control's text: the letter after a single '&' ("&&" is
// an ampersand), lower case; none when the text has none.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// The mnemonics of the controls that belong to `root` itself (not to a page
// of its own inside it), each with the text it comes from: buttons and check
// boxes, labels that name a control, group boxes, tabs.
QMultiHash<QChar, QString> MnemonicsOf(QWidget& root) {
    QMultiHash<QChar, QString> found;
    const auto add = [&](const QString& text) {
        if (const QChar m = Mnemonic(text); !m.isNull()) found.insert(m, text);
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        QWidget* owner = w->parentWidget();
        while (owner && !qobject_cast<tk::Dialog*>(owner)) owner = owner->parentWidget();
        if (owner != &root) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) add(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(group->title());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    }
    return found;
}

// Every mnemonic of the dialog names one control, hidden ones included (the
// Standard Timing dialog shows some controls only for some sources); a page
// inside the dialog is checked together with the dialog's own controls.
void CheckMnemonics(tk::Dialog& dialog) {
    QList<QMultiHash<QChar, QString>> scopes;
    const QMultiHash<QChar, QString> own = MnemonicsOf(dialog);
    scopes << own;
    for (tk::Dialog* page : dialog.findChildren<tk::Dialog*>()) {
        QMultiHash<QChar, QString> both = own;
        both.unite(MnemonicsOf(*page));
        scopes << both;
    }
    for (const auto& scope : scopes)
        for (const QChar m : scope.uniqueKeys())
            QVERIFY2(scope.count(m) == 1, qPrintable(QStringLiteral("%1: Alt+%2 means %3")
                                                         .arg(dialog.windowTitle(), m, QStringList(scope.values(m)).join(" and "))));
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void mainDialogAndPage() {
        SettingsFile file;
        QVERIFY(file.Written());
        ScriptedServices script;
        bool checked = false;
        script.runs.insert(IDD_ORVANE_DIALOG, {[&](tk::Dialog& dialog) {
                                                   // 3 buttons + 10 timing + 5 read-only boxes + 8 lists
                                                   // + check box + generator button
                                                   CheckInputs(dialog, 28);
                                                   checked = true;
                                               },
                                               false, tk::IDCANCEL});
        COrvaneDlg dlg(file.local, file.local);
        dlg.DoModal();
        QVERIFY(checked);
    }

    void timingGenerator() {
        ScriptedServices script;
        bool checked = false;
        script.runs.insert(IDD_MIPI_TIMING_GENERATOR, {[&](tk::Dialog& dialog) {
                                                           // 4 boxes, the list, the check box, OK, Cancel
                                                           CheckInputs(dialog, 8);
                                                           QCOMPARE(dialog.GetDlgItem(IDC_GEN_WIDTH)->accessibleName(),
                                                                    QStringLiteral("Width"));
                                                           QCOMPARE(dialog.GetDlgItem(IDC_GEN_VBLANK)->accessibleName(),
                                                                    QStringLiteral("V-Blank"));
                                                           checked = true;
                                                       },
                                                       false, tk::IDCANCEL});
        MIPITimingGeneratorDlg dlg;
        dlg.DoModal();
        QVERIFY(checked);
    }

    void standardTimingDialog() {
        ScriptedServices script;
        bool checked = false;
        script.runs.insert(IDD_STANDARD_TIMING, {[&](tk::Dialog& dialog) {
                                                     // 6 boxes, 3 lists, the check box, Open..., OK, Cancel
                                                     CheckInputs(dialog, 13);
                                                     QCOMPARE(dialog.GetDlgItem(IDC_STD_LIST)->accessibleName(),
                                                              QStringLiteral("Timings"));
                                                     checked = true;
                                                 },
                                                 false, tk::IDCANCEL});
        StandardTimingDlg dlg;
        dlg.DoModal();
        QVERIFY(checked);
    }

    // Opens every dialog of the program from the main dialog, as a person
    // would, and walks each one's controls.
    void mnemonicsAreUnique() {
        SettingsFile file;
        QVERIFY(file.Written());
        ScriptedServices script;
        QList<int> checked;
        const auto check = [&](tk::Dialog& dialog) {
            CheckMnemonics(dialog);
            checked << dialog.TemplateId();
        };
        for (int id : {IDD_MIPI_TIMING_GENERATOR, IDD_STANDARD_TIMING, IDD_ABOUTBOX})
            script.runs.insert(id, {check, false, tk::IDCANCEL});
        script.runs.insert(IDD_ORVANE_DIALOG, {[&](tk::Dialog& dialog) {
                                                   check(dialog);
                                                   auto* page = dialog.findChild<SettingMIPIAdvDlg*>();
                                                   QVERIFY(page);
                                                   page->OnBnClickedEasyTimingGenerator();
                                                   page->OnBnClickedStandardTiming();
                                                   dialog.OnSysCommand(IDM_ABOUTBOX, 0);
                                               },
                                               false, tk::IDCANCEL});
        COrvaneDlg dlg(file.local, file.local);
        dlg.DoModal();
        QCOMPARE(checked, (QList<int>{IDD_ORVANE_DIALOG, IDD_MIPI_TIMING_GENERATOR, IDD_STANDARD_TIMING, IDD_ABOUTBOX}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
