// What the build makes from orvane-cli: the description of its parsers
// (from which the bash completion is written), the manual page made from a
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

int RunCli(QStringList arguments) {
    arguments.prepend(QStringLiteral("orvane-cli"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    return Run(arguments, {in, out, err});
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
    void manPage_data();
    void manPage();
    void completionRefusesWhatItCannotFill();
};

void TestCliDocs::describeMatchesTheParsers() {
    // Every option that the description lists, every option the help names
    // and one that exists nowhere, tried on every command: a command accepts
    // an option when it prints its help with the option before --help (with
    // a value after it or without; and after each of the command's switches,
    // which can choose another form, as --fit does for generate). The
    // accepted ones must be exactly the described ones, and those that need
    // a value exactly those described with one.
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
    QCOMPARE(cli.commands.size(), std::size_t(9));
    for (const CommandDescription& command : cli.commands) {
        const QString name = QString::fromStdString(command.name);
        QList<QStringList> forms{{}};
        for (const OptionDescription& option : command.options)
            if (option.valueName.empty() && option.names.back() != "--help")
                forms.append({QString::fromStdString(option.names.back())});
        for (const QString& candidate : candidates) {
            bool bare = false;
            bool withValue = false;
            for (const QStringList& form : forms) {
                bare = bare || RunCli(QStringList{name} + form + QStringList{candidate, "--help"}) == kExitOk;
                withValue =
                    withValue || RunCli(QStringList{name} + form + QStringList{candidate, "x", "--help"}) == kExitOk;
            }
            const OptionDescription* described = Find(command.options, candidate);
            const QString what = name + " " + candidate;
            QVERIFY2((bare || withValue) == (described != nullptr), qPrintable(what + ": accepted and described differ"));
            if (described) QVERIFY2(described->valueName.empty() == bare, qPrintable(what + ": value differs"));
        }
    }
    // Both names of an option come together, with the value name.
    const OptionDescription* output = Find(cli.commands.back().options, "-o");
    QVERIFY(output);
    QCOMPARE(output->names, (std::vector<std::string>{"-o", "--output"}));
    QCOMPARE(output->valueName, std::string("OUT"));
}

void TestCliDocs::describeTellsWhichCommandsTakeAFile() {
    QSet<QString> withFile;
    for (const CommandDescription& command : Describe().commands)
        if (command.takesFile) withFile.insert(QString::fromStdString(command.name));
    QCOMPARE(withFile, (QSet<QString>{"show", "check", "lint", "export", "modes", "generate", "draw"}));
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
    // The script must have its place for the tables, and the options whose
    // values it completes must still exist: a rename stops the build instead
    // of losing the completion quietly.
    const CliDescription cli = Describe();
    std::string error;
    QVERIFY(BashCompletion("complete -F f orvane-cli\n", cli, error).empty());
    QVERIFY2(QString::fromStdString(error).contains("@TABLES@"), error.c_str());

    CliDescription renamed = cli;
    for (CommandDescription& command : renamed.commands)
        for (OptionDescription& option : command.options)
            for (std::string& name : option.names)
                if (name == "--edid") name = "--edid-file";
    error.clear();
    QVERIFY(BashCompletion("@TABLES@\n", renamed, error).empty());
    QVERIFY2(QString::fromStdString(error).contains("--edid"), error.c_str());

    error.clear();
    const std::string script = BashCompletion("# before\n@TABLES@\n# after\n", cli, error);
    QVERIFY2(error.empty(), error.c_str());
    QVERIFY(script.starts_with("# before\n") && script.ends_with("# after\n"));
    QVERIFY(script.find("--edid=file") != std::string::npos && script.find("--format=format") != std::string::npos);
}

QTEST_MAIN(TestCliDocs)
#include "tst_cli_docs.moc"
