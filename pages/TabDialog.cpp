#include "TabDialog.h"

#include <QKeyEvent>

TabDialog::TabDialog(int templateId, QWidget* parent) : tk::Dialog(templateId, parent) {}

TabDialog::~TabDialog() = default;

bool TabDialog::OnInitDialog() {
    tk::Dialog::OnInitDialog();
    m_bPageReady = 0;
    m_bRecalcEnabled = 0;
    return true;
}

void TabDialog::OnOK() {
    if (auto* host = dynamic_cast<TabHost*>(parentWidget())) host->OnApply();
}

void TabDialog::InitPage() {
    FillPage();
    m_bPageReady = 1;
    m_bRecalcEnabled = 1;
}

int TabDialog::Recalculate() {
    if (m_bRecalcEnabled != 1 || m_bPageReady != 1) return 0;
    RecalculatePage();
    return 1;
}

void TabDialog::EnableRecalc(bool enable) { m_bRecalcEnabled = enable ? 1 : 0; }

void TabDialog::ChildDialogKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    tk::Dialog::ChildDialogKey(event);
}
