// The timing picture's frame map: one raster the size of its box, with its
// heading, the active area named on it, and a legend with the values behind
// each colour.
#include "PictureParts.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace timingview::picture {
namespace {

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

}  // namespace

double PaintFrameMap(Canvas& c, double y, double mapBlock) {
    QPainter& painter = c.painter;
    Labels& labels = c.labels;
    const Signals& s = c.s;
    const qiv::TimingValues& t = c.scene.inputs.timing;
    const double lh = c.m.lh;
    const double gap = c.m.gap;
    const double x0 = c.box.left();
    const double width = c.box.width();
    const bool hasFrame = s.frame > 0 && s.line > 0;
    PictureLayout& out = c.out;

    const double mapH = std::floor(mapBlock - 2 * lh - gap);
    const QRectF mapRect(x0, y + lh, width, mapH);
    if (hasFrame) {
        const i64 rows = (s.frame + s.line - 1) / s.line;
        labels.Heading(QPointF(x0, y),
                       {QStringLiteral("Frame map: %1 rows, one line of %2 PCLK (HSIP + HSPP) each").arg(Num(rows), Num(s.line)),
                        QStringLiteral("Frame map: %1 rows of %2 PCLK").arg(Num(rows), Num(s.line)),
                        QStringLiteral("Frame map")},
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
        labels.Heading(QPointF(x0, y), {QStringLiteral("Frame map")}, width);
        painter.fillRect(mapRect, palette::kIdle);
        labels.PutWhole(QPointF(x0 + gap, mapRect.center().y() - lh / 2),
                        s.frame <= 0 ? QStringList{QStringLiteral("No frame: VSSP + VSPP = %1 PCLK").arg(Num(s.frame)),
                                                   QStringLiteral("No frame")}
                                     : QStringList{QStringLiteral("No lines: HSIP + HSPP = %1 PCLK").arg(Num(s.line)),
                                                   QStringLiteral("No lines")},
                        width - 2 * gap);
    }
    // Legend, with the values behind each colour.
    double lx = x0;
    const double ly = mapRect.bottom() + kLegendDropLines * lh;
    const double sw = std::round(lh * kSwatchLines);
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
    return y + mapBlock;
}

}  // namespace timingview::picture
