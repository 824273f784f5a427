// Every input of the main dialog (with its settings page) and of the easy
// timing generator has a name a screen reader reads and a tooltip that says
// what the value is; labelled inputs are their label's buddy.
#include "COrvaneDlg.h"
#include "ScriptedServices.h"
#include "TestFiles.h"
#include "MIPITimingGeneratorDlg.h"
#include "SettingMIPIAdvDlg.h"
#include "resource.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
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
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
