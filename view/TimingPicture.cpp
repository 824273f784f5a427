#include "TimingPicture.h"

#include "PulseTrain.h"
#include "numtext.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace timingview {
namespace {

using i64 = std::int64_t;

// The load bar runs from 0 to 150 %; 90 % and 100 % are marked.
constexpr double kBarFullLoad = 1.5;
// The largest raster the frame map uses, in device pixels a side.
constexpr int kMaxRaster = 4096;

QString Num(i64 v) { return QString::number(v); }
QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Fixed(double v, int decimals) { return QString::fromStdString(numtext::FormatFixed(v, decimals)); }
QString Shortest(double v) { return QString::fromStdString(numtext::FormatShortest(v)); }

bool Usable(double v) { return std::isfinite(v) && v > 0.0; }

// The three signals as pulse trains counted from the frame start.
struct Signals {
    PulseTrain vs;     // one pulse of VSPP from VSSP
    PulseTrain vsLow;  // the blank before it, [0, VSSP)
    PulseTrain hs;
    PulseTrain de;
    i64 frame = 0;  // VSSP + VSPP
    i64 line = 0;   // HSIP + HSPP
};

Signals SignalsOf(const qiv::TimingValues& t) {
    Signals s;
    s.vs = PulseTrain::Single(t.nVSSP, t.nVSPP);
    s.vsLow = PulseTrain::Single(0, t.nVSSP);
    s.hs = PulseTrain::FromTiming(t.nHSSP, t.nHSPP, t.nHSIP, t.nHSPR);
    s.de = PulseTrain::FromTiming(t.nDESP, t.nDEPP, t.nDEIP, t.nDEPR);
    s.frame = qiv::FrameLength(t);
    s.line = qiv::LineLength(t);
    return s;
}

QColor Mix(const QColor& colour, double amount) {
    const auto mix = [amount](int c) { return static_cast<int>(std::lround(255.0 - (255.0 - c) * amount)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

bool Overlaps(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return i.width() > 0.01 && i.height() > 0.01;
}

// Every text of the picture goes through here: it is written only where it
// lies inside the picture and clear of every text already written.
class Labels {
public:
    Labels(QPainter& painter, const QRectF& bounds, const QFont& font, std::vector<PlacedLabel>& placed)
        : m_painter(painter), m_bounds(bounds), m_font(font), m_bold(font), m_fm(font, painter.device()),
          m_placed(placed) {
        m_bold.setBold(true);
    }

    const QFontMetricsF& Metrics() const { return m_fm; }
    double Width(const QString& text) const { return m_fm.horizontalAdvance(text); }
    double Height() const { return m_fm.height(); }

    bool Free(const QRectF& r) const {
        if (r.isEmpty() || !m_bounds.contains(r)) return false;
        return std::none_of(m_placed.begin(), m_placed.end(),
                            [&r](const PlacedLabel& l) { return Overlaps(l.rect, r); });
    }

    // One line with its top left corner at `topLeft`. A backdrop keeps it
    // readable over the map.
    bool Put(QPointF topLeft, const QString& text, const QColor& colour = palette::kText, bool backdrop = false) {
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

    // The first of `tops` (top left corners) where the text has room.
    template <std::size_t N>
    bool PutFirst(const std::array<QPointF, N>& tops, const QString& text, const QColor& colour = palette::kText,
                  bool backdrop = false) {
        for (const QPointF& top : tops)
            if (Put(top, text, colour, backdrop)) return true;
        return false;
    }

    // A heading: bold, cut to `width`.
    bool Heading(QPointF topLeft, const QString& text, double width) {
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

    // Text cut with an ellipsis to `width`.
    QString Elided(const QString& text, double width) const { return m_fm.elidedText(text, Qt::ElideRight, width); }

    // `text` broken into lines no wider than `width` (at word boundaries where
    // possible).
    QStringList Wrap(const QString& text, double width, const QFont& font) const {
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

private:
    QPainter& m_painter;
    QRectF m_bounds;
    QFont m_font;
    QFont m_bold;
    QFontMetricsF m_fm;
    std::vector<PlacedLabel>& m_placed;
};

// --- the frame map ------------------------------------------------------------

// The rows of the map in which a train is high somewhere, as [first, last];
// first > last when there is none.
struct RowRange {
    i64 first = 1;
    i64 last = 0;
};

RowRange RowsOf(const PulseTrain& train, i64 frame, i64 line) {
    RowRange r;
    if (train.Empty()) return r;
    const i64 from = std::max<i64>(train.First(), 0);
    const i64 to = std::min(train.End(), frame);  // exclusive
    if (from >= to) return r;
    r.first = from / line;
    r.last = (to - 1) / line;
    return r;
}

// One pixel per device pixel of the map's box: each pixel row stands for a
// band of frame rows and shows, for each signal, the row of that band where
// the signal is high (so that a single active line still shows); each pixel
// column stands for the PCLK of its share of the line.
QImage FrameMapImage(const Signals& s, QSize pixels) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(palette::kBackground);
    const i64 rows = (s.frame + s.line - 1) / s.line;
    const int w = pixels.width();
    const int h = pixels.height();

    struct Layer {
        const PulseTrain* train;
        RowRange rows;
        QRgb colour;
        bool hatched;
    };
    // Drawn in this order of precedence: DE over HS over the VS blank.
    const std::array<Layer, 3> layers{{
        {&s.de, RowsOf(s.de, s.frame, s.line), palette::kDe.rgb(), false},
        {&s.hs, RowsOf(s.hs, s.frame, s.line), MapHsColour().rgb(), false},
        {&s.vsLow, RowsOf(s.vsLow, s.frame, s.line), MapVsColour().rgb(), true},
    }};
    const QRgb vsHatch = palette::kVs.rgb();
    const QRgb idle = palette::kIdle.rgb();
    std::array<std::vector<Cover>, 3> cover;

    for (int y = 0; y < h; ++y) {
        const i64 bandFrom = ColumnFrom(rows, h, y);
        const i64 bandTo = std::max(bandFrom + 1, std::min(ColumnTo(rows, h, y), rows));
        const i64 middle = (bandFrom + bandTo - 1) / 2;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const RowRange& r = layers[i].rows;
            const i64 lo = std::max(bandFrom, r.first);
            const i64 hi = std::min(bandTo - 1, r.last);
            if (lo > hi) {
                cover[i].assign(static_cast<std::size_t>(w), Cover::Low);
                continue;
            }
            const i64 row = std::clamp(middle, lo, hi);
            CoverColumns(*layers[i].train, row * s.line, s.line, w, cover[i]);
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const i64 rowStart = middle * s.line;
        for (int x = 0; x < w; ++x) {
            if (rowStart + ColumnFrom(s.line, w, x) >= s.frame) continue;  // after the frame's end
            QRgb colour = idle;
            for (std::size_t i = 0; i < layers.size(); ++i) {
                if (cover[i][static_cast<std::size_t>(x)] == Cover::Low) continue;
                colour = layers[i].hatched && (x + y) % 6 < 2 ? vsHatch : layers[i].colour;
                break;
            }
            line[x] = colour;
        }
    }
    return image;
}

// --- traces ---------------------------------------------------------------------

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
    painter.setBrush(Mix(colour, 0.35));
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

// Writes each stretch's text centred over it when it fits there, else just
// after it or just before it, in the row's middle; left out without room.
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
        if (x1 - x0 >= w + 2 * pad && labels.Put(QPointF((x0 + x1 - w) / 2, top), s.text)) continue;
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

// --- link load ------------------------------------------------------------------

// "OK: the line needs ... ns of ... ns (...) at ... Mbps on ... lanes", or the
// verdict text alone when there is no load.
QString LinkLine(const TimingScene& scene) {
    const qiv::LinkFigures& link = scene.report.link;
    const QString verdict = Text(qiv::VerdictText(link));
    const std::string need = qiv::LineNeedText(link, scene.inputs.dDataRateMbps);
    if (need.empty()) return verdict;
    return verdict + QStringLiteral(": ") + Text(need);
}

QString FindingText(const qiv::Finding& f) { return Text(qiv::FindingLine(f)); }

QString TitleText(const TimingScene& scene, const Signals& s) {
    QString text;
    if (s.frame > 0 && s.line > 0)
        text = QStringLiteral("Frame %1 PCLK: %2 lines of %3 PCLK")
                   .arg(Num(s.frame), Fixed(static_cast<double>(s.frame) / static_cast<double>(s.line), 1),
                        Num(s.line));
    else
        text = QStringLiteral("Frame VSSP + VSPP = %1 PCLK, line HSIP + HSPP = %2 PCLK").arg(Num(s.frame), Num(s.line));
    const double pclk = scene.inputs.dPclkMHz;
    if (s.frame > 0 && Usable(pclk))
        text += QStringLiteral(", %1 fps at %2 MHz").arg(Fixed(qiv::FrameRateOf(pclk, s.frame), 3), Shortest(pclk));
    return text;
}

}  // namespace

QColor MapHsColour() { return Mix(palette::kHs, 0.55); }
QColor MapVsColour() { return Mix(palette::kVs, 0.30); }

QColor palette::VerdictColour(const std::optional<qiv::Verdict>& verdict) {
    if (!verdict) return kNoLoad;
    switch (*verdict) {
    case qiv::Verdict::Ok: return kOk;
    case qiv::Verdict::Tight: return kTight;
    case qiv::Verdict::Over: return kOver;
    }
    return kNoLoad;
}

TimingScene SceneOf(const sQIVSettingInfo2& record, const qiv::DeviceClocks& clocks) {
    TimingScene scene;
    scene.inputs = qiv::LinkInputsOf(record);
    scene.inputs.pclkListMHz = clocks.pclkMHz;
    scene.inputs.dataRateListMbps = clocks.dataRateMbps;
    scene.report = qiv::CheckRecord(record, clocks);
    return scene;
}

PictureLayout Paint(QPainter& painter, const QRectF& area, const TimingScene& scene, const QFont& font) {
    PictureLayout out;
    painter.save();
    painter.fillRect(area, palette::kBackground);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF fm(font, painter.device());
    const double lh = std::ceil(fm.height());
    const double gap = std::round(lh * 0.6);
    const QRectF box = area.adjusted(gap, gap, -gap, -gap);
    if (box.width() < 6 * lh || box.height() < 2 * lh) {
        painter.restore();
        return out;
    }
    Labels labels(painter, box, font, out.labels);
    const qiv::TimingValues& t = scene.inputs.timing;
    const Signals s = SignalsOf(t);
    const bool hasFrame = s.frame > 0 && s.line > 0;

    const double rowH = std::round(lh * 1.8);
    const double nameW = std::ceil(std::max({labels.Width(QStringLiteral("VS")), labels.Width(QStringLiteral("HS")),
                                             labels.Width(QStringLiteral("DE")), labels.Width(QStringLiteral("Link"))})) +
                         gap;
    const double traceBlockH = lh + 3 * rowH + lh;
    const double loadH = rowH + 2 * lh;

    // The findings, each wrapped to the width.
    std::vector<QStringList> findings;
    double findingsH = 0;
    if (scene.report.findings.empty()) {
        findings.push_back({QString::fromLatin1(qiv::kNoFindingsText)});
    } else {
        for (const qiv::Finding& f : scene.report.findings) findings.push_back(labels.Wrap(FindingText(f), box.width(), font));
    }
    for (const QStringList& f : findings) findingsH += lh * static_cast<double>(f.size());

    // Heights: everything but the map is fixed; the map takes what is left
    // once the findings have room, or gives way to them when it would be tiny.
    const double fixedH = lh + gap + 2 * (traceBlockH + gap) + loadH + gap;
    const double left = box.height() - fixedH;
    const double minMapBlock = lh + 5 * lh + lh + gap;
    double findingsRoom = std::min(findingsH, std::max(4 * lh, left * 0.4));
    double mapBlock = left - findingsRoom;
    if (mapBlock < minMapBlock) {
        mapBlock = 0;
        findingsRoom = std::max(0.0, left);
    }

    double y = box.top();
    const double x0 = box.left();
    const double width = box.width();

    // Title.
    labels.Heading(QPointF(x0, y), TitleText(scene, s), width);
    y += lh + gap;

    // Frame map.
    if (mapBlock > 0) {
        const double mapH = std::floor(mapBlock - 2 * lh - gap);
        const QRectF mapRect(x0, y + lh, width, mapH);
        if (hasFrame) {
            const i64 rows = (s.frame + s.line - 1) / s.line;
            labels.Heading(QPointF(x0, y),
                           QStringLiteral("Frame map: %1 rows, one line of %2 PCLK (HSIP + HSPP) each").arg(Num(rows), Num(s.line)),
                           width);
            const qreal dpr = std::max<qreal>(painter.device()->devicePixelRatioF(), 1.0);
            const QSize pixels(std::clamp(static_cast<int>(std::lround(mapRect.width() * dpr)), 1, kMaxRaster),
                               std::clamp(static_cast<int>(std::lround(mapRect.height() * dpr)), 1, kMaxRaster));
            painter.drawImage(mapRect, FrameMapImage(s, pixels));
            painter.setPen(QPen(palette::kText, 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(mapRect.adjusted(-0.5, -0.5, 0.5, 0.5));
            out.map = mapRect;
            out.mapRows = rows;
            out.mapLine = s.line;
            // The active area named where its first line lies.
            const RowRange de = RowsOf(s.de, s.frame, s.line);
            if (de.first <= de.last) {
                const double cy = mapRect.top() + mapRect.height() * (static_cast<double>(de.first + de.last + 1) / 2.0) /
                                                      static_cast<double>(rows);
                const i64 column = std::max<i64>(s.de.First(), 0) % s.line;
                const double cx = mapRect.left() + mapRect.width() *
                                                       (static_cast<double>(column) +
                                                        static_cast<double>(std::min(s.de.Width(), s.line - column)) / 2.0) /
                                                       static_cast<double>(s.line);
                const QString text = QStringLiteral("DE %1 x %2").arg(t.nDEPP).arg(t.nDEPR);
                const double w = labels.Width(text);
                const double lx = std::clamp(cx - w / 2, mapRect.left() + 2, mapRect.right() - w - 2);
                labels.Put(QPointF(lx, cy - lh / 2), text, palette::kText, true);
            }
        } else {
            labels.Heading(QPointF(x0, y), QStringLiteral("Frame map"), width);
            painter.fillRect(mapRect, palette::kIdle);
            labels.Put(QPointF(x0 + gap, mapRect.center().y() - lh / 2),
                       labels.Elided(s.frame <= 0 ? QStringLiteral("No frame: VSSP + VSPP = %1 PCLK").arg(Num(s.frame))
                                                  : QStringLiteral("No lines: HSIP + HSPP = %1 PCLK").arg(Num(s.line)),
                                     width - 2 * gap));
        }
        // Legend, with the values behind each colour.
        double lx = x0;
        const double ly = mapRect.bottom() + 0.25 * lh;
        const double sw = std::round(lh * 0.7);
        const std::array<std::pair<QColor, QString>, 4> legend{{
            {palette::kDe, QStringLiteral("DE active %1 x %2").arg(t.nDEPP).arg(t.nDEPR)},
            {MapHsColour(), QStringLiteral("HS pulse %1").arg(t.nHSPP)},
            {MapVsColour(), QStringLiteral("VS low (VSSP %1)").arg(t.nVSSP)},
            {palette::kIdle, QStringLiteral("no signal high")},
        }};
        for (const auto& [colour, text] : legend) {
            const QRectF swatch(lx, ly + (lh - sw) / 2, sw, sw);
            if (!labels.Put(QPointF(lx + sw + 4, ly), text)) break;
            painter.fillRect(swatch, colour);
            painter.setPen(QPen(palette::kText, 1.0));
            painter.drawRect(swatch);
            lx += sw + 4 + labels.Width(text) + 2 * gap;
        }
        y += mapBlock;
    }

    // Traces.
    const std::array<TraceRow, 3> rows{{
        {"VS", &s.vs, palette::kVs},
        {"HS", &s.hs, palette::kHs.darker(115)},
        {"DE", &s.de, palette::kDe},
    }};
    std::vector<Cover> cover;
    i64 lineFrom = 0;
    i64 lineSpan = 0;
    LineWindow(t, s, lineFrom, lineSpan);
    for (int block = 0; block < 2; ++block) {
        if (y + traceBlockH > box.bottom() + 0.5) break;
        const bool whole = block == 0;
        if (whole && s.frame <= 0) {
            labels.Put(QPointF(x0, y), labels.Elided(QStringLiteral("No frame to draw: VSSP + VSPP = %1 PCLK").arg(Num(s.frame)), width));
            y += traceBlockH + gap;
            continue;
        }
        const i64 from = whole ? 0 : lineFrom;
        const i64 span = whole ? s.frame : lineSpan;
        QString title;
        if (whole) {
            title = QStringLiteral("Whole frame: PCLK 0 to %1").arg(Num(s.frame));
        } else {
            title = QStringLiteral("First active line, zoomed: PCLK %1 to %2").arg(Num(from), Num(from + span));
            if (!s.de.Empty() && !s.hs.Empty()) {
                const i64 k = s.hs.FirstEndingAfter(from);
                if (k < s.hs.Count()) {
                    const i64 lead = s.de.First() - s.hs.Start(k);
                    title += lead >= 0 ? QStringLiteral(" (DE starts %1 PCLK after HS)").arg(Num(lead))
                                       : QStringLiteral(" (DE starts %1 PCLK before HS)").arg(Num(-lead));
                }
            }
        }
        labels.Heading(QPointF(x0, y), title, width);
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
                                 QPointF(std::round(xOf(p)) + 0.5, traces.bottom() + lh * 0.3));
            }
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QRectF row(traces.left(), traces.top() + static_cast<double>(i) * rowH, traces.width(), rowH);
            labels.Put(QPointF(x0, row.center().y() - lh / 2), QString::fromLatin1(rows[i].name), rows[i].colour.darker(120));
            const QRectF levels = row.adjusted(0, rowH * 0.12, 0, -rowH * 0.12);
            DrawTrace(painter, levels, *rows[i].train, from, span, rows[i].colour, cover);
            LabelStretches(labels, row, from, span,
                           whole ? FrameStretches(rows[i].name, t, s) : LineStretches(rows[i].name, t, s, from));
        }
        // Axis: the window's ends and, on the line, the edges' positions.
        const double ay = traces.bottom() + lh * 0.1;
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
        y += traceBlockH + gap;
    }

    // Link load.
    if (y + loadH <= box.bottom() + 0.5) {
        const qiv::LinkFigures& link = scene.report.link;
        labels.Put(QPointF(x0, y + (rowH - lh) / 2), QStringLiteral("Link"));
        const double barW = std::floor((width - nameW) * 0.62);
        const QRectF bar(x0 + nameW, y + rowH * 0.2, barW, std::round(rowH * 0.6));
        out.loadBar = bar;
        painter.fillRect(bar, palette::kIdle);
        QString barText = QStringLiteral("no load");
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
            barText = Text(qiv::LoadText(load)) + QStringLiteral("  ") + QLatin1String(qiv::VerdictWord(*link.verdict));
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
        labels.Put(QPointF(bar.right() + gap, y + (rowH - lh) / 2), labels.Elided(barText, box.right() - bar.right() - gap));
        const QStringList lines = labels.Wrap(LinkLine(scene), width, font);
        for (int i = 0; i < std::min<int>(2, lines.size()); ++i)
            labels.Put(QPointF(x0, y + rowH + i * lh),
                       i == 1 && lines.size() > 2 ? labels.Elided(lines[i] + QStringLiteral(" ..."), width) : lines[i]);
        y += loadH + gap;
    }

    // Findings, as many as have room; the rest counted.
    const double findingsBottom = std::min(box.bottom(), y + std::max(findingsRoom, 0.0));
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
    if (shown < findings.size() && y + lh <= box.bottom() + 0.5)
        labels.Put(QPointF(x0, y), QStringLiteral("... and %1 more %2").arg(findings.size() - shown).arg(findings.size() - shown == 1 ? "finding" : "findings"));

    painter.restore();
    return out;
}

QString AccessibleName() { return QStringLiteral("Timing picture"); }

QString Describe(const TimingScene& scene) {
    const qiv::TimingValues& t = scene.inputs.timing;
    const Signals s = SignalsOf(t);
    QStringList parts;
    const qiv::LinkFigures& link = scene.report.link;
    if (link.utilisation)
        parts << QStringLiteral("Link load %1, %2.")
                     .arg(QString::fromStdString(qiv::LoadText(*link.utilisation)), LinkLine(scene));
    else
        parts << QStringLiteral("Link load: %1.").arg(QString::fromStdString(qiv::VerdictText(link)));
    parts << TitleText(scene, s) + QLatin1Char('.');
    if (!s.de.Empty())
        parts << QStringLiteral("Active area DEPP x DEPR = %1 x %2 from PCLK %3.").arg(t.nDEPP).arg(t.nDEPR).arg(t.nDESP);
    if (scene.report.findings.empty()) {
        parts << QString::fromLatin1(qiv::kNoFindingsText);
    } else {
        parts << QStringLiteral("%1 %2:").arg(scene.report.findings.size()).arg(scene.report.findings.size() == 1 ? "finding" : "findings");
        for (const qiv::Finding& f : scene.report.findings) parts << FindingText(f) + QLatin1Char('.');
    }
    return parts.join(QLatin1Char(' '));
}

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const qreal desktop = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(8.0 * desktop / 9.0);
    return font;
}

QByteArray Render(const TimingScene& scene, QSize size, const QFont& font, Format format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (format == Format::Png) {
        QImage image(size, QImage::Format_RGB32);
        // 96 dpi, as on the screen the dialog's font is sized for.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        {
            QPainter painter(&image);
            Paint(painter, area, scene, font);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(AccessibleName());
        svg.setDescription(Describe(scene));
        QPainter painter(&svg);
        Paint(painter, area, scene, font);
    }
    return bytes;
}

bool FormatOfPath(const QString& path, Format& format) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        format = Format::Png;
        return true;
    }
    if (suffix == QLatin1String("svg")) {
        format = Format::Svg;
        return true;
    }
    return false;
}

bool SavePicture(const QString& path, const TimingScene& scene, QSize size, const QFont& font, QString& error) {
    Format format = Format::Png;
    if (!FormatOfPath(path, format)) {
        error = QStringLiteral("%1: the name must end in .svg or .png").arg(path);
        return false;
    }
    const QByteArray bytes = Render(scene, size, font, format);
    if (bytes.isEmpty()) {
        error = QStringLiteral("%1: the picture could not be drawn").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace timingview
