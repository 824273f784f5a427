// Everything a dialog shows for a moment and waits on: message boxes, file
// dialogs and modal runs. They go through one replaceable object so that
// tests can answer them without a person; the default shows real Qt dialogs.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tk {

class Dialog;

enum class Icon { None, Information, Warning, Error };

struct FileDialogRequest {
    QString title;
    QString filter;         // "Description (*.ext)"
    QString defaultSuffix;  // added to a name typed without an extension
};

class Services {
public:
    virtual ~Services() = default;
    // Shows `text` with an OK button and waits; owner may be null.
    virtual void MessageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon) = 0;
    // The chosen path, or nothing when the operator cancels. Saving asks
    // before replacing an existing file; opening accepts existing files only.
    virtual std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // Runs an initialised dialog modally and returns its end code.
    virtual int RunModal(Dialog& dialog) = 0;
};

// The services in use. Never null.
Services& services();

// Installs `replacement` (not owned; null restores the default). Returns the
// previous one.
Services* SetServices(Services* replacement);

// Installs `replacement` for as long as the installer lives, then puts back
// the services it replaced (tests, tools and benchmarks script the dialogs so).
class ScopedServices {
public:
    explicit ScopedServices(Services& replacement) : m_pPrevious(SetServices(&replacement)) {}
    ~ScopedServices() { SetServices(m_pPrevious); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* m_pPrevious;
};

// The default services: real Qt dialogs.
class QtServices : public Services {
public:
    void MessageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
    std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
    int RunModal(Dialog& dialog) override;
};

// Hands the keyboard back to the owner's window when a modal window over it
// ends (at the end of the scope): the window is activated and the control
// that had the focus gets it again. Without a window manager, or with one
// that does not do it, nothing else does, and the owner's keys and mnemonics
// would do nothing until the operator clicks it. Owner may be null.
class KeyboardReturn {
public:
    explicit KeyboardReturn(QWidget* owner);
    ~KeyboardReturn();
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// The application's own message box: the application's name as caption.
void AppMessageBox(QWidget* owner, const QString& text, Icon icon = Icon::Warning);

// Converts a filter written as "Description|pattern|..." to Qt's
// "Description (pattern);;..." form.
QString QtFilterFromPipes(const QString& pipes);

}  // namespace tk
