// orvane-cli and the receiver profiles: the `receivers` command, and the
// reading of a receiver named on the command line, as an id or as a profile
// file, in one place for every command that takes one.
#include "CliCommon.h"
#include "CliOutput.h"
#include "ProfileReader.h"
#include "ReceiverProfile.h"
#include "ReceiverRegistry.h"
#include "numtext.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {
namespace {

// A name is a file when it could not be an id: ids hold no '/' and a file
// named in the current folder is told by its extension.
bool NamesAFile(std::string_view text) {
    return text.find('/') != std::string_view::npos || text.ends_with(".toml");
}

// The characters of UTF-8 `text` (a name, a note): what a column's width is
// counted in. A continuation byte starts no character.
std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

template <typename T, typename Text>
std::string Joined(const std::vector<T>& items, std::string_view separator, Text text) {
    std::string joined;
    for (const T& item : items) {
        if (!joined.empty()) joined += separator;
        joined += text(item);
    }
    return joined;
}

std::string LanesText(const qiv::ReceiverProfile& p, std::string_view separator) {
    return p.lanes ? Joined(*p.lanes, separator, [](int n) { return numtext::FormatInt(n); }) : "-";
}

std::string DataTypesText(const qiv::ReceiverProfile& p, std::string_view separator) {
    return p.dataTypes
               ? Joined(*p.dataTypes, separator, [](qiv::Csi2DataType t) { return std::string(qiv::Csi2DataTypeName(t)); })
               : "-";
}

std::string Real(double value) { return numtext::FormatShortest(value); }
std::string Whole(std::int64_t value) { return numtext::FormatInt64(value); }

// "80-1500" in the table, "80 to 1500 Mbps" in full.
std::string RateText(const qiv::ReceiverProfile& p, bool full) {
    if (!p.rateMbps) return "-";
    return Real(p.rateMbps->min) + (full ? " to " : "-") + Real(p.rateMbps->max) + (full ? " Mbps" : "");
}

std::string RangeText(const std::optional<qiv::LimitRange<std::int64_t>>& range, std::string_view unit) {
    if (!range) return "-";
    return Whole(range->min) + " to " + Whole(range->max) + " " + std::string(unit);
}

template <typename T>
std::string OrDash(const std::optional<T>& value, std::string (*text)(T), std::string_view unit = {}) {
    if (!value) return "-";
    return unit.empty() ? text(*value) : text(*value) + " " + std::string(unit);
}

// "built-in", "user", "user, replaces built-in"; "file" for one named on the
// command line.
std::string OriginText(const NamedReceiver& r) { return r.origin ? qiv::ProfileOriginText(*r.origin) : "file"; }

NamedReceiver Named(const qiv::RegisteredProfile& registered) {
    const bool builtIn = registered.origin == qiv::ProfileOrigin::BuiltIn;
    return {registered.profile, registered.origin, builtIn ? std::string() : registered.file};
}

// One profile in full, every limit on a line of its own ("-" for one the
// profile leaves out), the note and the source; lint's figure layout.
std::string FullText(const NamedReceiver& r) {
    const qiv::ReceiverProfile& p = r.profile;
    std::string text = p.id + "\n";
    const auto line = [&text](std::string_view name, const std::string& value) { AppendFigureLine(text, name, value); };
    line("Name", p.name);
    line("Origin", OriginText(r));
    if (!r.file.empty()) line("File", r.file);
    line("Lanes", LanesText(p, ", "));
    line("Rate", RateText(p, true));
    line("Data types", DataTypesText(p, ", "));
    line("Width", RangeText(p.width, "pixels"));
    line("Height", RangeText(p.height, "lines"));
    line("Width multiple", OrDash(p.widthMultiple, &Whole, "pixels"));
    line("Height multiple", OrDash(p.heightMultiple, &Whole, "lines"));
    line("Line bytes max", OrDash(p.lineBytesMax, &Whole, "bytes"));
    line("Line bytes multiple", OrDash(p.lineBytesMultiple, &Whole, "bytes"));
    line("Pixel rate max", OrDash(p.pixelRateMax, &Real, "Mpixel/s"));
    line("Clock", qiv::ReceiverClockName(p.clock));
    line("Note", p.note ? *p.note : "-");
    line("Source", p.source);
    return text;
}

// The table of every profile: one column each for the id, the name, the lane
// counts, the rate window, the data types and the origin, as wide as its
// widest entry.
std::string TableText(const std::vector<qiv::RegisteredProfile>& profiles) {
    std::vector<std::vector<std::string>> rows = {{"ID", "NAME", "LANES", "RATE MBPS", "DATA TYPES", "ORIGIN"}};
    for (const qiv::RegisteredProfile& each : profiles) {
        const qiv::ReceiverProfile& p = each.profile;
        rows.push_back({p.id, p.name, LanesText(p, ","), RateText(p, false), DataTypesText(p, ","),
                        qiv::ProfileOriginText(each.origin)});
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Characters(row[c]));
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            text += row[c];
            if (c + 1 < row.size()) text.append(widths[c] - Characters(row[c]) + 2, ' ');
        }
        text += '\n';
    }
    return text;
}

QJsonArray WholeRange(const qiv::LimitRange<std::int64_t>& range) {
    return QJsonArray{qint64(range.min), qint64(range.max)};
}

// A profile under its file's keys, each limit only when the profile has it,
// `clock` always; its origin, and for a user's (or a named) file the file.
QJsonObject ReceiverJson(const NamedReceiver& r) {
    const qiv::ReceiverProfile& p = r.profile;
    QJsonObject o;
    o.insert(QLatin1String("id"), FromUtf8(p.id));
    o.insert(QLatin1String("name"), FromUtf8(p.name));
    o.insert(QLatin1String("source"), FromUtf8(p.source));
    if (p.note) o.insert(QLatin1String("note"), FromUtf8(*p.note));
    if (p.lanes) {
        QJsonArray lanes;
        for (int n : *p.lanes) lanes.append(n);
        o.insert(QLatin1String("lanes"), lanes);
    }
    if (p.rateMbps) o.insert(QLatin1String("rate_mbps"), QJsonArray{p.rateMbps->min, p.rateMbps->max});
    if (p.dataTypes) {
        QJsonArray types;
        for (qiv::Csi2DataType t : *p.dataTypes) types.append(QString::fromLatin1(qiv::Csi2DataTypeName(t)));
        o.insert(QLatin1String("data_types"), types);
    }
    if (p.width) o.insert(QLatin1String("width"), WholeRange(*p.width));
    if (p.height) o.insert(QLatin1String("height"), WholeRange(*p.height));
    if (p.widthMultiple) o.insert(QLatin1String("width_multiple"), qint64(*p.widthMultiple));
    if (p.heightMultiple) o.insert(QLatin1String("height_multiple"), qint64(*p.heightMultiple));
    if (p.lineBytesMax) o.insert(QLatin1String("line_bytes_max"), qint64(*p.lineBytesMax));
    if (p.lineBytesMultiple) o.insert(QLatin1String("line_bytes_multiple"), qint64(*p.lineBytesMultiple));
    if (p.pixelRateMax) o.insert(QLatin1String("pixel_rate_max"), *p.pixelRateMax);
    o.insert(QLatin1String("clock"), QString::fromLatin1(qiv::ReceiverClockName(p.clock)));
    if (!r.origin) {
        o.insert(QLatin1String("origin"), QStringLiteral("file"));
        o.insert(QLatin1String("file"), FromUtf8(r.file));
    } else if (*r.origin == qiv::ProfileOrigin::BuiltIn) {
        o.insert(QLatin1String("origin"), QStringLiteral("built-in"));
    } else {
        o.insert(QLatin1String("origin"), QStringLiteral("user"));
        o.insert(QLatin1String("file"), FromUtf8(r.file));
        o.insert(QLatin1String("replaces_built_in"), *r.origin == qiv::ProfileOrigin::UserReplacingBuiltIn);
    }
    return o;
}

QJsonObject NotLoadedJson(const qiv::ProfileError& e) {
    return QJsonObject{{"file", FromUtf8(e.file)}, {"line", e.line}, {"reason", FromUtf8(e.reason)}};
}

}  // namespace

bool ReadReceiver(const CommandLine& line, std::string_view what, const std::string& text, Streams& io,
                  NamedReceiver& receiver, int& status) {
    if (NamesAFile(text)) {
        qiv::ProfileFileLoad load = qiv::LoadReceiverProfileFile(text);
        if (load.profile) {
            receiver = {std::move(*load.profile), std::nullopt, text};
            return true;
        }
        std::string message;
        for (const qiv::ProfileError& e : load.errors) message += "orvane-cli: " + qiv::FormatProfileError(e) + "\n";
        Err(io, message);
        status = load.status == qiv::ProfileFileStatus::CannotOpen ? kExitLoadFailed : kExitMalformed;
        return false;
    }
    const qiv::ReceiverRegistry registry = qiv::ReceiverRegistry::Load();
    if (const qiv::RegisteredProfile* found = registry.Find(text)) {
        receiver = Named(*found);
        return true;
    }
    std::string reason = (what.empty() ? "" : std::string(what) + ": ") + "no receiver profile has the id " +
                         Quoted(text) + "; 'orvane-cli receivers' lists them";
    if (!registry.NotLoaded().empty()) reason += " and the files that did not load";
    status = line.UsageError(io, reason);
    return false;
}

bool ReadReceiverOption(const CommandLine& line, Streams& io, std::optional<NamedReceiver>& receiver, int& status) {
    std::string text;
    std::string reason;
    if (!line.Value(Opt::Receiver, CommandLine::Need::Optional, text, reason)) {
        status = line.UsageError(io, reason);
        return false;
    }
    if (!line.IsSet(Opt::Receiver)) return true;
    receiver.emplace();
    return ReadReceiver(line, "--receiver", text, io, *receiver, status);
}

int RunReceivers(const CommandLine& line, Streams& io) {
    const bool json = line.IsSet(Opt::Json);
    if (line.HasArgument()) {
        if (line.IsSet(Opt::Ids)) return line.UsageError(io, "--ids lists every id and takes no ID or FILE.toml");
        NamedReceiver receiver;
        int status = kExitOk;
        if (!ReadReceiver(line, {}, line.Argument().toStdString(), io, receiver, status))
            return status;
        Out(io, json ? ToJson(ReceiverJson(receiver)) : FullText(receiver));
        return kExitOk;
    }

    const qiv::ReceiverRegistry registry = qiv::ReceiverRegistry::Load();
    if (line.IsSet(Opt::Ids)) {
        std::string ids;
        for (const qiv::RegisteredProfile& each : registry.Profiles()) ids += each.profile.id + "\n";
        Out(io, ids);
    } else if (json) {
        QJsonArray receivers;
        for (const qiv::RegisteredProfile& each : registry.Profiles()) receivers.append(ReceiverJson(Named(each)));
        QJsonArray notLoaded;
        for (const qiv::ProfileError& e : registry.NotLoaded()) notLoaded.append(NotLoadedJson(e));
        QJsonObject root;
        root.insert(QLatin1String("receivers"), receivers);
        root.insert(QLatin1String("not_loaded"), notLoaded);
        Out(io, ToJson(root));
    } else {
        Out(io, TableText(registry.Profiles()));
        std::string message;
        for (const qiv::ProfileError& e : registry.NotLoaded())
            message += "orvane-cli: not loaded: " + qiv::FormatProfileError(e) + "\n";
        Err(io, message);
    }
    // The built-ins are part of the program: one that does not load is a
    // fault of the build, whatever the user's own files hold.
    return registry.BuiltInsLoaded() ? kExitOk : kExitMalformed;
}

}  // namespace orvanecli
