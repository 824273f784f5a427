// The timing picture as a widget: the Timing page's picture and the Standard
// Timing dialog's preview.
#pragma once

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
