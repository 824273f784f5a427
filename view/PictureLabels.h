// The timing picture's label placer. Every text of the picture goes through
// it: a text is written only where it lies inside the picture and clear of
// every text already written, so labels that have no room are left out
// rather than drawn over each other.
#pragma once

#include "TimingPicture.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <vector>

class QPainter;

namespace timingview::picture {

class Labels {
public:
    // Writes into `painter` within `bounds` in `font`, and records each text
    // written in `placed`.
    Labels(QPainter& painter, const QRectF& bounds, const QFont& font, std::vector<PlacedLabel>& placed);

    double Width(const QString& text) const { return m_fm.horizontalAdvance(text); }
    double Height() const { return m_fm.height(); }

    // Whether `r` lies inside the bounds and clear of every text written.
    bool Free(const QRectF& r) const;

    // One line with its top left corner at `topLeft`. A backdrop keeps it
    // readable over the map.
    bool Put(QPointF topLeft, const QString& text, const QColor& colour = palette::kText, bool backdrop = false);

    // The first of `tops` (top left corners) where the text has room.
    template <std::size_t N>
    bool PutFirst(const std::array<QPointF, N>& tops, const QString& text, const QColor& colour = palette::kText,
                  bool backdrop = false) {
        for (const QPointF& top : tops)
            if (Put(top, text, colour, backdrop)) return true;
        return false;
    }

    // A heading: bold, cut to `width`.
    bool Heading(QPointF topLeft, const QString& text, double width);

    // Text cut with an ellipsis to `width`.
    QString Elided(const QString& text, double width) const { return m_fm.elidedText(text, Qt::ElideRight, width); }

    // `text` broken into lines no wider than `width` (at word boundaries where
    // possible).
    QStringList Wrap(const QString& text, double width, const QFont& font) const;

private:
    QPainter& m_painter;
    QRectF m_bounds;
    QFont m_font;
    QFont m_bold;
    QFontMetricsF m_fm;
    std::vector<PlacedLabel>& m_placed;
};

}  // namespace timingview::picture
