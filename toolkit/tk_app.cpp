#include "tk_app.h"

#include <QApplication>
#include <QCoreApplication>

namespace tk {

int WinApp::Run(int& argc, char** argv) {
    m_arguments.assign(argv, argv + (argc > 0 ? argc : 0));
    // QApplication removes the options it knows from argc/argv wherever they
    // stand and acts on them; it gets the program name only.
    static char noName[] = "";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : noName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    InitInstance();
    return ExitInstance();
}

void WinApp::SetRegistryKey(const QString& organisation) { QCoreApplication::setOrganizationName(organisation); }

}  // namespace tk
