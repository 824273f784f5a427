// orvane's own start-up and exit (theApp.Run on this process's command line)
// with two things reported on standard output, one line each, for tst_startup:
//
//   message: <text>                     every message box (CR and LF as \r, \n)
//   dialog: rtl=<0|1> path=<path>       the main dialog's modal run starts
//   result: <code>                      the modal run ended with this code
//
// The modal run is the real one (QDialog::exec); ORVANE_STARTUP_END says how
// the operator ends it: "close" (the close box, the default) or "apply" (the
// Apply button).
#include "COrvaneApp.h"
#include "resource.h"
#include "tk_dialog.h"
#include "tk_services.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

void Report(const char* what, const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    std::printf("%s: %s\n", what, escaped.toUtf8().constData());
    std::fflush(stdout);
}

class ReportingServices : public tk::QtServices {
public:
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override { Report("message", text); }

    int RunModal(tk::Dialog& dialog) override {
        Report("dialog", QStringLiteral("rtl=%1 path=%2")
                             .arg(QApplication::isRightToLeft() ? 1 : 0)
                             .arg(QFile::decodeName(theApp.m_strSettingPath.c_str())));
        const bool apply = qgetenv("ORVANE_STARTUP_END") == "apply";
        QTimer::singleShot(0, &dialog, [&dialog, apply] {
            if (apply)
                dialog.SendCommand(IDC_APPLY);
            else
                dialog.close();
        });
        const int code = tk::QtServices::RunModal(dialog);
        Report("result", QString::number(code));
        return code;
    }
};

}  // namespace

int main(int argc, char** argv) {
    static ReportingServices services;
    tk::SetServices(&services);
    return theApp.Run(argc, argv);
}
