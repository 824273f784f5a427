#include "tk_app.h"

#include <QApplication>
#include <QCoreApplication>

namespace tk {

int WinApp::Run(int& argc, char** argv) {
    QApplication app(argc, argv);
    InitInstance();
    return ExitInstance();
}

void WinApp::SetRegistryKey(const QString& organisation) { QCoreApplication::setOrganizationName(organisation); }

}  // namespace tk
