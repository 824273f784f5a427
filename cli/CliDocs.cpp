#include "CliDocs.h"

#include "numtext.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanecli {
namespace {

// ---- the manual page ----

struct Line {
    std::size_t indent = 0;  // blanks before the text
    std::string_view text;   // without them; empty for a blank line
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        Line l;
        while (l.indent < line.size() && line[l.indent] == ' ') ++l.indent;
        l.text = line.substr(l.indent);
        if (l.text.empty()) l.indent = 0;
        lines.push_back(l);
    }
    return lines;
}

// Text as roff reads it literally: a backslash is \e, a hyphen \- (so that
// options copied from the page are plain hyphens), and a word with a hyphen
// is never hyphenated at the end of a line ("--modeline", "CSI-2").
std::string Escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i - 1] == ' ') {
            const std::string_view word = text.substr(i, text.find(' ', i) - i);
            if (word.find('-') != std::string_view::npos) out += "\\%";
        }
        const char c = text[i];
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// One output line of text: a leading '.' or '\'' would be read as a request.
std::string TextLine(std::string_view text) {
    std::string line = Escaped(text);
    if (!line.empty() && (line.front() == '.' || line.front() == '\'')) line.insert(0, "\\&");
    return line + '\n';
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        words.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return words;
}

// An entry's term: option names bold and the value after an option italic
// ("--width W"), the first word bold when it is no option ("synth", "64").
std::string Term(std::string_view term) {
    std::string out;
    bool afterOption = false;
    bool first = true;
    for (std::string_view word : Words(term)) {
        if (!first) out += ' ';
        std::string_view tail;
        if (word.size() > 1 && word.back() == ',') {
            tail = word.substr(word.size() - 1);
            word.remove_suffix(1);
        }
        const bool option = word.front() == '-';
        if (option || (first && !afterOption))
            out += "\\fB" + Escaped(word) + "\\fR";
        else if (afterOption)
            out += "\\fI" + Escaped(word) + "\\fR";
        else
            out += Escaped(word);
        out += tail;
        afterOption = option;
        first = false;
    }
    if (!out.empty() && out.front() == '.') out.insert(0, "\\&");
    return out + '\n';
}

bool IsHeading(const Line& line, bool afterBlank) {
    return afterBlank && line.indent == 0 && line.text.size() > 1 && line.text.back() == ':' &&
           Words(line.text).size() <= 4;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string ManPage(std::string_view help, std::string_view name, std::string_view version,
                    std::string_view seeAlso) {
    const std::vector<Line> lines = SplitLines(help);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].text.empty()) ++i;

    // The synopsis: the usage lines up to the first blank line, each without
    // its "Usage:" and split into the program and what follows it.
    std::string program;
    std::string synopsis;
    for (; i < lines.size() && !lines[i].text.empty(); ++i) {
        std::vector<std::string_view> words = Words(lines[i].text);
        if (!words.empty() && words.front().back() == ':') words.erase(words.begin());
        if (words.empty()) continue;
        if (program.empty()) program = std::string(words.front());
        synopsis += ".SY " + Escaped(words.front()) + '\n';
        std::string rest;
        for (std::size_t w = 1; w < words.size(); ++w) {
            if (w > 1) rest += ' ';
            rest += (w == 1 && words[w].front() != '-') ? "\\fB" + Escaped(words[w]) + "\\fR" : Escaped(words[w]);
        }
        if (!rest.empty()) synopsis += (rest.front() == '.' ? "\\&" : "") + rest + '\n';
        synopsis += ".YS\n";
    }

    std::string page;
    page += ".\\\" Made by the build from the program's --help text.\n";
    page += ".TH " + Escaped(Upper(program)) + " 1 \"\" \"Orvane " + Escaped(version) + "\" \"User Commands\"\n";
    page += ".ad l\n";
    page += ".SH NAME\n" + Escaped(program) + " \\- " + Escaped(name) + '\n';
    page += ".SH SYNOPSIS\n" + synopsis;

    bool inSection = false;
    bool inEntry = false;        // within an entry's description
    bool verbatim = false;       // within lines kept as they are
    bool paragraph = false;      // a blank line was seen since the last text
    bool entryBreak = false;     // that blank line may part two paragraphs of an entry
    bool afterBlank = true;
    std::size_t column = 0;      // the current entry's description column
    const auto endVerbatim = [&] {
        if (verbatim) page += ".fi\n";
        verbatim = false;
    };
    for (; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.empty()) {
            endVerbatim();
            entryBreak = inEntry;
            inEntry = false;
            paragraph = true;
            afterBlank = true;
            continue;
        }
        // A blank line, then text at the entry's own column: the entry's
        // next paragraph ("With --vic ..." under generate).
        if (entryBreak && line.indent == column && line.indent > 0) {
            entryBreak = false;
            paragraph = false;
            inEntry = true;
            afterBlank = false;
            page += ".IP\n" + TextLine(line.text);
            continue;
        }
        entryBreak = false;
        const bool wasAfterBlank = afterBlank;
        afterBlank = false;
        if (IsHeading(line, wasAfterBlank)) {
            endVerbatim();
            page += ".SH " + Escaped(Upper(line.text.substr(0, line.text.size() - 1))) + '\n';
            inSection = true;
            inEntry = false;
            paragraph = false;
            continue;
        }
        if (!inSection) {
            page += ".SH DESCRIPTION\n";
            inSection = true;
            paragraph = false;
        }
        if (line.indent == 0) {  // a paragraph's text
            endVerbatim();
            if (inEntry || paragraph) page += ".PP\n";
            inEntry = false;
            paragraph = false;
            page += TextLine(line.text);
            continue;
        }
        if (inEntry && line.indent >= column) {  // the entry goes on
            if (line.indent == column) {
                endVerbatim();
                page += TextLine(line.text);
            } else {
                if (!verbatim) page += ".nf\n";
                verbatim = true;
                page += "\\&" + std::string(line.indent - column, ' ') + Escaped(line.text) + '\n';
            }
            continue;
        }
        // A new entry: the term up to the first two blanks, the description
        // after them or on the next lines.
        endVerbatim();
        paragraph = false;
        const std::size_t gap = line.text.find("  ");
        std::string_view term = line.text.substr(0, gap);
        std::string_view description;
        if (gap != std::string_view::npos) {
            const std::size_t start = line.text.find_first_not_of(' ', gap);
            description = line.text.substr(start);
            column = line.indent + start;
        } else if (i + 1 < lines.size() && lines[i + 1].indent > line.indent) {
            column = lines[i + 1].indent;
        } else {  // an indented line alone: kept as it is
            page += ".PP\n.RS\n.nf\n" + TextLine(line.text) + ".fi\n.RE\n";
            inEntry = false;
            continue;
        }
        page += ".TP\n" + Term(term);
        if (!description.empty()) page += TextLine(description);
        inEntry = true;
    }
    endVerbatim();
    if (!seeAlso.empty()) page += ".SH \"SEE ALSO\"\n" + std::string(seeAlso) + '\n';
    return page;
}

// ---- the bash completion ----

namespace {

// A word for bash: as it is when it holds nothing the shell would read,
// else in single quotes.
std::string ShellWord(std::string_view word) {
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_./=+,@%").find(c) !=
                                                                              std::string_view::npos);
    if (plain) return std::string(word);
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An option's key in the tables: its long name without the dashes.
std::string Key(const std::string& name) { return name.substr(name.find_first_not_of('-')); }

std::string ShellWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        line += ShellWord(word);
    }
    return line;
}

// One case of _orvane_cli_command_options: every name of every option as
// NAME=KIND=KEY, and each form as the keys of the options it takes.
std::string OptionCase(std::string_view pattern, const std::vector<OptionDescription>& options,
                       const std::vector<FormDescription>& forms, const std::string& argumentKind) {
    std::vector<std::string> entries;
    for (const OptionDescription& option : options)
        for (const std::string& name : option.names)
            entries.push_back(name + "=" + option.valueKind + "=" + Key(option.names.back()));
    std::vector<std::string> formKeys;
    for (const FormDescription& form : forms) {
        std::string keys;
        for (const std::string& name : form.options)
            numtext::AppendPieces(keys, std::string_view(keys.empty() ? "" : " "), Key(name));
        formKeys.push_back(keys);
    }
    std::string line;
    numtext::AppendPieces(line, std::string_view("    "), pattern.empty() ? std::string("''") : ShellWord(pattern),
                          std::string_view(") opts=("));
    line += ShellWords(entries) + ") forms=(" + ShellWords(formKeys) + ") argument=";
    line += argumentKind.empty() ? "''" : ShellWord(argumentKind);
    return line + " ;;\n";
}

}  // namespace

std::string BashCompletion(std::string_view script, const CliDescription& cli, std::string& error) {
    constexpr std::string_view kMarker = "@TABLES@\n";
    const std::size_t at = script.find(kMarker);
    if (at == std::string_view::npos || (at > 0 && script[at - 1] != '\n')) {
        error = "the completion script holds no line @TABLES@";
        return {};
    }
    const auto knownKind = [&cli](const std::string& kind) {
        for (const ValueKindDescription& each : cli.valueKinds)
            if (each.name == kind) return true;
        return false;
    };
    std::vector<const OptionDescription*> all;
    for (const OptionDescription& option : cli.options) all.push_back(&option);
    for (const CommandDescription& command : cli.commands)
        for (const OptionDescription& option : command.options) all.push_back(&option);
    for (const OptionDescription* option : all)
        if (!knownKind(option->valueKind)) {
            error = option->names.back() + ": no value kind \"" + option->valueKind + "\"";
            return {};
        }
    for (const CommandDescription& command : cli.commands)
        if (!command.argument.empty() && !knownKind(command.argumentKind)) {
            error = command.name + " " + command.argument + ": no value kind \"" + command.argumentKind + "\"";
            return {};
        }

    std::string tables = "# The commands of orvane-cli, their options and forms, from the rows its parsers\n"
                         "# are built from.\n";
    tables += "_orvane_cli_command_names() {\n    names=(";
    std::vector<std::string> names;
    for (const CommandDescription& command : cli.commands) names.push_back(command.name);
    tables += ShellWords(names) + ")\n}\n\n_orvane_cli_command_options() {\n    case $1 in\n";
    tables += OptionCase({}, cli.options, {}, {});
    for (const CommandDescription& command : cli.commands)
        tables += OptionCase(command.name, command.options, command.forms, command.argumentKind);
    tables += "    *) return 1 ;;\n    esac\n}\n\n";
    tables += "# What an option's value is: the words to offer, whether file names go there, and\n"
              "# the arguments of orvane-cli that print more words to offer, one a line.\n";
    tables += "_orvane_cli_value_kind() {\n    case $1 in\n";
    for (const ValueKindDescription& kind : cli.valueKinds)
        tables += "    " + ShellWord(kind.name) + ") names=(" + ShellWords(kind.words) + ") files=" +
                  (kind.files ? "yes" : "no") + " lister=(" + ShellWords(kind.lister) + ") ;;\n";
    tables += "    *) return 1 ;;\n    esac\n}\n";

    std::string out(script.substr(0, at));
    out += tables;
    out += script.substr(at + kMarker.size());
    return out;
}

}  // namespace orvanecli
