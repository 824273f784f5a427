#include "TimingViewPage.h"

#include "QIVSettingHelper.h"

// --- the page ------------------------------------------------------------------

TimingViewPage::TimingViewPage(QWidget* parent) : TabDialog(IDD, parent) {}

// The settings object belongs to the host and may already be gone.
TimingViewPage::~TimingViewPage() = default;

bool TimingViewPage::OnInitDialog() {
    TabDialog::OnInitDialog();
    m_pView = new TimingView(this);
    m_pView->setGeometry(rect());
    return true;
}

// The picture fills the page at whatever size the host gives it.
void TimingViewPage::resizeEvent(QResizeEvent* event) {
    TabDialog::resizeEvent(event);
    if (m_pView) m_pView->setGeometry(rect());
}

void TimingViewPage::FillPage() { LoadFromSetting(); }

int TimingViewPage::LoadFromSetting() {
    if (!m_pView || !m_pSetting) return 1;
    // The receiver the operator chose on the settings page: its rx- findings
    // join the others, and the description says its verdict.
    const auto* host = dynamic_cast<const TabHost*>(parentWidget());
    const qiv::ReceiverProfile* receiver = host ? host->Receiver() : nullptr;
    timingview::TimingScene scene = timingview::WithReceiverVerdict(
        timingview::SceneOf(*m_pSetting, CQIVSettingHelper::Clocks(), receiver), receiver);
    // What the next Apply changes that the settings page cannot show: a note
    // among the findings, so the picture and its description carry it too.
    if (host) {
        qiv::Finding notes(qiv::FindingCode::FormNormalises);
        notes.notes = host->ApplyNotes();
        if (!notes.notes.empty()) scene.report.findings.push_back(std::move(notes));
    }
    m_pView->SetScene(scene);
    return 1;
}

void TimingViewPage::RecalculatePage() { LoadFromSetting(); }

void TimingViewPage::OnSetActive() { LoadFromSetting(); }
