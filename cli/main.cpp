// orvane-cli: the command-line companion of the Orvane dialog.
#include "OrvaneCli.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvert"));

    int status = orvanecli::Run(QCoreApplication::arguments());

    // Output that never arrived (a full disk, a closed descriptor) must not
    // end with a success status.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (!flushed || std::ferror(stdout)) {
        std::fprintf(stderr, "orvane-cli: cannot write standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        status = orvanecli::kExitIoError;
    }
    return status;
}
