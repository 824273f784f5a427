#include "TimingSources.h"

#include "FormulaTiming.h"
#include "LinkFit.h"
#include "numtext.h"
#include "resource.h"
#include "tk_dialog.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A text box's whole text as a number, or nothing.
std::optional<std::int32_t> WholeInt(const tk::Dialog& d, int id) {
    return numtext::ParseInt32(numtext::TrimBlanks(d.GetDlgItemText(id).toStdString()));
}
std::optional<double> WholeReal(const tk::Dialog& d, int id) {
    return numtext::ParseFiniteDouble(numtext::TrimBlanks(d.GetDlgItemText(id).toStdString()));
}

qiv::TimingRow Evaluate(const qiv::StandardTiming& t, const SourceInput& in) {
    return qiv::EvaluateTiming(t, in.form, in.formatIndex, in.clocks, false, in.receiver);
}

template <class T>
std::unique_ptr<TimingSource> Make() {
    return std::make_unique<T>();
}

const SourceEntry kSourceTable[] = {
    {"Catalogue (CTA-861, DMT)", {IDC_STD_FILTER_LABEL, IDC_STD_FILTER, IDC_STD_MAKEABLE_ONLY}, true,
     Make<CatalogueSource>},
    {"EDID file", {IDC_STD_FILTER_LABEL, IDC_STD_FILTER, IDC_STD_MAKEABLE_ONLY, IDC_STD_OPEN}, true,
     Make<EdidSource>},
    {"Modeline", {IDC_STD_MODELINE_LABEL, IDC_STD_MODELINE}, false, Make<ModelineSource>},
    {"Fit to the link",
     {IDC_STD_WIDTH_LABEL, IDC_STD_WIDTH, IDC_STD_HEIGHT_LABEL, IDC_STD_HEIGHT, IDC_STD_FPS_LABEL, IDC_STD_FPS,
      IDC_STD_LOAD_LABEL, IDC_STD_LOAD_LIMIT},
     false, Make<FitSource>},
    {"CVT / GTF",
     {IDC_STD_WIDTH_LABEL, IDC_STD_WIDTH, IDC_STD_HEIGHT_LABEL, IDC_STD_HEIGHT, IDC_STD_FPS_LABEL, IDC_STD_FPS,
      IDC_STD_FORMULA_LABEL, IDC_STD_FORMULA},
     false, Make<FormulaSource>},
};

}  // namespace

std::span<const SourceEntry> SourceTable() { return kSourceTable; }

QString LinesText(double lines) {
    if (lines == std::floor(lines)) return Text(numtext::FormatFixed(lines, 0));
    return Text(numtext::FormatFixed(lines, 1));
}

SourceRows CatalogueSource::Rows(const SourceInput& in) const {
    SourceRows out;
    out.rows.reserve(qiv::Catalogue().size());
    for (const qiv::StandardTiming& t : qiv::Catalogue()) out.rows.push_back(Evaluate(t, in));
    return out;
}

bool EdidSource::Open(const QString& path) {
    m_timings.clear();
    const QString name = QFileInfo(path).fileName();
    qiv::EdidFile edid = qiv::ReadEdidFile(QFile::encodeName(path).toStdString());
    switch (edid.status) {
    case qiv::EdidFile::Status::Unreadable:
        m_status = QStringLiteral("Cannot read %1: %2").arg(name, Text(edid.reason));
        break;
    case qiv::EdidFile::Status::NotEdid:
        m_status = QStringLiteral("%1 is not a usable EDID: %2").arg(name, Text(edid.reason));
        break;
    case qiv::EdidFile::Status::Read:
        m_timings = std::move(edid.timings);
        m_status = QStringLiteral("%1: %2 timings, the preferred one first.").arg(name).arg(m_timings.size());
        // A damaged extension block was skipped: say which and why.
        for (const std::string& warning : edid.warnings) m_status += QStringLiteral(" Warning: %1.").arg(Text(warning));
        break;
    }
    return edid.status == qiv::EdidFile::Status::Read;
}

SourceRows EdidSource::Rows(const SourceInput& in) const {
    SourceRows out;
    for (const qiv::StandardTiming& t : m_timings) out.rows.push_back(Evaluate(t, in));
    out.status = m_status.isEmpty() ? QStringLiteral("Open an EDID file: its timings are listed, the preferred one first.")
                                    : m_status;
    return out;
}

SourceRows ModelineSource::Rows(const SourceInput& in) const {
    SourceRows out;
    const QString text = in.dialog.GetDlgItemText(IDC_STD_MODELINE).trimmed();
    if (text.isEmpty()) {
        out.status = QStringLiteral("Type or paste a modeline.");
        return out;
    }
    std::string reason;
    if (const auto timing = qiv::ParseModeline(text.toStdString(), reason))
        out.rows.push_back(Evaluate(*timing, in));
    else
        out.status = QStringLiteral("Not a modeline: ") + Text(reason);
    return out;
}

SourceRows FitSource::Rows(const SourceInput& in) const {
    SourceRows out;
    const auto width = WholeInt(in.dialog, IDC_STD_WIDTH);
    const auto height = WholeInt(in.dialog, IDC_STD_HEIGHT);
    const auto fps = WholeReal(in.dialog, IDC_STD_FPS);
    const auto limit = WholeReal(in.dialog, IDC_STD_LOAD_LIMIT);
    if (!width || !height) {
        out.status = QStringLiteral("Width and height must be whole numbers.");
        return out;
    }
    if (!fps || !limit) {
        out.status = QStringLiteral("Frame rate and load limit must be decimal numbers.");
        return out;
    }
    qiv::FitRequest request;
    request.nWidth = *width;
    request.nHeight = *height;
    request.dFrameRate = *fps;
    request.nPixelFormatIndex = in.formatIndex;
    request.nLanes = in.form.nLaneIndex + 1;
    request.dDataRateMbps = in.form.dDataRateMbps;
    request.bContinuousClock = in.form.bContinuousClock != 0;
    request.dLoadLimit = *limit;
    request.receiver = in.receiver;
    const qiv::LinkFit fit = qiv::FitToLink(request, in.clocks);
    if (!fit.bFits) {
        // The reason ends with the ways out, when the link could carry a
        // timing: the status line wraps so that they show.
        out.status = QStringLiteral("No timing fits: ") + Text(fit.reason) + QLatin1Char('.');
        return out;
    }
    qiv::TimingRow row;
    row.name = "Fit";
    // The size as the catalogue writes it: "640x480p30", "1920x1080p59.94".
    row.sizeText = std::to_string(*width) + "x" + std::to_string(*height) + "p" + qiv::RateText(fit.dFrameRate);
    row.refreshHz = fit.dFrameRate;
    row.devicePclkMHz = fit.dPclkMHz;
    row.pixelClockMHz = fit.dPclkMHz * qiv::PixelsPerPclk(request.nPixelFormatIndex);
    row.makeable = true;
    sQIVSettingInfo2 record = in.form;
    qiv::TakeTiming(record, {fit.timing, fit.dPclkMHz, request.nPixelFormatIndex});
    row.record = record;
    row.link = fit.check;
    out.rows.push_back(std::move(row));
    // The frame need not be a whole number of lines: the last HS idle may
    // run past its end.
    const double lines = static_cast<double>(fit.nFramePclk) / static_cast<double>(fit.nLinePclk);
    out.status = QStringLiteral("At %1 MHz: frames of %2 lines of %3 PCLK, %4 fps.")
                     .arg(Text(numtext::FormatShortest(fit.dPclkMHz)), LinesText(lines))
                     .arg(fit.nLinePclk)
                     .arg(Text(qiv::RateText(fit.dFrameRate)));
    return out;
}

SourceRows FormulaSource::Rows(const SourceInput& in) const {
    SourceRows out;
    const auto width = WholeInt(in.dialog, IDC_STD_WIDTH);
    const auto height = WholeInt(in.dialog, IDC_STD_HEIGHT);
    const auto rate = WholeReal(in.dialog, IDC_STD_FPS);
    if (!width || !height) {
        out.status = QStringLiteral("Width and height must be whole numbers.");
        return out;
    }
    if (!rate) {
        out.status = QStringLiteral("Frame rate must be a decimal number.");
        return out;
    }
    // The list holds CVT with reduced blanking 0, 1 and 2, then GTF.
    const int formula = in.dialog.Combo(IDC_STD_FORMULA)->GetCurSel();
    constexpr int kGtf = 3;
    std::string reason;
    auto timing = formula == kGtf ? qiv::GtfTiming(*width, *height, *rate, reason)
                                  : qiv::CvtTiming(*width, *height, *rate, formula, reason);
    if (timing)
        out.rows.push_back(Evaluate(*timing, in));
    else
        out.status = in.dialog.Combo(IDC_STD_FORMULA)->GetLBText(formula) + QStringLiteral(" gives no timing: ") + Text(reason);
    return out;
}
