// The Timing tab in the main dialog: it draws what the settings page shows
// when the operator switches to it, Apply, SAVE SET and RESTORE SET work from
// it, the picture fills its page, saves itself through the file dialog, and
// tells a screen reader the verdict and the findings.
#include "COrvaneDlg.h"
#include "ScriptedServices.h"
#include "SettingMIPIAdvDlg.h"
#include "TestFiles.h"
#include "TimingViewPage.h"
#include "resource.h"

#include <QMenu>
#include <QtTest>

using testsupport::ScriptedServices;
using testsupport::SetExample;
using testsupport::SettingsFile;

namespace {

SettingMIPIAdvDlg* PageOf(COrvaneDlg& dlg) { return dynamic_cast<SettingMIPIAdvDlg*>(dlg.m_pPages[0]); }
TimingViewPage* ViewOf(COrvaneDlg& dlg) { return dynamic_cast<TimingViewPage*>(dlg.m_pPages[1]); }

// Types `text` into a box of the settings page, replacing what it holds.
void TypeInto(COrvaneDlg& dlg, int id, const QString& text) {
    QWidget* box = PageOf(dlg)->GetDlgItem(id);
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

CQIVSettingHelper Saved(const QString& path) {
    CQIVSettingHelper saved;
    saved.LoadFrom(QFile::encodeName(path).constData(), nullptr, -1);
    return saved;
}

}  // namespace

class TestTimingView : public QObject {
    Q_OBJECT

private slots:
    void switchingShowsTheTypedLine();
    void applyFromTheView();
    void openingOnTheViewAppliesWhatThePageShows();
    void restoreOnTheView();
    void fillsItsPage();
    void savePicture_data();
    void savePicture();
    void accessibleDescription();
};

// Typed into HSPP, then to the Timing tab: the picture has the new line; and
// back, the box still holds the typed text.
void TestTimingView::switchingShowsTheTypedLine() {
    SettingsFile file(SetExample);
    ScriptedServices script;
    qint64 lineBefore = -1;
    qint64 lineAfter = -1;
    QString description;
    QString boxAfter;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        TimingView* view = ViewOf(dlg)->m_pView;
        lineBefore = view->Scene().inputs.timing.nHSIP + view->Scene().inputs.timing.nHSPP;
        TypeInto(dlg, IDC_HSPP, QStringLiteral("5000"));
        dlg.m_tabCtrl->setCurrentIndex(1);
        QVERIFY(view->isVisible());
        QVERIFY(!PageOf(dlg)->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        view->repaint();
        lineAfter = view->LastLayout().mapLine;
        description = view->accessibleDescription();
        dlg.m_tabCtrl->setCurrentIndex(0);
        boxAfter = PageOf(dlg)->GetDlgItemText(IDC_HSPP);
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(lineBefore, 4564);
    QCOMPARE(lineAfter, 5064);
    QVERIFY2(description.contains(QStringLiteral("of 5064 PCLK")), qPrintable(description));
    QCOMPARE(boxAfter, QStringLiteral("5000"));
}

// Apply on the Timing tab saves the typed value and TabIndex = 1; SAVE SET
// there writes the same.
void TestTimingView::applyFromTheView() {
    SettingsFile file(SetExample);
    ScriptedServices script;
    script.saveAnswer = file.Folder() + QStringLiteral("/set.qiv");
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        TypeInto(dlg, IDC_HSPP, QStringLiteral("4400"));
        dlg.m_tabCtrl->setCurrentIndex(1);
        dlg.OnSaveSet();
        dlg.SendCommand(IDC_APPLY);
    };
    COrvaneDlg dlg(file.local, file.local);
    QCOMPARE(dlg.DoModal(), tk::IDOK);  // Apply ended the run
    QVERIFY(script.messages.isEmpty());
    for (const QString& path : {file.path, *script.saveAnswer}) {
        const CQIVSettingHelper saved = Saved(path);
        QCOMPARE(saved.nTabIndex, 1);
        QCOMPARE(saved.nHSPP, 4400);
        QCOMPARE(saved.nFrameWidth, 4464);
    }
}

// Opened on the Timing tab, the record is what the settings page shows: the
// page shows Width = DEPP, and Apply stores that, as Apply on the page would.
// The picture's description has no finding about the width of its own, only
// the page's note on what Apply changes.
void TestTimingView::openingOnTheViewAppliesWhatThePageShows() {
    SettingsFile file([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nActiveWidth = 1000;
        r.nTabIndex = 1;
    });
    ScriptedServices script;
    QString description;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        QVERIFY(ViewOf(dlg)->isVisible());
        QCOMPARE(PageOf(dlg)->GetDlgItemInt(IDC_ACTIVE_WIDTH), 960);
        description = ViewOf(dlg)->m_pView->accessibleDescription();
        dlg.SendCommand(IDC_APPLY);
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QVERIFY2(description.endsWith(QStringLiteral(" 1 finding: Note: Width 1000 differs from DEPP 960; Apply writes 960.")),
             qPrintable(description));
    const CQIVSettingHelper saved = Saved(file.path);
    QCOMPARE(saved.nActiveWidth, 960);
    QCOMPARE(saved.nTabIndex, 1);
}

// RESTORE SET on the Timing tab redraws the picture and refills the hidden
// settings page; the picture's description carries the page's notes on the
// restored file; Apply then saves the restored values as the notes say.
void TestTimingView::restoreOnTheView() {
    SettingsFile file(SetExample);
    SettingsFile other([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nHSPP = 3000;  // FrameWidth stays 4564
        r.dDataRateMbps = 750;
    });
    const QString otherPath = other.path;
    SettingsFile again(SetExample);  // the start-up file is the last one made
    ScriptedServices script;
    script.openAnswer = otherPath;
    qint64 drawnHspp = -1;
    QString boxAfter;
    QString description;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        dlg.m_tabCtrl->setCurrentIndex(1);
        dlg.OnRestoreSet();
        drawnHspp = ViewOf(dlg)->m_pView->Scene().inputs.timing.nHSPP;
        description = ViewOf(dlg)->m_pView->accessibleDescription();
        dlg.m_tabCtrl->setCurrentIndex(0);
        boxAfter = PageOf(dlg)->GetDlgItemText(IDC_HSPP);
        dlg.m_tabCtrl->setCurrentIndex(1);
        dlg.SendCommand(IDC_APPLY);
    };
    COrvaneDlg dlg(again.local, again.local);
    dlg.DoModal();
    QVERIFY(script.messages.isEmpty());
    QCOMPARE(drawnHspp, 3000);
    QCOMPARE(boxAfter, QStringLiteral("3000"));
    QVERIFY2(description.contains(QStringLiteral("Note: Data rate 750 Mbps is not a device rate; Apply writes 800 "
                                                 "Mbps. FrameWidth 4564 differs from HSIP + HSPP = 3064; Apply "
                                                 "writes 3064.")),
             qPrintable(description));
    const CQIVSettingHelper saved = Saved(again.path);
    QCOMPARE(saved.nHSPP, 3000);
    QCOMPARE(saved.nFrameWidth, 3064);
    QCOMPARE(saved.dDataRateMbps, 800.0);
    QCOMPARE(saved.nTabIndex, 1);
}

// The picture covers its page, follows it when it is resized, and draws into
// all of it.
void TestTimingView::fillsItsPage() {
    SettingsFile file(SetExample);
    ScriptedServices script;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        dlg.m_tabCtrl->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        TimingViewPage* page = ViewOf(dlg);
        QCOMPARE(page->geometry(), PageOf(dlg)->geometry());
        QCOMPARE(page->m_pView->geometry(), page->rect());
        page->resize(page->size() + QSize(120, 80));
        QCOMPARE(page->m_pView->geometry(), page->rect());
        page->m_pView->repaint();
        const timingview::PictureLayout& layout = page->m_pView->LastLayout();
        QVERIFY(!layout.map.isEmpty());
        QVERIFY(layout.loadBar.bottom() > page->height() / 2);
        QVERIFY(layout.map.right() > page->width() - 40);
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
}

// "Save Picture..." in the picture's context menu: SVG or PNG by the name
// given; a name it cannot write says why and leaves nothing behind.
void TestTimingView::savePicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("svg") << QStringLiteral("timing.svg") << QByteArray("<?xml");
    QTest::newRow("png") << QStringLiteral("timing.png") << QByteArray("\x89PNG");
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/timing.svg") << QByteArray();
    QTest::newRow("neither svg nor png") << QStringLiteral("timing.jpg") << QByteArray();
}

void TestTimingView::savePicture() {
    QFETCH(QString, name);
    QFETCH(QByteArray, starts);
    SettingsFile file(SetExample);
    ScriptedServices script;
    script.saveAnswer = file.Folder() + QLatin1Char('/') + name;
    QStringList entries;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        dlg.m_tabCtrl->setCurrentIndex(1);
        TimingView* view = ViewOf(dlg)->m_pView;
        bool seen = false;
        QTimer::singleShot(0, view, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = true;
            for (QAction* action : menu->actions()) entries << action->text();
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view, &event);
        QVERIFY(seen);
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(entries, QStringList{QStringLiteral("Save Picture...")});
    QFile picture(*script.saveAnswer);
    if (starts.isEmpty()) {
        QVERIFY(!picture.exists());
        QCOMPARE(script.messages.size(), 1);
        QVERIFY2(script.messages[0].text.startsWith(QStringLiteral("Error: Picture Save Failed")),
                 qPrintable(script.messages[0].text));
        QVERIFY(QDir(file.Folder()).entryList(QDir::Files) == QStringList{QStringLiteral("settings.qiv")});
    } else {
        QVERIFY(script.messages.isEmpty());
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QVERIFY(picture.readAll().startsWith(starts));
    }
}

void TestTimingView::accessibleDescription() {
    SettingsFile file([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nLaneIndex = 0;
        r.nHSPP = 1000;  // a short line on one lane: over
        r.nTabIndex = 1;
    });
    ScriptedServices script;
    QString name;
    QString description;
    script.runs[IDD_ORVANE_DIALOG].before = [&](tk::Dialog& d) {
        TimingView* view = ViewOf(static_cast<COrvaneDlg&>(d))->m_pView;
        name = view->accessibleName();
        description = view->accessibleDescription();
    };
    COrvaneDlg dlg(file.local, file.local);
    dlg.DoModal();
    QCOMPARE(name, QStringLiteral("Timing picture"));
    for (const char* part : {"Link load", "Over", "Error: Link over", "Warning: HS line"})
        QVERIFY2(description.contains(QLatin1String(part)), qPrintable(description));
}

QTEST_MAIN(TestTimingView)
#include "tst_timingview.moc"
