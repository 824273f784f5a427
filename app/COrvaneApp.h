// The application: resolves the settings file, refuses a missing one, runs the
// main dialog and turns the way it closed into the process exit code
// (0 after Apply, -1 otherwise; -1 is status 255 on POSIX).
#pragma once

#include "tk_app.h"

#include <cstdint>
#include <string>

class COrvaneApp : public tk::WinApp {
public:
    COrvaneApp() = default;

    bool InitInstance() override;
    int ExitInstance() override;

    // The settings file the tool works on (argument 1, or the default path),
    // as a UTF-8 path. Fixed once start-up has resolved it.
    std::string m_strSettingPath;
    // "QIVGenerator.qiv" in the executable's folder.
    std::string m_strDefaultPath;
    std::int32_t m_nExitCode = 0;
};

extern COrvaneApp theApp;

// The name of the settings file looked for beside the executable.
inline constexpr const char* kDefaultSettingFileName = "QIVGenerator.qiv";
