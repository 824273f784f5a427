// "Standard Timing": pick a timing that the other end of the link already
// knows (a CTA-861 video format or a VESA DMT mode of the catalogue, a timing
// of a monitor's EDID, a modeline, the one VESA's CVT or GTF formula gives for
// a size and rate), or one fitted to the link, and see before it is set
// whether the device can make it and whether the link carries it.
//
// The dialog only collects: the settings page that opens it hands it the
// form (pixel format, lanes, data rate, clock mode) and the device's clocks,
// and takes m_take into the record when the dialog ends with OK. Only a
// timing the device can make is taken; one it cannot make can still be
// selected, and the status line says why.
#pragma once

#include "LinkCheck.h"
#include "QIVSettingInfo.h"
#include "StandardTiming.h"
#include "TimingModel.h"
#include "resource.h"
#include "tk_dialog.h"

#include <memory>
#include <optional>
#include <vector>

class TimingView;
class TimingListModel;
class TimingFilterProxy;
class TimingSource;

class StandardTimingDlg : public tk::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_STANDARD_TIMING;

    // The list's sources, in the order of the Source list (SourceTable).
    enum Source { kCatalogue = 0, kEdid = 1, kModeline = 2, kFit = 3, kFormula = 4 };
    // The Formula list of the CVT / GTF source: the CVT entries in the order
    // of their reduced-blanking version (0, 1, 2), then GTF.
    enum Formula { kCvt = 0, kCvtRb = 1, kCvtRb2 = 2, kGtf = 3 };

    explicit StandardTimingDlg(QWidget* owner = nullptr);
    ~StandardTimingDlg() override;

    // In: the settings page's form (its pixel format starts the dialog's
    // list; its lanes, data rate and clock mode judge the link) and the
    // device's clocks.
    sQIVSettingInfo2 m_form{};
    qiv::DeviceClocks m_clocks;
    // The receiver chosen on the settings page; null for none (not owned).
    // With one, the rows, the preview and the fit are judged against it too,
    // and "Show only ..." also hides what it refuses.
    const qiv::ReceiverProfile* m_pReceiver = nullptr;

    // Out, after OK: the timing to take, with its pixel format.
    std::optional<qiv::TimingTake> m_take;

    // The list's rows behind the filter, and the filter.
    const TimingListModel& Rows() const { return *m_pRows; }
    const TimingFilterProxy& Shown() const { return *m_pShown; }
    TimingView* Preview() const { return m_pPreview; }

    // Reads an EDID file into the list (what Open... does after its file
    // dialog); false with the reason in the status line when it cannot.
    bool OpenEdid(const QString& path);

    void OnBnClickedOk();

protected:
    void BindMessageMap() override;
    bool OnInitDialog() override;

private:
    int FormatIndex() const;
    int SourceIndex() const;
    void OnSourceChanged();
    void OnBnClickedOpen();
    // Everything that changes the list's rows: the source, its input, the
    // pixel format.
    void Refresh();
    // Only the filter and "Show only ..." changed: the rows stay.
    void ShowRows();
    void ShowSelection();
    void ShowControlsOfSource();
    void SetStatus(const QString& text);

    bool m_bReady = false;  // set up: the notifications may fill the list
    TimingView* m_pPreview = nullptr;
    TimingListModel* m_pRows = nullptr;
    TimingFilterProxy* m_pShown = nullptr;
    std::vector<std::unique_ptr<TimingSource>> m_sources;  // as SourceTable lists them
    QString m_sourceStatus;
};
