// The options of orvane-cli: one table of rows, from which the commands'
// parsers are built and the Options section of --help, the manual page and
// the bash completion are written. A command names the options each of its
// forms takes by their ids (CliCommands.cpp).
#pragma once

#include <QCommandLineOption>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {

// Every option, in the order --help lists them (the order of the table).
enum class Opt : std::uint8_t {
    Width, Height, Fps, VBlank, Format, Separate,
    Vic, Dmt, Modeline, Edid, Timing, Cvt, Rb, Gtf, AnyClock,
    Lanes, Rate, Noncontinuous, All, Pclk, MaxLoad, Fit, Receiver,
    Json, Ids, Strict, Dt, Batch, Output, Size,
    Help, Version,
};
inline constexpr int kOptionCount = static_cast<int>(Opt::Version) + 1;

// A set of options, as a command's form lists them.
class OptionSet {
public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Opt> options) {
        for (const Opt option : options) bits_ |= Bit(option);
    }
    constexpr bool Has(Opt option) const { return (bits_ & Bit(option)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr OptionSet operator|(OptionSet other) const { return FromBits(bits_ | other.bits_); }
    constexpr OptionSet& operator|=(OptionSet other) { return *this = *this | other; }
    constexpr bool operator==(const OptionSet&) const = default;
    // The options of the set, in the order of the table.
    std::vector<Opt> Members() const;

private:
    static constexpr std::uint64_t Bit(Opt option) { return std::uint64_t{1} << static_cast<unsigned>(option); }
    static constexpr OptionSet FromBits(std::uint64_t bits) {
        OptionSet set;
        set.bits_ = bits;
        return set;
    }
    std::uint64_t bits_ = 0;
};
static_assert(kOptionCount <= 64, "an OptionSet holds one bit per option");

// What an option's value is: the completion offers its words, and file names
// where files go. A new kind is a value of this enum and a row of
// kValueKinds (CliOptions.cpp).
enum class ValueKind : std::uint8_t {
    Switch,  // no value
    Text,    // a value nothing can be offered for
    File,    // a file name
    Format,  // a pixel-format name (or list index)
    Receiver,  // a receiver profile's id, or a profile file
    Blanking,  // a CVT blanking: 0, 1 or 2
};

// An option: its names and value name as the parsers take them, what its
// value is, and its paragraph in --help, unwrapped. In the paragraph, {NAME}
// stands for a figure or a list of names that comes from where the code
// defines it (Filled).
struct OptionRow {
    Opt id;
    std::string_view shortName;  // one letter, or ""
    std::string_view name;       // the long name
    std::string_view value;      // the value's name; "" for a switch
    ValueKind kind;
    std::string_view help;
};

const OptionRow& RowOf(Opt option);
std::span<const OptionRow> OptionRows();

// The option as messages name it: "--width", or "-o" for one with a short name.
std::string ShownName(Opt option);
// Its names with their dashes: {"-o", "--output"}.
std::vector<std::string> NamesOf(Opt option);
// The option whose long or short name (without dashes) is `name`.
bool FindOption(std::string_view name, Opt& option);

// The option as a Qt parser takes it.
QCommandLineOption QtOption(Opt option);

// A value kind as the completion offers it: its name in the completion's
// tables, whether file names go there, the words to offer, made when the
// completion script is written, and the arguments of orvane-cli whose output
// lines are offered too, run when completing: words that change without a
// new build (the ids of the user's own receiver profiles).
struct ValueKindRow {
    ValueKind kind;
    std::string_view name;
    bool files;
    std::vector<std::string> (*words)();  // null: none
    std::string_view lister;              // blank-separated arguments; empty: none
};
std::span<const ValueKindRow> ValueKindRows();

// `text` with each {NAME} replaced by its figure or list, and words that
// the wrap keeps together joined by kNoBreak.
inline constexpr char kNoBreak = '\x1f';
std::string Filled(std::string_view text);
// Filled, with the joins back to blanks: for text that is not wrapped.
std::string FilledPlain(std::string_view text);

// The Options and Exit status sections of --help, from the option table and
// the exit statuses.
std::string OptionsHelp();

}  // namespace orvanecli
