#include "ScriptedServices.h"

#include "tk_dialog.h"

#include <QPointer>
#include <QTimer>

namespace testsupport {

void ScriptedServices::MessageBox(QWidget* owner, const QString& text, const QString& caption, tk::Icon icon) {
    messages.append({owner, text, caption, icon});
    if (onMessage) onMessage(messages.last());
}

std::optional<QString> ScriptedServices::GetSaveFileName(QWidget* owner, const tk::FileDialogRequest& request) {
    saveRequests.append(request);
    if (realFileDialogs) return tk::QtServices::GetSaveFileName(owner, request);
    return saveAnswer;
}

std::optional<QString> ScriptedServices::GetOpenFileName(QWidget* owner, const tk::FileDialogRequest& request) {
    openRequests.append(request);
    if (realFileDialogs) return tk::QtServices::GetOpenFileName(owner, request);
    return openAnswer;
}

int ScriptedServices::RunModal(tk::Dialog& dialog) {
    modalRuns.append(dialog.TemplateId());
    const Run run = runs.value(dialog.TemplateId());
    if (run.exec) {
        QPointer<tk::Dialog> guard(&dialog);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &dialog, [guard] {
            if (guard) guard->done(kHung);
        });
        watchdog.start(10000);
        if (run.before) run.before(dialog);
        return tk::QtServices::RunModal(dialog);
    }
    dialog.show();
    if (run.before) run.before(dialog);
    const int code = run.code.value_or(dialog.result());
    dialog.hide();
    return code;
}

}  // namespace testsupport
