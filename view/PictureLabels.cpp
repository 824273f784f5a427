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
    // Two spaces: wide enough that "HSSP 22" and "HSPR 1125" never run
    // together into one phrase.
    m_clearance = m_fm.horizontalAdvance(QStringLiteral("  "));
}

bool Labels::Free(const QRectF& r) const {
    if (r.isEmpty() || !m_bounds.contains(r)) return false;
    const QRectF kept = r.adjusted(-m_clearance, 0, m_clearance, 0);
    return std::none_of(m_placed.begin(), m_placed.end(),
                        [&kept](const PlacedLabel& l) { return Overlaps(l.rect, kept); });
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

bool Labels::PutWhole(QPointF topLeft, const QStringList& texts, double width, const QColor& colour) {
    for (const QString& text : texts)
        if (Width(text) <= width && Put(topLeft, text, colour)) return true;
    return false;
}

bool Labels::Heading(QPointF topLeft, const QStringList& texts, double width) {
    const QFontMetricsF bold(m_bold, m_painter.device());
    for (const QString& text : texts) {
        const QRectF r(topLeft, QSizeF(bold.horizontalAdvance(text), Height()));
        if (text.isEmpty() || r.width() > width || !Free(r)) continue;
        m_painter.setFont(m_bold);
        m_painter.setPen(palette::kText);
        m_painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        m_painter.setFont(m_font);
        m_placed.push_back({r, text});
        return true;
    }
    return false;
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
