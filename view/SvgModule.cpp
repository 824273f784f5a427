// The SVG writer module, orvane-svg.so (see SvgOutput.h): the one part of the
// programs that needs Qt SVG, loaded when the first SVG picture is written.
#include "SvgOutput.h"

#include <QPainter>
#include <QRect>
#include <QSvgGenerator>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool orvane_svg_write(QIODevice* out, const QSize* size, const QString* title,
                                               const QString* description, timingview::SvgPaint paint,
                                               void* context) {
    QSvgGenerator svg;
    svg.setOutputDevice(out);
    svg.setSize(*size);
    svg.setViewBox(QRect(QPoint(0, 0), *size));
    svg.setResolution(96);
    svg.setTitle(*title);
    svg.setDescription(*description);
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    paint(painter, context);
    return painter.end();
}

static_assert(std::is_same_v<decltype(&orvane_svg_write), timingview::SvgWrite>,
              "the module's entry point must have the type the programs call it by");
