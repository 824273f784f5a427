// The About box: icon, name and version, OK.
#pragma once

#include "resource.h"
#include "tk_dialog.h"

class CAboutDlg : public tk::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_ABOUTBOX;
    explicit CAboutDlg(QWidget* owner = nullptr) : tk::Dialog(IDD, owner) {}
};
