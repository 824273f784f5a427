// What the link check finds: every finding's code with its one row of the
// table (the code's text, its severity, its family and the words its
// sentence leads with), and the values a check found it with.
//
// A check judges and words nothing: it adds a finding's code and the values
// involved, under the names its sentence gives them. LinkWords.h turns
// findings into sentences, in one place for the page, the picture and the
// command line. Standard C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qiv {

enum class Severity { Error, Warning, Info };

// Every finding, in the order of the table. A new family of checks adds its
// codes at the end, each with its row in kFindingKinds (Findings.cpp).
enum class FindingCode : unsigned char {
    NonPositive,     // a count not positive or a start position negative
    ClockInvalid,    // PCLK or data rate not positive and finite
    DeOverrun,       // the last DE pulse ends after the frame
    HsOverrun,       // the last HS pulse ends after the frame
    LinkOver,        // the link's verdict is over
    LinkTight,       // the link's verdict is tight
    LineMismatch,    // HS line and DE line of different lengths
    LanesUnset,      // a lane index that names no lane count
    ClockUnlisted,   // PCLK or data rate not in the device's lists
    SizeMismatch,    // Width or Height other than DEPP or DEPR
    FrameStale,      // FrameWidth or FrameHeight other than the sums
    FormNormalises,  // a value the settings page cannot show as it is
    // A chosen receiver's limits (ReceiverProfile.h), judged only when a
    // profile is chosen and only for the limits it has.
    RxLanes,       // the lane count not one the receiver takes
    RxRate,        // the data rate outside the receiver's window
    RxFormat,      // the format's data type not one the receiver takes
    RxClock,       // the clock mode not the one the receiver asks for
    RxSize,        // the receiver's pixels of a line or the lines outside its range
    RxAlign,       // pixels, lines or payload not a multiple the receiver asks for
    RxLineBytes,   // the payload of a line above the receiver's maximum
    RxPixelRate,   // pixels a second above the receiver's maximum
};

// What a finding is about. The families say which part of a display already
// says it: the link's verdict says what the Load family finds.
enum class FindingFamily : unsigned char {
    Settings,  // the ten values, the clocks and the lanes
    Load,      // the load of the line on the link
    Record,    // what the next Apply changes in the file
    Receiver,  // what a chosen receiver refuses
};

// One row of the table.
struct FindingKind {
    FindingCode code;
    const char* name;  // the stable text the command line shows: "nonpositive", "link-over", ...
    Severity severity;
    FindingFamily family;
    // The words the sentence leads with ("Not a frame"), before a colon and
    // the values; empty when the sentence starts with the values.
    const char* lead;
};

const FindingKind& KindOf(FindingCode code);
inline const char* CodeName(FindingCode code) { return KindOf(code).name; }
inline Severity SeverityOf(FindingCode code) { return KindOf(code).severity; }
inline FindingFamily FamilyOf(FindingCode code) { return KindOf(code).family; }

// A value a finding names, under the name its sentence gives it ("DEPP",
// "PCLK", "data rate"): a count, a real number, or a text (a receiver's name).
struct FindingValue {
    std::string_view name;  // a literal
    std::variant<std::int64_t, double, std::string> value;
};

// The values a finding or a note names, in the order its sentence names them.
struct FindingValues {
    std::vector<FindingValue> values;

    void Add(std::string_view name, std::int64_t count) { values.push_back({name, count}); }
    void AddReal(std::string_view name, double real) { values.push_back({name, real}); }
    void AddText(std::string_view name, std::string text) { values.push_back({name, std::move(text)}); }

    // The value named `name`; null when there is none.
    const FindingValue* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The count or the real named `name`; 0 when there is none of that kind.
    std::int64_t Count(std::string_view name) const;
    double Real(std::string_view name) const;
    // The text named `name`; empty when there is none.
    std::string_view Text(std::string_view name) const;
};

// What the next Apply writes in place of a value of the record that the
// settings page cannot show as the record holds it. Its values: the value
// as held, then as written ("held", "written"); FormatBits names BusBits
// and WordBits both ways, with the pixel format they follow ("format").
enum class NoteCode : unsigned char {
    DataRateUnlisted,  // not an entry of the data-rate list: Apply writes 800 Mbps
    DataRateRounded,   // an entry shows it rounded: Apply writes the entry
    PclkRounded,       // an entry shows it rounded: Apply writes the entry
    LaneIndex,         // names no lane count: Apply writes -1
    ByteSwap,          // not a byte order: Apply writes entry 0's
    PixelFormatCode,   // a code without an entry: Apply writes entry 0's
    FormatBits,        // BusBits and WordBits that do not follow the format
    ExtSyncMode,       // bits outside mode, polarity and stretch: cleared
    ContinuousClock,   // neither 0 nor 1: Apply writes 1
    Width,             // Width other than DEPP: Apply writes DEPP
    Height,            // Height other than DEPR: Apply writes DEPR
    FrameWidth,        // FrameWidth other than HSIP + HSPP: Apply writes the sum
    FrameHeight,       // FrameHeight other than VSSP + VSPP: Apply writes the sum
};

struct ApplyNote : FindingValues {
    explicit ApplyNote(NoteCode c) : code(c) {}

    NoteCode code;
};

struct Finding : FindingValues {
    explicit Finding(FindingCode c) : code(c) {}

    FindingCode code;
    // FormNormalises: one note for each value the form changes.
    std::vector<ApplyNote> notes;
};

}  // namespace qiv
