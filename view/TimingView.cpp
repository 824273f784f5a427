#include "TimingView.h"

#include "tk_services.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

const QString kSavePicture = QStringLiteral("Save Picture...");

}  // namespace

TimingView::TimingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reachable from the keyboard, so that the context menu key and a screen
    // reader get to the picture.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(timingview::AccessibleName());
}

void TimingView::SetScene(const timingview::TimingScene& scene) {
    m_scene = scene;
    setAccessibleDescription(timingview::Describe(m_scene));
    update();
}

void TimingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_layout = timingview::Paint(painter, QRectF(rect()), m_scene, font());
}

void TimingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(kSavePicture), &QAction::triggered, this, &TimingView::SavePicture);
    menu.exec(event->globalPos());
}

void TimingView::SavePicture() {
    const auto path = tk::services().GetSaveFileName(
        this, {QStringLiteral("Save Picture"), QStringLiteral("SVG picture (*.svg);;PNG picture (*.png)"),
               QStringLiteral("svg")});
    if (!path) return;
    QString error;
    if (!timingview::SavePicture(*path, m_scene, size(), font(), error))
        tk::AppMessageBox(this, QStringLiteral("Error: Picture Save Failed\n%1").arg(error), tk::Icon::Error);
}
