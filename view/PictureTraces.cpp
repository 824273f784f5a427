// The timing picture's traces: VS, HS and DE over the whole frame and over
// the first active line (zoomed), each stretch labelled with the value it
// comes from, and the axis below each block.
#include "PictureParts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace timingview::picture {
namespace {

// Where a trace changes within a pixel, its band is the colour mixed with
// this much of itself.
constexpr double kBandTint = 0.35;

struct TraceRow {
    const char* name;
    const PulseTrain* train;
    QColor colour;
};

// A signal's level over [from, from + span) in `rect`: a line at the high or
// low level where it stays, a tinted band where it changes within a pixel.
void DrawTrace(QPainter& painter, const QRectF& rect, const PulseTrain& train, i64 from, i64 span,
               const QColor& colour, std::vector<Cover>& cover) {
    const int columns = static_cast<int>(rect.width());
    if (columns <= 0) return;
    CoverColumns(train, from, span, columns, cover);
    const double yHigh = rect.top();
    const double yLow = rect.bottom();
    QPainterPath levels;
    QPainterPath bands;
    int x = 0;
    bool previousLevel = false;
    double previousY = 0.0;
    while (x < columns) {
        const Cover state = cover[static_cast<std::size_t>(x)];
        int end = x + 1;
        while (end < columns && cover[static_cast<std::size_t>(end)] == state) ++end;
        const double x0 = rect.left() + x;
        const double x1 = rect.left() + end;
        if (state == Cover::Mixed) {
            bands.addRect(QRectF(x0, yHigh, x1 - x0, yLow - yHigh));
            previousLevel = false;
        } else {
            const double level = state == Cover::High ? yHigh : yLow;
            if (previousLevel && previousY != level)
                levels.lineTo(x0, level);
            else
                levels.moveTo(x0, level);
            levels.lineTo(x1, level);
            previousLevel = true;
            previousY = level;
        }
        x = end;
    }
    painter.setBrush(Mix(colour, kBandTint));
    painter.setPen(QPen(colour, 1.0));
    painter.drawPath(bands);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(levels);
}

// A stretch of a trace to label with a count: [from, to) in PCLK.
struct Stretch {
    i64 from;
    i64 to;
    QString text;
};

// Writes each stretch's text in the row's middle: centred over the stretch
// when it fits there, else at the stretch's right or left end inside it (clear
// of a neighbour's label that reaches in), else just after or just before it;
// left out without room.
void LabelStretches(Labels& labels, const QRectF& row, i64 windowFrom, i64 windowSpan,
                    const std::vector<Stretch>& stretches) {
    const auto xOf = [&](i64 p) {
        const double f = static_cast<double>(std::clamp(p - windowFrom, i64{0}, windowSpan)) /
                         static_cast<double>(windowSpan);
        return row.left() + f * row.width();
    };
    const double top = row.center().y() - labels.Height() / 2;
    const double pad = 3.0;
    for (const Stretch& s : stretches) {
        if (s.to <= windowFrom || s.from >= windowFrom + windowSpan || s.from >= s.to) continue;
        const double x0 = xOf(s.from);
        const double x1 = xOf(s.to);
        const double w = labels.Width(s.text);
        if (x1 - x0 >= w + 2 * pad &&
            labels.PutFirst(std::array<QPointF, 3>{QPointF((x0 + x1 - w) / 2, top), QPointF(x1 - pad - w, top),
                                                   QPointF(x0 + pad, top)},
                            s.text))
            continue;
        labels.PutFirst(std::array<QPointF, 2>{QPointF(x1 + pad, top), QPointF(x0 - pad - w, top)}, s.text);
    }
}

// The stretches of the traces over the whole frame: each train's start, its
// pulses as a whole, and VS's blank and pulse.
std::vector<Stretch> FrameStretches(const char* name, const qiv::TimingValues& t, const Signals& s) {
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("VS"))
        return {{0, t.nVSSP, QStringLiteral("VSSP %1").arg(t.nVSSP)},
                {t.nVSSP, s.frame, QStringLiteral("VSPP %1").arg(t.nVSPP)}};
    const bool hs = n == QLatin1String("HS");
    const PulseTrain& train = hs ? s.hs : s.de;
    const i64 start = hs ? t.nHSSP : t.nDESP;
    const i64 count = hs ? t.nHSPR : t.nDEPR;
    if (train.Empty()) return {};
    return {{0, start, n + QStringLiteral("SP %1").arg(start)},
            {train.First(), train.End(), n + QStringLiteral("PR %1 ").arg(count) + (hs ? "pulses" : "lines")}};
}

// The stretches of the line traces: the first pulse in the window and the
// idle after it, named by the values they come from.
std::vector<Stretch> LineStretches(const char* name, const qiv::TimingValues& t, const Signals& s, i64 from) {
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("VS")) return FrameStretches(name, t, s);
    const bool hs = n == QLatin1String("HS");
    const PulseTrain& train = hs ? s.hs : s.de;
    const i64 pp = hs ? t.nHSPP : t.nDEPP;
    const i64 ip = hs ? t.nHSIP : t.nDEIP;
    const i64 k = train.FirstEndingAfter(from);
    if (train.Empty() || k >= train.Count()) return {};
    const i64 start = train.Start(k);
    const i64 end = start + train.Width();
    std::vector<Stretch> out;
    // A train whose pulses merged has no separate pulse and idle to name.
    const bool plain = train.Width() == pp;
    out.push_back({start, end, plain ? n + QStringLiteral("PP %1").arg(pp) : n + QStringLiteral(" high, pulses touch")});
    if (plain && ip > 0) out.push_back({end, end + ip, n + QStringLiteral("IP %1").arg(ip)});
    return out;
}

// The window of the line traces: the HS line in which the first active line
// starts, with the DE line, and a little either side.
void LineWindow(const qiv::TimingValues& t, const Signals& s, i64& from, i64& span) {
    i64 a = 0;
    i64 b = 0;
    const i64 hsPeriod = qiv::LineLength(t);
    if (!s.de.Empty()) {
        a = s.de.First();
        b = a + std::max<i64>(s.de.Count() > 1 ? s.de.Period() : i64{t.nDEPP} + std::max(t.nDEIP, 0), 1);
        if (!s.hs.Empty() && hsPeriod > 0 && t.nHSPR > 0) {
            const i64 k = std::clamp(FloorDiv(a - t.nHSSP, hsPeriod), i64{0}, i64{t.nHSPR} - 1);
            const i64 hsStart = t.nHSSP + k * hsPeriod;
            a = std::min(a, hsStart);
            b = std::max(b, hsStart + hsPeriod);
        }
    } else if (!s.hs.Empty()) {
        a = s.hs.First();
        b = a + std::max<i64>(hsPeriod, s.hs.Width());
    } else {
        b = std::clamp<i64>(s.line, 16, kReach);
    }
    b = std::min(b, a + kReach);
    const i64 margin = (b - a) / 24 + 1;
    from = a - margin;
    span = std::max<i64>(b - a + 2 * margin, 16);
}

// One block of traces: over the whole frame (`whole`) or over the first
// active line's window; nothing without room for it.
double PaintTraceBlock(Canvas& c, double y, bool whole) {
    QPainter& painter = c.painter;
    Labels& labels = c.labels;
    const Signals& s = c.s;
    const qiv::TimingValues& t = c.scene.inputs.timing;
    const double lh = c.m.lh;
    const double gap = c.m.gap;
    const double rowH = c.m.rowH;
    const double nameW = c.m.nameW;
    const double traceBlockH = c.m.traceBlockH;
    const QRectF& box = c.box;
    const double x0 = box.left();
    const double width = box.width();
    PictureLayout& out = c.out;

    const std::array<TraceRow, 3> rows{{
        {"VS", &s.vs, palette::kVs},
        {"HS", &s.hs, palette::kHs.darker(115)},
        {"DE", &s.de, palette::kDe},
    }};
    std::vector<Cover> cover;
    if (y + traceBlockH > box.bottom() + 0.5) return y;
    if (whole && s.frame <= 0) {
        labels.PutWhole(QPointF(x0, y),
                        {QStringLiteral("No frame to draw: VSSP + VSPP = %1 PCLK").arg(Num(s.frame)),
                         QStringLiteral("No frame to draw")},
                        width);
        return y + traceBlockH + gap;
    }
    i64 lineFrom = 0;
    i64 lineSpan = 0;
    if (!whole) LineWindow(t, s, lineFrom, lineSpan);
    const i64 from = whole ? 0 : lineFrom;
    const i64 span = whole ? s.frame : lineSpan;
    // The heading as a whole, then shorter where the width is short.
    QStringList titles;
    if (whole) {
        titles << QStringLiteral("Whole frame: PCLK 0 to %1").arg(Num(s.frame)) << QStringLiteral("Whole frame");
    } else {
        const QString window = QStringLiteral("First active line, zoomed: PCLK %1 to %2").arg(Num(from), Num(from + span));
        if (!s.de.Empty() && !s.hs.Empty()) {
            const i64 k = s.hs.FirstEndingAfter(from);
            if (k < s.hs.Count()) {
                const i64 lead = s.de.First() - s.hs.Start(k);
                titles << window + (lead >= 0 ? QStringLiteral(" (DE starts %1 PCLK after HS)").arg(Num(lead))
                                              : QStringLiteral(" (DE starts %1 PCLK before HS)").arg(Num(-lead)));
            }
        }
        titles << window << QStringLiteral("First active line, zoomed") << QStringLiteral("First active line");
    }
    labels.Heading(QPointF(x0, y), titles, width);
    const QRectF traces(x0 + nameW, y + lh, std::floor(width - nameW), 3 * rowH);
    (whole ? out.frameTraces : out.lineTraces) = traces;
    if (!whole) {
        out.lineFrom = from;
        out.lineSpan = span;
    }
    const auto xOf = [&](i64 p) {
        return traces.left() + traces.width() * static_cast<double>(p - from) / static_cast<double>(span);
    };
    // Guides at the first HS and DE edges of the line.
    std::vector<std::pair<i64, QColor>> marks;
    if (!whole) {
        const i64 hk = s.hs.FirstEndingAfter(from);
        if (!s.hs.Empty() && hk < s.hs.Count() && s.hs.Start(hk) > from) marks.push_back({s.hs.Start(hk), rows[1].colour});
        const i64 dk = s.de.FirstEndingAfter(from);
        if (!s.de.Empty() && dk < s.de.Count() && s.de.Start(dk) > from) marks.push_back({s.de.Start(dk), rows[2].colour});
        for (const auto& [p, colour] : marks) {
            if (p >= from + span) continue;
            painter.setPen(QPen(colour, 1.0, Qt::DashLine));
            painter.drawLine(QPointF(std::round(xOf(p)) + 0.5, traces.top()),
                             QPointF(std::round(xOf(p)) + 0.5, traces.bottom() + lh * kGuideReachLines));
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QRectF row(traces.left(), traces.top() + static_cast<double>(i) * rowH, traces.width(), rowH);
        labels.Put(QPointF(x0, row.center().y() - lh / 2), QString::fromLatin1(rows[i].name), rows[i].colour.darker(120));
        const QRectF levels = row.adjusted(0, rowH * kTraceInset, 0, -rowH * kTraceInset);
        DrawTrace(painter, levels, *rows[i].train, from, span, rows[i].colour, cover);
        LabelStretches(labels, row, from, span,
                       whole ? FrameStretches(rows[i].name, t, s) : LineStretches(rows[i].name, t, s, from));
    }
    // Axis: the window's ends and, on the line, the edges' positions.
    const double ay = traces.bottom() + lh * kAxisDropLines;
    painter.setPen(QPen(palette::kText, 1.0));
    painter.drawLine(QPointF(traces.left(), traces.bottom() + 0.5), QPointF(traces.right(), traces.bottom() + 0.5));
    labels.Put(QPointF(traces.left(), ay), Num(from));
    const QString end = Num(from + span) + QStringLiteral(" PCLK");
    labels.Put(QPointF(traces.right() - labels.Width(end), ay), end);
    for (const auto& [p, colour] : marks) {
        if (p >= from + span) continue;
        const QString text = Num(p);
        labels.Put(QPointF(xOf(p) - labels.Width(text) / 2, ay), text, colour.darker(130));
    }
    return y + traceBlockH + gap;
}

}  // namespace

double PaintFrameTraces(Canvas& c, double y) { return PaintTraceBlock(c, y, true); }

double PaintZoom(Canvas& c, double y) { return PaintTraceBlock(c, y, false); }

}  // namespace timingview::picture
