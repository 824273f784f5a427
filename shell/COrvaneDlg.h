// The main dialog: a tab control hosting the settings pages, the Apply,
// SAVE SET and RESTORE SET commands, and the About entry of its (context)
// system menu. It owns the one settings object and the pages.
#pragma once

#include "TabDialog.h"
#include "tk_dialog.h"

#include <QIcon>
#include <QString>

#include <array>

class CQIVSettingHelper;

class COrvaneDlg : public tk::Dialog, public TabHost {
    Q_OBJECT
public:
    enum { IDD = 102 };

    // Creates the settings object and loads the settings file into it.
    explicit COrvaneDlg(QWidget* parent = nullptr);
    ~COrvaneDlg() override;

    // Stores the selected page, saves to the start-up file and ends with IDOK;
    // when saving fails, says why and stays open.
    void OnApply() override;
    void OnSaveSet();
    void OnRestoreSet();
    void OnTabSelChange();
    void OnSysCommand(unsigned nID, std::intptr_t lParam) override;

    // Why the start-up file could not be loaded; empty when it loaded.
    QString LoadWarning() const { return m_strLoadWarning; }
    // After a failed load: whether the dialog shows the default settings file
    // (true) or the built-in defaults (false).
    bool ShowsDefaultFile() const { return m_bShowsDefaultFile; }

    QIcon m_hIcon;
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
    void ShowSelectedPage();

    QString m_strLoadWarning;
    bool m_bShowsDefaultFile = false;
};

// The file-type filter of the setting-file dialogs, in "Description|pattern|" form.
extern const QString g_strFileFilter;
