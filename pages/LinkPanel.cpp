#include "LinkPanel.h"

#include "LinkWords.h"
#include "TimingPicture.h"
#include "numtext.h"
#include "resource.h"
#include "tk_controls.h"
#include "tk_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>

#include <optional>

namespace {

// "30.734 µs" for 30734.007 ns; a dash when the figure is absent.
QString MicrosecondsText(const std::optional<double>& ns) {
    if (!ns) return QStringLiteral("-");
    return QString::fromStdString(numtext::FormatFixed(*ns / 1000.0, 3)) + QStringLiteral(" \u00b5s");
}

QString FindingLineText(const qiv::Finding& finding) { return QString::fromStdString(qiv::FindingLine(finding)); }

// Every note and finding, one to a line: the notes on what the next Apply
// changes first, for they are about to change the file, then the errors and
// warnings in the check's order; "Timing consistent" when there is none. The
// notes are the page's own words for the record findings (Width other than
// DEPP, a stale frame size, a value the form changes), which are therefore not
// said again.
QString FindingsText(const std::vector<qiv::ApplyNote>& notes, const qiv::LinkReport& report) {
    QStringList lines;
    for (const qiv::ApplyNote& note : notes)
        lines << QString::fromLatin1(qiv::SeverityWord(qiv::Severity::Info)) + QStringLiteral(": ") +
                     QString::fromStdString(qiv::PanelNoteText(note));
    for (const qiv::Finding& finding : report.findings)
        if (qiv::FamilyOf(finding.code) != qiv::FindingFamily::Record) lines << FindingLineText(finding);
    return lines.isEmpty() ? QStringLiteral("Timing consistent") : lines.join(QLatin1Char('\n'));
}

// Shows the whole of `text` in the label; its accessible description holds
// the same text for a screen reader.
void SetPanelText(QLabel* label, const QString& text) {
    if (!label || (label->text() == text && label->accessibleDescription() == text)) return;
    label->setAccessibleDescription(text);
    label->setText(text);
}

}  // namespace

QString LinkPanel::DataRateText(double mbps) {
    return QString::fromStdString(numtext::FormatFixed(mbps, qiv::kDataRateDecimals));
}

void LinkPanel::Init() {
    QWidget* rate = m_page.GetDlgItem(IDC_LINK_USE_RATE);
    QWidget* lanes = m_page.GetDlgItem(IDC_LINK_USE_LANES);
    rate->hide();
    lanes->hide();
    const QRect bar = m_page.GetDlgItem(IDC_LINK_LOAD_BAR)->geometry();
    for (QGroupBox* group : m_page.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (group->geometry().contains(bar)) m_pFrame = group;
    if (m_pFrame) {
        m_wayOutSlots[0] = rate->pos() - m_pFrame->pos();
        m_wayOutSlots[1] = lanes->pos() - m_pFrame->pos();
    }

    // The findings wrap to the area's width; a scroll bar shows when there
    // are more lines than the area holds. The area takes no keyboard focus
    // of its own: the page's tab order stays that of its controls.
    auto* findings = qobject_cast<QLabel*>(m_page.GetDlgItem(IDC_LINK_FINDING));
    if (!findings) return;
    auto* area = new QScrollArea(findings->parentWidget());
    area->setObjectName(QStringLiteral("linkFindingsArea"));
    area->setGeometry(findings->geometry());
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    findings->setTextFormat(Qt::PlainText);
    findings->setWordWrap(true);
    findings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(findings);
    // The area shows the panel's own background, as the other labels do
    // (setWidget gives the label a background of its own).
    findings->setAutoFillBackground(false);
    area->show();
}

void LinkPanel::Place() {
    if (!m_pFrame) return;
    int slot = 0;
    for (int id : {IDC_LINK_USE_RATE, IDC_LINK_USE_LANES}) {
        QWidget* button = m_page.GetDlgItem(id);
        if (button->isHidden()) continue;
        button->move(m_pFrame->pos() + m_wayOutSlots[slot++]);
    }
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
    Place();
    SetPanelText(label(IDC_LINK_FINDING), FindingsText(notes, report));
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
