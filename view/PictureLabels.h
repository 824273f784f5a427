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

    // Whether `r` lies inside the bounds and clear of every text written,
    // with the clearance on either side of it along its line, so that two
    // texts never read as one.
    bool Free(const QRectF& r) const;

    // The room kept between two texts on one line.
    double Clearance() const { return m_clearance; }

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

    // The first of `texts` (the whole text, then shorter ones that still say
    // something whole) that has room at `topLeft` within `width`; nothing
    // when none has. No text is ever cut.
    bool PutWhole(QPointF topLeft, const QStringList& texts, double width, const QColor& colour = palette::kText);

    // A heading: bold, the first of `texts` that fits `width` whole.
    bool Heading(QPointF topLeft, const QStringList& texts, double width);

    // `text` broken into lines no wider than `width` (at word boundaries where
    // possible).
    QStringList Wrap(const QString& text, double width, const QFont& font) const;

private:
    QPainter& m_painter;
    QRectF m_bounds;
    QFont m_font;
    QFont m_bold;
    QFontMetricsF m_fm;
    double m_clearance = 0;
    std::vector<PlacedLabel>& m_placed;
};

}  // namespace timingview::picture
