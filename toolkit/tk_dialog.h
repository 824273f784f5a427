// A dialog built from a template, with the dialog behaviours the program's
// windows rely on:
//
//  - controls are created from the template when the window is created
//    (Create for a child page, DoModal for a modal dialog), then
//    OnInitDialog runs; controls are found by their numeric id, and a
//    handler or typed lookup naming an id the template lacks aborts;
//  - buttons send their id to OnCommand: IDOK runs OnOK, IDCANCEL runs
//    OnCancel, unless a handler is mapped to the button;
//  - a top-level dialog ends with IDCANCEL on Escape, on its close box and on
//    Alt+F4; Enter presses its default button;
//  - a child dialog (a page) takes Enter, when no push button has the focus,
//    as its own OK (OnOK);
//  - data exchange moves numbers between members and boxes in both
//    directions; a box that does not parse is named in a message, gets the
//    focus, and the exchange fails;
//  - the context menu stands in for the window's system menu: entries appended
//    with AppendSystemMenu reach OnSysCommand with their command id.
#pragma once

#include "tk_controls.h"
#include "tk_template.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QSet>

#include <cstdint>
#include <functional>

namespace tk {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class Dialog;

// One data exchange between a dialog's members and its controls.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_bSave(saveAndValidate) {}
    bool IsSaving() const { return m_bSave; }
    bool Failed() const { return m_bFailed; }

    // Integer box: shown with "%d"; read as a whole int32 number.
    void Text(int id, std::int32_t& value);
    // Real box: shown in the shortest text that reads back to the same
    // value; read as a whole finite number.
    void Text(int id, double& value);
    // Check box: 1 when checked, 0 when not.
    void Check(int id, std::int32_t& value);

private:
    void Fail(int id, const QString& what);

    Dialog& m_dialog;
    bool m_bSave;
    bool m_bFailed = false;
};

class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(int templateId, QWidget* owner = nullptr);
    ~Dialog() override;

    int TemplateId() const { return m_nTemplateId; }

    // Creates the window hidden and initialises it: a child template as a
    // child of `parent`, a pop-up as a window that `parent` owns.
    bool Create(QWidget* parent);
    // Creates the window, initialises it and runs it modally; returns the end
    // code (IDOK, IDCANCEL or what EndDialog was given). Aborts for a child
    // template, which is a page, not a dialog of its own.
    int DoModal();
    void EndDialog(int code);

    // The control with `id`, or null when the template has none.
    QWidget* GetDlgItem(int id) const { return m_controls.value(id); }
    // The control with `id` as a box, list or check box. Once the window is
    // built, an id that names no control of that kind aborts with a message:
    // the caller would go on with a null pointer.
    EditBox* Edit(int id) const;
    ComboBox* Combo(int id) const;
    CheckBox* Check(int id) const;
    QString GetDlgItemText(int id) const;
    // A button or check box that the template names by its caption keeps
    // being named by it: a screen reader reads what the control shows.
    void SetDlgItemText(int id, const QString& text);
    // Box texts as numbers, read and written the way the C runtime's atoi,
    // atof and "%d" do it (without regard to the locale).
    std::int32_t GetDlgItemInt(int id) const;
    double GetDlgItemDouble(int id) const;
    void SetDlgItemInt(int id, std::int32_t value);
    // The name a person reads for a control: its label without colon, or the
    // template's name for it.
    QString ControlName(int id) const;

    // Runs DoDataExchange; false when a value did not parse.
    bool UpdateData(bool saveAndValidate = true);

    void AppendSystemMenu(unsigned commandId, const QString& text);
    void AppendSystemMenuSeparator();

    // The command path of a button click (also for tests and scripted runs).
    void SendCommand(int id);
    // Entry point of system-menu commands.
    virtual void OnSysCommand(unsigned nID, std::intptr_t lParam);

protected:
    // Binds control notifications to handlers. Runs once, right after the
    // controls exist and before OnInitDialog, so notifications raised while
    // the dialog initialises already reach their handlers.
    virtual void BindMessageMap() {}
    virtual void DoDataExchange(DataExchange& dx);
    // Runs the data exchange to the controls. Returns true to let the focus
    // go to the first control.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Message-map entries: bind a control's notification to a member
    // function of the derived dialog (its result, if any, is ignored). A
    // binding to an id the template does not hold, or to a control of
    // another kind, aborts: the handler would never run.
    template <class T, class F>
    void OnClicked(int id, T* self, F handler) {
        if (!qobject_cast<QAbstractButton*>(GetDlgItem(id))) BadControl(id, "button or check box");
        m_commandHandlers.insert(id, [self, handler] { (self->*handler)(); });
    }
    template <class T, class F>
    void OnEditUpdate(int id, T* self, F handler) {
        EditBox* edit = Edit(id);
        if (!edit) BadControl(id, "edit box");
        connect(edit, &EditBox::updated, self, [self, handler] { (self->*handler)(); });
    }
    template <class T, class F>
    void OnSelChange(int id, T* self, F handler) {
        ComboBox* combo = Combo(id);
        if (!combo) BadControl(id, "list");
        connect(combo, &ComboBox::picked, self, [self, handler] { (self->*handler)(); });
    }

    void reject() override;
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Enter and Escape inside a child dialog: Enter (no push button focused)
    // runs OnOK, Escape runs OnCancel. Pages override this.
    virtual void ChildDialogKey(QKeyEvent* event);

private:
    void BuildWindow();
    // Aborts: `id` names no control of `what` kind in this dialog's template.
    [[noreturn]] void BadControl(int id, const char* what) const;
    template <class T>
    T* Typed(int id, const char* what) const {
        auto* control = qobject_cast<T*>(GetDlgItem(id));
        if (!control && m_bBuilt) BadControl(id, what);
        return control;
    }
    QWidget* BuildControl(const ControlTemplate& ct, BaseUnits units);

    int m_nTemplateId;
    bool m_bBuilt = false;
    QHash<int, QWidget*> m_controls;
    QHash<int, QString> m_names;
    QSet<int> m_namedByCaption;
    QHash<int, std::function<void()>> m_commandHandlers;
    QList<QPair<unsigned, QString>> m_systemMenu;  // command 0 marks a separator
};

}  // namespace tk
