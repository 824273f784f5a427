#include "LinkPanel.h"

#include "LinkWords.h"
#include "TimingPicture.h"
#include "numtext.h"
#include "resource.h"
#include "tk_controls.h"
#include "tk_dialog.h"

#include <QFontMetrics>
#include <QLabel>

#include <optional>

namespace {

// "30.734 µs" for 30734.007 ns; a dash when the figure is absent.
QString MicrosecondsText(const std::optional<double>& ns) {
    if (!ns) return QStringLiteral("-");
    return QString::fromStdString(numtext::FormatFixed(*ns / 1000.0, 3)) + QStringLiteral(" \u00b5s");
}

QString FindingLineText(const qiv::Finding& finding) { return QString::fromStdString(qiv::FindingLine(finding)); }

// "Note: ..." for the notes on what the next Apply changes; "" without any.
QString NoteLine(const QString& notes) { return notes.isEmpty() ? QString() : QStringLiteral("Note: ") + notes; }

// The note first, for it is about to change the file, then `text` after
// `separator`; `none` when there is neither.
QString WithNote(const QString& note, const QString& text, const QString& none, const QString& separator) {
    if (note.isEmpty()) return text.isEmpty() ? none : text;
    return text.isEmpty() ? note : note + separator + text;
}

// Shows `text` in one line of the label, cut with an ellipsis when it does not
// fit; the label's accessible description always holds the whole text.
void SetPanelText(QLabel* label, const QString& text) {
    if (!label || label->accessibleDescription() == text) return;
    label->setAccessibleDescription(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

}  // namespace

QString LinkPanel::DataRateText(double mbps) {
    return QString::fromStdString(numtext::FormatFixed(mbps, qiv::kDataRateDecimals));
}

void LinkPanel::Init() {
    m_page.GetDlgItem(IDC_LINK_USE_RATE)->hide();
    m_page.GetDlgItem(IDC_LINK_USE_LANES)->hide();
}

void LinkPanel::Show(const sQIVSettingInfo2& form, const qiv::DeviceClocks& clocks,
                     const std::vector<qiv::ApplyNote>& notes) {
    const qiv::LinkReport report = qiv::CheckRecord(form, clocks);
    const qiv::LinkFigures& link = report.link;

    if (auto* bar = qobject_cast<tk::LevelBar*>(m_page.GetDlgItem(IDC_LINK_LOAD_BAR))) {
        bar->SetLevel(link.utilisation.value_or(0.0));
        bar->SetColor(timingview::palette::VerdictColour(link.verdict));
    }
    const auto label = [this](int id) { return qobject_cast<QLabel*>(m_page.GetDlgItem(id)); };
    SetPanelText(label(IDC_LINK_LOAD),
                 link.utilisation ? QString::fromStdString(qiv::LoadText(*link.utilisation)) : QStringLiteral("-"));
    SetPanelText(label(IDC_LINK_VERDICT), QString::fromStdString(qiv::VerdictText(link)));
    SetPanelText(label(IDC_LINK_LINE_TIME), MicrosecondsText(link.lineNs));
    SetPanelText(label(IDC_LINK_BURST_TIME), MicrosecondsText(link.burstNs));

    ShowWayOut(link);

    const qiv::Finding* first = report.FirstProblem();
    QString all;
    for (const qiv::Finding& finding : report.findings) {
        if (!all.isEmpty()) all += QLatin1Char('\n');
        all += FindingLineText(finding);
    }
    QLabel* findings = label(IDC_LINK_FINDING);
    const QString note = NoteLine(QString::fromStdString(qiv::PanelNotesText(notes)));
    SetPanelText(findings, WithNote(note, first ? FindingLineText(*first) : QString(), QStringLiteral("Timing consistent"),
                                    QStringLiteral(". ")));
    if (findings) {
        const QString tip = WithNote(note, all, QString::fromLatin1(qiv::kNoFindingsText),
                                     QStringLiteral("\n"));
        if (findings->toolTip() != tip) findings->setToolTip(tip);
    }
}

// "Use 1200 Mbps" picks that entry of the data-rate list, "Use 2 lanes" that
// of the lane-count list. A figure without a list entry offers no button.
void LinkPanel::ShowWayOut(const qiv::LinkFigures& link) {
    const bool offer = link.verdict && *link.verdict != qiv::Verdict::Ok;
    m_nWayOutRateIndex = -1;
    m_nWayOutLaneIndex = -1;
    if (offer && link.okRateMbps) m_nWayOutRateIndex = m_page.Combo(IDC_DATA_RATE)->findText(DataRateText(*link.okRateMbps), Qt::MatchExactly);
    if (offer && link.okLanes) m_nWayOutLaneIndex = m_page.Combo(IDC_LANE_COUNT)->findText(QString::number(*link.okLanes), Qt::MatchExactly);

    const auto show = [this](int id, int index, const QString& text) {
        QWidget* button = m_page.GetDlgItem(id);
        if (index >= 0) m_page.SetDlgItemText(id, text);
        if (button->isHidden() == (index < 0)) return;
        // A button about to hide hands the keyboard to the list it picks in.
        if (index < 0 && button->hasFocus())
            m_page.GetDlgItem(id == IDC_LINK_USE_RATE ? IDC_DATA_RATE : IDC_LANE_COUNT)->setFocus(Qt::OtherFocusReason);
        button->setVisible(index >= 0);
    };
    show(IDC_LINK_USE_RATE, m_nWayOutRateIndex,
         link.okRateMbps ? QStringLiteral("Use %1 Mbps").arg(QString::fromStdString(numtext::FormatShortest(*link.okRateMbps)))
                         : QString());
    show(IDC_LINK_USE_LANES, m_nWayOutLaneIndex,
         link.okLanes ? QStringLiteral("Use ") + QString::fromStdString(qiv::LanesText(*link.okLanes)) : QString());
}

bool LinkPanel::UseRate() {
    if (m_nWayOutRateIndex < 0) return false;
    m_page.Combo(IDC_DATA_RATE)->SetCurSel(m_nWayOutRateIndex);
    return true;
}

bool LinkPanel::UseLanes() {
    if (m_nWayOutLaneIndex < 0) return false;
    m_page.Combo(IDC_LANE_COUNT)->SetCurSel(m_nWayOutLaneIndex);
    return true;
}
