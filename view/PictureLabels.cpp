#include "PictureLabels.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace timingview::picture {
namespace {

bool Overlaps(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return i.width() > 0.01 && i.height() > 0.01;
}

}  // namespace

Labels::Labels(QPainter& painter, const QRectF& bounds, const QFont& font, std::vector<PlacedLabel>& placed)
    : m_painter(painter), m_bounds(bounds), m_font(font), m_bold(font), m_fm(font, painter.device()),
      m_placed(placed) {
    m_bold.setBold(true);
}

bool Labels::Free(const QRectF& r) const {
    if (r.isEmpty() || !m_bounds.contains(r)) return false;
    return std::none_of(m_placed.begin(), m_placed.end(), [&r](const PlacedLabel& l) { return Overlaps(l.rect, r); });
}

bool Labels::Put(QPointF topLeft, const QString& text, const QColor& colour, bool backdrop) {
    const QRectF r(topLeft, QSizeF(Width(text), Height()));
    if (text.isEmpty() || !Free(r)) return false;
    if (backdrop) {
        QColor white = palette::kBackground;
        white.setAlpha(225);
        m_painter.fillRect(r, white);
    }
    m_painter.setPen(colour);
    m_painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    m_placed.push_back({r, text});
    return true;
}

bool Labels::Heading(QPointF topLeft, const QString& text, double width) {
    const QFontMetricsF bold(m_bold, m_painter.device());
    const QString shown = bold.elidedText(text, Qt::ElideRight, width);
    const QRectF r(topLeft, QSizeF(bold.horizontalAdvance(shown), Height()));
    if (shown.isEmpty() || !Free(r)) return false;
    m_painter.setFont(m_bold);
    m_painter.setPen(palette::kText);
    m_painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    m_painter.setFont(m_font);
    m_placed.push_back({r, shown});
    return true;
}

QStringList Labels::Wrap(const QString& text, double width, const QFont& font) const {
    QStringList lines;
    if (width <= 0) return lines;
    QTextLayout layout(text, font, m_painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace timingview::picture
