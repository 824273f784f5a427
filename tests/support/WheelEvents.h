// Mouse-wheel events as the window system delivers them.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

namespace testsupport {

// One notch of the wheel, down, over `target`, delivered as the window system
// delivers it: spontaneous, so that the application gives focus by wheel and
// passes an ignored event on to the parent. Delivered through notify() as
// QtTest delivers its mouse events (sendEvent would clear the spontaneous
// flag).
inline void WheelDown(QWidget* target) {
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

}  // namespace testsupport
