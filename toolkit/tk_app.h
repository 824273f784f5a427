// The application object: start-up and exit around one QApplication.
//
// Run creates the QApplication, calls InitInstance (which does all the work,
// typically by running a modal dialog) and returns ExitInstance's value as the
// process exit code. There is no event loop of the application's own.
//
// The command line is the application's alone: the QApplication sees only the
// program name, so that no argument is taken for one of the toolkit's own
// options (-reverse, -style, -platform, ...) and acted on. Arguments() holds
// the command line as it was given.
#pragma once

#include <QString>

#include <string>
#include <vector>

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

    // argv as Run was given it (argument 0 is the program), bytes unchanged.
    const std::vector<std::string>& Arguments() const { return m_arguments; }

protected:
    // The per-user settings location; the application stores nothing there.
    static void SetRegistryKey(const QString& organisation);

private:
    std::vector<std::string> m_arguments;
};

}  // namespace tk
