// The services the dialog tests install: message boxes are recorded, file
// dialogs answered from the test, and each modal run does what the test says
// for its template, so that no person is needed.
#pragma once

#include "tk_services.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace testsupport {

// The end code a watchdog gives a real modal run that nobody ended.
inline constexpr int kHung = 4242;

class ScriptedServices : public tk::QtServices {
public:
    struct Message {
        QWidget* owner = nullptr;  // compared by identity only; may be gone later
        QString text;
        QString caption;
        tk::Icon icon = tk::Icon::None;
    };

    // What a modal run of a template does. By default the dialog is shown,
    // `before` runs, and the run returns `code`, or the dialog's result when
    // no code is given (0 when nothing ended it). With `exec` the real modal
    // loop runs after `before` (which typically arms timers), under a
    // watchdog that ends it with kHung after ten seconds, so that a test that
    // fails to end the run cannot hang the suite.
    struct Run {
        std::function<void(tk::Dialog&)> before;
        bool exec = false;
        std::optional<int> code;
    };
    QHash<int, Run> runs;

    // Answers of the file dialogs; nothing means the operator cancelled.
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    // File dialogs that go to the real Qt dialog instead.
    bool realFileDialogs = false;

    QList<Message> messages;
    QList<tk::FileDialogRequest> saveRequests;
    QList<tk::FileDialogRequest> openRequests;
    // The templates of the modal runs, in order.
    QList<int> modalRuns;
    // Called for each message box while it "shows".
    std::function<void(const Message&)> onMessage;

    void MessageBox(QWidget* owner, const QString& text, const QString& caption, tk::Icon icon) override;
    std::optional<QString> GetSaveFileName(QWidget* owner, const tk::FileDialogRequest& request) override;
    std::optional<QString> GetOpenFileName(QWidget* owner, const tk::FileDialogRequest& request) override;
    int RunModal(tk::Dialog& dialog) override;

private:
    // Installed for as long as the object lives.
    tk::ScopedServices m_installed{*this};
};

}  // namespace testsupport
