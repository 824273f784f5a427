// The "QIV-MIPI" page: every setting of the record in one form (template 129).
//
// The record is the state. Every listened edit stores the whole form into the
// record and refreshes the output information; every load writes the whole
// record into the form. Setting a box's text raises its update notification
// before the set returns, so loads rely on the two flags (first fill, reload)
// or on reading all values before changing any box.
#pragma once

#include "TabDialog.h"

namespace tk {
class ComboBox;
}

class SettingMIPIAdvDlg : public TabDialog {
    Q_OBJECT
public:
    enum { IDD = 129 };

    explicit SettingMIPIAdvDlg(QWidget* parent = nullptr);
    ~SettingMIPIAdvDlg() override;

    void InitPage() override;
    int StoreToSetting() override;
    int LoadFromSetting() override;
    int Recalculate() override;
    void EnableRecalc(bool enable) override;
    int ShowOutputInfo() override;

    int InitFromSetting();
    int LoadActiveVideo();
    int StoreActiveVideo();
    int LoadExtSync();
    int LoadVideoTiming();
    int StoreVideoTiming();
    int LoadPclkList(bool selectOnly);

    void OnEnUpdateDEPP();
    void OnEnUpdateDEPR();
    void OnBnClickedEasyTimingGenerator();

    tk::ComboBox* m_cmbSyncMode = nullptr;
    tk::ComboBox* m_cmbSyncPolarity = nullptr;
    tk::ComboBox* m_cmbSyncStretch = nullptr;

protected:
    void BindMessageMap() override;
    void DoDataExchange(tk::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int LoadOrSelect(bool refillLists);
    void LoadDataRateList(bool selectOnly);
    void ShowInitialOutputInfo();
};
