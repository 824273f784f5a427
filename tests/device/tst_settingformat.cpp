// The settings file, format 1, in memory: ParseSettings and FormatSettings.
// Files on disk (LoadFrom, SaveTo) are tested in tst_settinghelper.
#include "QIVSettingHelper.h"
#include "SettingFields.h"
#include "numtext.h"
#include "ScopedLocale.h"
#include "TestFiles.h"

#include <QtTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using testsupport::Bytes;
using testsupport::Marked;

using testsupport::ScopedLocale;

namespace {

// Every named field of the record, listed here independently of the library's
// table, so that a field the table forgets fails the round trips.
constexpr std::int32_t sQIVSettingInfo2::*kIntFields[] = {
    &sQIVSettingInfo2::nBusBits,     &sQIVSettingInfo2::nWordBits,    &sQIVSettingInfo2::nActiveWidth,
    &sQIVSettingInfo2::nActiveHeight, &sQIVSettingInfo2::nFrameWidth, &sQIVSettingInfo2::nFrameHeight,
    &sQIVSettingInfo2::nVSSP,        &sQIVSettingInfo2::nHSSP,        &sQIVSettingInfo2::nHSPP,
    &sQIVSettingInfo2::nHSPR,        &sQIVSettingInfo2::nHSIP,        &sQIVSettingInfo2::nDESP,
    &sQIVSettingInfo2::nDEIP,        &sQIVSettingInfo2::nVSPP,        &sQIVSettingInfo2::nDEPP,
    &sQIVSettingInfo2::nDEPR,        &sQIVSettingInfo2::nTabIndex,    &sQIVSettingInfo2::nLaneIndex,
    &sQIVSettingInfo2::nPixelFormat, &sQIVSettingInfo2::bContinuousClock,
    &sQIVSettingInfo2::nExtSyncMode, &sQIVSettingInfo2::nByteSwap,
};
constexpr double sQIVSettingInfo2::*kRealFields[] = {&sQIVSettingInfo2::dPclkMHz,
                                                     &sQIVSettingInfo2::dDataRateMbps};
// 22 int32 and 2 doubles are all the record names; the rest is library-owned.
static_assert(sizeof(kIntFields) / sizeof(kIntFields[0]) * 4 + 2 * 8 == 104);

constexpr const char* kName = "cfg.qiv";

// The library's file for the constructor's values, in the order of design.md.
constexpr const char* kDefaultText =
    "; Orvane settings\n"
    "[File]\n"
    "Format = 1\n"
    "\n"
    "[ActiveVideo]\n"
    "Width = 960\n"
    "Height = 1080\n"
    "\n"
    "[Timing]\n"
    "VSSP = 45\n"
    "VSPP = 4949954\n"
    "HSSP = 1945\n"
    "HSPP = 4500\n"
    "HSIP = 64\n"
    "HSPR = 1080\n"
    "DESP = 2009\n"
    "DEPP = 960\n"
    "DEIP = 3604\n"
    "DEPR = 1080\n"
    "FrameWidth = 4564\n"
    "FrameHeight = 4949999\n"
    "PclkMHz = 148.5\n"
    "\n"
    "[MIPI]\n"
    "PixelFormat = 0\n"
    "BusBits = 16\n"
    "WordBits = 32\n"
    "DataRateMbps = 800\n"
    "LaneIndex = 3\n"
    "ContinuousClock = 1\n"
    "ExtSyncMode = 0\n"
    "ByteSwap = 0\n"
    "\n"
    "[Window]\n"
    "TabIndex = 0\n";

// A literal with its embedded NUL bytes kept.
template <std::size_t N>
QByteArray Text(const char (&s)[N]) {
    return QByteArray(s, static_cast<qsizetype>(N - 1));
}

std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

sQIVSettingInfo2 Defaults() { return CQIVSettingHelper(); }

bool Parse(const QByteArray& text, sQIVSettingInfo2& out, std::string& error) {
    return CQIVSettingHelper::ParseSettings(View(text), kName, out, error);
}

// Format, parse into a marked record, and compare every byte.
void CheckRoundTrip(const sQIVSettingInfo2& record) {
    const std::string text = CQIVSettingHelper::FormatSettings(record);
    sQIVSettingInfo2 back = Marked();
    std::string error;
    QVERIFY2(CQIVSettingHelper::ParseSettings(text, kName, back, error), error.c_str());
    QCOMPARE(Bytes(back), Bytes(record));
}

}  // namespace

class TestSettingFormat : public QObject {
    Q_OBJECT

private slots:
    void formatWritesEveryFieldInOrder();
    void fieldTableDescribesTheFile();
    void everyFieldRoundTrips();
    void intsRoundTrip_data();
    void intsRoundTrip();
    void realsRoundTripExactly_data();
    void realsRoundTripExactly();
    void loadStartsFromConstructorValues_data();
    void loadStartsFromConstructorValues();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void lineBreaks_data();
    void lineBreaks();
    void sizeLimit();
    void germanLocaleChangesNothing();
};

void TestSettingFormat::formatWritesEveryFieldInOrder() {
    QCOMPARE(QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(CQIVSettingHelper())),
             QByteArray(kDefaultText));
}

void TestSettingFormat::fieldTableDescribesTheFile() {
    // The table that tools read is the file: its rows in order are the
    // writer's "key = value" lines under their sections, with the first values
    // the constructor gives, and it names every field of the record once.
    std::string expected = "; Orvane settings\n";
    std::string_view section;
    QSet<QString> seen;
    int intMembers = 0;
    int realMembers = 0;
    for (const qiv::SettingField& field : qiv::kSettingFields) {
        if (field.section != section) {
            const QString name = QString::fromLatin1(field.section.data(), qsizetype(field.section.size()));
            QVERIFY2(!seen.contains(name.toLower()), qPrintable("section apart from its keys: " + name));
            seen.insert(name.toLower());
            expected += section.empty() ? "[" : "\n[";
            expected += field.section;
            expected += "]\n";
            section = field.section;
        }
        const QString key = QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
        QVERIFY2(qiv::FindSettingField(field.section, field.key) == &field, qPrintable("key twice: " + key));
        expected += field.key;
        expected += " = ";
        switch (field.type) {
        case qiv::FieldType::Format:
            QVERIFY(field.pInt == nullptr && field.pReal == nullptr);
            expected += std::to_string(field.defaultInt);
            break;
        case qiv::FieldType::Int:
            QVERIFY2(field.pInt != nullptr && field.pReal == nullptr, qPrintable(key));
            QVERIFY2(std::count(std::begin(kIntFields), std::end(kIntFields), field.pInt) == 1, qPrintable(key));
            ++intMembers;
            expected += std::to_string(field.defaultInt);
            break;
        case qiv::FieldType::Real:
            QVERIFY2(field.pReal != nullptr && field.pInt == nullptr, qPrintable(key));
            QVERIFY2(std::count(std::begin(kRealFields), std::end(kRealFields), field.pReal) == 1, qPrintable(key));
            ++realMembers;
            expected += numtext::FormatShortest(field.defaultReal);
            break;
        }
        expected += '\n';
    }
    QCOMPARE(intMembers, int(std::size(kIntFields)));
    QCOMPARE(realMembers, int(std::size(kRealFields)));
    QCOMPARE(QByteArray::fromStdString(expected), QByteArray(kDefaultText));
    QCOMPARE(Bytes(qiv::InitialSettings()), Bytes(CQIVSettingHelper()));
}

void TestSettingFormat::everyFieldRoundTrips() {
    // A different value in every field, so that two swapped keys show too.
    sQIVSettingInfo2 record = Defaults();
    std::int32_t value = INT32_MIN;
    for (auto field : kIntFields) {
        record.*field = value;
        value += 195225786;  // about 2^32 / 22: the last field is near INT32_MAX
    }
    record.dPclkMHz = 0.1;
    record.dDataRateMbps = 1e-300;
    CheckRoundTrip(record);
}

void TestSettingFormat::intsRoundTrip_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("int32 min") << INT32_MIN;
    QTest::newRow("int32 max") << INT32_MAX;
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
}

void TestSettingFormat::intsRoundTrip() {
    QFETCH(int, value);
    sQIVSettingInfo2 record = Defaults();
    for (auto field : kIntFields) record.*field = value;
    CheckRoundTrip(record);
}

void TestSettingFormat::realsRoundTripExactly_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("148.5") << 148.5;
    QTest::newRow("0.1") << 0.1;
    QTest::newRow("29.97") << 29.97;
    QTest::newRow("25.175") << 25.175;
    QTest::newRow("one third") << 1.0 / 3.0;
    QTest::newRow("1e-300") << 1e-300;
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    QTest::newRow("largest") << std::numeric_limits<double>::max();
    QTest::newRow("1e21 in exponent form") << 1e21;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("negative") << -148.5;
}

// Compared as bytes: 0.1 must come back as the same double, -0.0 as -0.0.
void TestSettingFormat::realsRoundTripExactly() {
    QFETCH(double, value);
    sQIVSettingInfo2 record = Defaults();
    for (auto field : kRealFields) record.*field = value;
    CheckRoundTrip(record);
}

void TestSettingFormat::loadStartsFromConstructorValues_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("only the format") << QByteArray("[File]\nFormat = 1\n");
    QTest::newRow("one key at its first value") << QByteArray("; c\n\n[Window]\nTabIndex = 0\n");
}

// Whatever `out` held before, an accepted file leaves the constructor's values
// in every field it does not name, library-owned bytes included.
void TestSettingFormat::loadStartsFromConstructorValues() {
    QFETCH(QByteArray, text);
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY2(Parse(text, out, error), error.c_str());
    QCOMPARE(Bytes(out), Bytes(Defaults()));
}

void TestSettingFormat::accepted_data() {
    // Every row sets VSSP to 7 and nothing else.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("LF") << QByteArray("[Timing]\nVSSP = 7\n");
    QTest::newRow("CRLF") << QByteArray("; c\r\n[Timing]\r\nVSSP = 7\r\n");
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[Timing]\nVSSP = 7\n");
    QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBF[Timing]\r\nVSSP = 7\r\n");
    QTest::newRow("CR-only line breaks") << QByteArray("[Timing]\rVSSP = 7\r");
    QTest::newRow("CR-only line breaks after a comment") << QByteArray("; Orvane settings\r[Timing]\rVSSP = 7\r");
    QTest::newRow("CRLF after a comment, then CR") << QByteArray("; Orvane settings\r\n[Timing]\rVSSP = 7\r");
    QTest::newRow("CR and LF mixed") << QByteArray("; c\n[Timing]\rVSSP = 7\r\n");
    QTest::newRow("no final line break") << QByteArray("[Timing]\nVSSP = 7");
    QTest::newRow("names ignore case") << QByteArray("[tImInG]\nvssp = 7\n");
    QTest::newRow("no spaces") << QByteArray("[Timing]\nVSSP=7\n");
    QTest::newRow("spaces and tabs around") << QByteArray(" \t[ Timing ]\t\n\t VSSP\t=  7 \t\n");
    QTest::newRow("plus sign") << QByteArray("[Timing]\nVSSP = +7\n");
    QTest::newRow("comments and blank lines")
        << QByteArray("; a\n# b\n\n   ; indented\n[Timing]\n \t\n# VSSP = 9\nVSSP = 7\n");
    QTest::newRow("UTF-8 in a comment") << QByteArray("; Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x8E\xA5\n[Timing]\nVSSP = 7\n");
    QTest::newRow("format 1 given") << QByteArray("[File]\nFormat = 1\n[Timing]\nVSSP = 7\n");
    QTest::newRow("section given again")
        << QByteArray("[Timing]\nHSSP = 1945\n[Window]\nTabIndex = 0\n[Timing]\nVSSP = 7\n");
}

void TestSettingFormat::accepted() {
    QFETCH(QByteArray, text);
    sQIVSettingInfo2 expected = Defaults();
    expected.nVSSP = 7;
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY2(Parse(text, out, error), error.c_str());
    QCOMPARE(Bytes(out), Bytes(expected));
}

void TestSettingFormat::refused_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QString notALine = "not a section, a comment or key = value";
    QTest::newRow("no equals sign") << Text("[Timing]\nVSSP 7\n") << 2 << notALine;
    QTest::newRow("no key") << Text("[Timing]\n= 7\n") << 2 << notALine;
    QTest::newRow("unclosed section") << Text("[Timing\nVSSP = 7\n") << 1 << notALine;
    QTest::newRow("empty section name") << Text("[ ]\n") << 1 << notALine;
    QTest::newRow("text after a section") << Text("[Timing] ; c\n") << 1 << notALine;

    QTest::newRow("unknown section") << Text("[Video]\n") << 1 << "unknown section [Video]";
    QTest::newRow("unknown key") << Text("[Timing]\nVSYNC = 1\n") << 2 << "unknown key \"VSYNC\" in [Timing]";
    QTest::newRow("key of another section") << Text("[MIPI]\nVSSP = 1\n") << 2 << "unknown key \"VSSP\" in [MIPI]";
    QTest::newRow("format outside [File]") << Text("[Window]\nFormat = 1\n") << 2 << "unknown key \"Format\"";
    QTest::newRow("BOM not at the start") << Text("[Timing]\n\xEF\xBB\xBFVSSP = 1\n") << 2 << "unknown key";
    QTest::newRow("key before any section") << Text("; c\nVSSP = 1\n") << 2 << "key \"VSSP\" before any section";

    QTest::newRow("key given twice") << Text("[Timing]\nVSSP = 1\nVSSP = 2\n") << 3
                                     << "key VSSP given twice (first on line 2)";
    QTest::newRow("key given twice, other case") << Text("[Timing]\nVSSP = 1\nvssp = 1\n") << 3 << "given twice";
    QTest::newRow("key given twice, section repeated")
        << Text("[Timing]\nVSSP = 1\n[MIPI]\n[Timing]\nVSSP = 1\n") << 5 << "given twice";
    QTest::newRow("format given twice") << Text("[File]\nFormat = 1\nFormat = 1\n") << 3 << "given twice";

    const QString notInt = "not a decimal integer";
    QTest::newRow("int: letters") << Text("[Timing]\nVSSP = abc\n") << 2 << "VSSP = \"abc\": " + notInt;
    QTest::newRow("int: trailing letters") << Text("[Timing]\nVSSP = 12ab\n") << 2 << notInt;
    QTest::newRow("int: real") << Text("[Timing]\nVSSP = 1.5\n") << 2 << notInt;
    QTest::newRow("int: empty") << Text("[Timing]\nVSSP =\n") << 2 << "VSSP = \"\": " + notInt;
    QTest::newRow("int: comment after value") << Text("[Timing]\nVSSP = 1 ; c\n") << 2 << notInt;
    QTest::newRow("int: two signs") << Text("[Timing]\nVSSP = --1\n") << 2 << notInt;
    QTest::newRow("int: plus minus") << Text("[Timing]\nVSSP = +-1\n") << 2 << notInt;
    QTest::newRow("int: above int32") << Text("[Timing]\nVSSP = 2147483648\n") << 2 << "does not fit in 32 bits";
    QTest::newRow("int: below int32") << Text("[Timing]\nVSSP = -2147483649\n") << 2 << "does not fit in 32 bits";

    const QString notReal = "not a finite decimal number";
    QTest::newRow("real: word") << Text("[Timing]\nPclkMHz = fast\n") << 2 << notReal;
    QTest::newRow("real: inf") << Text("[Timing]\nPclkMHz = inf\n") << 2 << notReal;
    QTest::newRow("real: nan") << Text("[MIPI]\nDataRateMbps = nan\n") << 2 << notReal;
    QTest::newRow("real: overflow") << Text("[Timing]\nPclkMHz = 1e999\n") << 2 << notReal;
    QTest::newRow("real: decimal comma") << Text("[Timing]\nPclkMHz = 148,5\n") << 2 << notReal;
    QTest::newRow("real: hex") << Text("[Timing]\nPclkMHz = 0x1p3\n") << 2 << notReal;
    QTest::newRow("real: empty") << Text("[Timing]\nPclkMHz = \n") << 2 << notReal;

    const QString newer = "written by a newer version of Orvane";
    QTest::newRow("format 2") << Text("[File]\nFormat = 2\n") << 2 << "format 2: " + newer;
    QTest::newRow("format 2 after lines this version refuses")
        << Text("[Future]\nColour = blue\n[File]\nFormat = 3\n") << 4 << "format 3: " + newer;
    QTest::newRow("format 0") << Text("[File]\nFormat = 0\n") << 2 << "format 0 is not a known settings format";
    QTest::newRow("format -1") << Text("[File]\nFormat = -1\n") << 2 << "not a known settings format";
    QTest::newRow("format not a number") << Text("[File]\nFormat = one\n") << 2 << "not a format number";

    QTest::newRow("NUL in a value") << Text("[Timing]\nVSSP = 1\0\n") << 2 << "NUL byte";
    QTest::newRow("NUL in a comment") << Text("; a\0b\n") << 1 << "NUL byte";
    QTest::newRow("byte FF") << Text("[Timing]\n; \xFF\n") << 2 << "invalid UTF-8";
    QTest::newRow("Latin-1 text") << Text("; Gr\xFC\xDF" "e\n") << 1 << "invalid UTF-8";
    QTest::newRow("overlong NUL") << Text("; \xC0\x80\n") << 1 << "invalid UTF-8";
    QTest::newRow("overlong slash") << Text("; \xE0\x80\xAF\n") << 1 << "invalid UTF-8";
    QTest::newRow("surrogate") << Text("; \xED\xA0\x80\n") << 1 << "invalid UTF-8";
    QTest::newRow("above U+10FFFF") << Text("; \xF4\x90\x80\x80\n") << 1 << "invalid UTF-8";
    QTest::newRow("lone continuation byte") << Text("; \x80\n") << 1 << "invalid UTF-8";
    QTest::newRow("sequence cut by the line end") << Text("; \xE2\x82\n") << 1 << "invalid UTF-8";
    QTest::newRow("sequence cut by the file end") << Text("[Timing]\nVSSP = 1\n; \xE2\x82") << 3 << "invalid UTF-8";

    QTest::newRow("too large") << QByteArray(CQIVSettingHelper::kMaxFileBytes + 1, '\n') << 0
                               << "larger than 65536 bytes";

    // Without a single key the file would read as every built-in value.
    const QString noSettings = "holds no settings";
    QTest::newRow("empty file") << QByteArray() << 0 << noSettings;
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << 0 << noSettings;
    QTest::newRow("only blank lines") << QByteArray("\n \t\r\n\r") << 0 << noSettings;
    QTest::newRow("only comments") << QByteArray("; Orvane settings\n# nothing else\n") << 0 << noSettings;
    QTest::newRow("sections without keys") << QByteArray("[File]\n[Timing]\n[MIPI]\n") << 0 << noSettings;
}

// The whole file is refused, `out` keeps every byte, and the message names the
// file, the line and the reason.
void TestSettingFormat::refused() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, reason);
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY(!Parse(text, out, error));
    QCOMPARE(Bytes(out), Bytes(Marked()));
    const QString message = QString::fromStdString(error);
    const QString where = line > 0 ? QString("%1, line %2: ").arg(kName).arg(line) : QString("%1: ").arg(kName);
    QVERIFY2(message.startsWith(where), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestSettingFormat::lineBreaks_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("LF") << QByteArray("\n") << QByteArray("\n");
    QTest::newRow("CRLF") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("CR only") << QByteArray("\r") << QByteArray("\r");
    QTest::newRow("CRLF on the first line, then CR") << QByteArray("\r\n") << QByteArray("\r");
}

// A whole file as the library writes it (starting with its comment line), its
// line breaks replaced as an editor or a conversion tool may leave them: every
// value is read, none falls into the comment. A lone CR ends a line like LF
// and CRLF do, also for the line numbers in a message.
void TestSettingFormat::lineBreaks() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, rest);
    sQIVSettingInfo2 record = Defaults();
    std::int32_t value = 11;
    for (auto field : kIntFields) record.*field = value++;
    record.dPclkMHz = 74.25;
    record.dDataRateMbps = 1200;

    QByteArray text = QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(record));
    QVERIFY(text.startsWith("; Orvane settings\n"));
    const qsizetype firstBreak = text.indexOf('\n');
    text = text.left(firstBreak) + first + text.mid(firstBreak + 1).replace("\n", rest);
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY2(Parse(text, out, error), error.c_str());
    QCOMPARE(Bytes(out), Bytes(record));

    // Line 10 of the file is VSSP.
    QVERIFY(text.replace("VSSP = ", "VSSP = x").contains("VSSP = x"));
    out = Marked();
    QVERIFY(!Parse(text, out, error));
    QCOMPARE(Bytes(out), Bytes(Marked()));
    QVERIFY2(QString::fromStdString(error).startsWith(QString("%1, line 10: VSSP = ").arg(kName)), error.c_str());
}

void TestSettingFormat::sizeLimit() {
    const QByteArray valid = "[Timing]\nVSSP = 7\n";
    QByteArray atLimit = valid + QByteArray(CQIVSettingHelper::kMaxFileBytes - valid.size(), '\n');
    QCOMPARE(atLimit.size(), qsizetype(CQIVSettingHelper::kMaxFileBytes));
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY2(Parse(atLimit, out, error), error.c_str());
    QCOMPARE(out.nVSSP, 7);

    atLimit.append('\n');
    QVERIFY(!Parse(atLimit, out, error));
}

// Reals are written and read the same way under a locale with a decimal comma.
void TestSettingFormat::germanLocaleChangesNothing() {
    ScopedLocale german("de_DE.UTF-8");
    if (!german.ok()) QSKIP("locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    QCOMPARE(QByteArray(buf), QByteArray("1,5"));  // the locale is in force

    QCOMPARE(QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(CQIVSettingHelper())),
             QByteArray(kDefaultText));
    sQIVSettingInfo2 out = Marked();
    std::string error;
    QVERIFY2(Parse("[Timing]\nPclkMHz = 74.25\n[MIPI]\nDataRateMbps = 1e3\n", out, error), error.c_str());
    QCOMPARE(out.dPclkMHz, 74.25);
    QCOMPARE(out.dDataRateMbps, 1000.0);
    QVERIFY(!Parse("[Timing]\nPclkMHz = 74,25\n", out, error));

    sQIVSettingInfo2 record = Defaults();
    record.dPclkMHz = 0.1;
    record.dDataRateMbps = 29.97;
    CheckRoundTrip(record);
}

QTEST_APPLESS_MAIN(TestSettingFormat)
#include "tst_settingformat.moc"
