// The "Timing" page: the timing picture of the record (template 130).
//
// The page has no form of its own. It draws the record as the settings page
// left it: the host stores the page being left before it shows this one, and
// this page redraws whenever it is shown or the record is reloaded. The
// host's notes on what the next Apply changes join the findings.
#pragma once

#include "resource.h"
#include "TabDialog.h"
#include "TimingView.h"


class TimingViewPage : public TabDialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_TIMING_VIEW;

    explicit TimingViewPage(QWidget* parent = nullptr);
    ~TimingViewPage() override;

    // Draws the record.
    int LoadFromSetting() override;
    bool HasForm() const override { return false; }
    void OnSetActive() override;

    TimingView* m_pView = nullptr;

protected:
    void FillPage() override;
    // Draws the record again.
    void RecalculatePage() override;
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
};
