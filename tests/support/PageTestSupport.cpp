#include "PageTestSupport.h"

#include "resource.h"

#include <QtTest>

namespace testsupport {

int CountingPage::Recalculate() {
    ++calls;
    const int done = SettingMIPIAdvDlg::Recalculate();
    live += done;
    if (done) stored.append(*m_pSetting);
    return done;
}

void CountingPage::ResetCounts() {
    calls = live = 0;
    stored.clear();
}

StandalonePage::StandalonePage(const std::function<void(sQIVSettingInfo2&)>& edit, bool init) {
    if (edit) edit(setting);
    page.Create(nullptr);
    page.m_pSetting = &setting;
    page.show();
    if (init) page.InitPage();
    page.ResetCounts();
}

void Type(tk::Dialog& dialog, int id, const QString& keys) {
    tk::EditBox* edit = dialog.Edit(id);
    QVERIFY2(edit, qPrintable(QStringLiteral("no edit box %1").arg(id)));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, keys);
}

QStringList Entries(const tk::Dialog& dialog, int id) {
    QStringList texts;
    if (tk::ComboBox* list = dialog.Combo(id))
        for (int i = 0; i < list->GetCount(); ++i) texts << list->GetLBText(i);
    return texts;
}

QString Selected(const tk::Dialog& dialog, int id) {
    tk::ComboBox* list = dialog.Combo(id);
    if (!list || list->GetCurSel() < 0) return QStringLiteral("<none>");
    return list->GetLBText(list->GetCurSel());
}

QStringList PageView(const tk::Dialog& page) {
    QStringList view;
    for (int id : {IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSIP, IDC_HSPP, IDC_HSPR,
                   IDC_DESP, IDC_DEPP, IDC_DEPR, IDC_DEIP, IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS})
        view << Text(page, id);
    for (int id : {IDC_PIXEL_FORMAT, IDC_PARALLEL_PCLK, IDC_DATA_RATE, IDC_LANE_COUNT, IDC_BYTE_SWAP, IDC_SYNC_MODE,
                   IDC_SYNC_POLARITY, IDC_SYNC_STRETCH})
        view << Selected(page, id);
    return view;
}

}  // namespace testsupport
