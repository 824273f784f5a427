// The receiver in the dialogs, each run with an XDG_CONFIG_HOME of its own
// (a fresh temporary folder): the operator picks a receiver from the
// keyboard, reads its verdict, takes the way out and applies; the settings
// file holds the new lane count and nothing of the receiver, Qt's settings
// file keeps the choice, and the next run shows it again. A remembered
// receiver that no longer loads, and the user's profiles that do not load,
// are said in the receiver's line.
#include "COrvaneDlg.h"
#include "PageTestSupport.h"
#include "ScriptedServices.h"
#include "SettingMIPIAdvDlg.h"
#include "TestFiles.h"
#include "TimingViewPage.h"
#include "resource.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ScriptedServices;
using testsupport::SettingsFile;
using testsupport::StandalonePage;

namespace {

const QString kStm32 = QStringLiteral("STM32MP25 CSI (stm32mp25-csi)");

SettingMIPIAdvDlg* PageOf(COrvaneDlg& dlg) { return dynamic_cast<SettingMIPIAdvDlg*>(dlg.m_pPages[0]); }

using testsupport::ConfigHome;

QString ReceiverLine(const tk::Dialog& page) { return page.GetDlgItemText(IDC_LINK_RECEIVER_TEXT); }

}  // namespace

class TestReceiverChoice : public QObject {
    Q_OBJECT

private slots:
    void keyboardPickWayOutApplyAndReopen();
    void timingTabWithTheReceiver();
    void rememberedReceiverThatNoLongerLoads();
    void userProfilesListedAndRefusedOnesNamed();
};

// The whole sequence from the keyboard alone, on the bundled example (4 lanes
// at 800 Mbps, link load 32.5 %): the STM32MP25 takes 1 or 2 lanes.
void TestReceiverChoice::keyboardPickWayOutApplyAndReopen() {
    ConfigHome config;
    SettingsFile file;
    QCOMPARE(file.Written(), true);
    ScriptedServices script;
    QStringList seen;
    script.runs[IDD_ORVANE_DIALOG].exec = true;
    script.runs[IDD_ORVANE_DIALOG].before = [&seen](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        QPointer<COrvaneDlg> guard(&dlg);
        QTimer::singleShot(0, &dlg, [guard, &seen] {
            if (!guard) return;
            guard->activateWindow();
            if (!QTest::qWaitForWindowActive(guard)) {
                seen << QStringLiteral("window not active");
                guard->EndDialog(tk::IDCANCEL);
                return;
            }
            SettingMIPIAdvDlg* page = PageOf(*guard);
            QWidget* list = page->GetDlgItem(IDC_LINK_RECEIVER);
            seen << page->GetDlgItemText(IDC_LINK_RECEIVER);
            list->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(list, QStringLiteral("STM"));
            seen << page->GetDlgItemText(IDC_LINK_RECEIVER) << ReceiverLine(*page);
            // Tab goes on to the way out, the only button shown.
            QTest::keyClick(list, Qt::Key_Tab);
            QWidget* button = QApplication::focusWidget();
            seen << (button ? button->accessibleName() : QStringLiteral("<no focus>"));
            if (!button) return guard->EndDialog(tk::IDCANCEL);
            QTest::keyClick(button, Qt::Key_Space);
            seen << page->GetDlgItemText(IDC_LANE_COUNT) << ReceiverLine(*page)
                 << (page->GetDlgItem(IDC_LINK_USE_LANES)->isHidden() ? QStringLiteral("no way out")
                                                                       : QStringLiteral("way out shown"));
            // Enter where no push button has the focus applies.
            QWidget* focus = QApplication::focusWidget();
            seen << (focus == page->GetDlgItem(IDC_LANE_COUNT) ? QStringLiteral("lane list focused")
                                                                : QStringLiteral("focus elsewhere"));
            if (!focus) return guard->EndDialog(tk::IDCANCEL);
            QTest::keyClick(focus, Qt::Key_Return);
        });
    };
    int result = 0;
    {
        COrvaneDlg dlg(file.local, file.local);
        result = dlg.DoModal();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("(none)"), kStm32,
                                QStringLiteral("STM32MP25 CSI refuses: takes 1 or 2 lanes, not 4; needs 2 lanes (load 63.8 %)"),
                                QStringLiteral("Use 2 lanes"), QStringLiteral("2"),
                                QStringLiteral("STM32MP25 CSI takes the stream"), QStringLiteral("no way out"),
                                QStringLiteral("lane list focused")}));
    QCOMPARE(result, tk::IDOK);

    // The file holds two lanes and nothing of the receiver; Qt's settings
    // file holds the receiver.
    const QByteArray written = file.Bytes();
    QVERIFY2(written.contains("LaneIndex = 1\n"), written.constData());
    QVERIFY2(!written.toLower().contains("stm32") && !written.toLower().contains("receiver"), written.constData());
    QCOMPARE(QSettings(config.Conf(), QSettings::IniFormat).value(QStringLiteral("receiver")).toString(),
             QStringLiteral("stm32mp25-csi"));

    // The next run shows the same receiver chosen, taking the two lanes.
    ScriptedServices again;
    QString chosen;
    QString line;
    again.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        SettingMIPIAdvDlg* page = PageOf(static_cast<COrvaneDlg&>(d));
        chosen = page->GetDlgItemText(IDC_LINK_RECEIVER);
        line = ReceiverLine(*page);
    };
    COrvaneDlg reopened(file.local, file.local);
    reopened.DoModal();
    QCOMPARE(chosen, kStm32);
    QCOMPARE(line, QStringLiteral("STM32MP25 CSI takes the stream"));
}

// The Timing tab lists the rx- findings with the others and its description
// says the receiver's verdict.
void TestReceiverChoice::timingTabWithTheReceiver() {
    ConfigHome config;
    SettingsFile file;
    ScriptedServices script;
    QString description;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        tk::ComboBox* list = PageOf(dlg)->Combo(IDC_LINK_RECEIVER);
        const int index = list->findText(kStm32);
        QVERIFY(index > 0);
        list->SetCurSel(index);
        emit list->picked(index);
        dlg.m_tabCtrl->setCurrentIndex(1);
        auto* timing = dynamic_cast<TimingViewPage*>(dlg.m_pPages[1]);
        QVERIFY(timing && timing->m_pView);
        description = timing->m_pView->accessibleDescription();
        QCOMPARE(timing->m_pView->Scene().report.ReceiverFindings(), std::size_t{1});
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QVERIFY2(description.contains(QStringLiteral("Receiver STM32MP25 CSI: refuses (1 finding).")), qPrintable(description));
    QVERIFY2(description.contains(QStringLiteral("STM32MP25 CSI takes 1 or 2 lanes, not 4")), qPrintable(description));
}

// A remembered id that no longer loads chooses none and says so; the id
// stays remembered until the operator picks again.
void TestReceiverChoice::rememberedReceiverThatNoLongerLoads() {
    ConfigHome config;
    config.Choose(QStringLiteral("my-bridge"));
    StandalonePage p;
    QCOMPARE(p.page.GetDlgItemText(IDC_LINK_RECEIVER), QStringLiteral("(none)"));
    QCOMPARE(ReceiverLine(p.page),
             QStringLiteral("Note: the receiver chosen last time, my-bridge, did not load; none is chosen"));
    QCOMPARE(QSettings(config.Conf(), QSettings::IniFormat).value(QStringLiteral("receiver")).toString(),
             QStringLiteral("my-bridge"));
    QVERIFY(p.page.GetDlgItem(IDC_LINK_USE_LANES)->isHidden());

    // Picking "(none)" forgets it, and the note goes.
    tk::ComboBox* list = p.page.Combo(IDC_LINK_RECEIVER);
    list->SetCurSel(0);
    emit list->picked(0);
    QCOMPARE(ReceiverLine(p.page), QStringLiteral("No receiver chosen: only the link is checked"));
    QVERIFY(!QSettings(config.Conf(), QSettings::IniFormat).contains(QStringLiteral("receiver")));
}

// The user's own profiles join the list in name order, marked; one that
// replaces a built-in keeps its place by name; the files that do not load
// are named with their reasons in one note, and the others load all the same.
void TestReceiverChoice::userProfilesListedAndRefusedOnesNamed() {
    ConfigHome config;
    QVERIFY(config.WriteProfile(QStringLiteral("bridge.toml"),
                                "id = \"my-bridge\"\nname = \"Acme Bridge\"\nsource = \"the bridge's manual\"\n"
                                "lanes = [1, 2]\nnote = \"The ISP behind the bridge drops short frames.\"\n"));
    QVERIFY(config.WriteProfile(QStringLiteral("broken.toml"),
                                "id = \"broken\"\nname = \"Broken\"\nsource = \"x\"\nlane = [1]\n"));
    QVERIFY(config.WriteProfile(QStringLiteral("empty.toml"), ""));
    config.Choose(QStringLiteral("my-bridge"));
    StandalonePage p;
    const QStringList entries = testsupport::Entries(p.page, IDC_LINK_RECEIVER);
    QCOMPARE(entries.value(0), QStringLiteral("(none)"));
    QCOMPARE(entries.value(1), QStringLiteral("Acme Bridge (my-bridge) (yours)"));
    QVERIFY(entries.contains(kStm32));
    QStringList names = entries.mid(1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(names, sorted);
    QCOMPARE(entries.filter(QStringLiteral("(yours)")).size(), 1);

    // The chosen profile is the user's: its verdict, its note, then the one
    // note naming every file that did not load.
    QCOMPARE(p.page.GetDlgItemText(IDC_LINK_RECEIVER), QStringLiteral("Acme Bridge (my-bridge) (yours)"));
    const QStringList lines = ReceiverLine(p.page).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Acme Bridge refuses: takes 1 or 2 lanes, not 4")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("Note: The ISP behind the bridge drops short frames."));
    QVERIFY2(lines[2].startsWith(QStringLiteral("Not loaded (2 files): ")), qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(QDir(config.Receivers()).filePath(QStringLiteral("broken.toml")) + QStringLiteral(":4: ")),
             qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(QStringLiteral("empty.toml")), qPrintable(lines[2]));
    // The way out keeps to the user's profile: two lanes.
    QVERIFY(!p.page.GetDlgItem(IDC_LINK_USE_LANES)->isHidden());
    QCOMPARE(p.page.GetDlgItem(IDC_LINK_USE_LANES)->accessibleName(), QStringLiteral("Use 2 lanes"));
}

QTEST_MAIN(TestReceiverChoice)
#include "tst_receiverchoice.moc"
