// Helpers shared by the page, generator and main-dialog command tests:
//
//  - ScriptedServices answers message boxes and file dialogs from the test and
//    runs a script in place of a modal loop (or the real loop, per template);
//  - CountingPage is the settings page with its Recalculate calls counted;
//  - StandalonePage is a page without a host over its own settings object.
#pragma once

#include "QIVSettingHelper.h"
#include "SettingMIPIAdvDlg.h"
#include "resource.h"
#include "tk_dialog.h"
#include "tk_services.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtTest>

#include <cstring>
#include <functional>
#include <optional>

namespace pagetest {

class ScriptedServices : public tk::QtServices {
public:
    struct Message {
        QWidget* owner = nullptr;  // compared by identity only; may be gone later
        QString text;
        QString caption;
        tk::Icon icon = tk::Icon::None;
    };

    ScriptedServices() { m_pPrevious = tk::SetServices(this); }
    ~ScriptedServices() override { tk::SetServices(m_pPrevious == this ? nullptr : m_pPrevious); }
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    // Answers of the file dialogs; nothing means the operator cancelled.
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    // File dialogs that go to the real Qt dialog instead.
    bool realFileDialogs = false;
    // Per dialog template: what happens while it runs "modally". The dialog is
    // shown first; the run returns the dialog's result afterwards, so a script
    // that does not end the dialog returns 0.
    QHash<int, std::function<void(tk::Dialog&)>> modalScripts;
    // Templates whose modal run is the real QDialog::exec.
    QSet<int> realModal;

    QList<Message> messages;
    QList<tk::FileDialogRequest> saveRequests;
    QList<tk::FileDialogRequest> openRequests;
    QList<int> modalRuns;

    void MessageBox(QWidget* owner, const QString& text, const QString& caption, tk::Icon icon) override {
        messages.append({owner, text, caption, icon});
    }
    std::optional<QString> GetSaveFileName(QWidget* owner, const tk::FileDialogRequest& request) override {
        saveRequests.append(request);
        if (realFileDialogs) return tk::QtServices::GetSaveFileName(owner, request);
        return saveAnswer;
    }
    std::optional<QString> GetOpenFileName(QWidget* owner, const tk::FileDialogRequest& request) override {
        openRequests.append(request);
        if (realFileDialogs) return tk::QtServices::GetOpenFileName(owner, request);
        return openAnswer;
    }
    int RunModal(tk::Dialog& dialog) override {
        modalRuns.append(dialog.TemplateId());
        if (realModal.contains(dialog.TemplateId())) return tk::QtServices::RunModal(dialog);
        dialog.show();
        if (auto script = modalScripts.value(dialog.TemplateId())) script(dialog);
        const int code = dialog.result();
        dialog.hide();
        return code;
    }

private:
    tk::Services* m_pPrevious = nullptr;
};

// The settings page with every Recalculate counted: `calls` counts every call,
// `live` the ones that stored the form (returned 1); `stored` holds the record
// as each live call left it.
class CountingPage : public SettingMIPIAdvDlg {
public:
    using SettingMIPIAdvDlg::SettingMIPIAdvDlg;
    int calls = 0;
    int live = 0;
    QList<sQIVSettingInfo2> stored;
    int Recalculate() override {
        ++calls;
        const int done = SettingMIPIAdvDlg::Recalculate();
        live += done;
        if (done) stored.append(*m_pSetting);
        return done;
    }
    void ResetCounts() {
        calls = live = 0;
        stored.clear();
    }
};

// A page without a host, over its own settings object. The record starts from
// the library's constructor values, edited by `edit`; InitPage runs unless
// `init` is false.
struct StandalonePage {
    CQIVSettingHelper setting;
    CountingPage page;

    explicit StandalonePage(const std::function<void(sQIVSettingInfo2&)>& edit = {}, bool init = true) {
        if (edit) edit(setting);
        page.Create(nullptr);
        page.m_pSetting = &setting;
        page.show();
        if (init) page.InitPage();
        page.ResetCounts();
    }
    sQIVSettingInfo2& record() { return setting; }
};

inline QByteArray Bytes(const sQIVSettingInfo2& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

inline QString Text(const tk::Dialog& dialog, int id) { return dialog.GetDlgItemText(id); }

// Clears a box, then types `keys` into it as an operator would.
inline void Type(tk::Dialog& dialog, int id, const QString& keys) {
    tk::EditBox* edit = dialog.Edit(id);
    QVERIFY2(edit, qPrintable(QStringLiteral("no edit box %1").arg(id)));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, keys);
}

// The entry texts of a list, in order.
inline QStringList Entries(const tk::Dialog& dialog, int id) {
    QStringList texts;
    if (tk::ComboBox* list = dialog.Combo(id))
        for (int i = 0; i < list->GetCount(); ++i) texts << list->GetLBText(i);
    return texts;
}

// The selected entry's text, or "<none>".
inline QString Selected(const tk::Dialog& dialog, int id) {
    tk::ComboBox* list = dialog.Combo(id);
    if (!list || list->GetCurSel() < 0) return QStringLiteral("<none>");
    return list->GetLBText(list->GetCurSel());
}

}  // namespace pagetest
