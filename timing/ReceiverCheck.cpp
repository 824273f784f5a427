#include "ReceiverCheck.h"

#include <cmath>
#include <optional>
#include <utility>

namespace qiv {
namespace {

Finding ReceiverFinding(FindingCode code, const ReceiverProfile& receiver) {
    Finding f(code);
    f.AddText("receiver", receiver.name);
    return f;
}

// The load of the line at `lanes` and `rateMbps`; none without a line to
// carry or a usable rate.
std::optional<double> LoadWith(const LinkInputs& in, const LinkFigures& link, int lanes, double rateMbps) {
    if (!link.payloadBytes || !link.lineNs || !std::isfinite(rateMbps) || rateMbps <= 0.0) return std::nullopt;
    const double busy = LineBusyNs(LaneBytesOf(*link.payloadBytes, lanes), LinkRateOf(rateMbps), in.bContinuousClock);
    return LineLoad(busy, *link.lineNs);
}

// A lane count as a bit of a mask: bit n - 1 for n lanes.
std::int64_t LanesMask(const std::vector<int>& lanes) {
    std::int64_t mask = 0;
    for (int n : lanes) mask |= std::int64_t{1} << (n - 1);
    return mask;
}

std::int64_t DataTypesMask(const std::vector<Csi2DataType>& types) {
    std::int64_t mask = 0;
    for (Csi2DataType t : types) mask |= std::int64_t{1} << static_cast<int>(t);
    return mask;
}

void AddRange(Finding& f, const char* name, const char* min, const char* max, std::int64_t value,
              const LimitRange<std::int64_t>& range) {
    f.Add(name, value);
    f.Add(min, range.min);
    f.Add(max, range.max);
}

void CheckLanes(const LinkInputs& in, const LinkFigures& link, const ReceiverProfile& rx, std::vector<Finding>& found) {
    if (!rx.lanes || !link.lanes || ReceiverTakesLanes(rx, *link.lanes)) return;
    Finding f = ReceiverFinding(FindingCode::RxLanes, rx);
    f.Add("lanes", *link.lanes);
    f.Add("taken", LanesMask(*rx.lanes));
    // The way out the figures give, to ok when there is one.
    const std::optional<int> lanes = link.okLanes ? link.okLanes : link.minLanes;
    if (lanes) {
        f.Add("needs lanes", *lanes);
        if (const auto load = LoadWith(in, link, *lanes, in.dDataRateMbps)) f.AddReal("needs load", *load);
    }
    found.push_back(std::move(f));
}

void CheckRate(const LinkInputs& in, const LinkFigures& link, const ReceiverProfile& rx, std::vector<Finding>& found) {
    if (!rx.rateMbps || ReceiverTakesRate(rx, in.dDataRateMbps)) return;
    Finding f = ReceiverFinding(FindingCode::RxRate, rx);
    f.AddReal("data rate", in.dDataRateMbps);
    f.AddReal("min", rx.rateMbps->min);
    f.AddReal("max", rx.rateMbps->max);
    const std::optional<double> rate = link.okRateMbps ? link.okRateMbps : link.minListedRateMbps;
    if (rate && link.lanes) {
        f.AddReal("needs rate", *rate);
        if (const auto load = LoadWith(in, link, *link.lanes, *rate)) f.AddReal("needs load", *load);
    }
    found.push_back(std::move(f));
}

void CheckFormat(const LinkInputs& in, const ReceiverProfile& rx, std::vector<Finding>& found) {
    if (!rx.dataTypes) return;
    const Csi2DataType type = Csi2DataTypeOfFormat(in.nPixelFormatIndex);
    for (Csi2DataType taken : *rx.dataTypes)
        if (taken == type) return;
    Finding f = ReceiverFinding(FindingCode::RxFormat, rx);
    f.Add("type", static_cast<int>(type));
    f.Add("taken", DataTypesMask(*rx.dataTypes));
    found.push_back(std::move(f));
}

void CheckClock(const LinkInputs& in, const ReceiverProfile& rx, std::vector<Finding>& found) {
    const bool refused = (rx.clock == ReceiverClock::Continuous && !in.bContinuousClock) ||
                         (rx.clock == ReceiverClock::NonContinuous && in.bContinuousClock);
    if (!refused) return;
    Finding f = ReceiverFinding(FindingCode::RxClock, rx);
    f.Add("continuous", in.bContinuousClock ? 1 : 0);
    found.push_back(std::move(f));
}

void CheckSize(std::int64_t pixels, std::int64_t lines, const ReceiverProfile& rx, std::vector<Finding>& found) {
    Finding f = ReceiverFinding(FindingCode::RxSize, rx);
    if (rx.width && !rx.width->Contains(pixels)) AddRange(f, "pixels", "pixels min", "pixels max", pixels, *rx.width);
    if (rx.height && !rx.height->Contains(lines)) AddRange(f, "lines", "lines min", "lines max", lines, *rx.height);
    if (f.values.size() > 1) found.push_back(std::move(f));
}

void CheckAlign(std::int64_t pixels, std::int64_t lines, std::optional<std::int64_t> payload,
                const ReceiverProfile& rx, std::vector<Finding>& found) {
    Finding f = ReceiverFinding(FindingCode::RxAlign, rx);
    const auto multiple = [&f](const char* name, const char* of, std::int64_t value, std::optional<std::int64_t> m) {
        if (!m || value % *m == 0) return;
        f.Add(name, value);
        f.Add(of, *m);
    };
    multiple("pixels", "pixels multiple", pixels, rx.widthMultiple);
    multiple("lines", "lines multiple", lines, rx.heightMultiple);
    if (payload) multiple("payload", "payload multiple", *payload, rx.lineBytesMultiple);
    if (f.values.size() > 1) found.push_back(std::move(f));
}

void CheckLineBytes(std::optional<std::int64_t> payload, const ReceiverProfile& rx, std::vector<Finding>& found) {
    if (!rx.lineBytesMax || !payload || *payload <= *rx.lineBytesMax) return;
    Finding f = ReceiverFinding(FindingCode::RxLineBytes, rx);
    f.Add("payload", *payload);
    f.Add("max", *rx.lineBytesMax);
    found.push_back(std::move(f));
}

void CheckPixelRate(std::int64_t pixels, const LinkFigures& link, const ReceiverProfile& rx,
                    std::vector<Finding>& found) {
    if (!rx.pixelRateMax || !link.lineNs) return;
    // Pixels a microsecond are Mpixel/s.
    const double rate = static_cast<double>(pixels) * 1000.0 / *link.lineNs;
    if (!(rate > *rx.pixelRateMax)) return;
    Finding f = ReceiverFinding(FindingCode::RxPixelRate, rx);
    f.AddReal("rate", rate);
    f.AddReal("max", *rx.pixelRateMax);
    f.Add("pixels", pixels);
    f.AddReal("line", *link.lineNs);
    found.push_back(std::move(f));
}

}  // namespace

std::vector<Finding> ReceiverPictureFindings(const ReceiverProfile& receiver, std::int64_t width, std::int32_t height,
                                             int formatIndex, int lanes, double rateMbps, bool continuousClock) {
    LinkInputs in;
    in.timing.nDEPR = height;
    in.nPixelFormatIndex = formatIndex;
    in.nLaneIndex = lanes - 1;
    in.dDataRateMbps = rateMbps;
    in.bContinuousClock = continuousClock;
    in.receiver = &receiver;
    LinkFigures link;
    link.pixelsPerLine = width;
    link.payloadBytes = LinePayloadBytes(width, NormalisedFormatIndex(formatIndex));
    link.lanes = lanes;
    std::vector<Finding> found;
    AddReceiverFindings(in, link, true, found);
    return found;
}

void AddReceiverFindings(const LinkInputs& in, const LinkFigures& link, bool frame, std::vector<Finding>& found) {
    const ReceiverProfile& rx = *in.receiver;
    CheckLanes(in, link, rx, found);
    CheckRate(in, link, rx, found);
    CheckFormat(in, rx, found);
    CheckClock(in, rx, found);
    if (!frame) return;
    const std::int64_t pixels = ReceiverPixelsPerLine(link.pixelsPerLine, in.nPixelFormatIndex);
    const std::int64_t lines = in.timing.nDEPR;
    CheckSize(pixels, lines, rx, found);
    CheckAlign(pixels, lines, link.payloadBytes, rx, found);
    CheckLineBytes(link.payloadBytes, rx, found);
    CheckPixelRate(pixels, link, rx, found);
}

}  // namespace qiv
