// The main dialog as tab host: the page in the tab's display area,
// the selection from nTabIndex, Escape and Enter in the page during a real
// modal run, the About command and its context-menu entry, destruction.
#include "CAboutDlg.h"
#include "COrvaneDlg.h"
#include "ScriptedServices.h"
#include "TestFiles.h"
#include "SettingMIPIAdvDlg.h"
#include "TimingViewPage.h"
#include "resource.h"
#include "tk_dlu.h"
#include "tk_template.h"

#include <QLabel>
#include <QMenu>
#include <QGlyphRun>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextLayout>
#include <QtTest>

#include <cstdlib>
#include <memory>

using testsupport::ScriptedServices;
using testsupport::SettingsFile;

namespace {

SettingMIPIAdvDlg* PageOf(COrvaneDlg& dlg) { return dynamic_cast<SettingMIPIAdvDlg*>(dlg.m_pPages[0]); }

// The tab widget's own area for the page of a tab, in the dialog's
// coordinates.
QRect StackRect(COrvaneDlg& dlg) {
    auto* stack = dlg.m_tabCtrl->findChild<QStackedWidget*>();
    if (!stack) return {};
    return QRect(stack->mapTo(&dlg, QPoint(0, 0)), stack->size());
}

// Presses `key` in control `id` of the page once the modal loop runs.
void PressInPageOnceRunning(COrvaneDlg& dlg, int id, Qt::Key key) {
    QPointer<COrvaneDlg> guard(&dlg);
    QTimer::singleShot(0, &dlg, [guard, id, key] {
        if (!guard) return;
        SettingMIPIAdvDlg* page = PageOf(*guard);
        QWidget* control = page ? page->GetDlgItem(id) : nullptr;
        if (!control) return;
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, key);
    });
}

// Characters of `text` that no installed font can draw in `font` (they would
// show as empty boxes); the mnemonic marker is not drawn and not counted.
int MissingGlyphs(QString text, const QFont& font) {
    text.remove(QLatin1Char('&'));
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    int drawn = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            ++drawn;
            if (glyph == 0) ++missing;
        }
    }
    return drawn == text.size() ? missing : qMax(missing, 1);
}

// Opens the context menu on `target` (as a right click there would) and hands
// the open menu to `inspect`, which must close it or pick an entry.
void WithContextMenu(QWidget* target, const std::function<void(QMenu&)>& inspect) {
    bool seen = false;
    QTimer::singleShot(0, target, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        seen = true;
        inspect(*menu);
        if (menu->isVisible()) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QVERIFY2(seen, "no context menu opened");
}

}  // namespace

class TestMainDialog : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void tabHost();
    void pageFillsTheDisplayArea();
    void formCentredInThePage();
    void tabIndexThatNamesNoTab_data();
    void tabIndexThatNamesNoTab();
    void escapeInThePageCancels_data();
    void escapeInThePageCancels();
    void enterInThePageApplies_data();
    void enterInThePageApplies();
    void enterWhenTheSaveFails();
    void aboutCommandMask_data();
    void aboutCommandMask();
    void aboutBox();
    void aboutBoxEndsWithOk();
    void contextMenuCarriesAbout();
    void contextMenuOverThePage();
    void destruction();
};

void TestMainDialog::construction() {
    SettingsFile file([](sQIVSettingInfo2& r) { r.nVSSP = 47; });
    QVERIFY(file.Written());
    auto dlg = std::make_unique<COrvaneDlg>(file.local, file.local);
    QVERIFY(dlg->m_pSetting);
    QCOMPARE(dlg->m_pSetting->nVSSP, 47);
    QVERIFY(dlg->LoadWarning().isEmpty());
    QVERIFY(!dlg->m_hIcon.isNull());
    for (TabDialog* page : dlg->m_pPages) QCOMPARE(page, nullptr);
}

void TestMainDialog::tabHost() {
    SettingsFile file;
    ScriptedServices script;
    bool ran = false;
    script.runs[IDD_ORVANE_DIALOG].code = tk::IDCANCEL;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        ran = true;
        QVERIFY(dlg.m_tabCtrl);
        QCOMPARE(dlg.m_tabCtrl, dlg.GetDlgItem(IDC_TAB));
        QCOMPARE(dlg.m_tabCtrl->count(), 2);
        QCOMPARE(dlg.m_tabCtrl->tabText(0), QStringLiteral("QIV-MIPI"));
        QCOMPARE(dlg.m_tabCtrl->tabText(1), QStringLiteral("Timing"));
        QCOMPARE(dlg.m_tabCtrl->GetCurSel(), 0);
        SettingMIPIAdvDlg* page = PageOf(dlg);
        QVERIFY(page);
        auto* view = dynamic_cast<TimingViewPage*>(dlg.m_pPages[1]);
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &dlg);
        QCOMPARE(view->m_pSetting, dlg.m_pSetting);
        QCOMPARE(view->m_bPageReady, 1);
        QVERIFY(!view->isVisible());
        QCOMPARE(dlg.m_pPages[2], nullptr);
        QCOMPARE(page->parentWidget(), &dlg);
        QCOMPARE(page->m_pSetting, dlg.m_pSetting);
        QCOMPARE(page->m_bPageReady, 1);
        QCOMPARE(page->m_bRecalcEnabled, 1);
        QVERIFY(page->isVisible());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Orvane"));
        // Every size a window shows was decoded.
        QCOMPARE(dlg.windowIcon().availableSizes(),
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    };
    COrvaneDlg dlg(file.local, file.local);
    QCOMPARE(dlg.DoModal(), tk::IDCANCEL);
    QVERIFY(ran);
    QCOMPARE(script.modalRuns, QList<int>{IDD_ORVANE_DIALOG});
}

void TestMainDialog::pageFillsTheDisplayArea() {
    SettingsFile file;
    ScriptedServices script;
    QRect pageRect;
    QRect stackRect;
    QRect tabRect;
    QSize pageTemplateSize;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        pageRect = PageOf(dlg)->geometry();
        pageTemplateSize = tk::DluToPixels(tk::Template(IDD_SETTING_MIPI_ADV).size,
                                           tk::BaseUnitsOf(PageOf(dlg)->font()));
        stackRect = StackRect(dlg);
        tabRect = dlg.m_tabCtrl->geometry();
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QVERIFY(!stackRect.isEmpty());
    QCOMPARE(pageRect, stackRect);
    QVERIFY(tabRect.contains(pageRect));
    QVERIFY(pageRect.top() > tabRect.top());
    // Every control of the page's template lies in the area the host gives it.
    QVERIFY2(pageRect.width() >= pageTemplateSize.width() && pageRect.height() >= pageTemplateSize.height(),
             qPrintable(QStringLiteral("page %1x%2 in %3x%4")
                            .arg(pageTemplateSize.width())
                            .arg(pageTemplateSize.height())
                            .arg(pageRect.width())
                            .arg(pageRect.height())));
}

// The tab's area is wider than the form: the form stands in its middle, with
// the same margin either side, and no empty strip down the right; the way-out
// buttons move with it.
void TestMainDialog::formCentredInThePage() {
    SettingsFile file;
    ScriptedServices script;
    int left = -1;
    int right = -1;
    QPoint frameToButton;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        SettingMIPIAdvDlg* page = PageOf(dlg);
        QRect form;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->isHidden()) form |= control->geometry();
        left = form.left();
        right = page->width() - 1 - form.right();
        // One lane: the rate button shows, in its place beside the times.
        page->Combo(IDC_LANE_COUNT)->SetCurSel(0);
        page->ShowLinkCheck();
        QWidget* rate = page->GetDlgItem(IDC_LINK_USE_RATE);
        QVERIFY(!rate->isHidden());
        frameToButton = rate->pos() - page->GetDlgItem(IDC_LINK_LOAD_BAR)->pos();
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QVERIFY2(left > 0 && std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
    // Where the template puts the button (204, 363) from the bar (14, 352).
    const tk::BaseUnits units = tk::BaseUnitsOf(tk::TemplateFont(tk::Template(IDD_SETTING_MIPI_ADV)));
    QCOMPARE(frameToButton, tk::DluToPixels(QRect(204, 363, 0, 0), units).topLeft() -
                                tk::DluToPixels(QRect(14, 352, 0, 0), units).topLeft());
}

// Tab indexes 0 and 1 name the settings page and the timing view; any other
// keeps the first tab.
void TestMainDialog::tabIndexThatNamesNoTab_data() {
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<int>("shown");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1: the timing view") << 1 << 1;
    QTest::newRow("2") << 2 << 0;
    QTest::newRow("5") << 5 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void TestMainDialog::tabIndexThatNamesNoTab() {
    QFETCH(int, tabIndex);
    QFETCH(int, shown);
    SettingsFile file([tabIndex](sQIVSettingInfo2& r) { r.nTabIndex = tabIndex; });
    ScriptedServices script;
    int selected = -2;
    bool pageVisible = false;
    bool viewVisible = false;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        QCOMPARE(dlg.m_pSetting->nTabIndex, tabIndex);
        selected = dlg.m_tabCtrl->GetCurSel();
        pageVisible = PageOf(dlg)->isVisible();
        viewVisible = dlg.m_pPages[1]->isVisible();
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(selected, shown);
    QCOMPARE(pageVisible, shown == 0);
    QCOMPARE(viewVisible, shown == 1);
}

void TestMainDialog::escapeInThePageCancels_data() {
    QTest::addColumn<int>("controlId");
    QTest::newRow("VSSP edit") << IDC_VSSP;
    QTest::newRow("read-only FPS edit") << IDC_FPS;
    QTest::newRow("Mode list") << IDC_SYNC_MODE;
    QTest::newRow("Continuous Clock check") << IDC_CONTINUOUS_CLOCK;
    QTest::newRow("Easy Timing Generator button") << IDC_EASY_TIMING_GENERATOR;
}

void TestMainDialog::escapeInThePageCancels() {
    QFETCH(int, controlId);
    SettingsFile file;
    const QByteArray before = file.Bytes();
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].exec = true;
    script.runs[IDD_ORVANE_DIALOG].before = [controlId](tk::Dialog& d) {
        PressInPageOnceRunning(static_cast<COrvaneDlg&>(d), controlId, Qt::Key_Escape);
    };
    COrvaneDlg dlg(file.local, file.local);
    QCOMPARE(dlg.DoModal(), tk::IDCANCEL);
    QCOMPARE(file.Bytes(), before);
    QVERIFY(script.messages.isEmpty());
}

void TestMainDialog::enterInThePageApplies_data() {
    QTest::addColumn<int>("controlId");
    QTest::newRow("HSPP edit") << IDC_HSPP;
    QTest::newRow("read-only Width edit") << IDC_ACTIVE_WIDTH;
}

void TestMainDialog::enterInThePageApplies() {
    QFETCH(int, controlId);
    SettingsFile file([](sQIVSettingInfo2& r) { r.nTabIndex = 5; });
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].exec = true;
    script.runs[IDD_ORVANE_DIALOG].before = [controlId](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        PageOf(dlg)->SetDlgItemInt(IDC_HSPP, 4400);
        PressInPageOnceRunning(dlg, controlId, Qt::Key_Return);
    };
    COrvaneDlg dlg(file.local, file.local);
    QCOMPARE(dlg.DoModal(), tk::IDOK);
    QVERIFY(script.messages.isEmpty());
    // Apply stored the form, set the tab index and saved the record.
    QCOMPARE(dlg.m_pSetting->nHSPP, 4400);
    QCOMPARE(dlg.m_pSetting->nTabIndex, 0);
    QCOMPARE(file.Bytes(), QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(*dlg.m_pSetting)));
}

// The start-up file cannot be written: the error box appears and the dialog
// stays open (Escape ends it afterwards).
void TestMainDialog::enterWhenTheSaveFails() {
    SettingsFile file;
    ScriptedServices script;
    int messagesWhenEscaped = -1;
    script.runs[IDD_ORVANE_DIALOG].exec = true;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        // A folder that is a file: no one, root included, can write there.
        dlg.m_strSettingPath = QFile::encodeName(file.path + QStringLiteral("/inside.qiv")).toStdString();
        PressInPageOnceRunning(dlg, IDC_HSPP, Qt::Key_Return);
        QPointer<COrvaneDlg> guard(&dlg);
        QTimer::singleShot(50, &dlg, [&, guard] {
            if (!guard) return;
            messagesWhenEscaped = script.messages.size();
            QTest::keyClick(PageOf(*guard)->GetDlgItem(IDC_HSPP), Qt::Key_Escape);
        });
    };
    COrvaneDlg dlg(file.local, file.local);
    const int code = dlg.DoModal();
    QCOMPARE(code, tk::IDCANCEL);
    QCOMPARE(messagesWhenEscaped, 1);
    QCOMPARE(script.messages.size(), 1);
    QVERIFY2(script.messages[0].text.startsWith(QStringLiteral("Error: Setting File Save Failed")),
             qPrintable(script.messages[0].text));
}

void TestMainDialog::aboutCommandMask_data() {
    QTest::addColumn<unsigned>("command");
    QTest::addColumn<bool>("opensAbout");
    for (unsigned id = 0x0010; id <= 0x001F; ++id)
        QTest::newRow(qPrintable(QStringLiteral("0x%1").arg(id, 4, 16, QLatin1Char('0')))) << id << true;
    QTest::newRow("0x0020") << 0x0020u << false;
    QTest::newRow("0x0000") << 0x0000u << false;
    QTest::newRow("0x000F") << 0x000Fu << false;
    QTest::newRow("0x0110") << 0x0110u << false;
    QTest::newRow("SC_MOVE 0xF010") << 0xF010u << false;
}

void TestMainDialog::aboutCommandMask() {
    QFETCH(unsigned, command);
    QFETCH(bool, opensAbout);
    SettingsFile file;
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].before = [command](tk::Dialog& d) {
        static_cast<COrvaneDlg&>(d).OnSysCommand(command, 0);
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    const QList<int> expected =
        opensAbout ? QList<int>{IDD_ORVANE_DIALOG, IDD_ABOUTBOX} : QList<int>{IDD_ORVANE_DIALOG};
    QCOMPARE(script.modalRuns, expected);
}

void TestMainDialog::aboutBox() {
    SettingsFile file;
    ScriptedServices script;
    QString caption;
    QStringList texts;
    bool icon = false;
    int missing = -1;
    script.runs[IDD_ORVANE_DIALOG].before = [](tk::Dialog& d) { d.OnSysCommand(IDM_ABOUTBOX, 0); };
    script.runs[IDD_ABOUTBOX].before = [&](tk::Dialog& about) {
        QVERIFY(dynamic_cast<CAboutDlg*>(&about));
        caption = about.windowTitle();
        // The caption is drawn in the desktop's font, the box in its own.
        missing = MissingGlyphs(caption, QApplication::font()) + MissingGlyphs(caption, about.font());
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) icon = true;
            if (!label->text().isEmpty()) texts << label->text();
        }
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(caption, QString::fromUtf8("バージョン情報 Orvane"));
    QVERIFY(texts.contains(QStringLiteral("Orvane, Version 1.0")));
    QCOMPARE(texts.size(), 2);
    QVERIFY(icon);
    QCOMPARE(missing, 0);
}

void TestMainDialog::aboutBoxEndsWithOk() {
    SettingsFile file;
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].code = tk::IDCANCEL;
    script.runs[IDD_ORVANE_DIALOG].before = [](tk::Dialog& d) { d.OnSysCommand(IDM_ABOUTBOX, 0); };
    script.runs[IDD_ABOUTBOX].exec = true;
    script.runs[IDD_ABOUTBOX].before = [](tk::Dialog& about) {
        QPointer<tk::Dialog> guard(&about);
        QTimer::singleShot(0, &about, [guard] {
            if (guard) QTest::keyClick(guard->GetDlgItem(tk::IDOK), Qt::Key_Space);
        });
    };
    COrvaneDlg dlg(file.local, file.local);
    QCOMPARE(dlg.DoModal(), tk::IDCANCEL);
    QCOMPARE(script.modalRuns, (QList<int>{IDD_ORVANE_DIALOG, IDD_ABOUTBOX}));
}

void TestMainDialog::contextMenuCarriesAbout() {
    SettingsFile file;
    ScriptedServices script;
    QStringList entries;
    int missing = -1;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        WithContextMenu(&d, [&](QMenu& menu) {
            QAction* about = nullptr;
            for (QAction* action : menu.actions()) {
                entries << (action->isSeparator() ? QStringLiteral("<separator>") : action->text());
                if (!action->isSeparator()) about = action;
            }
            if (!about) return;
            missing = MissingGlyphs(about->text(), menu.font());
            menu.setActiveAction(about);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(entries, (QStringList{QStringLiteral("<separator>"), QString::fromUtf8("バージョン情報 Orvane(&A)...")}));
    QCOMPARE(entries.last(), tk::LoadString(IDS_ABOUTBOX));
    QCOMPARE(missing, 0);
    QCOMPARE(script.modalRuns, (QList<int>{IDD_ORVANE_DIALOG, IDD_ABOUTBOX}));
}

// A right click on the page's background (not on one of its controls) opens
// the dialog's menu too.
void TestMainDialog::contextMenuOverThePage() {
    SettingsFile file;
    ScriptedServices script;
    int entries = 0;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        WithContextMenu(PageOf(static_cast<COrvaneDlg&>(d)), [&](QMenu& menu) { entries = menu.actions().size(); });
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(entries, 2);
}

void TestMainDialog::destruction() {
    SettingsFile file;
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].exec = true;
    script.runs[IDD_ORVANE_DIALOG].before = [](tk::Dialog& d) {
        PressInPageOnceRunning(static_cast<COrvaneDlg&>(d), IDC_VSSP, Qt::Key_Escape);
    };
    auto* dlg = new COrvaneDlg(file.local, file.local);
    QCOMPARE(dlg->DoModal(), tk::IDCANCEL);
    QPointer<TabDialog> page = dlg->m_pPages[0];
    QPointer<tk::TabControl> tabs = dlg->m_tabCtrl;
    QVERIFY(page);
    delete dlg;
    QVERIFY(!page);
    QVERIFY(!tabs);
}

QTEST_MAIN(TestMainDialog)
#include "tst_maindialog.moc"
