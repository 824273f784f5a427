// A command line parsed against the command rows: the parser built from the
// options of the command's forms, the FILE argument, the form the line asks
// for and the options that do not go with it; and the dispatch of the whole
// program's arguments.
#include "CliCommandLine.h"

#include "CliCommon.h"
#include "CliInput.h"

#include <QCommandLineOption>

#include <optional>
#include <string>
#include <vector>

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION must be defined by the build"
#endif

namespace orvanecli {
namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The options of `set` as the parser names them, in the order of the table
// ("--vic, --dmt or --edid").
std::string Listed(OptionSet set) {
    const std::vector<Opt> members = set.Members();
    std::string text;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) text += i + 1 == members.size() ? " or " : ", ";
        text += ShownName(members[i]);
    }
    return text;
}

// The option of `options` that `word` names with its dashes ("--fit", "-o").
std::optional<Opt> OptionNamed(const QString& word, OptionSet options) {
    for (const Opt option : options.Members())
        for (const std::string& name : NamesOf(option))
            if (word == Latin1(name)) return option;
    return std::nullopt;
}

// A word as a shell reads it back: plain when it holds only characters that
// need no quoting, otherwise in single quotes; control characters show as '?'.
std::string ShellWord(const QString& word) {
    std::string text = word.toStdString();
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=,+@%-";
    if (!text.empty() && text.find_first_not_of(kPlain) == std::string::npos) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// "orvane-cli --json lint FILE": options of a command given before it. The
// command line as it should read, with those options moved after the
// command's own arguments; nothing when no command follows them or the
// arguments before it are the program's own (--help, --version).
std::optional<std::string> MovedOptions(const QStringList& arguments, std::string_view& command) {
    int at = -1;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        if (FindCommand(arguments[i].toStdString())) {
            at = i;
            break;
        }
    }
    if (at < 2) return std::nullopt;
    const QString& first = arguments[1];
    if (!first.startsWith(QLatin1Char('-')) || OptionNamed(first, kProgramOptions)) return std::nullopt;
    command = FindCommand(arguments[at].toStdString())->name;
    std::string line = "orvane-cli";
    for (const QStringList& part : {arguments.mid(at), arguments.mid(1, at - 1)})
        for (const QString& word : part) line += ' ' + ShellWord(word);
    return line;
}

}  // namespace

CommandLine::CommandLine(const Command& command) : command_(command) {
    for (const Opt option : (command.Options() | OptionSet{Opt::Help}).Members()) parser_.addOption(QtOption(option));
}

bool CommandLine::Parse(const QStringList& arguments, Streams& io, int& status) {
    if (!parser_.parse(arguments)) {
        status = UsageError(io, ParseFailure());
        return false;
    }
    for (const QString& name : parser_.optionNames()) {
        Opt option{};
        if (FindOption(name.toStdString(), option)) set_ |= OptionSet{option};
    }
    if (IsSet(Opt::Help)) {
        Out(io, HelpText());
        status = kExitOk;
        return false;
    }
    return CheckArguments(arguments, io, status) && ChooseForm(io, status);
}

bool CommandLine::CheckArguments(const QStringList& arguments, Streams& io, int& status) {
    // An option that takes a value swallows the next word, even when that
    // word is another of the command's options ("--format --fit"): the value
    // was left out. Only a separate word counts; "--format=--fit" means it.
    const OptionSet options = command_.Options() | OptionSet{Opt::Help};
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--")) break;
        const std::optional<Opt> option = OptionNamed(arguments[i], options);
        if (!option || RowOf(*option).value.empty()) continue;
        if (OptionNamed(arguments[i + 1], options)) {
            status = UsageError(io, "Missing value after '" + arguments[i].toStdString() + "'.");
            return false;
        }
        ++i;  // the value
    }

    const QStringList positional = parser_.positionalArguments();
    const ArgumentRow& argument = command_.argument;
    const qsizetype allowed = argument.need == ArgumentRow::Need::None ? 0 : 1;
    if (positional.size() > allowed) {
        status = UsageError(io, "unexpected argument " + Quoted(positional.at(allowed).toStdString()));
        return false;
    }
    if (positional.isEmpty() && argument.need == ArgumentRow::Need::Required) {
        status = UsageError(io, "missing " + std::string(argument.name));
        return false;
    }
    hasArgument_ = !positional.isEmpty();
    argument_ = hasArgument_ ? positional.front() : QString();

    // An empty name names no file: said here, in the same words for FILE and
    // for an option that takes a file, before any reader tries it.
    if (hasArgument_ && argument_.isEmpty() && argument.kind == ValueKind::File) {
        status = UsageError(io, std::string(argument.name) + ": the file name is empty");
        return false;
    }
    for (const Opt option : set_.Members()) {
        if (RowOf(option).kind != ValueKind::File) continue;
        if (parser_.values(Latin1(RowOf(option).name)).contains(QString())) {
            status = UsageError(io, ShownName(option) + ": the file name is empty");
            return false;
        }
    }
    return true;
}

std::vector<Opt> CommandLine::GivenOptions() const {
    std::vector<Opt> given;  // in the order of the line
    for (const QString& name : parser_.optionNames()) {
        Opt option{};
        if (FindOption(name.toStdString(), option)) given.push_back(option);
    }
    return given;
}

void CommandLine::PickForm(const std::vector<Opt>& given) {
    // The first selector on the line chooses its form; without one, the
    // form that has none.
    form_ = nullptr;
    selector_.reset();
    for (const Opt option : given) {
        for (const Form& form : command_.forms)
            if (form.selectors.Has(option)) {
                form_ = &form;
                selector_ = option;
                break;
            }
        if (form_) break;
    }
    if (!form_)
        for (const Form& form : command_.forms)
            if (form.selectors.Empty()) {
                form_ = &form;
                break;
            }
    if (!form_) form_ = &command_.forms.front();
}

std::string CommandLine::MisfitReason(Opt option) const {
    if (!form_->misfit.empty()) return std::string(form_->misfit);
    if (selector_) return ShownName(option) + " does not go with " + ShownName(*selector_);
    // The option belongs to forms that their selectors choose, or to none of
    // this command's.
    OptionSet needs;
    for (const Form& form : command_.forms)
        if (form.options.Has(option)) needs |= form.selectors;
    if (needs.Empty()) return std::string(command_.name) + " takes no " + ShownName(option);
    return ShownName(option) + " needs " + Listed(needs);
}

std::string CommandLine::ParseFailure() {
    // Each unknown name once, in the order of the line.
    QStringList unknown;
    for (const QString& name : parser_.unknownOptionNames())
        if (!unknown.contains(name)) unknown.append(name);
    if (unknown.isEmpty()) return parser_.errorText().toStdString();
    // An option of another command, or of another form: what it does not go
    // with, as for an option of this command that the chosen form does not
    // take.
    for (const QString& name : unknown) {
        Opt option{};
        if (!FindOption(name.toStdString(), option)) continue;
        PickForm(GivenOptions());
        return MisfitReason(option);
    }
    if (unknown.size() == 1) return "Unknown option '" + unknown.front().toStdString() + "'.";
    return "Unknown options: " + unknown.join(QStringLiteral(", ")).toStdString() + ".";
}

bool CommandLine::ChooseForm(Streams& io, int& status) {
    const std::vector<Opt> given = GivenOptions();
    PickForm(given);
    for (const Opt option : given) {
        if (form_->options.Has(option)) continue;
        status = UsageError(io, MisfitReason(option));
        return false;
    }
    return true;
}

bool CommandLine::Value(Opt option, Need need, std::string& text, std::string& reason) const {
    const QStringList values = IsSet(option) ? parser_.values(Latin1(RowOf(option).name)) : QStringList();
    text.clear();
    if (values.isEmpty()) {
        if (need == Need::Required) reason = "missing " + ShownName(option);
        return need == Need::Optional;
    }
    if (values.size() > 1) {
        reason = ShownName(option) + " given more than once";
        return false;
    }
    text = values.front().toStdString();
    return true;
}

int CommandLine::UsageError(Streams& io, std::string_view reason) const {
    return orvanecli::UsageError(io, reason, command_.name);
}

bool ReadPicture(const CommandLine& line, PictureValues& picture, std::string& reason) {
    using Need = CommandLine::Need;
    std::string text;
    if (!line.Value(Opt::Width, Need::Required, text, reason)) return false;
    const auto width = ParseInt("--width", text, reason);
    if (!width) return false;
    if (!line.Value(Opt::Height, Need::Required, text, reason)) return false;
    const auto height = ParseInt("--height", text, reason);
    if (!height) return false;
    if (!line.Value(Opt::Fps, Need::Required, text, reason)) return false;
    const auto fps = ParseFrameRate("--fps", text, reason);
    if (!fps) return false;
    picture = {*width, *height, *fps};
    return true;
}

bool ReadFormat(const CommandLine& line, std::optional<int>& index, std::string& reason) {
    std::string text;
    if (!line.Value(Opt::Format, CommandLine::Need::Optional, text, reason)) return false;
    if (!line.IsSet(Opt::Format)) return true;
    const auto parsed = ParsePixelFormat("--format", text, reason);
    if (!parsed) return false;
    index = *parsed;
    return true;
}

bool ReadLanes(const CommandLine& line, std::optional<int>& lanes, std::string& reason) {
    std::string text;
    if (!line.Value(Opt::Lanes, CommandLine::Need::Optional, text, reason)) return false;
    if (!line.IsSet(Opt::Lanes)) return true;
    const auto parsed = ParseLanes("--lanes", text, reason);
    if (!parsed) return false;
    lanes = *parsed;
    return true;
}

int Run(const QStringList& arguments, Streams io) {
    // The first positional argument names the command; everything after it,
    // options included, belongs to that command's own parser.
    std::string_view misplacedFor;
    if (const auto moved = MovedOptions(arguments, misplacedFor))
        return UsageError(io, "options go after the command: " + *moved, misplacedFor);
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const Opt option : kProgramOptions.Members()) parser.addOption(QtOption(option));
    if (!parser.parse(arguments)) return UsageError(io, parser.errorText().toStdString(), "");
    if (parser.isSet(Latin1(RowOf(Opt::Help).name))) {
        Out(io, HelpText());
        return kExitOk;
    }
    if (parser.isSet(Latin1(RowOf(Opt::Version).name))) {
        Out(io, "orvane-cli " ORVANE_VERSION "\n");
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return UsageError(io, "missing command", "");

    const QString name = positional.front();
    QStringList commandArguments = positional.mid(1);
    commandArguments.prepend(arguments.isEmpty() ? QStringLiteral("orvane-cli") : arguments.front());
    if (const Command* command = FindCommand(name.toStdString())) {
        CommandLine line(*command);
        int status = kExitOk;
        if (!line.Parse(commandArguments, io, status)) return status;
        return line.ChosenForm().run(line, io);
    }
    if (name == QLatin1String("help")) {
        Out(io, HelpText());
        return kExitOk;
    }
    return UsageError(io, "unknown command " + Quoted(name.toStdString()), "");
}

}  // namespace orvanecli
