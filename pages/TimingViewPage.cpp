#include "TimingViewPage.h"

#include "QIVSettingHelper.h"
#include "tk_services.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

const QString kSavePicture = QStringLiteral("Save Picture...");

}  // namespace

// --- the picture ---------------------------------------------------------------

TimingView::TimingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reachable from the keyboard, so that the context menu key and a screen
    // reader get to the picture.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(timingview::AccessibleName());
}

void TimingView::SetScene(const timingview::TimingScene& scene) {
    m_scene = scene;
    setAccessibleDescription(timingview::Describe(m_scene));
    update();
}

void TimingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_layout = timingview::Paint(painter, QRectF(rect()), m_scene, font());
}

void TimingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(kSavePicture), &QAction::triggered, this, &TimingView::SavePicture);
    menu.exec(event->globalPos());
}

void TimingView::SavePicture() {
    const auto path = tk::services().GetSaveFileName(
        this, {QStringLiteral("Save Picture"), QStringLiteral("SVG picture (*.svg);;PNG picture (*.png)"),
               QStringLiteral("svg")});
    if (!path) return;
    QString error;
    if (!timingview::SavePicture(*path, m_scene, size(), font(), error))
        tk::AppMessageBox(this, QStringLiteral("Error: Picture Save Failed\n%1").arg(error), tk::Icon::Error);
}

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
    timingview::TimingScene scene = timingview::SceneOf(*m_pSetting);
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
