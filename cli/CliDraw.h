// orvane-cli draw: the timing picture of a settings file as SVG or PNG.
#pragma once

#include <QStringList>

#include <string_view>

namespace orvanecli {

inline constexpr std::string_view kDrawUsage = "Usage: orvane-cli draw FILE -o OUT.svg|OUT.png [--size WxH]\n";

// Whether a command line runs `draw`, which needs a GUI application object
// (for fonts) where every other command makes do with a console one.
bool NeedsGuiApplication(int argc, char** argv);

// Runs `draw` with its own arguments (the program name first).
int RunDraw(const QStringList& arguments);

}  // namespace orvanecli
