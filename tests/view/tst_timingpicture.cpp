// The timing picture: the pulse-train arithmetic against counting PCLK one by
// one, the frame map's DE area where the model puts it, labels that never
// overlap, and the extreme values drawn without harm.
#include "PulseTrain.h"
#include "QIVSettingHelper.h"
#include "StandardTiming.h"
#include "TestFiles.h"
#include "TimingPicture.h"
#include "TimingSynthesis.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <climits>
#include <functional>

using namespace timingview;
using testsupport::SetExample;
using testsupport::SetExtremeFrame;

namespace {

using Edit = std::function<void(sQIVSettingInfo2&)>;

// The dialog's view page is about this size.
constexpr QSize kDialogSize(570, 600);
// The Standard Timing dialog's preview at the dialog's default size, in the
// dialog's font at 96 dpi.
constexpr QSize kPreviewSize(247, 225);

// A catalogue timing as the Standard Timing dialog previews it: taken into
// the bundled example for its pixel format, lanes and data rate.
Edit FromCatalogue(int vic, int laneIndex, int formatIndex = 0) {
    return [vic, laneIndex, formatIndex](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nLaneIndex = laneIndex;
        r.nPixelFormat = qiv::PixelFormatCodeFromIndex(formatIndex);
        const qiv::StandardTiming* timing = qiv::FindVic(vic);
        QVERIFY(timing);
        const qiv::TimingRow row = qiv::EvaluateTiming(*timing, r, qiv::PixelFormatIndexFromCode(r.nPixelFormat),
                                                       CQIVSettingHelper::Clocks());
        QVERIFY(row.record);
        r = *row.record;
    };
}

// The room the picture keeps between two texts on one line: two spaces.
double Clearance() {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    return QFontMetricsF(DialogFont(), &device).horizontalAdvance(QStringLiteral("  "));
}

// A mode from the easy timing generator, as generate writes it.
void Generated(sQIVSettingInfo2& r, int width, int height, double fps, bool separate, int format) {
    SetExample(r);
    const TimingSynthesisResult t = SynthesizeTiming(width, height, fps, 45, separate, format);
    QVERIFY(t.bSuccess);
    qiv::TakeTiming(r, GeneratorTake(t, format));
}

// A small frame whose regions are many pixels wide: lines of 100 PCLK, HS
// high in columns 0..79, a blank of 10 lines, DE in lines 20..39, columns
// 30..79.
void Blocks(sQIVSettingInfo2& r) {
    SetExample(r);
    r.nVSSP = 1000;
    r.nVSPP = 4000;
    r.nHSSP = 0;
    r.nHSPP = 80;
    r.nHSIP = 20;
    r.nHSPR = 50;
    r.nDESP = 2030;
    r.nDEPP = 50;
    r.nDEIP = 50;
    r.nDEPR = 20;
}

TimingScene SceneWith(const Edit& edit) {
    CQIVSettingHelper record;
    edit(record);
    return SceneOf(record, CQIVSettingHelper::Clocks());
}

QImage Draw(const TimingScene& scene, QSize size, PictureLayout& layout) {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    layout = Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), scene, DialogFont());
    return image;
}

// Whether the PCLK is high, counted one pulse at a time.
bool HighByCounting(long long sp, long long pp, long long ip, long long pr, long long p) {
    for (long long k = 0; k < pr; ++k) {
        const long long s = sp + k * (pp + ip);
        if (p >= s && p < s + pp) return true;
    }
    return false;
}

}  // namespace

class TestTimingPicture : public QObject {
    Q_OBJECT

private slots:
    void coverMatchesCounting_data();
    void coverMatchesCounting();
    void deAreaWhereTheModelPutsIt_data();
    void deAreaWhereTheModelPutsIt();
    void labelsNeverOverlap_data();
    void labelsNeverOverlap();
    void smallestSizeHoldsEveryPart_data();
    void smallestSizeHoldsEveryPart();
    void noFindingIsNotCounted();
    void wholeWordsAtThePreviewSize_data();
    void wholeWordsAtThePreviewSize();
    void description_data();
    void description();
    void renderFormats();
};

// Every column's cover, for trains small enough to count PCLK by PCLK:
// apart, touching, overlapping, backwards, starting before the window.
void TestTimingPicture::coverMatchesCounting_data() {
    QTest::addColumn<int>("sp");
    QTest::addColumn<int>("pp");
    QTest::addColumn<int>("ip");
    QTest::addColumn<int>("pr");
    QTest::addColumn<int>("columns");
    QTest::newRow("pulses apart, fewer than columns") << 3 << 5 << 7 << 6 << 50;
    QTest::newRow("pulses apart, more than columns") << 3 << 2 << 3 << 60 << 20;
    QTest::newRow("more columns than PCLK") << 1 << 1 << 1 << 10 << 97;
    QTest::newRow("pulses touch: one long pulse") << 4 << 5 << 0 << 8 << 33;
    QTest::newRow("pulses overlap") << 4 << 5 << -2 << 8 << 33;
    QTest::newRow("negative period: backwards from SP") << 90 << 3 << -10 << 6 << 40;
    QTest::newRow("zero period: all in one place") << 10 << 4 << -4 << 9 << 40;
    QTest::newRow("starts before the window") << -20 << 6 << 4 << 9 << 31;
    QTest::newRow("no pulse: PR 0") << 0 << 5 << 5 << 0 << 10;
    QTest::newRow("no pulse: PP 0") << 0 << 0 << 5 << 4 << 10;
}

void TestTimingPicture::coverMatchesCounting() {
    QFETCH(int, sp);
    QFETCH(int, pp);
    QFETCH(int, ip);
    QFETCH(int, pr);
    QFETCH(int, columns);
    const PulseTrain train = PulseTrain::FromTiming(sp, pp, ip, pr);
    const long long from = -7;
    const long long span = 113;
    std::vector<Cover> cover;
    CoverColumns(train, from, span, columns, cover);
    QCOMPARE(static_cast<int>(cover.size()), columns);
    for (int x = 0; x < columns; ++x) {
        bool any = false;
        bool all = true;
        for (long long p = from + ColumnFrom(span, columns, x); p < from + ColumnTo(span, columns, x); ++p) {
            const bool high = HighByCounting(sp, pp, ip, pr, p);
            any = any || high;
            all = all && high;
        }
        const Cover expected = all ? Cover::High : any ? Cover::Mixed : Cover::Low;
        QVERIFY2(cover[static_cast<std::size_t>(x)] == expected, qPrintable(QStringLiteral("column %1").arg(x)));
    }
}

// Points of the map in (line, PCLK within the line) and what the model says
// is there: DE over HS over the VS blank over nothing.
void TestTimingPicture::deAreaWhereTheModelPutsIt_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("example: 1920 x 1080 YUV at 30 fps, separate") << Edit(SetExample);
    QTest::newRow("1280 x 720 YUV at 60 fps, not separate")
        << Edit([](sQIVSettingInfo2& r) { Generated(r, 1280, 720, 60, false, 0); });
    QTest::newRow("1920 x 1080 RGB888 at 60 fps, separate")
        << Edit([](sQIVSettingInfo2& r) { Generated(r, 1920, 1080, 60, true, 1); });
    QTest::newRow("blocks: blank, HS and DE many pixels wide") << Edit(Blocks);
}

void TestTimingPicture::deAreaWhereTheModelPutsIt() {
    QFETCH(Edit, edit);
    const TimingScene scene = SceneWith(edit);
    const qiv::TimingValues& t = scene.inputs.timing;
    PictureLayout layout;
    const QImage image = Draw(scene, kDialogSize, layout);
    QVERIFY(!layout.map.isEmpty());
    const long long line = static_cast<long long>(t.nHSIP) + t.nHSPP;
    const long long frame = static_cast<long long>(t.nVSSP) + t.nVSPP;
    QCOMPARE(layout.mapLine, line);
    QCOMPARE(layout.mapRows, (frame + line - 1) / line);

    const auto pixel = [&](double row, double column) {
        const QPointF p(layout.map.left() + layout.map.width() * column / static_cast<double>(line),
                        layout.map.top() + layout.map.height() * row / static_cast<double>(layout.mapRows));
        return image.pixel(p.toPoint());
    };
    const auto expected = [&](long long row, long long column) {
        const long long p = row * line + column;
        if (HighByCounting(t.nDESP, t.nDEPP, t.nDEIP, t.nDEPR, p)) return palette::kDe.rgb();
        if (HighByCounting(t.nHSSP, t.nHSPP, t.nHSIP, t.nHSPR, p)) return MapHsColour().rgb();
        return palette::kIdle.rgb();
    };
    // The middle of a DE pulse a quarter into the active lines (the middle
    // one carries the area's label), and the middle of the idle after it
    // (HS band or nothing there).
    const long long pulse = t.nDESP + static_cast<long long>(t.nDEPR / 4) * (t.nDEPP + t.nDEIP);
    const long long active = pulse + t.nDEPP / 2;
    QCOMPARE(pixel(active / line + 0.5, active % line + 0.5), palette::kDe.rgb());
    const long long after = pulse + t.nDEPP + t.nDEIP / 2;
    const QRgb idle = pixel(after / line + 0.5, after % line + 0.5);
    QVERIFY(idle != palette::kDe.rgb());
    QCOMPARE(idle, expected(after / line, after % line));
    // For the blocks, one point of each kind.
    if (t.nVSSP == 1000) {
        const QRgb blank = pixel(5, 90);  // HS low in the blank
        QVERIFY(blank == MapVsColour().rgb() || blank == palette::kVs.rgb());
        QCOMPARE(pixel(30, 10), MapHsColour().rgb());  // HS high, no DE
        QCOMPARE(pixel(45, 90), palette::kIdle.rgb());  // HS low, after the active lines
        QCOMPARE(pixel(22.5, 55), palette::kDe.rgb());
        QCOMPARE(pixel(39.5, 55), palette::kDe.rgb());  // the last active line
        QCOMPARE(pixel(40.5, 55), MapHsColour().rgb());
    }
}

// Every text lies inside the picture and clear of every other, at several
// sizes and for values that make long labels or no frame at all.
void TestTimingPicture::labelsNeverOverlap_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QSize>("size");
    QTest::newRow("example, dialog size") << Edit(SetExample) << kDialogSize;
    QTest::newRow("example, small") << Edit(SetExample) << QSize(240, 260);
    QTest::newRow("example, wide") << Edit(SetExample) << QSize(1600, 700);
    QTest::newRow("example, tiny") << Edit(SetExample) << QSize(64, 64);
    QTest::newRow("link over, 1 lane") << Edit([](sQIVSettingInfo2& r) {
        Generated(r, 1280, 720, 60, false, 0);
        r.nLaneIndex = 0;
    }) << kDialogSize;
    QTest::newRow("blocks") << Edit(Blocks) << kDialogSize;
    QTest::newRow("1080p60, preview size") << FromCatalogue(16, 3) << kPreviewSize;
    QTest::newRow("1080p60 on 1 lane, preview size") << FromCatalogue(16, 0) << kPreviewSize;
    QTest::newRow("example, preview size") << Edit(SetExample) << kPreviewSize;
    QTest::newRow("all values INT32_MAX") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        for (auto f : {&sQIVSettingInfo2::nVSSP, &sQIVSettingInfo2::nVSPP, &sQIVSettingInfo2::nHSSP,
                       &sQIVSettingInfo2::nHSPP, &sQIVSettingInfo2::nHSIP, &sQIVSettingInfo2::nHSPR,
                       &sQIVSettingInfo2::nDESP, &sQIVSettingInfo2::nDEPP, &sQIVSettingInfo2::nDEIP,
                       &sQIVSettingInfo2::nDEPR})
            r.*f = INT32_MAX;
    }) << kDialogSize;
    QTest::newRow("all values INT32_MIN, clocks NaN") << Edit([](sQIVSettingInfo2& r) {
        for (auto f : {&sQIVSettingInfo2::nVSSP, &sQIVSettingInfo2::nVSPP, &sQIVSettingInfo2::nHSSP,
                       &sQIVSettingInfo2::nHSPP, &sQIVSettingInfo2::nHSIP, &sQIVSettingInfo2::nHSPR,
                       &sQIVSettingInfo2::nDESP, &sQIVSettingInfo2::nDEPP, &sQIVSettingInfo2::nDEIP,
                       &sQIVSettingInfo2::nDEPR, &sQIVSettingInfo2::nActiveWidth, &sQIVSettingInfo2::nLaneIndex})
            r.*f = INT32_MIN;
        r.dPclkMHz = std::numeric_limits<double>::quiet_NaN();
        r.dDataRateMbps = -std::numeric_limits<double>::infinity();
    }) << kDialogSize;
    QTest::newRow("all zero") << Edit([](sQIVSettingInfo2& r) { r = sQIVSettingInfo2{}; }) << kDialogSize;
    QTest::newRow("frame of 2^32 - 2 PCLK, lines of 1 PCLK") << Edit(SetExtremeFrame) << kDialogSize;
    QTest::newRow("HSPR 2^31 - 1 of 1 PCLK pulses in the example frame") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nHSPP = 1;
        r.nHSIP = 1;
        r.nHSPR = INT32_MAX;
    }) << kDialogSize;
    QTest::newRow("negative idle and start, pulses counted backwards") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nDESP = -5;
        r.nDEIP = -2000;
        r.nHSIP = INT32_MIN;
        r.nHSSP = INT32_MAX;
    }) << kDialogSize;
}

void TestTimingPicture::labelsNeverOverlap() {
    QFETCH(Edit, edit);
    QFETCH(QSize, size);
    const TimingScene scene = SceneWith(edit);
    PictureLayout layout;
    Draw(scene, size, layout);
    const QRectF picture(QPointF(0, 0), QSizeF(size));
    // Texts on one line keep two spaces apart, so that two never read as one.
    const double clearance = Clearance() - 0.01;
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        const PlacedLabel& a = layout.labels[i];
        QVERIFY2(picture.contains(a.rect), qPrintable(a.text));
        for (std::size_t j = i + 1; j < layout.labels.size(); ++j) {
            const QRectF kept = a.rect.adjusted(-clearance, 0, clearance, 0);
            const QRectF both = kept.intersected(layout.labels[j].rect);
            QVERIFY2(both.width() <= 0.01 || both.height() <= 0.01,
                     qPrintable(QStringLiteral("\"%1\" runs into \"%2\"").arg(a.text, layout.labels[j].text)));
        }
    }
    if (size == kDialogSize) {
        // At the dialog's size the signals are named and the verdict written.
        QStringList texts;
        for (const PlacedLabel& l : layout.labels) texts << l.text;
        for (const char* name : {"VS", "HS", "DE", "Link"}) QVERIFY2(texts.contains(QLatin1String(name)), name);
        QVERIFY(!layout.loadBar.isEmpty());
    }
}

void TestTimingPicture::smallestSizeHoldsEveryPart_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("findings");  // the start of the findings' first line
    QTest::newRow("no findings") << Edit(SetExample) << "No findings:";
    QTest::newRow("a warning and more") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nLaneIndex = 7;
        r.dPclkMHz = 150;
    }) << "Warning: No lane count";
}

// At the smallest size draw accepts, the title, the traces over the frame and
// over the line, the link bar with its load, and the findings are all there.
void TestTimingPicture::smallestSizeHoldsEveryPart() {
    QFETCH(Edit, edit);
    QFETCH(QString, findings);
    const QSize size = MinimumSize(DialogFont());
    PictureLayout layout;
    Draw(SceneWith(edit), size, layout);
    QStringList texts;
    for (const PlacedLabel& l : layout.labels) texts << l.text;
    QVERIFY2(!texts.isEmpty() && texts.front().startsWith("Frame") && texts.front().contains("1084.6 lines of 4564 PCLK"),
             qPrintable(texts.join('|')));
    QVERIFY(!layout.frameTraces.isEmpty());
    QVERIFY(!layout.lineTraces.isEmpty());
    QVERIFY(!layout.loadBar.isEmpty());
    QVERIFY2(texts.contains("Link"), qPrintable(texts.join('|')));
    QVERIFY2(!texts.filter(QRegularExpression("^(\\d+\\.\\d %  (OK|Tight|Over)|no load)$")).isEmpty(),
             qPrintable(texts.join('|')));
    QVERIFY2(!texts.filter(QRegularExpression("^" + QRegularExpression::escape(findings))).isEmpty(),
             qPrintable(texts.join('|')));
}

// A picture too short for "No findings" says nothing of findings rather than
// counting one that is not there.
void TestTimingPicture::noFindingIsNotCounted() {
    for (const int height : {64, 72, 80}) {
        PictureLayout layout;
        Draw(SceneWith(SetExample), QSize(720, height), layout);
        for (const PlacedLabel& l : layout.labels)
            QVERIFY2(!l.text.contains("more finding"), qPrintable(QString::number(height) + ": " + l.text));
    }
}

// At the Standard Timing dialog's preview size no text is cut: the title
// names the frame's lines whole (an integer for whole lines), the load reads
// whole beside the bar, and the verdict's sentence is said once, by the link
// line, not again among the findings.
void TestTimingPicture::wholeWordsAtThePreviewSize_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("lines");  // in the title
    QTest::addColumn<QString>("verdict");
    QTest::newRow("1080p60 on 4 lanes") << FromCatalogue(16, 3) << "1125 lines of 1100 PCLK" << "OK";
    // RGB888 takes one PCLK a pixel: 14402.5 ns of a 14814.8 ns line.
    QTest::newRow("1080p60 RGB888 on 4 lanes") << FromCatalogue(16, 3, 1) << "1125 lines of 2200 PCLK" << "Tight";
    QTest::newRow("1080p60 on 1 lane") << FromCatalogue(16, 0) << "1125 lines of 1100 PCLK" << "Over";
    QTest::newRow("example") << Edit(SetExample) << "1084.6 lines of 4564 PCLK" << "OK";
}

void TestTimingPicture::wholeWordsAtThePreviewSize() {
    QFETCH(Edit, edit);
    QFETCH(QString, lines);
    QFETCH(QString, verdict);
    const TimingScene scene = SceneWith(edit);
    PictureLayout layout;
    Draw(scene, kPreviewSize, layout);
    QStringList texts;
    for (const PlacedLabel& l : layout.labels) texts << l.text;
    const QString all = texts.join(QLatin1Char('|'));
    QVERIFY2(!texts.isEmpty() && texts.front().startsWith(QLatin1String("Frame")) && texts.front().contains(lines),
             qPrintable(all));
    for (const QString& text : texts) {
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.endsWith(QLatin1String("...")), qPrintable(text));
        QVERIFY2(!text.startsWith(QLatin1String("Warning: Link tight")) && !text.startsWith(QLatin1String("Error: Link over")),
                 qPrintable(all));
    }
    QVERIFY2(!texts.filter(QRegularExpression("^\\d+\\.\\d %(  " + verdict + ")?$")).isEmpty(), qPrintable(all));
    // The link line, wrapped whole: its lines read back as the sentence.
    const qsizetype first = texts.indexOf(QRegularExpression("^" + verdict + "\\b.*"));
    QVERIFY2(first >= 0, qPrintable(all));
    QString sentence;
    for (qsizetype i = first; i < texts.size() && !sentence.endsWith(QLatin1String("lanes")) &&
                              !sentence.endsWith(QLatin1String("lane"));
         ++i)
        sentence += (sentence.isEmpty() ? QString() : QStringLiteral(" ")) + texts[i];
    QVERIFY2(Describe(scene).contains(sentence), qPrintable(sentence));
}

void TestTimingPicture::description_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("example") << Edit(SetExample)
                             << QStringList{"Link load 32.5 %", "OK", "1084.6 lines of 4564 PCLK",
                                             "No findings: the timing describes a frame and the line fits the link."};
    QTest::newRow("over on 1 lane") << Edit([](sQIVSettingInfo2& r) {
        Generated(r, 1280, 720, 60, false, 0);
        r.nLaneIndex = 0;
    }) << QStringList{"Link load 113.2 %", "Over: needs 1000 Mbps or 2 lanes", "Error: Link over"};
    QTest::newRow("no lanes") << Edit([](sQIVSettingInfo2& r) {
        SetExample(r);
        r.nLaneIndex = 7;
    }) << QStringList{"Link load: No link figures.", "Warning: No lane count"};
}

void TestTimingPicture::description() {
    QFETCH(Edit, edit);
    QFETCH(QStringList, says);
    const QString text = Describe(SceneWith(edit));
    for (const QString& part : says) QVERIFY2(text.contains(part), qPrintable(text + " lacks " + part));
}

// PNG at the asked size; SVG that holds the labels as text.
void TestTimingPicture::renderFormats() {
    const TimingScene scene = SceneWith(SetExample);
    QImage png;
    QVERIFY(png.loadFromData(Render(scene, QSize(333, 444), DialogFont(), Format::Png), "PNG"));
    QCOMPARE(png.size(), QSize(333, 444));
    const QByteArray svg = Render(scene, kDialogSize, DialogFont(), Format::Svg);
    for (const char* text : {">VS</text>", ">HS</text>", ">DE</text>", ">DEPP 960</text>"})
        QVERIFY2(svg.contains(text), text);
    Format format = Format::Png;
    QVERIFY(FormatOfPath(QStringLiteral("a/b.SVG"), format) && format == Format::Svg);
    QVERIFY(FormatOfPath(QStringLiteral("b.png"), format) && format == Format::Png);
    QVERIFY(!FormatOfPath(QStringLiteral("b.jpg"), format));
    QVERIFY(!FormatOfPath(QStringLiteral("svg"), format));
}

QTEST_MAIN(TestTimingPicture)
#include "tst_timingpicture.moc"
