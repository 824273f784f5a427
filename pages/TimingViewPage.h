// The "Timing" page: the timing picture of the record (template 130).
//
// The page has no form of its own. It draws the record as the settings page
// left it: the host stores the page being left before it shows this one, and
// this page redraws whenever it is shown or the record is reloaded. The
// host's notes on what the next Apply changes join the findings.
#pragma once

#include "resource.h"
#include "TabDialog.h"
#include "TimingPicture.h"

#include <QWidget>

// The picture itself: fills its page, redraws at any size, and offers
// "Save Picture..." (SVG or PNG) in its context menu. A screen reader reads
// the verdict and the findings from its accessible description.
class TimingView : public QWidget {
    Q_OBJECT
public:
    explicit TimingView(QWidget* parent = nullptr);

    void SetScene(const timingview::TimingScene& scene);
    const timingview::TimingScene& Scene() const { return m_scene; }
    // Where the last paint put the picture's parts.
    const timingview::PictureLayout& LastLayout() const { return m_layout; }

    // Asks for a file name and writes the picture at the view's size; says
    // why in a message box when it cannot.
    void SavePicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    timingview::TimingScene m_scene;
    timingview::PictureLayout m_layout;
};

class TimingViewPage : public TabDialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_TIMING_VIEW;

    explicit TimingViewPage(QWidget* parent = nullptr);
    ~TimingViewPage() override;

    void InitPage() override;
    // Nothing to store: the page has no form.
    int StoreToSetting() override;
    // Draws the record.
    int LoadFromSetting() override;
    int Recalculate() override;
    void EnableRecalc(bool enable) override;
    int ShowOutputInfo() override;
    bool HasForm() const override { return false; }
    void OnSetActive() override;

    TimingView* m_pView = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;
};
