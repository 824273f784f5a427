// The "QIV-MIPI" page: every setting of the record in one form (template 129).
//
// The record is the state. Every listened edit stores the whole form into the
// record and refreshes the output information; every load writes the whole
// record into the form. Setting a box's text raises its update notification
// before the set returns, so loads rely on the two flags (first fill, reload)
// or on reading all values before changing any box.
//
// The "CSI-2 Link" panel (LinkPanel) shows the link check of what the form
// holds: it follows every recalculation and every pick that changes the link
// (pixel format, data rate, lane count, Continuous Clock, PCLK, the receiver),
// is given the form read into a copy of the record and never stores anything
// itself. Its "Receiver" list is the operator's choice (ReceiverChoice.h),
// kept outside the record.
//
// The host may give the page more width than its template has: the form
// then stands in the middle of it, with the same margin either side, rather
// than leaving an empty strip down its right side.
//
// What the form cannot show of the record as loaded (an unlisted data rate, a
// lane index outside 0..3, Width other than DEPP, ...) the next store changes;
// the panel's finding line says so beforehand, value by value, as a note.
#pragma once

#include "LinkCheck.h"
#include "LinkPanel.h"
#include "QIVSettingInfo.h"
#include "ReceiverChoice.h"
#include "resource.h"
#include "TabDialog.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QResizeEvent;

namespace tk {
class ComboBox;
}

class SettingMIPIAdvDlg : public TabDialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_SETTING_MIPI_ADV;

    explicit SettingMIPIAdvDlg(QWidget* parent = nullptr);
    ~SettingMIPIAdvDlg() override;

    int StoreToSetting() override;
    int LoadFromSetting() override;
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
    void OnSelChangeParallelPclk();
    void OnBnClickedEasyTimingGenerator();
    // Opens the Standard Timing dialog on the form; OK takes its timing as the
    // generator's OK does.
    void OnBnClickedStandardTiming();

    // Checks the link for the values the form holds and shows the result in
    // the "CSI-2 Link" panel. Changes nothing but the panel.
    void ShowLinkCheck();
    // Takes a whole timing into the record and shows it in the boxes and the
    // lists, as the generator's and the Standard Timing dialog's OK do.
    void TakeAndShow(const qiv::TimingTake& take);
    // The link panel's way out: pick the data rate or lane count it offers,
    // as the operator's own pick in that list would, and check again.
    void OnBnClickedUseRate();
    void OnBnClickedUseLanes();
    // The operator's pick in the "Receiver" list: kept for the next start,
    // and the panel checks against it.
    void OnSelChangeReceiver();

    // The receiver the operator chose in the panel's list; null for none.
    const qiv::ReceiverProfile* Receiver() const override;

    // The values of the record as the first fill or the last reload found it
    // that the form cannot show and the next store changes, while the form
    // still holds what that store would write for them.
    std::vector<qiv::ApplyNote> ApplyNotes() const override;

    tk::ComboBox* m_cmbSyncMode = nullptr;
    tk::ComboBox* m_cmbSyncPolarity = nullptr;
    tk::ComboBox* m_cmbSyncStretch = nullptr;

protected:
    void BindMessageMap() override;
    void DoDataExchange(tk::DataExchange& dx) override;
    bool OnInitDialog() override;
    void FillPage() override;
    void resizeEvent(QResizeEvent* event) override;
    // Stores the form, recomputes the frame size and shows the output
    // information and the link check.
    void RecalculatePage() override;

private:
    // What a store would write: every control read into `info`, in the order
    // StoreToSetting stores them.
    void ReadForm(sQIVSettingInfo2& info) const;
    void ReadActiveVideo(sQIVSettingInfo2& info) const;
    void ReadVideoTiming(sQIVSettingInfo2& info) const;

    int LoadOrSelect(bool refillLists);
    void LoadDataRateList(bool selectOnly);
    void ShowInitialOutputInfo();
    void LoadReceiverList();
    // Centres the form in the page's width (see above).
    void PlaceForm();

    // The device's clock lists, as the page's lists were filled from them.
    qiv::DeviceClocks m_clocks;
    // The "CSI-2 Link" panel.
    LinkPanel m_link{*this};
    // The receiver profiles and the operator's choice among them; read when
    // the page is first filled.
    std::optional<ReceiverChoice> m_receivers;
    // The record as the first fill or the last reload showed it.
    sQIVSettingInfo2 m_loaded{};
    bool m_bLoaded = false;
    // Where the template put each control, the rectangle they take together,
    // and the template's width: the form before centring.
    QList<QPair<QPointer<QWidget>, QPoint>> m_formPlaces;
    QRect m_formExtent;
    int m_nFormWidth = 0;
};
