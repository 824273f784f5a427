#include "tk_services.h"

#include "tk_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tk {
namespace {

QtServices g_qtServices;
Services* g_services = &g_qtServices;

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request, bool save) {
    const KeyboardReturn giveBack(owner);
    QFileDialog dialog(owner, request.title, QString(), request.filter);
    // The same widget-based dialog on every desktop, so that keyboard users
    // and scripted sessions meet the same controls.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

Services& services() { return *g_services; }

Services* SetServices(Services* replacement) {
    Services* previous = g_services;
    g_services = replacement ? replacement : &g_qtServices;
    return previous;
}

void QtServices::MessageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon) {
    // Message texts may carry CR LF line ends; a label wants plain LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const KeyboardReturn giveBack(owner);
    QMessageBox box(QtIcon(icon), caption, shown, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtServices::GetSaveFileName(QWidget* owner, const FileDialogRequest& request) {
    return RunFileDialog(owner, request, true);
}

std::optional<QString> QtServices::GetOpenFileName(QWidget* owner, const FileDialogRequest& request) {
    return RunFileDialog(owner, request, false);
}

int QtServices::RunModal(Dialog& dialog) { return dialog.exec(); }

KeyboardReturn::KeyboardReturn(QWidget* owner)
    : m_window(owner ? owner->window() : nullptr), m_focus(m_window ? m_window->focusWidget() : nullptr) {}

KeyboardReturn::~KeyboardReturn() {
    if (!m_window || !m_window->isVisible()) return;
    m_window->activateWindow();
    if (m_focus && m_focus->window() == m_window) m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

void AppMessageBox(QWidget* owner, const QString& text, Icon icon) {
    services().MessageBox(owner, text, QApplication::applicationDisplayName(), icon);
}

QString QtFilterFromPipes(const QString& pipes) {
    const QStringList parts = pipes.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt takes the patterns from the parentheses of the description.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace tk
