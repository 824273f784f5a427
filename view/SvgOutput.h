// SVG output. The writer lives in a module of its own, orvane-svg.so (built
// from SvgModule.cpp), which the programs load on their first SVG picture:
// Qt SVG, which the writer needs, then stays out of every program's start-up.
// The module is installed beside the dialog program; orvane-cli finds it from
// its own folder, and programs run from the build tree find the one built
// there.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;
class QPainter;

namespace timingview {

// Draws the picture into `painter`.
using SvgPaint = void (*)(QPainter& painter, void* context);

// The module's entry point: writes an SVG picture of `size` px, with its title
// and description, to `out`; `paint` draws it. False when it cannot.
using SvgWrite = bool (*)(QIODevice* out, const QSize* size, const QString* title, const QString* description,
                          SvgPaint paint, void* context);
inline constexpr char kSvgWriteSymbol[] = "orvane_svg_write";

// Where the module is looked for, in order.
QStringList SvgModuleCandidates();

// The writer of the first of `candidates` that loads; null, with `error`
// saying why for each, when none does. A module once loaded stays loaded.
SvgWrite LoadSvgWriter(const QStringList& candidates, QString& error);

// Writes the picture through the module (SvgModuleCandidates); false, with
// `error` saying why, when the module cannot be loaded or the writing fails.
bool WriteSvg(QIODevice* out, QSize size, const QString& title, const QString& description, SvgPaint paint,
              void* context, QString& error);

}  // namespace timingview
