#include "CliOutput.h"

#include "QIVSettingHelper.h"
#include "numtext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanecli {
namespace {

// The generator selects 148.5 MHz in the parallel PCLK list: the clock the
// synthesis assumes.
constexpr double kGeneratorPclkMHz = synthesis::kPixelClockHz / 1e6;
static_assert(kGeneratorPclkMHz == 148.5);

using NamedValue = std::pair<const char*, std::int32_t>;

// The synthesis values in the settings file's [Timing] order and key names.
std::vector<NamedValue> TimingValues(const TimingSynthesisResult& t) {
    return {
        {"VSSP", t.nVSSP},
        {"VSPP", t.nVSPP},
        {"HSSP", t.nHSSP},
        {"HSPP", t.nHSPP},
        {"HSIP", t.nHSIP},
        {"HSPR", t.nHSPR},
        {"DESP", t.nDESP},
        {"DEPP", t.nDEPP},
        {"DEIP", t.nDEIP},
        {"DEPR", t.nDEPR},
        {"FrameWidth", qiv::FrameWidth(t.nHSIP, t.nHSPP)},
        {"FrameHeight", qiv::FrameHeight(t.nVSSP, t.nVSPP)},
    };
}

std::string ToJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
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

    // Shown with three decimals, as the dialog's FPS box does; JSON carries
    // the full value.
    const double fps = CQIVSettingHelper::CalculateFPS(&record);
    values.push_back({"FrameRate", numtext::FormatFixed(fps, 3),
                      std::isfinite(fps) ? QJsonValue(fps) : QJsonValue(QJsonValue::Null)});
    return values;
}

constexpr const char* kReadableSection = "Readable";

}  // namespace

void ApplyTimingToRecord(const TimingSynthesisResult& timing, int pixelFormatIndex,
                         sQIVSettingInfo2& record) {
    // The generator's store, in its order, and the frame size it recomputes.
    qiv::ApplyTiming(record, timing);

    // What the page's store takes up from the form: the Width and Height boxes
    // follow DEPP and DEPR, the pixel format chosen in the generator and the
    // parallel PCLK it selected.
    record.nActiveWidth = record.nDEPP;
    record.nActiveHeight = record.nDEPR;
    record.nPixelFormat = qiv::PixelFormatCodeFromIndex(pixelFormatIndex);
    record.nBusBits = qiv::BusBitsFromIndex(pixelFormatIndex);
    record.nWordBits = qiv::WordBitsFromIndex(pixelFormatIndex);
    record.dPclkMHz = kGeneratorPclkMHz;
}

std::string FormatTimingText(const TimingSynthesisResult& timing) {
    std::string text;
    for (const auto& [name, value] : TimingValues(timing)) {
        text += name;
        text += " = ";
        text += numtext::FormatInt(value);
        text += '\n';
    }
    return text;
}

std::string FormatTimingJson(const TimingSynthesisResult& timing) {
    QJsonObject object;
    for (const auto& [name, value] : TimingValues(timing)) object.insert(QLatin1String(name), value);
    return ToJson(object);
}

std::string FormatBatchResult(const TimingSynthesisResult& timing) {
    if (!timing.bSuccess) return "refused";
    std::string line = "ok";
    for (std::int32_t value : {timing.nVSSP, timing.nVSPP, timing.nHSSP, timing.nHSIP, timing.nHSPP,
                               timing.nHSPR, timing.nDESP, timing.nDEPP, timing.nDEPR, timing.nDEIP}) {
        line += ',';
        line += numtext::FormatInt(value);
    }
    return line;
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

std::string FormatRecordJson(const sQIVSettingInfo2& record) {
    // Built from the file writer's text: sections become objects, keys their
    // members, integers and reals JSON numbers.
    QJsonObject root;
    QJsonObject section;
    QString sectionName;
    const auto closeSection = [&] {
        if (!sectionName.isEmpty()) root.insert(sectionName, section);
        section = QJsonObject();
    };
    const std::string text = CQIVSettingHelper::FormatSettings(record);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            closeSection();
            sectionName = FromUtf8(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find(" = ");
        if (eq == std::string_view::npos) continue;
        const QString key = FromUtf8(line.substr(0, eq));
        const std::string_view value = line.substr(eq + 3);
        if (const auto integer = numtext::ParseInt32(value))
            section.insert(key, *integer);
        else if (const auto real = numtext::ParseFiniteDouble(value))
            section.insert(key, *real);
        else
            section.insert(key, FromUtf8(value));
    }
    closeSection();

    QJsonObject readable;
    for (const Readable& value : ReadableValues(record)) readable.insert(QLatin1String(value.key), value.json);
    root.insert(QLatin1String(kReadableSection), readable);
    return ToJson(root);
}

}  // namespace orvanecli
