// orvane-cli and the receiver profiles, in-process: `receivers` listing the
// built-in and the user's own profiles (a user folder in a temporary
// XDG_CONFIG_HOME with a new profile, one replacing a built-in, a broken one
// and two that share an id), as text, JSON and ids; one profile in full by id
// or by file; and the refusals of a receiver name with their exit statuses.
#include "EdidBytes.h"
#include "OrvaneCli.h"
#include "ReceiverRegistry.h"
#include "TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <string>

using namespace orvanecli;

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

Result RunCli(QStringList arguments) {
    arguments.prepend(QStringLiteral("orvane-cli"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Result result;
    result.status = Run(arguments, {in, out, err});
    result.out = QString::fromStdString(out.str());
    result.err = QString::fromStdString(err.str());
    return result;
}

QJsonObject JsonOf(const Result& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

// The ids of the built-in profiles, sorted.
QStringList BuiltInIds() {
    QStringList ids;
    const qiv::ReceiverRegistry builtIns = qiv::ReceiverRegistry::Load(qiv::BuiltInReceiverProfiles(), std::nullopt);
    for (const qiv::RegisteredProfile& p : builtIns.Profiles()) ids << QString::fromStdString(p.profile.id);
    return ids;
}

// A table line's cells: the text between runs of two or more blanks.
QStringList Cells(const QString& line) { return line.split(QRegularExpression(QStringLiteral(" {2,}"))); }

constexpr char kBench[] =
    "id = \"bench-rx\"\nname = \"Bench receiver\"\nsource = \"bench notes\"\nlanes = [2, 1]\n"
    "rate_mbps = [80, 1200.0]\nclock = \"non-continuous\"\n";
// A modes table read by its headings: each row's name, RECEIVER cell and
// LINK text, and the row with the RECEIVER column taken out.
struct ModesTable {
    QString first;     // the line before the table
    QStringList rows;  // the table's lines after its heading
    qsizetype receiverAt = -1;  // where the RECEIVER column starts ("  " before it); -1 without one
    qsizetype linkAt = -1;      // where the LINK column starts ("  " before it)

    static ModesTable Of(const QString& out) {
        ModesTable t;
        QStringList lines = out.split('\n');
        if (lines.size() < 3 || !lines.takeLast().isEmpty()) return t;
        t.first = lines.takeFirst();
        const QString heading = lines.takeFirst();
        t.receiverAt = heading.indexOf(QLatin1String("  RECEIVER"));
        t.linkAt = heading.indexOf(QLatin1String("  LINK"));
        t.rows = lines;
        return t;
    }
    static QString Name(const QString& row) { return row.left(28).trimmed(); }
    QString Cell(const QString& row) const { return row.mid(receiverAt + 2, linkAt - receiverAt - 2).trimmed(); }
    QString Link(const QString& row) const { return row.mid(linkAt + 2); }
    QString WithoutReceiver(const QString& row) const { return row.left(receiverAt) + row.mid(linkAt); }
    QStringList Names() const {
        QStringList names;
        for (const QString& row : rows) names << Name(row);
        return names;
    }
};

constexpr char kEveryKey[] =
    "id = \"every-key\"\nname = \"Every key\"\nsource = \"a manual, section 4\"\nnote = \"A stage behind it.\"\n"
    "lanes = [4]\nrate_mbps = [0, 2500]\ndata_types = [\"RAW12\", \"YUV422_8\"]\nwidth = [64, 4096]\n"
    "height = [2, 3000]\nwidth_multiple = 8\nheight_multiple = 2\nline_bytes_max = 16384\n"
    "line_bytes_multiple = 16\npixel_rate_max = 412.5\nclock = \"continuous\"\n";

}  // namespace

class TestCliReceivers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listing();
    void listingJson();
    void ids();
    void withoutUserFolder();
    void one_data();
    void one();
    void lint_data();
    void lint();
    void lintWithoutReceiverUnchanged();
    void modesEveryRowRefused();
    void modesRowsTheReceiverTakes();
    void modesCell_data();
    void modesCell();
    void exportVerdict_data();
    void exportVerdict();
    void drawFindings();
    void fit_data();
    void fit();
    void generateFit();

private:
    QString User(const QString& name) const { return m_config.path() + "/Orvane/receivers/" + name; }
    QString Scratch(const QString& name) const { return m_scratch.path() + "/" + name; }
    // A copy of the bundled example with "KEY = value" lines replaced.
    QString Example(const QString& name, const QList<QPair<QString, QString>>& changes = {}) const;

    QTemporaryDir m_config;
    QTemporaryDir m_scratch;
    QByteArray m_savedConfig;
    bool m_hadConfig = false;
};

void TestCliReceivers::initTestCase() {
    QVERIFY(m_config.isValid() && m_scratch.isValid());
    QVERIFY(QDir().mkpath(m_config.path() + "/Orvane/receivers"));
    QVERIFY(testsupport::WriteFile(User("bench.toml"), kBench));
    QVERIFY(testsupport::WriteFile(User("stm.toml"),
                                   "id = \"stm32mp25-csi\"\nname = \"STM32MP25 CSI (board)\"\nsource = \"x\"\n"));
    QVERIFY(testsupport::WriteFile(User("broken.toml"), "id = \"broken\"\nname = \"B\"\nsource = \"s\"\nlanes = [5]\n"));
    QVERIFY(testsupport::WriteFile(User("twin-a.toml"), "id = \"twin\"\nname = \"A\"\nsource = \"s\"\n"));
    QVERIFY(testsupport::WriteFile(User("twin-b.toml"), "name = \"B\"\nid = \"twin\"\nsource = \"s\"\n"));
    QVERIFY(testsupport::WriteFile(User("notes.txt"), "not a profile"));
    QVERIFY(testsupport::WriteFile(Scratch("every.toml"), kEveryKey));
    QVERIFY(testsupport::WriteFile(Scratch("short-lines.toml"),
                                   "id = \"short-lines\"\nname = \"Short lines\"\nsource = \"s\"\nline_bytes_max = 2048\n"));
    QVERIFY(testsupport::WriteFile(Scratch("star.toml"),
                                   "id = \"odd-rx\"\nname = \"Odd */ board **/\"\nsource = \"s\"\n"));
    QVERIFY(testsupport::WriteFile(Scratch("two-faults.toml"),
                                   "id = \"Two\"\nname = \"x\"\nsource = \"s\"\nlanes = [1, 1]\n"));
    QVERIFY(testsupport::WriteFile(Scratch("not-toml.toml"), "id = \n"));
    QVERIFY(QDir().mkpath(Scratch("folder.toml")));
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void TestCliReceivers::cleanupTestCase() {
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

void TestCliReceivers::listing() {
    const Result r = RunCli({"receivers"});
    QCOMPARE(r.status, int(kExitOk));
    QStringList lines = r.out.split('\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(Cells(lines.front()), (QStringList{"ID", "NAME", "LANES", "RATE MBPS", "DATA TYPES", "ORIGIN"}));

    // One row per profile, sorted by id; every column starts where its
    // heading does.
    QStringList expectedIds = BuiltInIds() << "bench-rx";
    expectedIds.sort();
    QStringList ids;
    QList<qsizetype> starts;
    for (const QString& heading : Cells(lines.front())) starts << lines.front().indexOf(heading);
    QHash<QString, QStringList> rows;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = Cells(line);
        QCOMPARE(cells.size(), starts.size());
        for (qsizetype c = 1; c < cells.size(); ++c)
            QVERIFY2(line.mid(starts[c]).startsWith(cells[c]) && line[starts[c] - 1] == ' ', qPrintable(line));
        ids << cells.front();
        rows.insert(cells.front(), cells);
    }
    QCOMPARE(ids, expectedIds);
    QCOMPARE(rows["bench-rx"], (QStringList{"bench-rx", "Bench receiver", "1,2", "80-1200", "-", "user"}));
    QCOMPARE(rows["stm32mp25-csi"], (QStringList{"stm32mp25-csi", "STM32MP25 CSI (board)", "-", "-", "-",
                                                 "user, replaces built-in"}));
    QCOMPARE(rows["rk3399-isp1"], (QStringList{"rk3399-isp1", "RK3399 ISP1", "1,2,3,4", "90-1500",
                                               "YUV422_8,RAW8,RAW10,RAW12", "built-in"}));

    // The files that did not load, on standard error with line and reason.
    const QString folder = m_config.path() + "/Orvane/receivers/";
    QCOMPARE(r.err, "orvane-cli: not loaded: " + folder + "broken.toml:4: a lane count must be 1 to 4, not 5\n"
                    "orvane-cli: not loaded: " + folder + "twin-a.toml:1: id \"twin\" is also the id of " + folder +
                        "twin-b.toml; neither file is loaded\n"
                    "orvane-cli: not loaded: " + folder + "twin-b.toml:2: id \"twin\" is also the id of " + folder +
                        "twin-a.toml; neither file is loaded\n");
}

void TestCliReceivers::listingJson() {
    const Result r = RunCli({"receivers", "--json"});
    QCOMPARE(r.status, int(kExitOk));
    QCOMPARE(r.err, QString());
    const QJsonObject root = JsonOf(r);
    QCOMPARE(root.keys(), (QStringList{"not_loaded", "receivers"}));

    QHash<QString, QJsonObject> byId;
    QStringList ids;
    for (const QJsonValue& each : root["receivers"].toArray()) {
        const QJsonObject o = each.toObject();
        ids << o["id"].toString();
        byId.insert(ids.last(), o);
        QVERIFY2(o.contains("clock") && o.contains("name") && o.contains("source"), qPrintable(ids.last()));
    }
    QStringList expectedIds = BuiltInIds() << "bench-rx";
    expectedIds.sort();
    QCOMPARE(ids, expectedIds);

    // A user's profile: its limits only (lanes sorted), the clock, the file,
    // and whether it replaces a built-in.
    QCOMPARE(byId["bench-rx"], (QJsonObject{{"id", "bench-rx"},
                                            {"name", "Bench receiver"},
                                            {"source", "bench notes"},
                                            {"lanes", QJsonArray{1, 2}},
                                            {"rate_mbps", QJsonArray{80, 1200}},
                                            {"clock", "non-continuous"},
                                            {"origin", "user"},
                                            {"file", User("bench.toml")},
                                            {"replaces_built_in", false}}));
    QCOMPARE(byId["stm32mp25-csi"]["origin"].toString(), QStringLiteral("user"));
    QCOMPARE(byId["stm32mp25-csi"]["replaces_built_in"].toBool(), true);
    QCOMPARE(byId["stm32mp25-csi"]["clock"].toString(), QStringLiteral("either"));
    QVERIFY(!byId["stm32mp25-csi"].contains("lanes"));
    // A built-in: no file.
    const QJsonObject pisp = byId["rp1-cfe-pisp"];
    QCOMPARE(pisp["origin"].toString(), QStringLiteral("built-in"));
    QVERIFY(!pisp.contains("file") && !pisp.contains("replaces_built_in") && !pisp.contains("note"));
    QCOMPARE(pisp["pixel_rate_max"].toDouble(), 380.0);
    QCOMPARE(pisp["width"].toArray(), (QJsonArray{16, 16384}));
    QCOMPARE(pisp["data_types"].toArray(), (QJsonArray{"RAW8", "RAW10", "RAW12", "RAW14", "RAW16"}));
    QVERIFY(byId["imx8mp-csis"]["note"].toString().contains("2048"));

    const QJsonArray notLoaded = root["not_loaded"].toArray();
    QCOMPARE(notLoaded.size(), 3);
    QCOMPARE(notLoaded[0].toObject(), (QJsonObject{{"file", User("broken.toml")},
                                                   {"line", 4},
                                                   {"reason", "a lane count must be 1 to 4, not 5"}}));
    QCOMPARE(notLoaded[1]["file"].toString(), User("twin-a.toml"));
    QCOMPARE(notLoaded[2]["file"].toString(), User("twin-b.toml"));
    QCOMPARE(notLoaded[2]["line"].toInt(), 2);
}

void TestCliReceivers::ids() {
    // What the completion offers: the ids, one a line, nothing else.
    const Result r = RunCli({"receivers", "--ids"});
    QCOMPARE(r.status, int(kExitOk));
    QCOMPARE(r.err, QString());
    QStringList expected = BuiltInIds() << "bench-rx";
    expected.sort();
    QCOMPARE(r.out, expected.join('\n') + '\n');
}

void TestCliReceivers::withoutUserFolder() {
    // No receivers folder in the configuration: the built-ins, without a word.
    QTemporaryDir empty;
    qputenv("XDG_CONFIG_HOME", empty.path().toUtf8());
    const Result text = RunCli({"receivers"});
    const Result json = RunCli({"receivers", "--json"});
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    QCOMPARE(text.status, int(kExitOk));
    QCOMPARE(text.err, QString());
    QCOMPARE(text.out.count('\n'), BuiltInIds().size() + 1);
    QCOMPARE(JsonOf(json)["not_loaded"].toArray(), QJsonArray());
    QCOMPARE(JsonOf(json)["receivers"].toArray().size(), BuiltInIds().size());
}

void TestCliReceivers::one_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // exactly, or empty: not compared
    QTest::addColumn<QString>("err");  // what standard error starts with

    const QString usage = "\nUsage: orvane-cli receivers [ID | FILE.toml] [--json | --ids]\n";
    QTest::newRow("a user's profile by id, left-out limits as -")
        << QStringList{"receivers", "bench-rx"} << int(kExitOk)
        << "bench-rx\n"
           "  Name                  Bench receiver\n"
           "  Origin                user\n"
           "  File                  " + User("bench.toml") + "\n"
           "  Lanes                 1, 2\n"
           "  Rate                  80 to 1200 Mbps\n"
           "  Data types            -\n"
           "  Width                 -\n"
           "  Height                -\n"
           "  Width multiple        -\n"
           "  Height multiple       -\n"
           "  Line bytes max        -\n"
           "  Line bytes multiple   -\n"
           "  Pixel rate max        -\n"
           "  Clock                 non-continuous\n"
           "  Note                  -\n"
           "  Source                bench notes\n"
        << "";
    QTest::newRow("a file with every key, checked and shown")
        << QStringList{"receivers", Scratch("every.toml")} << int(kExitOk)
        << "every-key\n"
           "  Name                  Every key\n"
           "  Origin                file\n"
           "  File                  " + Scratch("every.toml") + "\n"
           "  Lanes                 4\n"
           "  Rate                  0 to 2500 Mbps\n"
           "  Data types            YUV422_8, RAW12\n"
           "  Width                 64 to 4096 pixels\n"
           "  Height                2 to 3000 lines\n"
           "  Width multiple        8 pixels\n"
           "  Height multiple       2 lines\n"
           "  Line bytes max        16384 bytes\n"
           "  Line bytes multiple   16 bytes\n"
           "  Pixel rate max        412.5 Mpixel/s\n"
           "  Clock                 continuous\n"
           "  Note                  A stage behind it.\n"
           "  Source                a manual, section 4\n"
        << "";
    QTest::newRow("a user's profile replacing a built-in")
        << QStringList{"receivers", "stm32mp25-csi"} << int(kExitOk) << "" << "";
    QTest::newRow("a built-in") << QStringList{"receivers", "rp1-cfe-pisp"} << int(kExitOk) << "" << "";

    QTest::newRow("an unknown id") << QStringList{"receivers", "no-such-rx"} << int(kExitUsage) << ""
                                   << "orvane-cli: no receiver profile has the id \"no-such-rx\"; 'orvane-cli "
                                      "receivers' lists them and the files that did not load" + usage;
    QTest::newRow("the id of a file that did not load") << QStringList{"receivers", "broken"} << int(kExitUsage)
                                                         << "" << "orvane-cli: no receiver profile has the id \"broken\"";
    QTest::newRow("a missing file") << QStringList{"receivers", Scratch("none.toml")} << int(kExitLoadFailed) << ""
                                    << "orvane-cli: " + Scratch("none.toml") +
                                           ": cannot be opened: No such file or directory\n";
    QTest::newRow("a path without .toml is a file")
        << QStringList{"receivers", Scratch("none")} << int(kExitLoadFailed) << ""
        << "orvane-cli: " + Scratch("none") + ": cannot be opened";
    QTest::newRow("a folder") << QStringList{"receivers", Scratch("folder.toml")} << int(kExitLoadFailed) << ""
                              << "orvane-cli: " + Scratch("folder.toml") + ": is a folder, not a file\n";
    QTest::newRow("a file with two faults: both, with their lines")
        << QStringList{"receivers", Scratch("two-faults.toml")} << int(kExitMalformed) << ""
        << "orvane-cli: " + Scratch("two-faults.toml") +
               ":1: id may hold only lower-case letters a-z, digits and '-', not 'T'\n"
               "orvane-cli: " + Scratch("two-faults.toml") + ":4: lanes lists 1 twice\n";
    QTest::newRow("not TOML") << QStringList{"receivers", Scratch("not-toml.toml")} << int(kExitMalformed) << ""
                              << "orvane-cli: " + Scratch("not-toml.toml") + ":1: not TOML: ";
    QTest::newRow("--ids with an id") << QStringList{"receivers", "bench-rx", "--ids"} << int(kExitUsage) << ""
                                      << "orvane-cli: --ids lists every id and takes no ID or FILE.toml" + usage;
}

void TestCliReceivers::one() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Result r = RunCli(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    if (status != kExitOk) {
        QCOMPARE(r.out, QString());
        QVERIFY(!r.err.isEmpty());
        return;
    }
    QCOMPARE(r.err, QString());
    if (!out.isEmpty()) QCOMPARE(r.out, out);

    // The same profile as JSON: the object the listing holds for it (a file
    // named on the command line: origin "file" and the file).
    const Result json = RunCli(arguments << "--json");
    QCOMPARE(json.status, int(kExitOk));
    const QJsonObject object = JsonOf(json);
    const QString id = r.out.section('\n', 0, 0);
    QCOMPARE(object["id"].toString(), id);
    if (object["origin"].toString() == "file") {
        QCOMPARE(object["file"].toString(), arguments[1]);
        QCOMPARE(object.size(), 17);  // every key of the file, the origin and the file
        return;
    }
    for (const QJsonValue& each : JsonOf(RunCli({"receivers", "--json"}))["receivers"].toArray())
        if (each["id"].toString() == id) QCOMPARE(object, each.toObject());
}

QString TestCliReceivers::Example(const QString& name, const QList<QPair<QString, QString>>& changes) const {
    QString text = QString::fromUtf8(testsupport::ReadAll(QStringLiteral(ORVANE_EXAMPLE_SETTINGS)));
    for (const auto& [key, value] : changes) {
        const QRegularExpression line(QStringLiteral("(?m)^") + key + QStringLiteral(" = .*$"));
        if (!text.contains(line)) qFatal("the example has no %s", qPrintable(key));
        text.replace(line, key + " = " + value);
    }
    const QString path = Scratch(name);
    if (!testsupport::WriteFile(path, text.toUtf8())) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// lint with a receiver on copies of the bundled example (1920 x 1080 at 30
// fps, YUV4:2:2 8bit, 4 lanes at 800 Mbps, continuous clock), and with a
// Raw10 timing of VIC 95 and VIC 97 generated into it.
void TestCliReceivers::lint_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("verdict");   // the Receiver line's value
    QTest::addColumn<QStringList>("lines");  // finding lines lint prints, in order, of the rx- ones and link-over
    QTest::addColumn<int>("pixels");        // the receiver's pixels of a line

    const QString example = Example("example.qiv");
    // The user's folder replaces stm32mp25-csi with a profile that limits
    // nothing: the shipped one is named by its file.
    QTest::newRow("4 lanes into a 2-lane receiver")
        << QStringList{"lint", example, "--receiver", QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml")}
        << int(kExitRefused) << "STM32MP25 CSI: refuses (1 finding)"
        << QStringList{"error [rx-lanes] STM32MP25 CSI takes 1 or 2 lanes, not 4; needs 2 lanes (load 63.8 %)"}
        << 1920;
    QTest::newRow("the user's profile in place of the built-in")
        << QStringList{"lint", example, "--receiver", "stm32mp25-csi"} << int(kExitOk)
        << "STM32MP25 CSI (board): takes" << QStringList{} << 1920;
    QTest::newRow("RGB888 into a receiver without RGB")
        << QStringList{"lint", Example("rgb.qiv", {{"PixelFormat", "1"}}), "--receiver", "rk3399-isp1"}
        << int(kExitRefused) << "RK3399 ISP1: refuses (1 finding)"
        << QStringList{"error [rx-format] RK3399 ISP1 takes YUV422_8, RAW8, RAW10 or RAW12, not RGB888"} << 960;
    QTest::newRow("3 lanes into 1, 2 or 4")
        << QStringList{"lint", Example("three.qiv", {{"LaneIndex", "2"}}), "--receiver", "bcm2835-unicam"}
        << int(kExitRefused) << "Raspberry Pi Unicam: refuses (1 finding)"
        << QStringList{"error [rx-lanes] Raspberry Pi Unicam takes 1, 2 or 4 lanes, not 3; needs 2 lanes (load 63.8 %)"}
        << 1920;
    QTest::newRow("a rate above the window")
        << QStringList{"lint", Example("fast.qiv", {{"DataRateMbps", "2000"}}), "--receiver", "imx8mp-csis"}
        << int(kExitRefused) << "i.MX 8M Plus CSIS: refuses (1 finding)"
        << QStringList{"error [rx-rate] i.MX 8M Plus CSIS takes 80 to 1500 Mbps a lane, not 2000 Mbps; needs 400 "
                       "Mbps (load 63.9 %)"}
        << 1920;
    QTest::newRow("taken") << QStringList{"lint", example, "--receiver", "imx8mp-csis"} << int(kExitOk)
                           << "i.MX 8M Plus CSIS: takes" << QStringList{} << 1920;
    QTest::newRow("YUV into a RAW-only receiver")
        << QStringList{"lint", example, "--receiver", "rp1-cfe-pisp"} << int(kExitRefused)
        << "Raspberry Pi 5 CFE into the PiSP front end: refuses (1 finding)"
        << QStringList{"error [rx-format] Raspberry Pi 5 CFE into the PiSP front end takes RAW8, RAW10, RAW12, "
                       "RAW14 or RAW16, not YUV422_8"}
        << 1920;
    QTest::newRow("a user's profile by file")
        << QStringList{"lint", example, "--receiver", User("bench.toml")} << int(kExitRefused)
        << "Bench receiver: refuses (2 findings)"
        << QStringList{"error [rx-lanes] Bench receiver takes 1 or 2 lanes, not 4; needs 2 lanes (load 63.8 %)",
                       "error [rx-clock] Bench receiver takes a non-continuous clock, not a continuous one"}
        << 1920;
}

void TestCliReceivers::lint() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, verdict);
    QFETCH(QStringList, lines);
    QFETCH(int, pixels);
    const Result r = RunCli(arguments);
    QCOMPARE(r.status, status);
    QCOMPARE(r.err, QString());
    const QStringList out = r.out.split('\n');
    // The Receiver line comes right after Link frequency.
    const qsizetype at = out.indexOf(QRegularExpression(QStringLiteral("^  Link frequency .*")));
    QVERIFY(at > 0);
    QCOMPARE(out.value(at + 1), QStringLiteral("  Receiver              ") + verdict);
    QStringList found;
    for (const QString& line : out)
        if (line.contains(QLatin1String("[rx-")) || line.contains(QLatin1String("[link-over]"))) found << line.trimmed();
    QCOMPARE(found, lines);

    const QJsonObject json = JsonOf(RunCli(arguments << "--json"));
    const QJsonObject receiver = json["receiver"].toObject();
    QCOMPARE(receiver["verdict"].toString(), status == kExitOk ? "takes" : "refuses");
    QVERIFY(verdict.startsWith(receiver["name"].toString() + ": " + receiver["verdict"].toString()));
    QCOMPARE(receiver["pixels_per_line"].toInteger(), pixels);
    QCOMPARE(receiver.contains("note"), receiver["id"].toString() == "imx8mp-csis");
    int rx = 0;
    for (const QJsonValue& f : json["findings"].toArray()) rx += f["code"].toString().startsWith("rx-") ? 1 : 0;
    QCOMPARE(rx, int(lines.size()));
}

// Without --receiver lint is what it was; a receiver that takes the stream
// adds its line and nothing else. Refusals of the name: an unknown id (64),
// a missing file (2), a bad file (65), twice given (64).
void TestCliReceivers::lintWithoutReceiverUnchanged() {
    const QString example = Example("plain.qiv");
    const Result plain = RunCli({"lint", example});
    const Result taken = RunCli({"lint", example, "--receiver", "imx8mp-csis"});
    QCOMPARE(plain.status, int(kExitOk));
    QStringList withLine = plain.out.split('\n');
    withLine.insert(withLine.indexOf(QRegularExpression(QStringLiteral("^  Link frequency .*"))) + 1,
                    QStringLiteral("  Receiver              i.MX 8M Plus CSIS: takes"));
    QCOMPARE(taken.out, withLine.join('\n'));
    QVERIFY(!JsonOf(RunCli({"lint", example, "--json"})).contains("receiver"));

    const Result unknown = RunCli({"lint", example, "--receiver", "no-such-rx"});
    QCOMPARE(unknown.status, int(kExitUsage));
    QVERIFY2(unknown.err.startsWith("orvane-cli: --receiver: no receiver profile has the id \"no-such-rx\"; "
                                    "'orvane-cli receivers' lists them"),
             qPrintable(unknown.err));
    QCOMPARE(RunCli({"lint", example, "--receiver", Scratch("none.toml")}).status, int(kExitLoadFailed));
    const Result bad = RunCli({"lint", example, "--receiver", Scratch("two-faults.toml")});
    QCOMPARE(bad.status, int(kExitMalformed));
    QVERIFY(bad.err.startsWith("orvane-cli: " + Scratch("two-faults.toml") + ":1: "));
    QCOMPARE(RunCli({"lint", example, "--receiver", "a", "--receiver", "b"}).status, int(kExitUsage));
}

// The worked example: RGB888 into a receiver without RGB refuses every row,
// with --all the interlaced ones too (the data type is refused whatever the
// timing). The rest of each line is what modes prints without a receiver.
void TestCliReceivers::modesEveryRowRefused() {
    const QStringList arguments{"modes", "--format", "rgb888", "--all"};
    const Result plain = RunCli(arguments);
    const Result judged = RunCli(QStringList(arguments) << "--receiver" << "rk3399-isp1");
    QCOMPARE(judged.status, int(kExitOk));
    QCOMPARE(judged.err, QString());
    const ModesTable table = ModesTable::Of(judged.out);
    const ModesTable before = ModesTable::Of(plain.out);
    QVERIFY(table.receiverAt > 0 && table.linkAt > table.receiverAt && before.receiverAt == -1);
    QCOMPARE(table.first, before.first + "; receiver RK3399 ISP1");
    QCOMPARE(table.rows.size(), before.rows.size());
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        QCOMPARE(table.Cell(table.rows[i]), QStringLiteral("rx-format YUV422_8,RAW8,RAW10,RAW12"));
        QCOMPARE(table.WithoutReceiver(table.rows[i]), before.rows[i]);
    }
    QVERIFY(judged.out.contains("\nVIC 5 1920x1080i60 "));
    QVERIFY(judged.out.contains("rx-format YUV422_8,RAW8,RAW10,RAW12  cannot: interlaced"));

    const QJsonArray rows = QJsonDocument::fromJson(RunCli(QStringList(arguments) << "--receiver" << "rk3399-isp1"
                                                                                  << "--json")
                                                        .out.toUtf8())
                                .array();
    QCOMPARE(rows.size(), before.rows.size());
    for (const QJsonValue& row : rows) {
        QCOMPARE(row["receiver_verdict"].toString(), QStringLiteral("refuses"));
        QCOMPARE(row["receiver_findings"].toArray().first().toString(), QStringLiteral("rx-format"));
    }
}

// Without --all, the rows the device makes and the receiver takes; with it,
// every row, the refused ones naming their limit. RK3399 ISP1 takes lines
// of at most 4032 pixels: the 4096-wide formats go. An EDID's rows are all
// listed, refused or not.
void TestCliReceivers::modesRowsTheReceiverTakes() {
    const ModesTable plain = ModesTable::Of(RunCli({"modes"}).out);
    const Result taken = RunCli({"modes", "--receiver", "rk3399-isp1"});
    QCOMPARE(taken.status, int(kExitOk));
    const ModesTable kept = ModesTable::Of(taken.out);
    const Result everyResult = RunCli({"modes", "--receiver", "rk3399-isp1", "--all"});
    QCOMPARE(everyResult.status, int(kExitOk));
    const ModesTable every = ModesTable::Of(everyResult.out);

    QStringList makeable, takesToo;
    for (const QString& row : every.rows) {
        if (every.Link(row).startsWith(QLatin1String("cannot:"))) continue;
        makeable << ModesTable::Name(row);
        if (every.Cell(row) == QLatin1String("takes")) takesToo << ModesTable::Name(row);
    }
    QCOMPARE(makeable, plain.Names());
    QCOMPARE(kept.Names(), takesToo);
    for (const QString& row : kept.rows) QCOMPARE(kept.Cell(row), QStringLiteral("takes"));
    QVERIFY(plain.Names().contains("VIC 98 4096x2160p24"));
    QVERIFY(!kept.Names().contains("VIC 98 4096x2160p24"));
    QVERIFY(kept.Names().contains("VIC 97 3840x2160p60"));
    for (const QString& row : every.rows)
        if (ModesTable::Name(row) == QLatin1String("VIC 98 4096x2160p24"))
            QCOMPARE(every.Cell(row), QStringLiteral("rx-size 32-4032 pixels"));

    // JSON: the same verdicts; a row without the ten values (interlaced,
    // say) has none when the link's settings are taken. Without --receiver
    // the keys are not there.
    const QJsonArray rows =
        QJsonDocument::fromJson(RunCli({"modes", "--receiver", "rk3399-isp1", "--all", "--json"}).out.toUtf8()).array();
    QCOMPARE(rows.size(), every.rows.size());
    QStringList jsonTakes;
    for (const QJsonValue& row : rows) {
        const QString name = row["name"].toString() + " " + row["timing"].toString();
        QCOMPARE(row.toObject().contains("receiver_findings"), row.toObject().contains("receiver_verdict"));
        if (!row.toObject().contains("receiver_verdict")) {
            QVERIFY2(!row["makeable"].toBool(), qPrintable(name));
            continue;
        }
        QVERIFY2(!row["interlaced"].toBool(), qPrintable(name));
        const bool takes = row["receiver_verdict"].toString() == QLatin1String("takes");
        QCOMPARE(row["receiver_findings"].toArray().isEmpty(), takes);
        if (takes && row["makeable"].toBool()) jsonTakes << name;
    }
    QCOMPARE(jsonTakes, takesToo);
    for (const QJsonValue& row : QJsonDocument::fromJson(RunCli({"modes", "--all", "--json"}).out.toUtf8()).array())
        QVERIFY(!row.toObject().contains("receiver_verdict") && !row.toObject().contains("receiver_findings"));

    // 4 lanes into a 2-lane receiver: no row without --all, and the message
    // says so; an EDID's rows are all listed, each refused.
    const QString stm = QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml");
    const Result none = RunCli({"modes", "--receiver", stm});
    QCOMPARE(none.status, int(kExitOk));
    QCOMPARE(none.out.section('\n', 1),
             QStringLiteral("None of the timings can be made and taken by STM32MP25 CSI (--all lists them with the "
                            "reasons).\n"));
    const QString edid = Scratch("tv.bin");
    const edidbytes::Bytes bytes = edidbytes::Television();
    QVERIFY(testsupport::WriteFile(edid, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    const ModesTable edidPlain = ModesTable::Of(RunCli({"modes", "--edid", edid}).out);
    const ModesTable edidJudged = ModesTable::Of(RunCli({"modes", "--edid", edid, "--receiver", stm}).out);
    QVERIFY(edidPlain.rows.size() > 3);
    QCOMPARE(edidJudged.Names(), edidPlain.Names());
    for (const QString& row : edidJudged.rows) QCOMPARE(edidJudged.Cell(row), QStringLiteral("rx-lanes 1-2"));
}

// The RECEIVER cell of one row: the first rx- finding's code and its limit
// in a few words, for each kind of limit.
void TestCliReceivers::modesCell_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("row");   // the row's TIMING
    QTest::addColumn<QString>("cell");

    const QString every = Scratch("every.toml");
    const QString stm = QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml");
    QTest::newRow("taken") << QStringList{"modes", "--receiver", "imx8mp-csis"} << "VIC 16 1920x1080p60" << "takes";
    QTest::newRow("lanes") << QStringList{"modes", "--receiver", stm, "--all"} << "VIC 16 1920x1080p60"
                           << "rx-lanes 1-2";
    QTest::newRow("lanes with a gap") << QStringList{"modes", "--receiver", "bcm2835-unicam", "--lanes", "3", "--all"}
                                      << "VIC 16 1920x1080p60" << "rx-lanes 1-2,4";
    QTest::newRow("lanes first, then the clock")
        << QStringList{"modes", "--receiver", "bench-rx", "--all"} << "VIC 16 1920x1080p60" << "rx-lanes 1-2";
    QTest::newRow("clock") << QStringList{"modes", "--receiver", "bench-rx", "--lanes", "2", "--rate", "1000", "--all"}
                           << "VIC 16 1920x1080p60" << "rx-clock non-continuous";
    QTest::newRow("rate") << QStringList{"modes", "--receiver", "imx8mp-csis", "--rate", "2000", "--all"}
                          << "VIC 16 1920x1080p60" << "rx-rate 80-1500 Mbps";
    QTest::newRow("rate with no lower bound") << QStringList{"modes", "--receiver", every, "--rate", "3000", "--all"}
                                              << "VIC 16 1920x1080p60" << "rx-rate max 2500 Mbps";
    QTest::newRow("size, both") << QStringList{"modes", "--receiver", every, "--all"} << "VIC 196 7680x4320p30"
                                << "rx-size 64-4096 pixels, 2-3000 lines";
    QTest::newRow("alignment") << QStringList{"modes", "--receiver", every, "--all"} << "DMT 0x56 1366x768p60"
                               << "rx-align multiple of 8 pixels, multiple of 16 bytes";
    QTest::newRow("pixel rate") << QStringList{"modes", "--receiver", "rp1-cfe-pisp", "--format", "raw10"}
                                       + QStringList{"--all"}
                                << "VIC 97 3840x2160p60" << "rx-pixel-rate max 380 Mpixel/s";
    QTest::newRow("line bytes") << QStringList{"modes", "--receiver", Scratch("short-lines.toml"), "--all"}
                                << "VIC 16 1920x1080p60" << "rx-line-bytes max 2048 bytes";
    QTest::newRow("a formula's one row") << QStringList{"modes", "--cvt", "1920x1080@60", "--receiver", stm}
                                         << "CVT 1920x1080p60" << "rx-lanes 1-2";
    QTest::newRow("a formula's one row, taken")
        << QStringList{"modes", "--gtf", "1920x1080@60", "--lanes", "2", "--receiver", stm} << "GTF 1920x1080p60"
        << "takes";
}

void TestCliReceivers::modesCell() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, row);
    QFETCH(QString, cell);
    const Result r = RunCli(arguments);
    QCOMPARE(r.status, int(kExitOk));
    // A rate the device does not list is judged with a note, nothing else.
    QVERIFY2(r.err.isEmpty() || (r.err.startsWith("orvane-cli: note: --rate ") && r.err.count('\n') == 1),
             qPrintable(r.err));
    const ModesTable table = ModesTable::Of(r.out);
    const qsizetype at = table.Names().indexOf(row);
    QVERIFY2(at >= 0, qPrintable(r.out));
    QCOMPARE(table.Cell(table.rows[at]), cell);
    // The column is as wide as its widest cell: every LINK column starts
    // where its heading does.
    for (const QString& line : table.rows) QVERIFY2(line.mid(table.linkAt, 2) == "  ", qPrintable(line));
}

// export with a receiver: its verdict on a comment line after the first,
// the rest as without; link-frequencies stays the file's rate x 10^6 / 2
// whatever the receiver says of it; exit 0 either way.
void TestCliReceivers::exportVerdict_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("frequency");  // the link-frequencies line

    const QString example = Example("export.qiv");
    QTest::newRow("taken") << example << "imx8mp-csis" << "/* receiver i.MX 8M Plus CSIS (imx8mp-csis): takes */"
                           << "i.MX 8M Plus CSIS" << "takes" << "<400000000>";
    QTest::newRow("refused: 4 lanes into 2")
        << example << QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml")
        << "/* receiver STM32MP25 CSI (stm32mp25-csi): refuses */" << "STM32MP25 CSI" << "refuses" << "<400000000>";
    QTest::newRow("refused for its rate, the rate kept")
        << Example("fast-export.qiv", {{"DataRateMbps", "2000"}}) << "imx8mp-csis"
        << "/* receiver i.MX 8M Plus CSIS (imx8mp-csis): refuses */" << "i.MX 8M Plus CSIS" << "refuses"
        << "<1000000000>";
    QTest::newRow("a */ in the name cannot end the comment")
        << example << Scratch("star.toml") << "/* receiver Odd *\\/ board **\\/ (odd-rx): takes */"
        << "Odd */ board **/" << "takes" << "<400000000>";
}

void TestCliReceivers::exportVerdict() {
    QFETCH(QString, file);
    QFETCH(QString, receiver);
    QFETCH(QString, comment);
    QFETCH(QString, name);
    QFETCH(QString, verdict);
    QFETCH(QString, frequency);
    const Result plain = RunCli({"export", file, "--dt"});
    const Result judged = RunCli({"export", file, "--dt", "--receiver", receiver});
    QCOMPARE(judged.status, int(kExitOk));
    QCOMPARE(judged.err, QString());
    QStringList lines = judged.out.split('\n');
    QCOMPARE(lines.value(1), comment);
    lines.removeAt(1);
    QCOMPARE(lines.join('\n'), plain.out);
    QVERIFY2(plain.out.contains("\tlink-frequencies = /bits/ 64 " + frequency + ";\n"), qPrintable(plain.out));

    const QJsonObject json = JsonOf(RunCli({"export", file, "--dt", "--receiver", receiver, "--json"}));
    QJsonObject withoutReceiver = json;
    withoutReceiver.remove("receiver");
    QCOMPARE(withoutReceiver, JsonOf(RunCli({"export", file, "--json"})));
    QCOMPARE(json["receiver"].toObject(),
             (QJsonObject{{"id", comment.section(" (", -1).section(')', 0, 0)}, {"name", name}, {"verdict", verdict}}));
}

// draw with a receiver: the picture's findings hold the rx- one (the SVG
// keeps its text); without, the picture is as it was.
void TestCliReceivers::drawFindings() {
    const QString example = Example("draw.qiv");
    const QString plain = Scratch("plain.svg");
    const QString judged = Scratch("judged.svg");
    QCOMPARE(RunCli({"draw", example, "-o", plain}).status, int(kExitOk));
    const Result r = RunCli({"draw", example, "-o", judged, "--receiver",
                             QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml")});
    QCOMPARE(r.status, int(kExitOk));
    QCOMPARE(r.err, QString());
    const QString finding = QStringLiteral("STM32MP25 CSI takes 1 or 2 lanes, not 4");
    QVERIFY(QString::fromUtf8(testsupport::ReadAll(judged)).contains(finding));
    QVERIFY(!QString::fromUtf8(testsupport::ReadAll(plain)).contains(finding));
    // A receiver that takes the stream adds nothing to the picture.
    const QString taken = Scratch("taken.svg");
    QCOMPARE(RunCli({"draw", example, "-o", taken, "--receiver", "imx8mp-csis"}).status, int(kExitOk));
    QCOMPARE(testsupport::ReadAll(taken), testsupport::ReadAll(plain));
    QCOMPARE(RunCli({"draw", example, "-o", Scratch("none.svg"), "--receiver", "no-such-rx"}).status,
             int(kExitUsage));
    QVERIFY(!QFile::exists(Scratch("none.svg")));
}

// fit with a receiver: refused at once for what the picture or link breaks,
// refused on the line for the pixel rate, and otherwise the fit without one.
void TestCliReceivers::fit_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");       // the message, "" for a fit
    QTest::addColumn<QString>("refused");   // the JSON "refused", "" for a fit
    QTest::addColumn<QString>("finding");   // the JSON "finding", "" for none
    const QString stm = QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml");
    const QStringList hd{"fit", "--width", "1920", "--height", "1080", "--fps", "60"};
    const QStringList uhd{"fit", "--width", "3840", "--height", "2160", "--format", "raw10", "--lanes", "4",
                          "--rate", "1500", "--receiver", "rp1-cfe-pisp"};
    QTest::newRow("4 lanes into a 2-lane receiver")
        << (hd + QStringList{"--lanes", "4", "--rate", "800", "--receiver", stm}) << int(kExitRefused)
        << "orvane-cli: fit refused [receiver]: STM32MP25 CSI takes 1 or 2 lanes, not 4\n" << "receiver"
        << "rx-lanes";
    QTest::newRow("2 lanes at 1500: the fit without a receiver")
        << (hd + QStringList{"--lanes", "2", "--rate", "1500", "--receiver", stm}) << int(kExitOk) << "" << ""
        << "";
    QTest::newRow("4K60 beyond the pixel rate")
        << (uhd + QStringList{"--fps", "60"}) << int(kExitRefused)
        << "orvane-cli: fit refused [line]: no listed PCLK gives a line long enough for Raspberry Pi 5 CFE into the "
           "PiSP front end within a frame of 2170 lines: 3840 pixels at most 380 Mpixel/s need a line of 10105.3 ns "
           "but 2170 lines at 60 fps leave 7680.5 ns; no listed data rate or lane count helps\n"
        << "line" << "";
    QTest::newRow("4K30 within it: the fit without a receiver")
        << (uhd + QStringList{"--fps", "30"}) << int(kExitOk) << "" << "" << "";
    QTest::newRow("--batch takes no receiver")
        << QStringList{"fit", "--batch", "--receiver", "stm32mp25-csi"} << int(kExitUsage)
        << "orvane-cli: --batch reads every input from standard input and takes no other option\n" << "" << "";
}

void TestCliReceivers::fit() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, refused);
    QFETCH(QString, finding);
    const Result r = RunCli(arguments);
    QCOMPARE(r.status, status);
    if (status == kExitUsage) {
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        return;
    }
    QCOMPARE(r.err, err);
    if (status == kExitOk) {
        // The same fit as without the receiver.
        QStringList without = arguments;
        const qsizetype at = without.indexOf("--receiver");
        without.remove(at, 2);
        QCOMPARE(r.out, RunCli(without).out);
        return;
    }
    const QJsonObject json = JsonOf(RunCli(arguments << "--json"));
    QCOMPARE(json["refused"].toString(), refused);
    QCOMPARE(json["finding"].toString(), finding);
    QCOMPARE(json.contains("finding"), !finding.isEmpty());
    QCOMPARE("orvane-cli: fit refused [" + refused + "]: " + json["reason"].toString() + "\n", err);
}

// generate FILE --fit with a receiver: the file's link judged, a refusal
// leaves the file as it was, a fit is the one without a receiver.
void TestCliReceivers::generateFit() {
    const QString file = Example("fit.qiv");
    const QByteArray before = testsupport::ReadAll(file);
    const QStringList picture{"--fit", "--width", "1280", "--height", "720", "--fps", "60"};
    const Result refused = RunCli(QStringList{"generate", file} + picture +
                                  QStringList{"--receiver", QStringLiteral(ORVANE_RECEIVER_PROFILES "/stm32mp25-csi.toml")});
    QCOMPARE(refused.status, int(kExitRefused));
    QCOMPARE(refused.err, "orvane-cli: " + file + ": fit refused [receiver]: STM32MP25 CSI takes 1 or 2 lanes, not 4\n");
    QCOMPARE(testsupport::ReadAll(file), before);

    const QString plain = Example("fit-plain.qiv");
    QCOMPARE(RunCli(QStringList{"generate", file} + picture + QStringList{"--receiver", "imx8mp-csis"}).status,
             int(kExitOk));
    QCOMPARE(RunCli(QStringList{"generate", plain} + picture).status, int(kExitOk));
    QCOMPARE(testsupport::ReadAll(file), testsupport::ReadAll(plain));
    QVERIFY(testsupport::ReadAll(file) != before);
}

QTEST_MAIN(TestCliReceivers)
#include "tst_cli_receivers.moc"
