// Dialog units, the measure templates are laid out in: a quarter of the
// dialog font's average letter width across, an eighth of its height down.
// Header-only on Qt Gui, so that a program can lay a template out without the
// toolkit (the start-up benchmark's bare Qt dialog does).
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

namespace tk {

// Base units of a font as dialog units are defined: the average width of the
// letters A-Z a-z and the font's height, in pixels.
struct BaseUnits {
    int cx = 0;
    int cy = 0;
};

inline BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

inline QRect DluToPixels(const QRect& dlu, BaseUnits u) {
    const int x = dlu.x() * u.cx / 4;
    const int y = dlu.y() * u.cy / 8;
    const int right = (dlu.x() + dlu.width()) * u.cx / 4;
    const int bottom = (dlu.y() + dlu.height()) * u.cy / 8;
    return QRect(x, y, right - x, bottom - y);
}

inline QSize DluToPixels(const QSize& dlu, BaseUnits u) {
    return QSize(dlu.width() * u.cx / 4, dlu.height() * u.cy / 8);
}

// A list's template height includes its dropped-down part; the closed
// control is one text line high.
inline int ClosedListHeight(int templateHeight, BaseUnits u) {
    return qMin(templateHeight, DluToPixels(QRect(0, 0, 1, 14), u).height());
}

// The font for a template's point size on this desktop: the desktop's general
// font, whose size follows the desktop (a large-font setting makes the whole
// dialog larger), scaled as the template's size is to the 9 pt base.
inline QFont TemplateFontOfSize(int pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const qreal desktop = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(pointSize * desktop / 9.0);
    return font;
}

}  // namespace tk
