#include "COrvaneDlg.h"

#include "CAboutDlg.h"
#include "QIVSettingHelper.h"
#include "SettingMIPIAdvDlg.h"
#include "TimingViewPage.h"
#include "resource.h"
#include "tk_services.h"
#include "tk_template.h"

#include <QFile>
#include <QStringList>
#include <QKeySequence>
#include <QShortcut>

#include <utility>

const QString g_strFileFilter = QStringLiteral("QIV Setting File (*.qiv)|*.qiv|");

namespace {

constexpr auto kSettingFileSuffix = "qiv";


QString LibraryReason() { return QString::fromStdString(CQIVSettingHelper::LastError()); }

}  // namespace

COrvaneDlg::COrvaneDlg(std::string settingPath, std::string defaultPath, QWidget* parent)
    : tk::Dialog(IDD, parent), m_strSettingPath(std::move(settingPath)), m_strDefaultPath(std::move(defaultPath)) {
    m_hIcon = tk::AppIcon();
    m_pSetting = new CQIVSettingHelper;
    // Load the file alone first, so that a file that exists but cannot be
    // read is reported to the operator before the dialog opens (and before
    // an Apply could overwrite it), even when the fallback then loads.
    const char* path = m_strSettingPath.c_str();
    if (m_pSetting->LoadFrom(path, nullptr, CQIVSettingHelper::kLoadAlone) != 0) {
        m_strLoadWarning = LibraryReason();
        // The start-up file failed a moment ago, so a success here is the
        // default file's (unless the start-up file is the default file).
        m_bShowsDefaultFile = m_pSetting->LoadFrom(path, m_strDefaultPath.c_str(), CQIVSettingHelper::kLoadWithFallback) == 0 &&
                              m_strSettingPath != m_strDefaultPath;
    }
}

COrvaneDlg::~COrvaneDlg() {
    // The settings object first (plain storage), then the pages; a page's
    // destructor never touches the settings object.
    delete m_pSetting;
    m_pSetting = nullptr;
    for (TabDialog*& page : m_pPages) {
        delete page;
        page = nullptr;
    }
}

void COrvaneDlg::BindMessageMap() {
    OnClicked(IDC_APPLY, this, &COrvaneDlg::OnApply);
    OnClicked(IDC_RESTORE_SET, this, &COrvaneDlg::OnRestoreSet);
    OnClicked(IDC_SAVE_SET, this, &COrvaneDlg::OnSaveSet);
}

void COrvaneDlg::DoDataExchange(tk::DataExchange& dx) {
    tk::Dialog::DoDataExchange(dx);
    m_tabCtrl = qobject_cast<tk::TabControl*>(GetDlgItem(IDC_TAB));
}

bool COrvaneDlg::OnInitDialog() {
    tk::Dialog::OnInitDialog();

    const QString about = tk::LoadString(IDS_ABOUTBOX);
    if (!about.isEmpty()) {
        AppendSystemMenuSeparator();
        AppendSystemMenu(IDM_ABOUTBOX, about);
    }
    setWindowIcon(m_hIcon);

    m_pPages[0] = new SettingMIPIAdvDlg;
    m_pPages[0]->Create(this);
    m_pPages[1] = new TimingViewPage;
    m_pPages[1]->Create(this);

    const bool inserted = m_tabCtrl->InsertItem(0, QStringLiteral("QIV-MIPI")) >= 0 &&
                          m_tabCtrl->InsertItem(1, QStringLiteral("Timing")) >= 0;
    const QRect pageRect = m_tabCtrl->DisplayRect();
    for (TabDialog* page : m_pPages) {
        if (!page) continue;
        page->m_pSetting = m_pSetting;
        page->m_strSettingPath = m_strSettingPath;
        page->InitPage();
        page->setGeometry(pageRect);
    }
    if (!inserted) return true;

    m_tabCtrl->SetCurSel(m_pSetting->nTabIndex);
    // A page without a form that opens first shows what the settings page
    // shows, as if the operator had just switched from there.
    if (TabDialog* page = SelectedPage(); page && !page->HasForm()) StoreSelectedPage();
    ShowSelectedPage();
    connect(m_tabCtrl, &QTabWidget::currentChanged, this, &COrvaneDlg::OnTabSelChange);
    const auto addShortcut = [this](const QKeySequence& keys, int step) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step] { StepTab(step); });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Shift+Tab arrives as Backtab from some keyboards and as Tab from others.
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    return true;
}

void COrvaneDlg::OnTabSelChange() {
    // The page being left stores its form first (as Apply does), so that the
    // page shown next shows the same settings.
    if (TabDialog* left = PageAt(m_nShownPage)) left->StoreToSetting();
    ShowSelectedPage();
}

void COrvaneDlg::StepTab(int step) {
    const int count = m_tabCtrl->count();
    if (count < 2) return;
    m_tabCtrl->SetCurSel(((m_tabCtrl->GetCurSel() + step) % count + count) % count);
}

void COrvaneDlg::ShowSelectedPage() {
    const int selected = m_tabCtrl->GetCurSel();
    for (std::size_t i = 0; i < m_pPages.size(); ++i) {
        if (!m_pPages[i]) continue;
        m_pPages[i]->setVisible(static_cast<int>(i) == selected);
        if (static_cast<int>(i) == selected) m_pPages[i]->raise();
    }
    m_nShownPage = selected;
    if (TabDialog* page = PageAt(selected)) page->OnSetActive();
}

TabDialog* COrvaneDlg::PageAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_pPages.size())) return nullptr;
    return m_pPages[static_cast<std::size_t>(index)];
}

TabDialog* COrvaneDlg::SelectedPage() const { return PageAt(m_tabCtrl ? m_tabCtrl->GetCurSel() : -1); }

void COrvaneDlg::StoreSelectedPage() {
    TabDialog* selected = SelectedPage();
    if (!selected) return;
    selected->StoreToSetting();
    if (selected->HasForm()) return;
    for (TabDialog* page : m_pPages)
        if (page && page != selected && page->HasForm()) page->StoreToSetting();
}

void COrvaneDlg::OnOK() { OnApply(); }

void COrvaneDlg::OnApply() {
    TabDialog* page = SelectedPage();
    if (!page) return;
    StoreSelectedPage();
    page->ShowOutputInfo();
    m_pSetting->nTabIndex = m_tabCtrl->GetCurSel();
    // Exit status 0 promises the launcher that the file holds these settings:
    // a failed save keeps the dialog open instead.
    if (m_pSetting->SaveTo(m_strSettingPath.c_str()) != 0) {
        tk::AppMessageBox(this, QStringLiteral("Error: Setting File Save Failed\n%1").arg(LibraryReason()),
                          tk::Icon::Error);
        return;
    }
    tk::Dialog::OnOK();
}

std::vector<qiv::ApplyNote> COrvaneDlg::ApplyNotes() const {
    std::vector<qiv::ApplyNote> notes;
    for (const TabDialog* page : m_pPages) {
        if (!page) continue;
        std::vector<qiv::ApplyNote> pageNotes = page->ApplyNotes();
        notes.insert(notes.end(), pageNotes.begin(), pageNotes.end());
    }
    return notes;
}

const qiv::ReceiverProfile* COrvaneDlg::Receiver() const {
    for (const TabDialog* page : m_pPages)
        if (const qiv::ReceiverProfile* receiver = page ? page->Receiver() : nullptr) return receiver;
    return nullptr;
}

void COrvaneDlg::OnSaveSet() {
    if (!SelectedPage()) return;
    StoreSelectedPage();
    m_pSetting->nTabIndex = m_tabCtrl->GetCurSel();
    const auto path = tk::services().GetSaveFileName(
        this, {QStringLiteral("Save Setting Set"), tk::QtFilterFromPipes(g_strFileFilter), kSettingFileSuffix});
    if (!path) return;
    if (m_pSetting->SaveTo(QFile::encodeName(*path).constData()) != 0)
        tk::AppMessageBox(this, QStringLiteral("Error: Setting File Save Failed\n%1").arg(LibraryReason()),
                          tk::Icon::Error);
}

void COrvaneDlg::OnRestoreSet() {
    const auto path = tk::services().GetOpenFileName(
        this, {QStringLiteral("Restore Setting Set"), tk::QtFilterFromPipes(g_strFileFilter), kSettingFileSuffix});
    if (!path) return;
    if (m_pSetting->LoadFrom(QFile::encodeName(*path).constData(), nullptr, CQIVSettingHelper::kLoadRestore) != 0) {
        tk::AppMessageBox(this, QStringLiteral("Error: Setting File Open Failed\n%1").arg(LibraryReason()),
                          tk::Icon::Error);
        return;
    }
    if (!SelectedPage()) return;
    // Every page shows the restored settings, the hidden ones too, so that
    // switching tabs afterwards shows them as well.
    for (TabDialog* page : m_pPages) {
        if (!page) continue;
        page->EnableRecalc(false);
        page->LoadFromSetting();
        page->EnableRecalc(true);
        page->Recalculate();
    }
}

void COrvaneDlg::OnSysCommand(unsigned nID, std::intptr_t lParam) {
    if ((nID & 0xFFF0u) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    tk::Dialog::OnSysCommand(nID, lParam);
}
