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
    m_bPageReady = 0;
    m_bRecalcEnabled = 0;
    return true;
}

// The picture fills the page at whatever size the host gives it.
void TimingViewPage::resizeEvent(QResizeEvent* event) {
    TabDialog::resizeEvent(event);
    if (m_pView) m_pView->setGeometry(rect());
}

// Enter on the picture applies the settings through the host, as on the
// settings page.
void TimingViewPage::OnOK() {
    if (auto* host = dynamic_cast<TabHost*>(parentWidget())) host->OnApply();
}

void TimingViewPage::InitPage() {
    LoadFromSetting();
    m_bPageReady = 1;
    m_bRecalcEnabled = 1;
}

int TimingViewPage::StoreToSetting() { return 1; }

int TimingViewPage::LoadFromSetting() {
    if (!m_pView || !m_pSetting) return 1;
    timingview::TimingScene scene = timingview::SceneOf(*m_pSetting, CQIVSettingHelper::Clocks());
    // What the next Apply changes that the settings page cannot show: a note
    // among the findings, so the picture and its description carry it too.
    if (const auto* host = dynamic_cast<const TabHost*>(parentWidget())) {
        const QString notes = host->ApplyNotes();
        if (!notes.isEmpty())
            scene.report.findings.push_back({qiv::Severity::Info, "form-normalises", notes.toStdString()});
    }
    m_pView->SetScene(scene);
    return 1;
}

int TimingViewPage::Recalculate() {
    if (m_bRecalcEnabled != 1 || m_bPageReady != 1) return 0;
    LoadFromSetting();
    return 1;
}

void TimingViewPage::EnableRecalc(bool enable) { m_bRecalcEnabled = enable ? 1 : 0; }

// The picture shows the frame size and rate itself.
int TimingViewPage::ShowOutputInfo() { return 1; }

void TimingViewPage::OnSetActive() { LoadFromSetting(); }
