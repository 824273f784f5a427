// The settings page as the host creates it: the form right
// after window creation, before InitPage; the keyboard order; the page flags
// through the lifecycle; a page's destructor and the settings object.
#include "ScriptedServices.h"
#include "PageTestSupport.h"
#include "TestFiles.h"
#include "QIVSettingHelper.h"
#include "SettingMIPIAdvDlg.h"
#include "resource.h"
#include "tk_template.h"

#include <QtTest>

#include <cstring>
#include <memory>

using namespace testsupport;

namespace {

const QList<int> kPageTabOrder{IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS, IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSPP,
                               IDC_HSIP, IDC_HSPR, IDC_DESP, IDC_DEPP, IDC_DEIP, IDC_DEPR, IDC_ACTIVE_WIDTH,
                               IDC_ACTIVE_HEIGHT, IDC_PIXEL_FORMAT, IDC_PARALLEL_PCLK, IDC_LANE_COUNT,
                               IDC_CONTINUOUS_CLOCK, IDC_DATA_RATE, IDC_EASY_TIMING_GENERATOR, IDC_STANDARD_TIMING,
                               IDC_SYNC_MODE,
                               IDC_SYNC_POLARITY, IDC_SYNC_STRETCH, IDC_BYTE_SWAP, IDC_LINK_RECEIVER};
const QList<int> kEditIds{IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS, IDC_VSSP,
                          IDC_VSPP, IDC_HSSP, IDC_HSPP, IDC_HSIP, IDC_HSPR, IDC_DESP, IDC_DEPP, IDC_DEIP, IDC_DEPR};

// A page created the way the host creates it: constructed without a parent,
// then its window made a child of the host.
struct HostedPage {
    HostedPage() : page(new SettingMIPIAdvDlg) { page->Create(&host); }
    ~HostedPage() { delete page; }
    QWidget host;
    SettingMIPIAdvDlg* page;
};

}  // namespace

class TestPageForm : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void afterCreate();
    void afterCreateListsAndBoxes();
    void syncListsBoundAtInitDialog();
    void tabOrder();
    void readOnlyAndEditable();
    void textChangeBeforeInitPageLeavesRecordAlone();
    void lifecycleFlags();
    void recalculateOffBetweenEnableRecalc();
    void destructorLeavesSettingsAlone();
};

void TestPageForm::construction() {
    SettingMIPIAdvDlg page;
    QCOMPARE(page.m_pSetting, nullptr);
    QCOMPARE(page.m_bPageReady, 0);
    QCOMPARE(page.m_bRecalcEnabled, 0);
    QCOMPARE(page.m_cmbSyncMode, nullptr);
    QCOMPARE(page.m_cmbSyncPolarity, nullptr);
    QCOMPARE(page.m_cmbSyncStretch, nullptr);
    QCOMPARE(page.TemplateId(), IDD_SETTING_MIPI_ADV);
    QCOMPARE(page.parentWidget(), nullptr);
}

void TestPageForm::afterCreate() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    QCOMPARE(page.parentWidget(), &h.host);
    QVERIFY(!page.isWindow());
    QVERIFY2(!page.isVisibleTo(&h.host), "the page template has no visible style");
    QCOMPARE(page.m_pSetting, nullptr);
    QCOMPARE(page.m_bPageReady, 0);
    QCOMPARE(page.m_bRecalcEnabled, 0);
}

void TestPageForm::afterCreateListsAndBoxes() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    QCOMPARE(Entries(page, IDC_PIXEL_FORMAT), QStringList{QStringLiteral("YUV")});
    QCOMPARE(Entries(page, IDC_DATA_RATE), (QStringList{"400", "800"}));
    QCOMPARE(Entries(page, IDC_PARALLEL_PCLK), QStringList{});
    QCOMPARE(Entries(page, IDC_LANE_COUNT), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(Entries(page, IDC_SYNC_MODE), (QStringList{"Invalid", "Start", "Frame", "Start/Stop"}));
    QCOMPARE(Entries(page, IDC_SYNC_POLARITY), (QStringList{"H Level", "L Level", "Pos Edge", "Neg Edge"}));
    QCOMPARE(Entries(page, IDC_SYNC_STRETCH), (QStringList{"None", "Line", "Frame", "Line+Frame"}));
    QCOMPARE(Entries(page, IDC_BYTE_SWAP), (QStringList{"D3,D2,D1,D0", "D2,D3,D1,D0", "D1,D0,D3,D2", "D0,D1,D2,D3"}));
    for (int id : kEditIds) {
        QVERIFY2(page.Edit(id), qPrintable(QString::number(id)));
        QVERIFY2(page.GetDlgItemText(id).isEmpty(), qPrintable(QString::number(id)));
    }
    for (int id : {IDC_PIXEL_FORMAT, IDC_DATA_RATE, IDC_PARALLEL_PCLK, IDC_LANE_COUNT, IDC_SYNC_MODE,
                   IDC_SYNC_POLARITY, IDC_SYNC_STRETCH, IDC_BYTE_SWAP}) {
        QVERIFY2(!page.Combo(id)->isEditable(), qPrintable(QString::number(id)));
    }
    QVERIFY(!page.Check(IDC_CONTINUOUS_CLOCK)->GetCheck());
}

void TestPageForm::syncListsBoundAtInitDialog() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    QVERIFY(page.m_cmbSyncMode);
    QCOMPARE(page.m_cmbSyncMode, page.Combo(IDC_SYNC_MODE));
    QCOMPARE(page.m_cmbSyncPolarity, page.Combo(IDC_SYNC_POLARITY));
    QCOMPARE(page.m_cmbSyncStretch, page.Combo(IDC_SYNC_STRETCH));
}

void TestPageForm::tabOrder() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    QHash<QWidget*, int> ids;
    for (int id : kPageTabOrder) ids.insert(page.GetDlgItem(id), id);
    QWidget* start = page.GetDlgItem(IDC_FRAME_WIDTH);
    QList<int> order;
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && page.isAncestorOf(w) &&
            w->isVisibleTo(&page))
            order << ids.value(w, -1);
        w = w->nextInFocusChain();
    } while (w != start && order.size() <= 100);
    QCOMPARE(order, kPageTabOrder);
}

void TestPageForm::readOnlyAndEditable() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    const QSet<int> readOnly{IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS};
    for (int id : kEditIds) {
        tk::EditBox* edit = page.Edit(id);
        QCOMPARE(edit->isReadOnly(), readOnly.contains(id));
        QVERIFY(edit->alignment() & Qt::AlignRight);
        // What the operator types reaches the editable boxes only.
        edit->setText(QString());
        QTest::keyClicks(edit, QStringLiteral("12"));
        QCOMPARE(edit->text(), readOnly.contains(id) ? QString() : QStringLiteral("12"));
    }
}

void TestPageForm::textChangeBeforeInitPageLeavesRecordAlone() {
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    CQIVSettingHelper setting;
    page.m_pSetting = &setting;
    const QByteArray before = Bytes(setting);
    QTest::keyClicks(page.Edit(IDC_HSPP), QStringLiteral("77"));
    page.SetDlgItemInt(IDC_VSSP, 12);
    page.SetDlgItemInt(IDC_DEPP, 640);
    QCOMPARE(page.Recalculate(), 0);
    QCOMPARE(Bytes(setting), before);
}

void TestPageForm::lifecycleFlags() {
    testsupport::SettingsFile file;
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    CQIVSettingHelper setting;
    page.m_pSetting = &setting;
    QCOMPARE(page.Recalculate(), 0);
    QCOMPARE(page.m_bPageReady, 0);
    page.InitPage();
    QCOMPARE(page.m_bPageReady, 1);
    QCOMPARE(page.m_bRecalcEnabled, 1);
    QCOMPARE(page.Recalculate(), 1);
    // InitPage replaced the form's placeholder entries.
    QCOMPARE(Entries(page, IDC_PIXEL_FORMAT).size(), 7);
    QVERIFY(!Entries(page, IDC_DATA_RATE).contains(QStringLiteral("400")));
    QVERIFY(page.Combo(IDC_PARALLEL_PCLK)->GetCount() > 0);
}

void TestPageForm::recalculateOffBetweenEnableRecalc() {
    testsupport::SettingsFile file;
    HostedPage h;
    SettingMIPIAdvDlg& page = *h.page;
    CQIVSettingHelper setting;
    page.m_pSetting = &setting;
    page.InitPage();
    page.EnableRecalc(false);
    QCOMPARE(page.m_bRecalcEnabled, 0);
    QCOMPARE(page.m_bPageReady, 1);
    const QByteArray before = Bytes(setting);
    QTest::keyClicks(page.Edit(IDC_HSPP), QStringLiteral("9"));
    QCOMPARE(page.Recalculate(), 0);
    QCOMPARE(Bytes(setting), before);
    page.EnableRecalc(true);
    QCOMPARE(page.m_bRecalcEnabled, 1);
    QCOMPARE(page.Recalculate(), 1);
    QCOMPARE(setting.nHSPP, page.GetDlgItemInt(IDC_HSPP));
}

// The host frees the settings object before it deletes the pages. Under the
// sanitizers any read of the freed object here is reported.
void TestPageForm::destructorLeavesSettingsAlone() {
    testsupport::SettingsFile file;
    QWidget host;
    auto* page = new SettingMIPIAdvDlg;
    page->Create(&host);
    auto* setting = new CQIVSettingHelper;
    page->m_pSetting = setting;
    page->InitPage();
    QPointer<QWidget> edit = page->Edit(IDC_HSPP);
    delete setting;
    delete page;
    QVERIFY(!edit);
    QVERIFY(host.findChildren<QWidget*>().isEmpty());
}

QTEST_MAIN(TestPageForm)
#include "tst_pageform.moc"
