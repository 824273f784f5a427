// orvane-cli draw: the timing picture of a settings file as SVG or PNG.
#include "CliCommon.h"
#include "CliInput.h"
#include "QIVSettingHelper.h"
#include "TimingPicture.h"
#include "numtext.h"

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

int RunDraw(const CommandLine& line, Streams& io) {
    std::string reason, out, size;
    if (!line.IsSet(Opt::Output)) return line.UsageError(io, "missing -o OUT");
    if (!line.Value(Opt::Output, CommandLine::Need::Required, out, reason)) return line.UsageError(io, reason);
    const QString path = QString::fromStdString(out);
    timingview::Format format = timingview::Format::Png;
    if (!timingview::FormatOfPath(path, format))
        return line.UsageError(io, "-o: " + Quoted(out) + " must end in .svg or .png");
    if (!line.Value(Opt::Size, CommandLine::Need::Optional, size, reason)) return line.UsageError(io, reason);
    QSize pictureSize = kDefaultPictureSize;
    const QFont font = timingview::DialogFont();
    if (line.IsSet(Opt::Size)) {
        const auto parsed = ParseSize(size, font, reason);
        if (!parsed) return line.UsageError(io, reason);
        pictureSize = *parsed;
    }

    std::optional<NamedReceiver> receiver;
    int status = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, status)) return status;

    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    if (RefuseFolder(io, path)) return kExitIoError;
    const timingview::TimingScene scene =
        timingview::SceneOf(setting, CQIVSettingHelper::Clocks(), receiver ? &receiver->profile : nullptr);
    QString error;
    if (!timingview::SavePicture(path, scene, pictureSize, font, error)) {
        Err(io, "orvane-cli: " + error.toStdString() + "\n");
        return kExitIoError;
    }
    return kExitOk;
}

}  // namespace orvanecli
