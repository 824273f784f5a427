// orvane-cli draw: the timing picture of a settings file as SVG or PNG.
#include "CliCommon.h"
#include "CliInput.h"
#include "QIVSettingHelper.h"
#include "TimingPicture.h"
#include "numtext.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSize>

#include <cstring>
#include <optional>
#include <string>

namespace orvanecli {
namespace {

// "WxH", each side a whole number from the smallest size that `font` allows
// to kMaxPictureSide.
std::optional<QSize> ParseSize(const std::string& text, const QFont& font, std::string& reason) {
    const std::size_t x = text.find_first_of("xX");
    const auto side = [&](std::string_view part) -> std::optional<int> {
        const auto value = numtext::ParseInt32(part);
        if (!value || *value < 0 || *value > kMaxPictureSide) return std::nullopt;
        return *value;
    };
    if (x != std::string::npos) {
        const auto w = side(std::string_view(text).substr(0, x));
        const auto h = side(std::string_view(text).substr(x + 1));
        if (w && h) {
            const QSize smallest = timingview::MinimumSize(font);
            if (*w >= smallest.width() && *h >= smallest.height()) return QSize(*w, *h);
            reason = "--size: " + Quoted(text) + " is too small for the picture's text: at least " +
                     std::to_string(smallest.width()) + "x" + std::to_string(smallest.height()) + " pixels";
            return std::nullopt;
        }
    }
    reason = "--size: " + Quoted(text) + " is not WxH with each side a whole number up to " +
             std::to_string(kMaxPictureSide) + " pixels";
    return std::nullopt;
}

}  // namespace

bool NeedsGuiApplication(int argc, char** argv) {
    // The first argument that is not an option names the command.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        return std::strcmp(argv[i], "draw") == 0;
    }
    return false;
}

int RunDraw(const QStringList& arguments, Streams& io) {
    const auto UsageError = [&io](std::string_view reason) { return orvanecli::UsageError(io, reason, "draw"); };
    QCommandLineParser parser;
    const QCommandLineOption output = CliOption("output");
    const QCommandLineOption size = CliOption("size");
    parser.addOptions({output, size});
    QString file;
    int status = kExitOk;
    if (!ParseFileCommand(io, parser, arguments, "draw", file, status)) return status;
    const QStringList outputs = parser.values(output);
    if (outputs.isEmpty()) return UsageError("missing -o OUT");
    if (outputs.size() > 1) return UsageError("-o given more than once");
    const QString out = outputs.front();
    timingview::Format format = timingview::Format::Png;
    if (!timingview::FormatOfPath(out, format))
        return UsageError("-o: " + Quoted(out.toStdString()) + " must end in .svg or .png");
    QSize pictureSize = kDefaultPictureSize;
    const QStringList sizes = parser.values(size);
    if (sizes.size() > 1) return UsageError("--size given more than once");
    const QFont font = timingview::DialogFont();
    if (!sizes.isEmpty()) {
        std::string reason;
        const auto parsed = ParseSize(sizes.front().toStdString(), font, reason);
        if (!parsed) return UsageError(reason);
        pictureSize = *parsed;
    }

    CQIVSettingHelper setting;
    if (!Load(io, file, setting)) return kExitLoadFailed;
    QString error;
    if (!timingview::SavePicture(out, timingview::SceneOf(setting, CQIVSettingHelper::Clocks()), pictureSize, font, error)) {
        Err(io, "orvane-cli: " + error.toStdString() + "\n");
        return kExitIoError;
    }
    return kExitOk;
}

}  // namespace orvanecli
