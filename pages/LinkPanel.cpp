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

#include <algorithm>
#include <optional>

namespace {

// "30.734 µs" for 30734.007 ns; a dash when the figure is absent.
QString MicrosecondsText(const std::optional<double>& ns) {
    if (!ns) return QStringLiteral("-");
    return QString::fromStdString(numtext::FormatFixed(*ns / 1000.0, 3)) + QStringLiteral(" \u00b5s");
}

QString FindingLineText(const qiv::Finding& finding) { return QString::fromStdString(qiv::FindingLine(finding)); }

// The receiver's first rx- finding; null when it takes the stream (or none
// was chosen).
const qiv::Finding* FirstReceiverFinding(const qiv::LinkReport& report) {
    for (const qiv::Finding& finding : report.findings)
        if (qiv::FamilyOf(finding.code) == qiv::FindingFamily::Receiver) return &finding;
    return nullptr;
}

// Every note and finding, one to a line: the notes on what the next Apply
// changes first, for they are about to change the file, then the errors and
// warnings in the check's order; "Timing consistent" when there is none. The
// notes are the page's own words for the record findings (Width other than
// DEPP, a stale frame size, a value the form changes), which are therefore not
// said again; nor is the receiver's first reason, which the receiver's line
// says.
QString FindingsText(const std::vector<qiv::ApplyNote>& notes, const qiv::LinkReport& report) {
    QStringList lines;
    for (const qiv::ApplyNote& note : notes)
        lines << QString::fromLatin1(qiv::SeverityWord(qiv::Severity::Info)) + QStringLiteral(": ") +
                     QString::fromStdString(qiv::PanelNoteText(note));
    const qiv::Finding* firstReceiver = FirstReceiverFinding(report);
    for (const qiv::Finding& finding : report.findings)
        if (qiv::FamilyOf(finding.code) != qiv::FindingFamily::Record && &finding != firstReceiver)
            lines << FindingLineText(finding);
    return lines.isEmpty() ? QStringLiteral("Timing consistent") : lines.join(QLatin1Char('\n'));
}

// The receiver's line: whether it takes the stream, or its first reason
// ("STM32MP25 CSI refuses: takes 1 or 2 lanes, not 4; needs 2 lanes (load
// 63.8 %)"), then the profile's note, then the list's own notes.
QString ReceiverText(const qiv::ReceiverProfile* receiver, const qiv::LinkReport& report, const QStringList& listNotes) {
    QStringList lines;
    if (receiver) {
        const QString name = QString::fromStdString(receiver->name);
        if (const qiv::Finding* first = FirstReceiverFinding(report)) {
            QString line = name + QStringLiteral(" refuses: ") + QString::fromStdString(qiv::ReceiverReasonText(*first));
            if (const std::size_t more = report.ReceiverFindings() - 1; more > 0)
                line += QStringLiteral(" (%1 more below)").arg(more);
            lines << line;
        } else {
            lines << name + QStringLiteral(" takes the stream");
        }
        if (receiver->note) lines << QStringLiteral("Note: ") + QString::fromStdString(*receiver->note);
    } else if (listNotes.isEmpty()) {
        lines << QStringLiteral("No receiver chosen: only the link is checked");
    }
    lines << listNotes;
    return lines.join(QLatin1Char('\n'));
}

// A label of the panel whose text wraps to its width, in an area of the
// label's place that scrolls when there are more lines than it holds. The
// area takes no keyboard focus of its own: the page's tab order stays that
// of its controls.
void WrapInScrollArea(QLabel* label, const QString& areaName) {
    auto* area = new QScrollArea(label->parentWidget());
    area->setObjectName(areaName);
    area->setGeometry(label->geometry());
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(label);
    // The area shows the panel's own background, as the other labels do
    // (setWidget gives the label a background of its own).
    label->setAutoFillBackground(false);
    area->show();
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

    // The findings and the receiver's line wrap to their areas' width; a
    // scroll bar shows when there are more lines than an area holds.
    if (auto* findings = qobject_cast<QLabel*>(m_page.GetDlgItem(IDC_LINK_FINDING)))
        WrapInScrollArea(findings, QStringLiteral("linkFindingsArea"));
    if (auto* receiver = qobject_cast<QLabel*>(m_page.GetDlgItem(IDC_LINK_RECEIVER_TEXT)))
        WrapInScrollArea(receiver, QStringLiteral("linkReceiverArea"));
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
                     const std::vector<qiv::ApplyNote>& notes, const qiv::ReceiverProfile* receiver,
                     const QStringList& receiverNotes) {
    const qiv::LinkReport report = qiv::CheckRecord(form, clocks, receiver);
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

    SetPanelText(label(IDC_LINK_RECEIVER_TEXT), ReceiverText(receiver, report, receiverNotes));

    ShowWayOut(report);
    Place();
    SetPanelText(label(IDC_LINK_FINDING), FindingsText(notes, report));
}

// "Use 1200 Mbps" picks that entry of the data-rate list, "Use 2 lanes" that
// of the lane-count list. A figure without a list entry offers no button.
// They are offered while the link is tight or over, and while the receiver
// refuses the lane count or the data rate, however the link fares: with a
// receiver the figures keep to what it takes.
void LinkPanel::ShowWayOut(const qiv::LinkReport& report) {
    const qiv::LinkFigures& link = report.link;
    const bool receiverRefuses = std::ranges::any_of(report.findings, [](const qiv::Finding& finding) {
        return finding.code == qiv::FindingCode::RxLanes || finding.code == qiv::FindingCode::RxRate;
    });
    const bool offer = (link.verdict && *link.verdict != qiv::Verdict::Ok) || receiverRefuses;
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
