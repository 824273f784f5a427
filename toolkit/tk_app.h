// The application object: start-up and exit around one QApplication.
//
// Run creates the QApplication, calls InitInstance (which does all the work,
// typically by running a modal dialog) and returns ExitInstance's value as the
// process exit code. There is no event loop of the application's own.
#pragma once

#include <QString>

namespace tk {

class WinApp {
public:
    WinApp() = default;
    virtual ~WinApp() = default;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    int Run(int& argc, char** argv);

    virtual bool InitInstance() = 0;
    virtual int ExitInstance() = 0;

protected:
    // The per-user settings location; the application stores nothing there.
    static void SetRegistryKey(const QString& organisation);
};

}  // namespace tk
