// The About box: icon, name and version, OK.
#pragma once

#include "tk_dialog.h"

class CAboutDlg : public tk::Dialog {
    Q_OBJECT
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* owner = nullptr) : tk::Dialog(IDD, owner) {}
};
