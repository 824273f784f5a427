// Helpers of the dialog tests:
//
//  - SettingsFile writes a settings file into a temporary folder with the
//    library; `local` is its path as start-up hands it to the main dialog;
//  - Script answers message boxes and file dialogs and decides, per template,
//    what a modal run does: run a function on the shown dialog, or the real
//    QDialog::exec (with a watchdog, so that a test that fails to end the run
//    cannot hang the suite).
#pragma once

#include "QIVSettingHelper.h"
#include "tk_dialog.h"
#include "tk_services.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>

namespace dialogtest {

// The end code a watchdog gives a modal run that nobody ended.
inline constexpr int kHung = 4242;

class SettingsFile {
public:
    explicit SettingsFile(const std::function<void(sQIVSettingInfo2&)>& edit = {}) {
        path = m_dir.filePath(QStringLiteral("settings.qiv"));
        CQIVSettingHelper setting;
        if (edit) edit(setting);
        local = QFile::encodeName(path).toStdString();
        m_bWritten = setting.SaveTo(local.c_str()) == 0;
    }
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    bool Written() const { return m_bWritten; }
    QByteArray Bytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
    }
    QString Folder() const { return m_dir.path(); }

    QString path;
    std::string local;

private:
    QTemporaryDir m_dir;
    bool m_bWritten = false;
};

class Script : public tk::Services {
public:
    struct Message {
        QString text;
        QString caption;
        tk::Icon icon;
    };

    Script() { m_pPrevious = tk::SetServices(this); }
    ~Script() override { tk::SetServices(m_pPrevious == this ? nullptr : m_pPrevious); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // What a modal run of a template does. With `exec` the real modal loop
    // runs after `before` (which typically arms timers); otherwise the dialog
    // is shown, `before` runs, and the run returns `code`.
    struct Run {
        std::function<void(tk::Dialog&)> before;
        bool exec = false;
        int code = tk::IDCANCEL;
    };
    QHash<int, Run> runs;

    QList<int> modalTemplates;
    QList<Message> messages;
    // Called for each message box while it "shows".
    std::function<void(const Message&)> onMessage;

    void MessageBox(QWidget*, const QString& text, const QString& caption, tk::Icon icon) override {
        messages.append({text, caption, icon});
        if (onMessage) onMessage(messages.last());
    }
    std::optional<QString> GetSaveFileName(QWidget*, const tk::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> GetOpenFileName(QWidget*, const tk::FileDialogRequest&) override { return std::nullopt; }

    int RunModal(tk::Dialog& dialog) override {
        modalTemplates.append(dialog.TemplateId());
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
            return dialog.exec();
        }
        dialog.show();
        if (run.before) run.before(dialog);
        dialog.hide();
        return run.code;
    }

private:
    tk::Services* m_pPrevious = nullptr;
};

}  // namespace dialogtest
