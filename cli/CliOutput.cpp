#include "CliOutput.h"

#include "CliCommon.h"
#include "LinkWords.h"
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "TimingModel.h"
#include "numtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace orvanecli {
namespace {

// The synthesis values as the settings file holds them: the integer fields
// of its [Timing] section (the ten values and the frame width and height) of
// a record that took the timing, under their key names and in file order.
struct NamedValue {
    std::string_view key;
    std::int32_t value;
};

std::vector<NamedValue> TimingValues(const TimingSynthesisResult& timing) {
    sQIVSettingInfo2 record = qiv::InitialSettings();
    qiv::ApplyTiming(record, timing);
    std::vector<NamedValue> values;
    for (const qiv::SettingField& field : qiv::kSettingFields)
        if (field.section == "Timing" && field.type == qiv::FieldType::Int)
            values.push_back({field.key, record.*field.pInt});
    return values;
}

// One readable value: its text for the key = value form and its JSON value.
struct Readable {
    const char* key;
    std::string text;
    QJsonValue json;
};

std::vector<Readable> ReadableValues(const sQIVSettingInfo2& record) {
    std::vector<Readable> values;

    // A lane position outside 0..3 leaves the dialog's list without a selection.
    const int lane = qiv::LaneIndexForList(record.nLaneIndex);
    if (lane >= 0)
        values.push_back({"Lanes", numtext::FormatInt(lane + 1), QJsonValue(lane + 1)});
    else
        values.push_back({"Lanes", "none", QJsonValue(QJsonValue::Null)});

    const char* format = qiv::kPixelFormatNames[qiv::PixelFormatIndexFromCode(record.nPixelFormat)];
    values.push_back({"PixelFormat", format, QJsonValue(QString::fromLatin1(format))});

    const qiv::ExtSync sync = qiv::UnpackExtSync(record.nExtSyncMode);
    const char* mode = qiv::kSyncModeNames[sync.mode];
    const char* polarity = qiv::kSyncPolarityNames[sync.polarity];
    const char* stretch = qiv::kSyncStretchNames[sync.stretch];
    values.push_back({"SyncMode", mode, QJsonValue(QString::fromLatin1(mode))});
    values.push_back({"SyncPolarity", polarity, QJsonValue(QString::fromLatin1(polarity))});
    values.push_back({"SyncStretch", stretch, QJsonValue(QString::fromLatin1(stretch))});

    const char* byteOrder = qiv::kByteSwapNames[qiv::ByteSwapIndexForList(record.nByteSwap)];
    values.push_back({"ByteOrder", byteOrder, QJsonValue(QString::fromLatin1(byteOrder))});

    // The rate the dialog shows on opening the file: from the timing values,
    // not from a stored FrameHeight that may be stale. Shown with three
    // decimals, as the dialog's FPS box does; JSON carries the full value.
    const double fps = qiv::FirstShownFrameRate(record);
    values.push_back({"FrameRate", numtext::FormatFixed(fps, 3),
                      std::isfinite(fps) ? QJsonValue(fps) : QJsonValue(QJsonValue::Null)});
    return values;
}

constexpr const char* kReadableSection = "Readable";

using numtext::FormatInt64;

// A real as JSON holds only finite numbers; a figure beyond them has no value.
void InsertReal(QJsonObject& object, const char* key, const std::optional<double>& value) {
    if (value && std::isfinite(*value)) object.insert(QLatin1String(key), *value);
}

// `text` inside a /* */ comment: each "*/" written "*\/", so that it cannot
// end the comment.
std::string CommentText(std::string text) {
    for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at + 3))
        text.insert(at + 1, 1, '\\');
    return text;
}

}  // namespace

std::string ToJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

std::string ToJson(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FormatTimingText(const TimingSynthesisResult& timing) {
    std::string text;
    for (const auto& [key, value] : TimingValues(timing)) {
        text += key;
        text += " = ";
        text += numtext::FormatInt(value);
        text += '\n';
    }
    return text;
}

std::string FormatTimingJson(const TimingSynthesisResult& timing) {
    QJsonObject object;
    for (const auto& [key, value] : TimingValues(timing)) object.insert(FromUtf8(key), value);
    return ToJson(object);
}

void AppendBatchResult(std::string& out, const TimingSynthesisResult& timing) {
    if (!timing.bSuccess) {
        out += "refused";
        return;
    }
    // Written into one array and appended at once: a batch writes a line per
    // case, and eleven appends a line cost more than the synthesis.
    std::array<char, 2 + 10 * 12> line{'o', 'k'};
    char* end = line.data() + 2;
    for (std::int32_t value : {timing.nVSSP, timing.nVSPP, timing.nHSSP, timing.nHSIP, timing.nHSPP,
                               timing.nHSPR, timing.nDESP, timing.nDEPP, timing.nDEPR, timing.nDEIP}) {
        *end++ = ',';
        end = std::to_chars(end, line.data() + line.size(), value).ptr;
    }
    out.append(line.data(), end);
}

std::string FormatRecordText(const sQIVSettingInfo2& record) {
    // The file's own writer lists every field under its section and key, so
    // this stays in step with the file format.
    std::string text = CQIVSettingHelper::FormatSettings(record);
    text += "\n; As the dialog shows them; not part of the file\n[";
    text += kReadableSection;
    text += "]\n";
    for (const Readable& value : ReadableValues(record)) {
        text += value.key;
        text += " = ";
        text += value.text;
        text += '\n';
    }
    return text;
}

std::string FormatRecordJson(const sQIVSettingInfo2& record, const qiv::LinkFigures& link) {
    // Every field of the file, one object per section in file order; the
    // writer refuses a real that is not finite, which JSON cannot hold either.
    QJsonObject root;
    QJsonObject section;
    std::string_view sectionName;
    for (const qiv::SettingField& field : qiv::kSettingFields) {
        if (field.section != sectionName) {
            if (!sectionName.empty()) root.insert(FromUtf8(sectionName), section);
            section = QJsonObject();
            sectionName = field.section;
        }
        QJsonValue value;
        switch (field.type) {
        case qiv::FieldType::Format: value = field.defaultInt; break;
        case qiv::FieldType::Int: value = record.*field.pInt; break;
        case qiv::FieldType::Real:
            value = std::isfinite(record.*field.pReal) ? QJsonValue(record.*field.pReal) : QJsonValue(QJsonValue::Null);
            break;
        }
        section.insert(FromUtf8(field.key), value);
    }
    if (!sectionName.empty()) root.insert(FromUtf8(sectionName), section);

    QJsonObject readable;
    for (const Readable& value : ReadableValues(record)) readable.insert(QLatin1String(value.key), value.json);
    root.insert(QLatin1String(kReadableSection), readable);
    root.insert(QLatin1String("link"), LinkFiguresJson(link));
    return ToJson(root);
}

QJsonObject LinkFiguresJson(const qiv::LinkFigures& link) {
    QJsonObject o;
    o.insert(QLatin1String("pixels_per_line"), qint64(link.pixelsPerLine));
    o.insert(QLatin1String("bits_per_pixel"), link.bitsPerPixel);
    if (link.payloadBytes) o.insert(QLatin1String("payload_bytes"), qint64(*link.payloadBytes));
    InsertReal(o, "data_rate_mbps", link.dataRateMbps);
    if (link.laneBytes) o.insert(QLatin1String("lane_bytes"), qint64(*link.laneBytes));
    InsertReal(o, "burst_ns", link.burstNs);
    InsertReal(o, "overhead_ns", link.overheadNs);
    InsertReal(o, "line_ns", link.lineNs);
    InsertReal(o, "utilisation", link.utilisation);
    if (link.verdict) o.insert(QLatin1String("verdict"), QString::fromLatin1(qiv::VerdictName(*link.verdict)));
    InsertReal(o, "min_listed_rate_mbps", link.minListedRateMbps);
    if (link.minLanes) o.insert(QLatin1String("min_lanes"), *link.minLanes);
    InsertReal(o, "ok_rate_mbps", link.okRateMbps);
    if (link.okLanes) o.insert(QLatin1String("ok_lanes"), *link.okLanes);
    if (link.linkFrequencyHz) o.insert(QLatin1String("link_frequency_hz"), qint64(*link.linkFrequencyHz));
    return o;
}


qiv::LinkReport CheckRecordLink(const sQIVSettingInfo2& record, const qiv::ReceiverProfile* receiver) {
    return qiv::CheckRecord(record, CQIVSettingHelper::Clocks(), receiver);
}

LintReceiver LintReceiverOf(const qiv::ReceiverProfile& profile, const sQIVSettingInfo2& record,
                            const qiv::LinkReport& report) {
    const int format = qiv::PixelFormatIndexFromCode(record.nPixelFormat);
    return {profile, qiv::ReceiverPixelsPerLine(report.link.pixelsPerLine, format), report.ReceiverFindings()};
}

void AppendFigureLine(std::string& text, std::string_view name, const std::string& value) {
    text += "  ";
    text += name;
    text.append(name.size() < 22 ? 22 - name.size() : 1, ' ');
    text += value;
    text += '\n';
}

std::string FormatLintText(const std::string& file, const qiv::LinkReport& report, const LintReceiver* receiver) {
    const qiv::LinkFigures& link = report.link;
    std::string text = file + "\n";
    const auto line = [&text](std::string_view name, const std::string& value) { AppendFigureLine(text, name, value); };
    const auto integer = [](std::int64_t v) { return FormatInt64(v); };
    // Three decimals where they read well; the shortest form (with an
    // exponent) for times that only absurd clocks give.
    const auto ns = [](double v) {
        return (v >= 1e-3 && v < 1e12 ? numtext::FormatFixed(v, 3) : numtext::FormatShortest(v)) + " ns";
    };
    line("Pixels per line", integer(link.pixelsPerLine));
    line("Bits per pixel", integer(link.bitsPerPixel));
    line("Payload", link.payloadBytes ? integer(*link.payloadBytes) + " bytes" : "-");
    line("Lanes", link.lanes ? integer(*link.lanes) : "none");
    // The rate the figures are at: the file's, even where the settings page
    // would store another.
    line("Data rate", numtext::FormatShortest(link.dataRateMbps) + " Mbps");
    line("Bytes per lane", link.laneBytes ? integer(*link.laneBytes) : "-");
    line("Burst", link.burstNs ? ns(*link.burstNs) : "-");
    line("Transition overhead", link.overheadNs ? ns(*link.overheadNs) : "-");
    line("Line time", link.lineNs ? ns(*link.lineNs) : "-");
    line("Load", link.utilisation ? qiv::LoadText(*link.utilisation) : "-");
    line("Verdict", qiv::VerdictText(link));
    line("Smallest listed rate", link.minListedRateMbps ? numtext::FormatShortest(*link.minListedRateMbps) + " Mbps" : "none");
    line("Fewest lanes", link.minLanes ? integer(*link.minLanes) : "none");
    line("Link frequency", link.linkFrequencyHz ? integer(*link.linkFrequencyHz) + " Hz" : "-");
    if (receiver) line("Receiver", qiv::ReceiverVerdictText(receiver->profile.name, receiver->findings));
    if (report.findings.empty()) {
        text += qiv::kNoFindingsText;
        text += '\n';
        return text;
    }
    text += "Findings:\n";
    for (const qiv::Finding& f : report.findings) {
        text += "  ";
        text += qiv::SeverityName(qiv::SeverityOf(f.code));
        text += " [";
        text += qiv::CodeName(f.code);
        text += "] ";
        text += qiv::FindingText(f);
        text += '\n';
    }
    return text;
}

std::string FormatLintJson(const std::string& file, const qiv::LinkReport& report, const LintReceiver* receiver) {
    QJsonArray findings;
    for (const qiv::Finding& f : report.findings) {
        findings.append(QJsonObject{{"severity", QString::fromLatin1(qiv::SeverityName(qiv::SeverityOf(f.code)))},
                                    {"code", QString::fromLatin1(qiv::CodeName(f.code))},
                                    {"message", FromUtf8(qiv::FindingText(f))}});
    }
    QJsonObject root;
    root.insert(QLatin1String("file"), FromUtf8(file));
    root.insert(QLatin1String("link"), LinkFiguresJson(report.link));
    if (receiver) {
        QJsonObject rx{{"id", FromUtf8(receiver->profile.id)},
                       {"name", FromUtf8(receiver->profile.name)},
                       {"verdict", QString::fromLatin1(qiv::ReceiverVerdictName(receiver->findings == 0))},
                       {"pixels_per_line", qint64(receiver->pixelsPerLine)}};
        if (receiver->profile.note) rx.insert(QLatin1String("note"), FromUtf8(*receiver->profile.note));
        root.insert(QLatin1String("receiver"), rx);
    }
    root.insert(QLatin1String("findings"), findings);
    return ToJson(root);
}

ReceiverEndpoint ReceiverEndpointOf(const sQIVSettingInfo2& record, const qiv::LinkReport& report) {
    const qiv::LinkFigures& link = report.link;
    ReceiverEndpoint e;
    if (!link.lanes) {
        e.reason = "lane index " + numtext::FormatInt(record.nLaneIndex) + " names no lane count (" +
                   qiv::LaneRangeText() + " lanes)";
        return e;
    }
    if (!link.linkFrequencyHz || *link.linkFrequencyHz <= 0) {
        e.reason = "data rate " + numtext::FormatShortest(record.dDataRateMbps) + " Mbps gives no link frequency";
        return e;
    }
    e.width = link.pixelsPerLine;
    e.height = record.nDEPR;
    e.formatIndex = qiv::PixelFormatIndexFromCode(record.nPixelFormat);
    e.bitsPerPixel = link.bitsPerPixel;
    e.lanes = *link.lanes;
    e.continuousClock = record.bContinuousClock != 0;
    e.dataRateMbps = record.dDataRateMbps;
    e.linkFrequencyHz = *link.linkFrequencyHz;
    // link frequency x 2 x lanes / bits per pixel without a 64-bit overflow:
    // the quotient first, then the remainder's share.
    const std::int64_t factor = 2 * std::int64_t{e.lanes};
    e.pixelRate = e.linkFrequencyHz / e.bitsPerPixel * factor +
                  e.linkFrequencyHz % e.bitsPerPixel * factor / e.bitsPerPixel;
    return e;
}

std::string FormatEndpointDt(const ReceiverEndpoint& e, const LintReceiver* receiver) {
    std::string text = "/* " + FormatInt64(e.width) + " x " + numtext::FormatInt(e.height) + " " +
                       qiv::kPixelFormatNames[qiv::NormalisedFormatIndex(e.formatIndex)] + ", " +
                       qiv::LanesText(e.lanes) + " at " +
                       numtext::FormatShortest(e.dataRateMbps) + " Mbps */\n";
    if (receiver)
        text += "/* receiver " + CommentText(receiver->profile.name + " (" + receiver->profile.id + "): " +
                                             qiv::ReceiverVerdictName(receiver->findings == 0)) +
                " */\n";
    text += "endpoint {\n";
    text += "\tbus-type = <4>; /* MIPI CSI-2 D-PHY */\n";
    text += "\tdata-lanes = <";
    for (int lane = 1; lane <= e.lanes; ++lane) {
        if (lane > 1) text += ' ';
        text += numtext::FormatInt(lane);
    }
    text += ">;\n";
    if (!e.continuousClock) text += "\tclock-noncontinuous;\n";
    text += "\tlink-frequencies = /bits/ 64 <" + FormatInt64(e.linkFrequencyHz) + ">;\n";
    text += "};\n";
    return text;
}

std::string FormatEndpointJson(const std::string& file, const ReceiverEndpoint& e, const LintReceiver* receiver) {
    QJsonArray lanes;
    for (int lane = 1; lane <= e.lanes; ++lane) lanes.append(lane);
    QJsonObject root;
    root.insert(QLatin1String("file"), FromUtf8(file));
    root.insert(QLatin1String("width"), qint64(e.width));
    root.insert(QLatin1String("height"), e.height);
    root.insert(QLatin1String("pixel_format"),
                QString::fromLatin1(qiv::kPixelFormatNames[qiv::NormalisedFormatIndex(e.formatIndex)]));
    root.insert(QLatin1String("bits_per_pixel"), e.bitsPerPixel);
    root.insert(QLatin1String("bus_type"), QStringLiteral("csi2-dphy"));
    root.insert(QLatin1String("data_lanes"), lanes);
    root.insert(QLatin1String("clock_noncontinuous"), !e.continuousClock);
    root.insert(QLatin1String("data_rate_mbps"), e.dataRateMbps);
    root.insert(QLatin1String("link_frequency_hz"), qint64(e.linkFrequencyHz));
    root.insert(QLatin1String("pixel_rate"), qint64(e.pixelRate));
    if (receiver)
        root.insert(QLatin1String("receiver"),
                    QJsonObject{{"id", FromUtf8(receiver->profile.id)},
                                {"name", FromUtf8(receiver->profile.name)},
                                {"verdict", QString::fromLatin1(qiv::ReceiverVerdictName(receiver->findings == 0))}});
    return ToJson(root);
}

}  // namespace orvanecli
