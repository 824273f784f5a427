// What the build makes from orvane-cli: the description of its command and
// option rows (from which the bash completion is written) against what the
// parsers accept, the forms of each command, the manual page made from a
// help text, and the completion's refusals. check_completion.sh runs the
// completion itself in bash.
#include "CliDocs.h"
#include "OrvaneCli.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <sstream>
#include <string>

using namespace orvanecli;

namespace {

int RunCli(QStringList arguments, std::string* errors = nullptr) {
    arguments.prepend(QStringLiteral("orvane-cli"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = Run(arguments, {in, out, err});
    if (errors) *errors = err.str();
    return status;
}

QSet<QString> Set(const std::vector<std::string>& names) {
    QSet<QString> set;
    for (const std::string& name : names) set.insert(QString::fromStdString(name));
    return set;
}

const OptionDescription* Find(const std::vector<OptionDescription>& options, const QString& name) {
    for (const OptionDescription& option : options)
        for (const std::string& each : option.names)
            if (QString::fromStdString(each) == name) return &option;
    return nullptr;
}

}  // namespace

class TestCliDocs : public QObject {
    Q_OBJECT

private slots:
    void describeMatchesTheParsers();
    void describeTellsWhichCommandsTakeAFile();
    void formsOfTheRows();
    void optionsOfOneFormDoNotGoWithAnother();
    void manPage_data();
    void manPage();
    void completionRefusesWhatItCannotFill();
};

void TestCliDocs::describeMatchesTheParsers() {
    // Every option that the description lists, every option the help names
    // and one that exists nowhere, tried on every command: a command accepts
    // an option when it prints its help with the option before --help (with
    // a value after it or without). The accepted ones must be exactly the
    // described ones, and those that need a value exactly those described
    // with one.
    const CliDescription cli = Describe();
    QSet<QString> candidates{QStringLiteral("--no-such-option")};
    const QRegularExpression optionWord(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    for (const auto& match : optionWord.globalMatch(QString::fromStdString(HelpText())))
        candidates.insert(match.captured(1));
    const auto addAll = [&](const std::vector<OptionDescription>& options) {
        for (const OptionDescription& option : options)
            for (const std::string& name : option.names) candidates.insert(QString::fromStdString(name));
    };
    addAll(cli.options);
    for (const CommandDescription& command : cli.commands) addAll(command.options);

    for (const QString& candidate : candidates) {
        const bool accepted = RunCli({candidate}) == kExitOk;
        QVERIFY2(accepted == (Find(cli.options, candidate) != nullptr), qPrintable("before any command: " + candidate));
    }
    QCOMPARE(cli.commands.size(), std::size_t(10));
    for (const CommandDescription& command : cli.commands) {
        const QString name = QString::fromStdString(command.name);
        for (const QString& candidate : candidates) {
            const bool bare = RunCli({name, candidate, "--help"}) == kExitOk;
            const bool withValue = RunCli({name, candidate, "x", "--help"}) == kExitOk;
            const OptionDescription* described = Find(command.options, candidate);
            const QString what = name + " " + candidate;
            QVERIFY2((bare || withValue) == (described != nullptr), qPrintable(what + ": accepted and described differ"));
            if (described) QVERIFY2(described->valueName.empty() == bare, qPrintable(what + ": value differs"));
        }
    }
    // Both names of an option come together, with the value name and kind.
    const OptionDescription* output = Find(cli.commands.back().options, "-o");
    QVERIFY(output);
    QCOMPARE(output->names, (std::vector<std::string>{"-o", "--output"}));
    QCOMPARE(output->valueName, std::string("OUT"));
    QCOMPARE(output->valueKind, std::string("file"));
}

void TestCliDocs::describeTellsWhichCommandsTakeAFile() {
    QSet<QString> withFile;
    for (const CommandDescription& command : Describe().commands)
        if (command.argument == "FILE" && command.argumentKind == "file")
            withFile.insert(QString::fromStdString(command.name));
    QCOMPARE(withFile, (QSet<QString>{"show", "check", "lint", "export", "modes", "generate", "draw"}));
}

void TestCliDocs::formsOfTheRows() {
    // Each usage line names exactly the options of its forms (a form without
    // a line of its own shares the one before) and FILE as the command takes
    // it; a form's selectors are among its options and in no other form; one
    // form at most goes without selectors.
    static const QRegularExpression kOption(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)"));
    for (const CommandDescription& command : Describe().commands) {
        const QString name = QString::fromStdString(command.name);
        const QStringList usage = QString::fromStdString(UsageText(command.name)).split('\n', Qt::SkipEmptyParts);
        QList<QSet<QString>> shown;  // the options of the forms of each usage line
        int defaults = 0;
        for (std::size_t f = 0; f < command.forms.size(); ++f) {
            const FormDescription& form = command.forms[f];
            QVERIFY2(f > 0 || !form.usage.empty(), command.name.c_str());
            if (!form.usage.empty()) {
                const QString line = QString::fromStdString(form.usage);
                QVERIFY2(shown.size() < usage.size() && usage[shown.size()].endsWith("orvane-cli " + line),
                         qPrintable(line));
                const QString argument = QString::fromStdString(command.argument);
                const QString file = argument.isEmpty()                     ? ""
                                     : line.contains("[" + argument + "]") ? " [" + argument + "]"
                                                                           : " " + argument;
                QVERIFY2(line.startsWith(name + file + " ") || line == name + file, qPrintable(line));
                shown.append(QSet<QString>());
            }
            shown.last() += Set(form.options);
            defaults += form.selectors.empty() ? 1 : 0;
            for (const std::string& selector : form.selectors) {
                QVERIFY2(Set(form.options).contains(QString::fromStdString(selector)), selector.c_str());
                for (std::size_t other = 0; other < command.forms.size(); ++other)
                    if (other != f)
                        QVERIFY2(!Set(command.forms[other].options).contains(QString::fromStdString(selector)),
                                 qPrintable(name + " " + QString::fromStdString(selector)));
            }
        }
        QCOMPARE(shown.size(), usage.size());
        for (qsizetype u = 0; u < usage.size(); ++u) {
            QSet<QString> named;
            for (const auto& match : kOption.globalMatch(usage[u].section("orvane-cli ", 1))) {
                const OptionDescription* option = Find(command.options, match.captured(1));
                QVERIFY2(option, qPrintable(usage[u] + ": " + match.captured(1)));
                named.insert(QString::fromStdString(option->names.back()));
            }
            QCOMPARE(named, shown[u]);
        }
        QVERIFY2(defaults <= 1, command.name.c_str());
    }
}

void TestCliDocs::optionsOfOneFormDoNotGoWithAnother() {
    // Every option of a command that a form chosen by a selector does not
    // take, on a line with that selector, before it and after it: a usage
    // error that names both (a batch form says it takes no other option).
    // The first selector on the line chooses the form.
    int tried = 0;
    for (const CommandDescription& command : Describe().commands) {
        const QString name = QString::fromStdString(command.name);
        const QStringList file = command.argument.empty() ? QStringList{} : QStringList{"f.qiv"};
        const auto words = [&command](const std::string& option) {
            QStringList w{QString::fromStdString(option)};
            if (!Find(command.options, w.front())->valueName.empty()) w << "1";
            return w;
        };
        const auto isSelector = [&command](const std::string& option) {
            for (const FormDescription& form : command.forms)
                for (const std::string& selector : form.selectors)
                    if (selector == option) return true;
            return false;
        };
        const auto misfit = [&command](const std::string& chosenBy, const std::string& other) {
            if (chosenBy == "--batch")
                return std::string("orvane-cli: --batch reads every input from standard input and takes no other option\n");
            return "orvane-cli: " + Find(command.options, QString::fromStdString(other))->names.front() +
                   " does not go with " + chosenBy + "\n";
        };
        for (const FormDescription& form : command.forms)
            for (const std::string& selector : form.selectors)
                for (const OptionDescription& option : command.options) {
                    const std::string other = option.names.back();
                    if (other == "--help" || Set(form.options).contains(QString::fromStdString(other))) continue;
                    for (const bool selectorFirst : {true, false}) {
                        const QStringList line =
                            selectorFirst ? words(selector) + words(other) : words(other) + words(selector);
                        const bool otherChooses = !selectorFirst && isSelector(other);
                        const std::string expected = otherChooses ? misfit(other, selector) : misfit(selector, other);
                        std::string err;
                        QCOMPARE(RunCli(QStringList{name} + file + line, &err), int(kExitUsage));
                        QVERIFY2(err.starts_with(expected),
                                 qPrintable(name + " " + line.join(' ') + ": " + QString::fromStdString(err)));
                        ++tried;
                    }
                }
    }
    QVERIFY2(tried > 20, qPrintable(QString::number(tried)));
}

void TestCliDocs::manPage_data() {
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("expected");  // a part of the page

    const QString usage = "Usage: prog one --x A\n       prog two\n\n";
    QTest::newRow("usage lines: the synopsis, the command bold")
        << usage
        << ".TH PROG 1 \"\" \"Orvane 9.9\" \"User Commands\"\n.ad l\n.SH NAME\nprog \\- does things\n"
           ".SH SYNOPSIS\n.SY prog\n\\fBone\\fR \\%\\-\\-x A\n.YS\n.SY prog\n\\fBtwo\\fR\n.YS\n";
    QTest::newRow("text at the margin: a paragraph under DESCRIPTION")
        << usage + "Does things\nwell.\n" << ".YS\n.SH DESCRIPTION\nDoes things\nwell.\n";
    QTest::newRow("heading after a blank line; entries with the description beside them")
        << usage + "Exit status:\n  0   success\n  64  usage error: a\n      long one\n"
        << ".SH EXIT STATUS\n.TP\n\\fB0\\fR\nsuccess\n.TP\n\\fB64\\fR\nusage error: a\nlong one\n";
    QTest::newRow("a long term with its description below; an option's value italic")
        << usage + "Options:\n  --modeline TEXT\n                 an X modeline\n  -h, --help  print\n"
        << ".SH OPTIONS\n.TP\n\\fB\\%\\-\\-modeline\\fR \\fITEXT\\fR\nan X modeline\n"
           ".TP\n\\fB\\%\\-h\\fR, \\fB\\%\\-\\-help\\fR\nprint\n";
    QTest::newRow("lines deeper than the description kept as they are")
        << usage + "Commands:\n  lint   Check it:\n           prog lint x\n             \"quoted\"\n         and more.\n"
        << ".TP\n\\fBlint\\fR\nCheck it:\n.nf\n\\&  prog lint x\n\\&    \"quoted\"\n.fi\nand more.\n";
    QTest::newRow("text at the margin after an entry: a new paragraph")
        << usage + "Options:\n  --all  every one\nIntegers are decimal.\n"
        << "every one\n.PP\nIntegers are decimal.\n";
    QTest::newRow("a blank line, then text at the description's column: the entry's next paragraph")
        << usage + "Commands:\n  gen   Write it.\n\n        With --vic: that one.\n          prog gen x\n  lint  Check.\n"
        << ".TP\n\\fBgen\\fR\nWrite it.\n.IP\nWith \\%\\-\\-vic: that one.\n.nf\n\\&  prog gen x\n.fi\n.TP\n"
           "\\fBlint\\fR\nCheck.\n";
    QTest::newRow("a blank line, then the next entry: no paragraph within the entry")
        << usage + "Commands:\n  gen   Write it.\n\n  lint  Check.\n" << ".TP\n\\fBgen\\fR\nWrite it.\n.TP\n\\fBlint\\fR\n";
    QTest::newRow("a line ending in ':' within a paragraph is no heading")
        << usage + "It reads\nthese:\n  a  one\n" << ".SH DESCRIPTION\nIt reads\nthese:\n.TP\n\\fBa\\fR\none\n";
    QTest::newRow("an indented line alone is kept as it is")
        << usage + "Example:\n  prog one --x 1\n"
        << ".SH EXAMPLE\n.PP\n.RS\n.nf\nprog one \\%\\-\\-x 1\n.fi\n.RE\n";
    QTest::newRow("backslashes and a leading dot read literally")
        << usage + ".dot and a\\b\n" << "\\&.dot and a\\eb\n";
}

void TestCliDocs::manPage() {
    QFETCH(QString, help);
    QFETCH(QString, expected);
    const QString page =
        QString::fromStdString(ManPage(help.toStdString(), "does things", "9.9", ".BR other (1)"));
    QVERIFY2(page.contains(expected), qPrintable(page));
    QVERIFY2(page.endsWith(".SH \"SEE ALSO\"\n.BR other (1)\n"), qPrintable(page));
}

void TestCliDocs::completionRefusesWhatItCannotFill() {
    // The script must have its place for the tables, and every option's
    // value kind must be one the tables hold.
    const CliDescription cli = Describe();
    std::string error;
    QVERIFY(BashCompletion("complete -F f orvane-cli\n", cli, error).empty());
    QVERIFY2(QString::fromStdString(error).contains("@TABLES@"), error.c_str());

    CliDescription unknownKind = cli;
    unknownKind.commands.front().options.front().valueKind = "colour";
    error.clear();
    QVERIFY(BashCompletion("@TABLES@\n", unknownKind, error).empty());
    QVERIFY2(QString::fromStdString(error).contains("colour"), error.c_str());

    error.clear();
    const std::string script = BashCompletion("# before\n@TABLES@\n# after\n", cli, error);
    QVERIFY2(error.empty(), error.c_str());
    QVERIFY(script.starts_with("# before\n") && script.ends_with("# after\n"));
    QVERIFY(script.find("--edid=file=edid") != std::string::npos &&
            script.find("--format=format=format") != std::string::npos &&
            script.find("-o=file=output") != std::string::npos);
}

QTEST_MAIN(TestCliDocs)
#include "tst_cli_docs.moc"
