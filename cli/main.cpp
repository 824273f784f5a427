// orvane-cli: the command-line companion of the Orvane dialog.
#include "OrvaneCli.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Without XDG_RUNTIME_DIR (a service, a container, a login without a session)
// Qt notes on standard error that it picked a runtime folder of its own. draw
// never uses that folder, and a script that reads standard error must not
// take a run that succeeded for one with a warning.
void DropRuntimeFolderNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: ")) && message.contains(QLatin1String("runtime"), Qt::CaseInsensitive))
        return;
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Only `draw` needs fonts, and with them a GUI application object. It
    // never opens a window, so it runs on the offscreen platform unless another
    // one is asked for: the same picture with or without a display, and no
    // failure when a display is named but cannot be reached.
    std::unique_ptr<QCoreApplication> app;
    if (orvanecli::NeedsGuiApplication(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        g_previousHandler = qInstallMessageHandler(DropRuntimeFolderNotes);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("orvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvert"));

    // The standard streams keep buffers of their own: a batch of a million
    // cases reads and writes through them without a C library call per line.
    std::ios::sync_with_stdio(false);
    int status = orvanecli::Run(QCoreApplication::arguments(), {std::cin, std::cout, std::cerr});

    // Output that never arrived (a full disk, a closed descriptor) must not
    // end with a success status.
    errno = 0;
    std::cout.flush();
    const int error = errno != 0 ? errno : orvanecli::OutputErrno();
    if (!std::cout) {
        std::fprintf(stderr, "orvane-cli: Cannot write standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        status = orvanecli::kExitIoError;
    }
    return status;
}
