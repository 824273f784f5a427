// orvane-cli fit, fit --batch and generate FILE --fit: a timing fitted to the
// CSI-2 link at one of the device's pixel clocks.
#include "CliCommon.h"
#include "CliInput.h"
#include "CliOutput.h"
#include "LinkFit.h"
#include "LinkWords.h"
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "numtext.h"

#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace orvanecli {
namespace {

constexpr std::string_view kBatchFields = "width height fps format_index lanes rate continuous";

std::string Label(std::string_view name, std::string_view text) { return std::string(name) + ": " + Quoted(text); }

// The picture and the load limit, read by fit and generate --fit alike, into
// `r`; `formatGiven` tells whether --format named the pixel format. On
// failure `reason` says why.
bool ReadFitPicture(const CommandLine& line, qiv::FitRequest& r, bool& formatGiven, std::string& reason) {
    PictureValues picture;
    if (!ReadPicture(line, picture, reason)) return false;
    std::optional<int> format;
    if (!ReadFormat(line, format, reason)) return false;
    formatGiven = format.has_value();
    if (format) r.nPixelFormatIndex = *format;
    std::string text;
    if (!line.Value(Opt::MaxLoad, CommandLine::Need::Optional, text, reason)) return false;
    if (line.IsSet(Opt::MaxLoad)) {
        const auto limit = ParseFrameRate("--max-load", text, reason);
        if (!limit) return false;
        if (!qiv::IsLoadLimit(*limit)) {
            reason = Label("--max-load", text) + " is not " + qiv::LoadLimitRangeText();
            return false;
        }
        r.dLoadLimit = *limit;
    }
    r.nWidth = picture.width;
    r.nHeight = picture.height;
    r.dFrameRate = picture.fps;
    return true;
}

// The link of fit: lanes, data rate, clock mode and the one PCLK to try.
bool ReadFitLink(const CommandLine& line, const qiv::DeviceClocks& clocks, qiv::FitRequest& r,
                 std::string& reason) {
    std::optional<int> lanes;
    if (!ReadLanes(line, lanes, reason)) return false;
    if (lanes) r.nLanes = *lanes;
    std::string text;
    if (!line.Value(Opt::Rate, CommandLine::Need::Optional, text, reason)) return false;
    if (line.IsSet(Opt::Rate)) {
        const auto mbps = ParseDataRate("--rate", text, reason);
        if (!mbps) return false;
        r.dDataRateMbps = *mbps;
    }
    r.bContinuousClock = !line.IsSet(Opt::Noncontinuous);
    if (!line.Value(Opt::Pclk, CommandLine::Need::Optional, text, reason)) return false;
    if (line.IsSet(Opt::Pclk)) {
        const auto mhz = ParseFrameRate("--pclk", text, reason);
        if (!mhz) return false;
        if (!qiv::IsListedClock(*mhz, clocks.pclkMHz, qiv::kPclkDecimals)) {
            std::string listed;
            for (double entry : clocks.pclkMHz)
                numtext::AppendPieces(listed, listed.empty() ? "" : " ", numtext::FormatShortest(entry));
            reason = Label("--pclk", text) + " is not one of the device's pixel clocks (" + listed + " MHz)";
            return false;
        }
        r.pclkMHz = *mhz;
    }
    return true;
}

// The common batch line, seven plain fields, read in one pass: the values
// the field parsers read from the same texts (an integer of at most 9 digits
// as it stands, a real as PlainDecimal), when each is in range. Anything
// else (blanks, a line end with CR, signs, exponents, names, long numbers,
// values out of range, a comment) is left to the field parsers, which also
// word the errors.
bool ReadPlainFitLine(std::string_view line, qiv::FitRequest& request) {
    std::array<PlainField, 7> fields;
    if (!ReadPlainFields(line, fields)) return false;
    const PlainField& format = fields[3];
    const PlainField& lanes = fields[4];
    if (!fields[0].IsInt() || !fields[1].IsInt() || !format.IsInt() ||
        format.digits >= static_cast<std::uint64_t>(qiv::kPixelFormatCount) || !lanes.IsInt() || lanes.digits < 1 ||
        lanes.digits > static_cast<std::uint64_t>(qiv::kMaxLanes) || !fields[6].IsZeroOrOne() ||
        !IsDataRate(fields[5].Real()))
        return false;
    qiv::FitRequest parsed;
    parsed.nWidth = static_cast<std::int32_t>(fields[0].digits);
    parsed.nHeight = static_cast<std::int32_t>(fields[1].digits);
    parsed.dFrameRate = fields[2].Real();
    parsed.nPixelFormatIndex = static_cast<int>(format.digits);
    parsed.nLanes = static_cast<int>(lanes.digits);
    parsed.dDataRateMbps = fields[5].Real();
    parsed.bContinuousClock = fields[6].digits == 1;
    request = parsed;
    return true;
}

// One batch line: "width,height,fps,format_index,lanes,rate,continuous".
BatchLine ParseFitBatchLine(std::string_view line, qiv::FitRequest& request, std::string& reason) {
    if (ReadPlainFitLine(line, request)) return BatchLine::Case;
    std::array<std::string_view, 7> fields;
    const BatchLine kind = SplitBatchLine(line, fields, kBatchFields, reason);
    if (kind != BatchLine::Case) return kind;
    const auto width = ParseInt("width", fields[0], reason);
    if (!width) return BatchLine::Malformed;
    const auto height = ParseInt("height", fields[1], reason);
    if (!height) return BatchLine::Malformed;
    const auto fps = ParseFrameRate("fps", fields[2], reason);
    if (!fps) return BatchLine::Malformed;
    const auto format = ParsePixelFormat("format_index", fields[3], reason);
    if (!format) return BatchLine::Malformed;
    const auto lanes = ParseLanes("lanes", fields[4], reason);
    if (!lanes) return BatchLine::Malformed;
    const auto rate = ParseDataRate("rate", fields[5], reason);
    if (!rate) return BatchLine::Malformed;
    const auto continuous = ParseZeroOrOne("continuous", fields[6], reason);
    if (!continuous) return BatchLine::Malformed;

    qiv::FitRequest parsed;
    parsed.nWidth = *width;
    parsed.nHeight = *height;
    parsed.dFrameRate = *fps;
    parsed.nPixelFormatIndex = *format;
    parsed.nLanes = *lanes;
    parsed.dDataRateMbps = *rate;
    parsed.bContinuousClock = *continuous;
    request = parsed;
    return BatchLine::Case;
}

// "ok,PCLK,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP,load" or
// "refused,<bound>: <reason>" (the reason holds no comma), appended to `out`.
// The load is the link check's utilisation of the fitted record, which the
// fit's numbers carry without the check's findings.
void AppendFitBatchResult(numtext::TextBuffer& out, qiv::LinkFitter& fitter, const qiv::FitRequest& request) {
    const qiv::FitNumbers fit = fitter.Fit(request);
    if (!fit.bFits) {
        out.Append("refused,");
        out.Append(qiv::FitBoundName(qiv::FitBoundOf(fit.refusal)));
        out.Append(": ");
        fitter.AppendReason(out, request, fit);
        return;
    }
    const qiv::TimingValues& t = fit.timing;
    out.Append("ok,");
    out.Append(fitter.PclkText(fit.nClock));
    // The ten values at once: a comma and at most 11 characters each.
    constexpr std::size_t kRoom = 10 * 12 + 1;
    char* at = out.Room(kRoom);
    char* const end = at + kRoom;
    for (std::int32_t value :
         {t.nVSSP, t.nVSPP, t.nHSSP, t.nHSIP, t.nHSPP, t.nHSPR, t.nDESP, t.nDEPP, t.nDEPR, t.nDEIP}) {
        *at++ = ',';
        at = std::to_chars(at, end, value).ptr;
    }
    *at++ = ',';
    out.Commit(at);
    numtext::AppendShortest(out, fit.dLoad);
}

// The fields of the settings file's [Timing] section of a record that took
// the fit: the ten values, the frame size and the PCLK, in file order.
template <typename Visit>
void ForEachTimingField(const qiv::LinkFit& fit, Visit visit) {
    sQIVSettingInfo2 record = qiv::InitialSettings();
    qiv::TakeTiming(record, qiv::TimingTake{fit.timing, fit.dPclkMHz, std::nullopt});
    for (const qiv::SettingField& field : qiv::kSettingFields) {
        if (field.section != "Timing") continue;
        if (field.type == qiv::FieldType::Int) visit(field.key, numtext::FormatInt(record.*field.pInt),
                                                     QJsonValue(record.*field.pInt));
        if (field.type == qiv::FieldType::Real) visit(field.key, numtext::FormatShortest(record.*field.pReal),
                                                      QJsonValue(record.*field.pReal));
    }
}

std::string FormatFitText(const qiv::LinkFit& fit) {
    std::string text;
    const auto line = [&text](std::string_view key, const std::string& value) {
        text += key;
        text += " = ";
        text += value;
        text += '\n';
    };
    ForEachTimingField(fit, [&](std::string_view key, const std::string& value, const QJsonValue&) { line(key, value); });
    line("FrameRate", numtext::FormatFixed(fit.dFrameRate, 3));
    line("Load", qiv::LoadText(fit.check.link.utilisation.value_or(0.0)));
    line("Verdict", qiv::VerdictText(fit.check.link));
    return text;
}

std::string FormatFitJson(const qiv::LinkFit& fit) {
    QJsonObject object;
    ForEachTimingField(fit, [&](std::string_view key, const std::string&, const QJsonValue& value) {
        object.insert(FromUtf8(key), value);
    });
    object.insert(QLatin1String("FrameRate"), fit.dFrameRate);
    object.insert(QLatin1String("link"), LinkFiguresJson(fit.check.link));
    return ToJson(object);
}

std::string FormatRefusalJson(const qiv::LinkFit& fit) {
    QJsonObject object;
    object.insert(QLatin1String("refused"), QString::fromLatin1(qiv::FitBoundName(fit.bound)));
    if (fit.receiverFinding) object.insert(QLatin1String("finding"), QString::fromLatin1(qiv::CodeName(*fit.receiverFinding)));
    object.insert(QLatin1String("reason"), FromUtf8(fit.reason));
    if (fit.minListedRateMbps) object.insert(QLatin1String("min_listed_rate_mbps"), *fit.minListedRateMbps);
    if (fit.minLanes) object.insert(QLatin1String("min_lanes"), *fit.minLanes);
    return ToJson(object);
}

int Refused(Streams& io, std::string_view bound, std::string_view reason, std::string_view file = {}) {
    std::string message = "orvane-cli: ";
    if (!file.empty()) message += std::string(file) + ": ";
    message += "fit refused [" + std::string(bound) + "]: " + std::string(reason) + "\n";
    Err(io, message);
    return kExitRefused;
}

}  // namespace

int RunFit(const CommandLine& line, Streams& io) {
    const qiv::DeviceClocks clocks = CQIVSettingHelper::Clocks();
    qiv::FitRequest request;
    bool formatGiven = false;
    std::string reason;
    if (!ReadFitPicture(line, request, formatGiven, reason) || !ReadFitLink(line, clocks, request, reason))
        return line.UsageError(io, reason);
    if (line.IsSet(Opt::Rate)) NoteUnlistedRate(io, request.dDataRateMbps, clocks.dataRateMbps);
    std::optional<NamedReceiver> receiver;
    int status = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, status)) return status;
    if (receiver) request.receiver = &receiver->profile;
    const qiv::LinkFit fit = qiv::FitToLink(request, clocks);
    if (!fit.bFits) {
        if (!line.IsSet(Opt::Json)) return Refused(io, qiv::FitBoundName(fit.bound), fit.reason);
        Out(io, FormatRefusalJson(fit));
        return kExitRefused;
    }
    Out(io, line.IsSet(Opt::Json) ? FormatFitJson(fit) : FormatFitText(fit));
    return kExitOk;
}

int RunFitBatch(const CommandLine&, Streams& io) {
    // One fitter for the whole sweep: the clocks made ready once, and the
    // factors of the frames it meets remembered.
    qiv::LinkFitter fitter(CQIVSettingHelper::Clocks(), true);
    numtext::TextBuffer result;
    return RunBatch(io, [&](std::string_view text, std::string& out, std::string& reason) {
        qiv::FitRequest request;
        const BatchLine kind = ParseFitBatchLine(text, request, reason);
        if (kind == BatchLine::Case) {
            result.Clear();
            AppendFitBatchResult(result, fitter, request);
            out += result.View();
        }
        return kind;
    });
}

int RunGenerateFit(const CommandLine& line, Streams& io) {
    qiv::FitRequest request;
    bool formatGiven = false;
    std::string reason;
    if (!ReadFitPicture(line, request, formatGiven, reason)) return line.UsageError(io, reason);
    std::optional<NamedReceiver> receiver;
    int status = kExitOk;
    if (!ReadReceiverOption(line, io, receiver, status)) return status;
    if (receiver) request.receiver = &receiver->profile;

    CQIVSettingHelper setting;
    if (!Load(io, line.Argument(), setting)) return kExitLoadFailed;
    const std::string name = line.Argument().toStdString();
    // The link is the one the file sets.
    const std::optional<int> lanes = qiv::LanesOfIndex(setting.nLaneIndex);
    if (!lanes)
        return Refused(io, qiv::FitBoundName(qiv::FitBound::Link),
                       "the lane index " + numtext::FormatInt(setting.nLaneIndex) + " names no lane count (" +
                           qiv::LaneRangeText() + " lanes)",
                       name);
    request.nLanes = *lanes;
    request.dDataRateMbps = setting.dDataRateMbps;
    request.bContinuousClock = setting.bContinuousClock != 0;
    if (!formatGiven) request.nPixelFormatIndex = qiv::PixelFormatIndexFromCode(setting.nPixelFormat);

    const qiv::LinkFit fit = qiv::FitToLink(request, CQIVSettingHelper::Clocks());
    if (!fit.bFits) return Refused(io, qiv::FitBoundName(fit.bound), fit.reason, name);
    qiv::TakeTiming(setting, qiv::TimingTake{fit.timing, fit.dPclkMHz,
                                             formatGiven ? std::optional(request.nPixelFormatIndex) : std::nullopt});
    return Save(io, line.Argument(), setting);
}

}  // namespace orvanecli
