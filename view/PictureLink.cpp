// The timing picture's link section: the load bar with its load, verdict
// and the line's need; and the findings below it.
#include "PictureParts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace timingview::picture {

QString LinkLine(const TimingScene& scene) {
    const qiv::LinkFigures& link = scene.report.link;
    const QString verdict = Text(qiv::VerdictText(link));
    const std::string need = qiv::LineNeedText(link, scene.inputs.dDataRateMbps);
    if (need.empty()) return verdict;
    return verdict + QStringLiteral(": ") + Text(need);
}

double LinkSectionHeight(const Measures& m, const QStringList& lines) {
    return m.rowH + m.lh * static_cast<double>(std::max<qsizetype>(lines.size(), 1));
}

double PaintLinkBar(Canvas& c, double y, const QStringList& lines) {
    QPainter& painter = c.painter;
    Labels& labels = c.labels;
    const TimingScene& scene = c.scene;
    const double lh = c.m.lh;
    const double gap = c.m.gap;
    const double rowH = c.m.rowH;
    const double nameW = c.m.nameW;
    const double loadH = LinkSectionHeight(c.m, lines);
    const QRectF& box = c.box;
    const double x0 = box.left();
    const double width = box.width();
    if (y + rowH > box.bottom() + 0.5) return y;

    const qiv::LinkFigures& link = scene.report.link;
    labels.Put(QPointF(x0, y + (rowH - lh) / 2), QStringLiteral("Link"));
    const double barW = std::floor((width - nameW) * kBarShare);
    const QRectF bar(x0 + nameW, y + rowH * kBarTopShare, barW, std::round(rowH * kBarHeightShare));
    c.out.loadBar = bar;
    painter.fillRect(bar, palette::kIdle);
    // The load with the verdict's word, or the load alone where that has no
    // room; the sentence is the link line's below.
    QStringList barTexts{QStringLiteral("no load")};
    if (link.utilisation && link.verdict) {
        const double load = *link.utilisation;
        const double shown = std::clamp(load / kBarFullLoad, 0.0, 1.0);
        const QRectF fill(bar.left(), bar.top(), std::round(bar.width() * shown), bar.height());
        const QColor colour = palette::VerdictColour(link.verdict);
        painter.fillRect(fill, colour);
        if (*link.verdict != qiv::Verdict::Ok) {
            // Hatched as well as coloured, so that it shows in grey print.
            painter.save();
            painter.setClipRect(fill);
            painter.setPen(QPen(colour.darker(160), 1.5));
            for (double hx = fill.left() - fill.height(); hx < fill.right(); hx += 7)
                painter.drawLine(QPointF(hx, fill.bottom()), QPointF(hx + fill.height(), fill.top()));
            painter.restore();
        }
        const QString loadText = Text(qiv::LoadText(load));
        barTexts = {loadText + QStringLiteral("  ") + QLatin1String(qiv::VerdictWord(*link.verdict)), loadText};
    }
    painter.setPen(QPen(palette::kText, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar.adjusted(-0.5, -0.5, 0.5, 0.5));
    for (double mark : {qiv::kLoadOkLimit, qiv::kLoadTightLimit}) {
        const double mx = std::round(bar.left() + bar.width() * mark / kBarFullLoad) + 0.5;
        const bool full = mark == qiv::kLoadTightLimit;
        painter.setPen(QPen(palette::kText, full ? 2.0 : 1.0, full ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(QPointF(mx, bar.top() - 3), QPointF(mx, bar.bottom() + 3));
    }
    labels.PutWhole(QPointF(bar.right() + gap, y + (rowH - lh) / 2), barTexts, box.right() - bar.right() - gap);
    if (y + loadH > box.bottom() + 0.5) return y + rowH + gap;
    for (qsizetype i = 0; i < lines.size(); ++i) labels.Put(QPointF(x0, y + rowH + static_cast<double>(i) * lh), lines[i]);
    return y + loadH + gap;
}

void PaintFindings(Canvas& c, double y, double room, const std::vector<QStringList>& findings, bool counted) {
    Labels& labels = c.labels;
    const double lh = c.m.lh;
    const QRectF& box = c.box;
    const double x0 = box.left();
    const double findingsBottom = std::min(box.bottom(), y + std::max(room, 0.0));
    std::size_t shown = 0;
    for (const QStringList& f : findings) {
        const std::size_t remaining = findings.size() - shown - 1;
        const double need = lh * static_cast<double>(f.size()) + (remaining > 0 ? lh : 0.0);
        if (y + need > findingsBottom + 0.5) break;
        for (const QString& line : f) {
            labels.Put(QPointF(x0, y), line);
            y += lh;
        }
        ++shown;
    }
    // "No findings" is no finding to count when it has no room.
    if (shown < findings.size() && counted && y + lh <= box.bottom() + 0.5)
        labels.Put(QPointF(x0, y), QStringLiteral("... and %1 more %2").arg(findings.size() - shown).arg(findings.size() - shown == 1 ? "finding" : "findings"));
}

}  // namespace timingview::picture
