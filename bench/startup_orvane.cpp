// Orvane's start-up, ended as soon as the main dialog has been painted once.
//
//   bench_startup_orvane SETTINGS_FILE
//
// Runs the real start-up (theApp.Run: application object, settings path,
// COrvaneDlg with its load, page fill and modal run). Only the modal run is
// replaced: it shows the dialog, waits for its first paint, prints the moment
// and ends the process (startup_probe.h). A message box before that means the
// start-up went wrong (missing or unreadable file) and fails the run.
#include "COrvaneApp.h"
#include "startup_probe.h"
#include "tk_dialog.h"
#include "tk_services.h"

#include <cstdio>

namespace {

class StartupServices : public tk::QtServices {
public:
    bool m_bMessage = false;

    int RunModal(tk::Dialog& dialog) override { startup_probe::ShowReportAndExit(dialog, m_bMessage ? 1 : 0); }
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        m_bMessage = true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    startup_probe::MarkMain();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup_orvane SETTINGS_FILE\n");
        return 2;
    }
    static StartupServices services;
    tk::SetServices(&services);
    theApp.Run(argc, argv);
    // Only reached when the start-up never ran the main dialog.
    std::fprintf(stderr, "bench_startup_orvane: the main dialog was not shown\n");
    return 1;
}
