// The main dialog: a tab control hosting the settings page and the timing
// view, the Apply, SAVE SET and RESTORE SET commands, and the About entry of
// its (context) system menu. It owns the one settings object and the pages.
#pragma once

#include "resource.h"
#include "TabDialog.h"
#include "tk_dialog.h"

#include <QIcon>
#include <QString>

#include <array>
#include <string>

class CQIVSettingHelper;

class COrvaneDlg : public tk::Dialog, public TabHost {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_ORVANE_DIALOG;

    // Creates the settings object and loads the settings file into it; when
    // that file does not load, `defaultPath` is tried next. Both are UTF-8
    // paths: the application resolves them, the dialog only uses them.
    COrvaneDlg(std::string settingPath, std::string defaultPath, QWidget* parent = nullptr);
    ~COrvaneDlg() override;

    // Stores the selected page (on a page without a form: the pages with
    // one), saves to the start-up file and ends with IDOK; when saving fails,
    // says why and stays open.
    void OnApply() override;
    // The pages' notes on what the next Apply changes, one after the other.
    std::vector<qiv::ApplyNote> ApplyNotes() const override;
    const qiv::ReceiverProfile* Receiver() const override;
    void OnSaveSet();
    void OnRestoreSet();
    // The page being left stores its form, then the selected page shows.
    void OnTabSelChange();
    void OnSysCommand(unsigned nID, std::intptr_t lParam) override;

    // Why the start-up file could not be loaded; empty when it loaded.
    QString LoadWarning() const { return m_strLoadWarning; }
    // After a failed load: whether the dialog shows the default settings file
    // (true) or the built-in defaults (false).
    bool ShowsDefaultFile() const { return m_bShowsDefaultFile; }

    QIcon m_hIcon;
    // The file Apply saves to, and the one tried when it does not load.
    std::string m_strSettingPath;
    std::string m_strDefaultPath;
    CQIVSettingHelper* m_pSetting = nullptr;
    tk::TabControl* m_tabCtrl = nullptr;
    std::array<TabDialog*, 3> m_pPages{};

protected:
    void BindMessageMap() override;
    void DoDataExchange(tk::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    TabDialog* SelectedPage() const;
    TabDialog* PageAt(int index) const;
    void ShowSelectedPage();
    // Stores the selected page's form; when it has none, the forms of the
    // other pages, so that the record is what they show.
    void StoreSelectedPage();
    // Ctrl+Tab and Ctrl+PgDown (step 1), Ctrl+Shift+Tab and Ctrl+PgUp (-1).
    void StepTab(int step);

    QString m_strLoadWarning;
    int m_nShownPage = -1;  // the slot of the page on show
    bool m_bShowsDefaultFile = false;
};

// The file-type filter of the setting-file dialogs, in "Description|pattern|" form.
extern const QString g_strFileFilter;
