// The commands of orvane-cli as rows, and a command line parsed against
// them. A command's row lists its forms; a form lists the options it takes
// (by their ids in the option table) and the function that runs it. The
// parser of a command is built from the options of its forms; which form a
// line asks for, and which options go with it, follow from the same rows, as
// do --help, the manual page and the completion.
//
// Options go together when one form takes them all. The first of a form's
// selectors on the line chooses that form; a line without a selector takes
// the form that has none. An option that the chosen form does not take is a
// usage error: "--vblank does not go with --fit" (or the form's own words),
// or, when no selector chose the form, "--max-load needs --fit", naming the
// selectors of the forms that take the option ("generate takes no --json"
// when none does). The completion offers the
// options of every form that takes all those already on the line.
#pragma once

#include "CliOptions.h"
#include "OrvaneCli.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {

class CommandLine;
using RunForm = int (*)(const CommandLine& line, Streams& io);

// The one argument a command takes besides its options: whether it must be
// there, its name in the usage and the messages, and what it is (for the
// completion).
struct ArgumentRow {
    enum class Need { None, Required, Optional } need;
    std::string_view name;
    ValueKind kind;
};
inline constexpr ArgumentRow kNoArgument{ArgumentRow::Need::None, {}, ValueKind::Switch};
inline constexpr ArgumentRow kFile{ArgumentRow::Need::Required, "FILE", ValueKind::File};
inline constexpr ArgumentRow kOptionalFile{ArgumentRow::Need::Optional, "FILE", ValueKind::File};
inline constexpr ArgumentRow kReceiverArgument{ArgumentRow::Need::Optional, "ID | FILE.toml", ValueKind::Receiver};

// One form of a command: its usage line, the options it takes and the
// function that runs it.
struct Form {
    // One line, after "orvane-cli "; empty for a form that the usage line
    // of the form before it shows too ("(--vic N | --dmt ID)").
    std::string_view usage;
    OptionSet options;       // every option the form takes, its selectors too
    // Any of these on the line chooses this form: the first selector on the
    // line decides. The form without selectors is the one a line without
    // any takes. A selector belongs to its own form alone.
    OptionSet selectors;
    // The reason given when an option that the form does not take comes
    // with it; empty: "--X does not go with --S", S the selector on the line.
    std::string_view misfit;
    RunForm run;
};

struct Command {
    std::string_view name;
    ArgumentRow argument;
    std::span<const Form> forms;  // in the order of the usage
    // Its paragraph under "Commands:" in --help, starting at its name and
    // laid out as printed; {NAME} is filled as in the option help.
    std::string_view help;

    // The options of all its forms.
    OptionSet Options() const;
};

// The commands, in the order --help lists them.
std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

// The program's own options, before any command.
inline constexpr OptionSet kProgramOptions{Opt::Help, Opt::Version};

// A command's own arguments, parsed against its rows.
class CommandLine {
public:
    explicit CommandLine(const Command& command);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Parses `arguments` (the program name first) and chooses the form.
    // False when the command ends here, with its exit status in `status`: a
    // usage error (written to io.err), or the help printed.
    bool Parse(const QStringList& arguments, Streams& io, int& status);

    const Command& Cmd() const { return command_; }
    const Form& ChosenForm() const { return *form_; }

    bool IsSet(Opt option) const { return set_.Has(option); }

    // The one value of an option that may be given once: false, with
    // `reason`, when it is given twice, or missing while required; an
    // absent optional option gives an empty `text`.
    enum class Need { Optional, Required };
    bool Value(Opt option, Need need, std::string& text, std::string& reason) const;

    // The command's argument (FILE): given (even as ""), and its text.
    bool HasArgument() const { return hasArgument_; }
    const QString& Argument() const { return argument_; }

    // "orvane-cli: <reason>" with the command's usage; returns kExitUsage.
    int UsageError(Streams& io, std::string_view reason) const;

private:
    bool CheckArguments(const QStringList& arguments, Streams& io, int& status);
    bool ChooseForm(Streams& io, int& status);
    // The command's options on the line, in its order.
    std::vector<Opt> GivenOptions() const;
    // Sets the form (and the selector that chose it) that `given` asks for.
    void PickForm(const std::vector<Opt>& given);
    // Why `option`, which the chosen form does not take, is refused.
    std::string MisfitReason(Opt option) const;
    // The reason of a line the parser refused: an option of another command
    // or form as what it does not go with, other unknown options each once.
    std::string ParseFailure();

    const Command& command_;
    QCommandLineParser parser_;
    OptionSet set_;
    const Form* form_ = nullptr;
    std::optional<Opt> selector_;
    QString argument_;
    bool hasArgument_ = false;
};

// The values that several commands read alike, each with its usage reason
// on failure. The picture: --width, --height and --fps, all required.
struct PictureValues {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double fps = 0.0;
};
bool ReadPicture(const CommandLine& line, PictureValues& picture, std::string& reason);
// --format when given; `index` is left alone otherwise.
bool ReadFormat(const CommandLine& line, std::optional<int>& index, std::string& reason);
// --lanes when given, 1 to qiv::kMaxLanes.
bool ReadLanes(const CommandLine& line, std::optional<int>& lanes, std::string& reason);

}  // namespace orvanecli
