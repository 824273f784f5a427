// The timing picture: the frame map, the VS/HS/DE traces over the whole frame
// and over the first active line, the link load bar with its verdict, and the
// findings. One renderer for the screen, SVG and PNG, so the dialog's view and
// the command line draw the same picture. Qt Gui only.
//
// Drawing costs the same for any values: the frame map is one raster the size
// of its box, computed a pixel row at a time; a trace is at most one path
// element per pixel column; the number of labels is fixed.
#pragma once

#include "LinkCheck.h"
#include "QIVSettingInfo.h"

#include <QColor>

#include <optional>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class QPainter;
class QImage;
class QByteArray;

namespace timingview {

// What the picture shows: the record's timing and link settings and the link
// check of them against the device's clock lists (and a receiver's limits,
// when one was chosen: its rx- findings are among the report's).
struct TimingScene {
    qiv::LinkInputs inputs;  // its receiver is always null: the scene holds no pointer to a profile
    qiv::LinkReport report;
    // The chosen receiver's verdict with its name, as the description says
    // it ("STM32MP25 CSI: refuses (1 finding)"); empty when none was chosen.
    // The dialogs set it (WithReceiverVerdict); the command line's picture
    // is the same with a receiver that takes the stream as without one.
    std::string receiverVerdict;
};

// The scene of a record, checked against the device's clocks and, when
// `receiver` is given, against that receiver. The scene does not keep
// `receiver`: it may go once the scene is made.
TimingScene SceneOf(const sQIVSettingInfo2& record, const qiv::DeviceClocks& clocks,
                    const qiv::ReceiverProfile* receiver = nullptr);

// The scene with `receiver`'s verdict for its description (see
// receiverVerdict); the scene as it is without a receiver.
TimingScene WithReceiverVerdict(TimingScene scene, const qiv::ReceiverProfile* receiver);

// The palette: readable for colour-blind viewers and in grey print (the
// signals differ in lightness too, and everything coloured is also written).
namespace palette {
inline const QColor kDe{0x00, 0x72, 0xB2};        // blue
inline const QColor kHs{0xE6, 0x9F, 0x00};        // orange
inline const QColor kVs{0xAA, 0x4F, 0x87};        // reddish purple
inline const QColor kIdle{0xEE, 0xEE, 0xEE};      // inside the frame, no signal high
inline const QColor kBackground{0xFF, 0xFF, 0xFF};
inline const QColor kText{0x20, 0x20, 0x20};
inline const QColor kOk{0x00, 0x9E, 0x73};        // bluish green
inline const QColor kTight{0xE6, 0x9F, 0x00};     // orange
inline const QColor kOver{0xD5, 0x5E, 0x00};      // vermillion, hatched
inline const QColor kNoLoad{0x9A, 0x9A, 0x9A};    // grey: no load to judge

// The colour of a verdict, on the picture's bar and the settings page's bar
// alike; grey without one.
QColor VerdictColour(const std::optional<qiv::Verdict>& verdict);
}  // namespace palette

// The colour of the frame map's pixels for the HS band and the VS blank.
QColor MapHsColour();
QColor MapVsColour();

// A text the picture holds and the box it was written in.
struct PlacedLabel {
    QRectF rect;
    QString text;
};

// Where the picture put its parts, for tests and for hit testing.
struct PictureLayout {
    QRectF map;           // the frame map's raster; empty when not drawn
    std::int64_t mapRows = 0;  // lines in the frame (rows of the map)
    std::int64_t mapLine = 0;  // PCLK per row (HSIP + HSPP)
    QRectF frameTraces;   // the traces over the whole frame
    QRectF lineTraces;    // the traces over the first active line
    std::int64_t lineFrom = 0;  // the PCLK window of the line traces
    std::int64_t lineSpan = 0;
    QRectF loadBar;
    std::vector<PlacedLabel> labels;
};

// Draws the picture into `area`, text in `font`. Labels that have no room are
// left out rather than drawn over each other.
PictureLayout Paint(QPainter& painter, const QRectF& area, const TimingScene& scene, const QFont& font);

// The smallest picture that holds, in `font`, the title, the traces over the
// frame and over the first active line, the link bar with its load and
// verdict, and three lines of findings. Smaller pictures leave parts out.
QSize MinimumSize(const QFont& font);

// The picture in words: frame, active area, link load with its verdict, and
// every finding, for screen readers and tooltips.
QString Describe(const TimingScene& scene);
// A short name: "Timing picture".
QString AccessibleName();

// The font the dialog's pages use, for drawing without a dialog: the desktop's
// general font at 8/9 of its size.
QFont DialogFont();

// The picture as PNG or SVG bytes (`format` "png" or "svg").
enum class Format { Png, Svg };
QByteArray Render(const TimingScene& scene, QSize size, const QFont& font, Format format);

// The format a file name asks for by its extension (case ignored); false
// when it names neither.
bool FormatOfPath(const QString& path, Format& format);

// Renders and writes the picture atomically: the file is either the whole
// picture or left as it was. On failure `error` says why.
bool SavePicture(const QString& path, const TimingScene& scene, QSize size, const QFont& font, QString& error);

}  // namespace timingview
