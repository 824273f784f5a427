// The timing picture as a whole: what it shows, the measures its sections
// share, and the order they are drawn in (the sections themselves are drawn
// by PictureFrameMap.cpp, PictureTraces.cpp and PictureLink.cpp), and its
// output as PNG, SVG and a file.
#include "TimingPicture.h"

#include "PictureParts.h"
#include "numtext.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace timingview {
namespace picture {
namespace {

QString Fixed(double v, int decimals) { return QString::fromStdString(numtext::FormatFixed(v, decimals)); }
QString Shortest(double v) { return QString::fromStdString(numtext::FormatShortest(v)); }

// The height of everything but the frame map and the findings: the title,
// two trace blocks and the link section of `linkH`, each with the space after
// it.
double FixedHeight(const Measures& m, double linkH) {
    return m.lh + m.gap + 2 * (m.traceBlockH + m.gap) + linkH + m.gap;
}

// The title line: the first of its texts that fits the width whole.
double PaintTitle(Canvas& c, double y) {
    c.labels.Heading(QPointF(c.box.left(), y), TitleTexts(c.scene, c.s), c.box.width());
    return y + c.m.lh + c.m.gap;
}

}  // namespace

Measures MeasuresOf(const QFontMetricsF& fm) {
    Measures m;
    m.lh = std::ceil(fm.height());
    m.gap = std::round(m.lh * kGapLines);
    m.rowH = std::round(m.lh * kTraceRowLines);
    m.nameW = std::ceil(std::max({fm.horizontalAdvance(QStringLiteral("VS")), fm.horizontalAdvance(QStringLiteral("HS")),
                                  fm.horizontalAdvance(QStringLiteral("DE")), fm.horizontalAdvance(QStringLiteral("Link"))})) +
              m.gap;
    m.traceBlockH = m.lh + 3 * m.rowH + m.lh;
    m.loadH = m.rowH + 2 * m.lh;
    return m;
}

QColor Mix(const QColor& colour, double amount) {
    const auto mix = [amount](int c) { return static_cast<int>(std::lround(255.0 - (255.0 - c) * amount)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

Signals SignalsOf(const qiv::TimingValues& t) {
    Signals s;
    s.vs = PulseTrain::Single(t.nVSSP, t.nVSPP);
    s.vsLow = PulseTrain::Single(0, t.nVSSP);
    s.hs = PulseTrain::FromTiming(t.nHSSP, t.nHSPP, t.nHSIP, t.nHSPR);
    s.de = PulseTrain::FromTiming(t.nDESP, t.nDEPP, t.nDEIP, t.nDEPR);
    s.frame = qiv::FrameLength(t);
    s.line = qiv::LineLength(t);
    return s;
}

QString FindingLineText(const qiv::Finding& f) { return Text(qiv::FindingLine(f)); }

QStringList TitleTexts(const TimingScene& scene, const Signals& s) {
    const double pclk = scene.inputs.dPclkMHz;
    const QString rate = s.frame > 0 && Usable(pclk)
                             ? QStringLiteral(", %1 fps at %2 MHz").arg(Fixed(qiv::FrameRateOf(pclk, s.frame), 3), Shortest(pclk))
                             : QString();
    if (s.frame <= 0 || s.line <= 0) {
        const QString sums =
            QStringLiteral("Frame VSSP + VSPP = %1 PCLK, line HSIP + HSPP = %2 PCLK").arg(Num(s.frame), Num(s.line));
        return {sums + rate, sums};
    }
    // The frame's PCLK count is its lines times its line: the shorter texts
    // leave it out first, then the clock, then the frame rate.
    const QString lines =
        QStringLiteral("%1 lines of %2 PCLK").arg(Text(qiv::FrameLinesText(s.frame, s.line)), Num(s.line));
    QStringList texts{QStringLiteral("Frame %1 PCLK: ").arg(Num(s.frame)) + lines + rate,
                      QStringLiteral("Frame: ") + lines + rate};
    if (Usable(pclk))
        texts << QStringLiteral("Frame: ") + lines + QStringLiteral(", %1 fps").arg(Fixed(qiv::FrameRateOf(pclk, s.frame), 3));
    texts << QStringLiteral("Frame: ") + lines;
    return texts;
}

QString TitleText(const TimingScene& scene, const Signals& s) { return TitleTexts(scene, s).front(); }

}  // namespace picture

QColor MapHsColour() { return picture::Mix(palette::kHs, 0.55); }
QColor MapVsColour() { return picture::Mix(palette::kVs, 0.30); }

QColor palette::VerdictColour(const std::optional<qiv::Verdict>& verdict) {
    if (!verdict) return kNoLoad;
    switch (*verdict) {
    case qiv::Verdict::Ok: return kOk;
    case qiv::Verdict::Tight: return kTight;
    case qiv::Verdict::Over: return kOver;
    }
    return kNoLoad;
}

TimingScene SceneOf(const sQIVSettingInfo2& record, const qiv::DeviceClocks& clocks,
                    const qiv::ReceiverProfile* receiver) {
    TimingScene scene;
    scene.inputs = qiv::LinkInputsOf(record);
    scene.inputs.pclkListMHz = clocks.pclkMHz;
    scene.inputs.dataRateListMbps = clocks.dataRateMbps;
    scene.report = qiv::CheckRecord(record, clocks, receiver);
    return scene;
}

TimingScene WithReceiverVerdict(TimingScene scene, const qiv::ReceiverProfile* receiver) {
    if (receiver) scene.receiverVerdict = qiv::ReceiverVerdictText(receiver->name, scene.report.ReceiverFindings());
    return scene;
}

PictureLayout Paint(QPainter& painter, const QRectF& area, const TimingScene& scene, const QFont& font) {
    using namespace picture;
    PictureLayout out;
    painter.save();
    painter.fillRect(area, palette::kBackground);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Measures m = MeasuresOf(QFontMetricsF(font, painter.device()));
    const double lh = m.lh;
    const QRectF box = area.adjusted(m.gap, m.gap, -m.gap, -m.gap);
    if (box.width() < 6 * lh || box.height() < 2 * lh) {
        painter.restore();
        return out;
    }
    Labels labels(painter, box, font, out.labels);
    const Signals s = SignalsOf(scene.inputs.timing);
    Canvas c{painter, labels, font, m, box, scene, s, out};

    // The findings, each wrapped to the width. The link section says what
    // the load findings say, so they are not said again below it.
    std::vector<QStringList> findings;
    double findingsH = 0;
    if (scene.report.findings.empty()) {
        findings.push_back(labels.Wrap(QString::fromLatin1(qiv::kNoFindingsText), box.width(), font));
    } else {
        for (const qiv::Finding& f : scene.report.findings)
            if (qiv::FamilyOf(f.code) != qiv::FindingFamily::Load)
                findings.push_back(labels.Wrap(FindingLineText(f), box.width(), font));
    }
    for (const QStringList& f : findings) findingsH += lh * static_cast<double>(f.size());
    // The link's verdict and need, wrapped whole below the bar.
    const QStringList linkLines = labels.Wrap(LinkLine(scene), box.width(), font);
    const double linkH = LinkSectionHeight(m, linkLines);

    // Heights: everything but the map is fixed; the map takes what is left
    // once the findings have room, or gives way to them when it would be tiny.
    const double left = box.height() - FixedHeight(m, linkH);
    const double minMapBlock = lh + kMinMapLines * lh + lh + m.gap;
    double findingsRoom = std::min(findingsH, std::max(kMinFindingsLines * lh, left * kFindingsShare));
    double mapBlock = left - findingsRoom;
    if (mapBlock < minMapBlock) {
        mapBlock = 0;
        findingsRoom = std::max(0.0, left);
    }

    double y = PaintTitle(c, box.top());
    if (mapBlock > 0) y = PaintFrameMap(c, y, mapBlock);
    y = PaintFrameTraces(c, y);
    y = PaintZoom(c, y);
    y = PaintLinkBar(c, y, linkLines);
    PaintFindings(c, y, findingsRoom, findings, !scene.report.findings.empty());

    painter.restore();
    return out;
}

QSize MinimumSize(const QFont& font) {
    using namespace picture;
    // The measures Paint takes, at the 96 dpi it draws pictures at.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF fm(font, &device);
    const Measures m = MeasuresOf(fm);
    // Title, two trace blocks, the link bar and its line, and three lines of
    // findings: a first finding wrapped to two lines and the count of the
    // others, or the two lines of "No findings".
    const double height = FixedHeight(m, m.loadH) + 3 * m.lh;
    // The bar takes its share of the width beside the names; the rest holds
    // the load and the verdict.
    const double barText = fm.horizontalAdvance(QStringLiteral("100.0 %  Tight"));
    const double width = std::max(6 * m.lh, m.nameW + (barText + m.gap + 2) / kBarTextShare);
    return QSize(static_cast<int>(std::ceil(width + 2 * m.gap)), static_cast<int>(std::ceil(height + 2 * m.gap)));
}

QString AccessibleName() { return QStringLiteral("Timing picture"); }

QString Describe(const TimingScene& scene) {
    using namespace picture;
    const qiv::TimingValues& t = scene.inputs.timing;
    const Signals s = SignalsOf(t);
    QStringList parts;
    const qiv::LinkFigures& link = scene.report.link;
    if (link.utilisation)
        parts << QStringLiteral("Link load %1, %2.")
                     .arg(QString::fromStdString(qiv::LoadText(*link.utilisation)), LinkLine(scene));
    else
        parts << QStringLiteral("Link load: %1.").arg(QString::fromStdString(qiv::VerdictText(link)));
    if (!scene.receiverVerdict.empty())
        parts << QStringLiteral("Receiver %1.").arg(QString::fromStdString(scene.receiverVerdict));
    parts << TitleText(scene, s) + QLatin1Char('.');
    if (!s.de.Empty())
        parts << QStringLiteral("Active area DEPP x DEPR = %1 x %2 from PCLK %3.").arg(t.nDEPP).arg(t.nDEPR).arg(t.nDESP);
    if (scene.report.findings.empty()) {
        parts << QString::fromLatin1(qiv::kNoFindingsText);
    } else {
        parts << QStringLiteral("%1 %2:").arg(scene.report.findings.size()).arg(scene.report.findings.size() == 1 ? "finding" : "findings");
        for (const qiv::Finding& f : scene.report.findings) parts << FindingLineText(f) + QLatin1Char('.');
    }
    return parts.join(QLatin1Char(' '));
}

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const qreal desktop = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(8.0 * desktop / 9.0);
    return font;
}

QByteArray Render(const TimingScene& scene, QSize size, const QFont& font, Format format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (format == Format::Png) {
        QImage image(size, QImage::Format_RGB32);
        // 96 dpi, as on the screen the dialog's font is sized for.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        {
            QPainter painter(&image);
            Paint(painter, area, scene, font);
        }
        image.save(&buffer, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(AccessibleName());
        svg.setDescription(Describe(scene));
        QPainter painter(&svg);
        Paint(painter, area, scene, font);
    }
    return bytes;
}

bool FormatOfPath(const QString& path, Format& format) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        format = Format::Png;
        return true;
    }
    if (suffix == QLatin1String("svg")) {
        format = Format::Svg;
        return true;
    }
    return false;
}

bool SavePicture(const QString& path, const TimingScene& scene, QSize size, const QFont& font, QString& error) {
    Format format = Format::Png;
    if (!FormatOfPath(path, format)) {
        error = QStringLiteral("%1: the name must end in .svg or .png").arg(path);
        return false;
    }
    const QByteArray bytes = Render(scene, size, font, format);
    if (bytes.isEmpty()) {
        error = QStringLiteral("%1: the picture could not be drawn").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace timingview
