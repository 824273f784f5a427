// What orvane-cli writes: synthesis results, settings records, and the record
// update of `generate`. Numbers are written without regard to the locale.
#pragma once

#include "LinkCheck.h"
#include "QIVSettingInfo.h"
#include "TimingSynthesis.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <string>
#include <string_view>

namespace orvanecli {

// JSON as the commands print it: indented, UTF-8.
std::string ToJson(const QJsonObject& object);
std::string ToJson(const QJsonArray& array);
QString FromUtf8(std::string_view text);

// The ten values and the frame width and height, one "NAME = value" line each
// under the settings file's key names, or one JSON object with the same keys.
std::string FormatTimingText(const TimingSynthesisResult& timing);
std::string FormatTimingJson(const TimingSynthesisResult& timing);

// One batch output line without its line break, appended to `out`:
// "ok,VSSP,VSPP,HSSP,HSIP,HSPP,HSPR,DESP,DEPP,DEPR,DEIP" or "refused".
void AppendBatchResult(std::string& out, const TimingSynthesisResult& timing);

// Every field of the record under the settings file's section and key names,
// then a [Readable] section with the values as the dialog shows them: lane
// count, pixel format, external sync and byte order texts, frame rate. The
// JSON form has one object per section and the link figures as "link".
std::string FormatRecordText(const sQIVSettingInfo2& record);
std::string FormatRecordJson(const sQIVSettingInfo2& record, const qiv::LinkFigures& link);

// The link check of a record against the device's clock lists, and the
// receiver's limits when one is chosen.
qiv::LinkReport CheckRecordLink(const sQIVSettingInfo2& record, const qiv::ReceiverProfile* receiver = nullptr);

// The link figures under their JSON keys, only those that have a value: the
// "link" object of lint, show --json and fit --json.
QJsonObject LinkFiguresJson(const qiv::LinkFigures& link);

// `lint`: the link figures, one per line, then the findings; or one JSON
// object {"file", "link", "findings"}. "link" holds only the figures that have
// a value.
// One figure line as lint and receivers print it: the name indented by two
// and padded to 22 columns, then the value.
void AppendFigureLine(std::string& text, std::string_view name, const std::string& value);

// With a receiver, lint adds its verdict: a "Receiver" line after "Link
// frequency" ("STM32MP25 CSI: refuses (1 finding)"), and a "receiver"
// object {"id", "name", "verdict", "pixels_per_line", "note"} ("note" only
// when the profile has one).
struct LintReceiver {
    const qiv::ReceiverProfile& profile;
    std::int64_t pixelsPerLine = 0;  // the receiver's pixels of a line
    std::size_t findings = 0;        // its rx- findings: none when it takes the stream
};
LintReceiver LintReceiverOf(const qiv::ReceiverProfile& profile, const sQIVSettingInfo2& record,
                            const qiv::LinkReport& report);

std::string FormatLintText(const std::string& file, const qiv::LinkReport& report, const LintReceiver* receiver = nullptr);
std::string FormatLintJson(const std::string& file, const qiv::LinkReport& report, const LintReceiver* receiver = nullptr);

// `export`: what a receiver needs to take the stream. Empty `reason` when
// the record names a lane count and a usable data rate; otherwise nothing
// can be exported and `reason` says why.
struct ReceiverEndpoint {
    std::string reason;
    std::int64_t width = 0;          // pixels per line
    std::int32_t height = 0;         // active lines (DEPR)
    int formatIndex = 0;
    int bitsPerPixel = 0;
    int lanes = 0;
    bool continuousClock = true;
    double dataRateMbps = 0.0;
    std::int64_t linkFrequencyHz = 0;
    std::int64_t pixelRate = 0;      // link frequency x 2 x lanes / bits per pixel
};
ReceiverEndpoint ReceiverEndpointOf(const sQIVSettingInfo2& record, const qiv::LinkReport& report);
// The device-tree endpoint fragment, or the same facts as one JSON object.
// With a receiver, its verdict: a comment line after the first one,
// "/* receiver NAME (ID): takes */" (a "*/" in the name written "*\/"), and a
// "receiver" object {"id", "name", "verdict"}. link-frequencies is the
// record's in either case: a driver sets its settle time from it.
std::string FormatEndpointDt(const ReceiverEndpoint& endpoint, const LintReceiver* receiver = nullptr);
std::string FormatEndpointJson(const std::string& file, const ReceiverEndpoint& endpoint,
                               const LintReceiver* receiver = nullptr);

}  // namespace orvanecli
