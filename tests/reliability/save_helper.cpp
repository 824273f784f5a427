// A process that saves settings files for the saving tests, so that they can
// kill it at any moment or run it with other limits and another user.
//
//   save_helper loop <path>
//       Prints "ready", then saves record A, B, A, B, ... to <path> until it
//       is killed. Exits 1 at the first failed save.
//   save_helper save <A|B> <path> [--fsize-limit <bytes>]
//       Saves one record; exits 0 on success, otherwise 1 with the library's
//       message on stderr. With --fsize-limit the process may write files of
//       at most that size (SIGXFSZ ignored, so a write beyond it fails).
#include "SaveRecords.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: save_helper loop <path> | save <A|B> <path> [--fsize-limit <bytes>]\n");
    return 2;
}

int Save(const CQIVSettingHelper& record, const char* path) {
    if (record.SaveTo(path) == 0) return 0;
    std::fprintf(stderr, "%s\n", CQIVSettingHelper::LastError().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does: the process takes its locale from the
    // environment, so the locale tests see what a user's session sees.
    QCoreApplication app(argc, argv);

    if (argc == 3 && std::strcmp(argv[1], "loop") == 0) {
        const CQIVSettingHelper records[2] = {reliability::RecordA(), reliability::RecordB()};
        std::printf("ready\n");
        std::fflush(stdout);
        for (unsigned long i = 0;; ++i)
            if (const int status = Save(records[i % 2], argv[2])) return status;
    }

    if ((argc == 4 || argc == 6) && std::strcmp(argv[1], "save") == 0) {
        const std::string which = argv[2];
        if (which != "A" && which != "B") return Usage();
        if (argc == 6) {
            if (std::strcmp(argv[4], "--fsize-limit") != 0) return Usage();
            struct rlimit limit {};
            if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
            limit.rlim_cur = std::strtoull(argv[5], nullptr, 10);
            std::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                std::perror("setrlimit");
                return 3;
            }
        }
        return Save(which == "A" ? reliability::RecordA() : reliability::RecordB(), argv[3]);
    }
    return Usage();
}
