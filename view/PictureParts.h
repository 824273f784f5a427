// The timing picture's parts, shared by the files that draw its sections:
// the signals it draws, its measures and layout ratios, and the section
// painters that Paint (TimingPicture.cpp) calls from top to bottom. Each
// painter draws its section from the height `y` down and returns where the
// next section starts.
#pragma once

#include "LinkWords.h"
#include "PictureLabels.h"
#include "PulseTrain.h"
#include "TimingPicture.h"

#include <QFontMetricsF>
#include <QString>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace timingview::picture {

using i64 = std::int64_t;

// --- layout ratios -----------------------------------------------------------
// Measures are in line heights (lh, the font's height rounded up) unless said.

// The margin around the picture and the space between its sections.
inline constexpr double kGapLines = 0.6;
// One trace row (VS, HS, DE, Link).
inline constexpr double kTraceRowLines = 1.8;
// A trace's levels sit inside its row by this share of the row, top and bottom.
inline constexpr double kTraceInset = 0.12;
// The frame map's smallest map body; below it the findings take its room.
inline constexpr double kMinMapLines = 5.0;
// The findings may take this share of the room the map and the findings
// share, and at least kMinFindingsLines, but no more than they need.
inline constexpr double kFindingsShare = 0.4;
inline constexpr double kMinFindingsLines = 4.0;
// The legend below the map: its top this far below the map, its swatches
// this high.
inline constexpr double kLegendDropLines = 0.25;
inline constexpr double kSwatchLines = 0.7;
// Axis labels this far below a trace block; the line traces' guides reach
// this far below the traces.
inline constexpr double kAxisDropLines = 0.1;
inline constexpr double kGuideReachLines = 0.3;
// The load bar takes this share of the width beside the names (the rest
// holds its load and verdict); its top and height are shares of its row.
inline constexpr double kBarShare = 0.62;
inline constexpr double kBarTextShare = 0.38;
static_assert(1.0 - kBarShare == kBarTextShare);
inline constexpr double kBarTopShare = 0.2;
inline constexpr double kBarHeightShare = 0.6;
// The load bar runs from 0 to 150 %; 90 % and 100 % are marked.
inline constexpr double kBarFullLoad = 1.5;
// The largest raster the frame map uses, in device pixels a side.
inline constexpr int kMaxRaster = 4096;

// The measures every section takes from the font.
struct Measures {
    double lh = 0;           // one line of text
    double gap = 0;          // margin and space between sections
    double rowH = 0;         // one trace row
    double nameW = 0;        // the column of row names (VS, HS, DE, Link)
    double traceBlockH = 0;  // a heading, three trace rows and the axis
    double loadH = 0;        // the load bar's row and two lines below it (the least the smallest picture holds)
};

Measures MeasuresOf(const QFontMetricsF& fm);

// --- text --------------------------------------------------------------------

inline QString Num(i64 v) { return QString::number(v); }
inline QString Text(const std::string& s) { return QString::fromStdString(s); }
inline bool Usable(double v) { return std::isfinite(v) && v > 0.0; }

// `colour` mixed with white: 1 is the colour, 0 white.
QColor Mix(const QColor& colour, double amount);

// The three signals as pulse trains counted from the frame start.
struct Signals {
    PulseTrain vs;     // one pulse of VSPP from VSSP
    PulseTrain vsLow;  // the blank before it, [0, VSSP)
    PulseTrain hs;
    PulseTrain de;
    i64 frame = 0;  // VSSP + VSPP
    i64 line = 0;   // HSIP + HSPP
};

Signals SignalsOf(const qiv::TimingValues& t);

// The picture's title line: frame and line length, and the frame rate; then
// shorter texts for a narrow picture, each whole.
QStringList TitleTexts(const TimingScene& scene, const Signals& s);
QString TitleText(const TimingScene& scene, const Signals& s);
QString FindingLineText(const qiv::Finding& f);
// "OK: the line needs ... ns of ... ns (...) at ... Mbps on ... lanes", or the
// verdict text alone when there is no load.
QString LinkLine(const TimingScene& scene);

// --- sections ----------------------------------------------------------------

// What every section painter draws with and into.
struct Canvas {
    QPainter& painter;
    Labels& labels;
    const QFont& font;
    const Measures& m;
    QRectF box;  // the picture less its margin
    const TimingScene& scene;
    const Signals& s;
    PictureLayout& out;
};

// The frame map with its heading and legend in a block of `mapBlock`.
double PaintFrameMap(Canvas& c, double y, double mapBlock);
// The traces over the whole frame, and over the first active line (the
// zoom), each only when it has room.
double PaintFrameTraces(Canvas& c, double y);
double PaintZoom(Canvas& c, double y);
// The height of the link section: the bar's row and the link line's
// `lines` below it.
double LinkSectionHeight(const Measures& m, const QStringList& lines);
// The link load bar with its load and verdict, and below it the link line
// wrapped to `lines`, all of it or none.
double PaintLinkBar(Canvas& c, double y, const QStringList& lines);
// The findings (each wrapped to lines), as many as fit above the lower of
// the box's bottom and `y + room`; the rest counted when `counted` (the
// findings are findings, not the sentence that there are none).
void PaintFindings(Canvas& c, double y, double room, const std::vector<QStringList>& findings, bool counted);

}  // namespace timingview::picture
