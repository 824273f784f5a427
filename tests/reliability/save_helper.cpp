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
//   save_helper unsafe <no-flush|rename-first> <A|B> <path>
//       Saves one record the way a save must not be done, so that the
//       power-cut test shows it tells the difference: the record is written
//       to "<path>.new", which is renamed over <path> with no flush at all
//       (no-flush), or before its data is flushed (rename-first; the file and
//       the folder are flushed after the rename).
#include "SaveRecords.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: save_helper loop <path> | save <A|B> <path> [--fsize-limit <bytes>]\n"
                 "       | unsafe <no-flush|rename-first> <A|B> <path>\n");
    return 2;
}

int Save(const CQIVSettingHelper& record, const char* path) {
    if (record.SaveTo(path) == 0) return 0;
    std::fprintf(stderr, "%s\n", CQIVSettingHelper::LastError().c_str());
    return 1;
}

int UnsafeSave(const std::string& how, const CQIVSettingHelper& record, const std::string& path) {
    const std::string text = CQIVSettingHelper::FormatSettings(record);
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(temporary.c_str());
        return 1;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::rename(temporary.c_str(), path.c_str()) == 0;
    if (ok && how == "rename-first") {
        const std::string folder = path.substr(0, path.find_last_of('/') + 1) + ".";
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ::fsync(fd) == 0 && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) ::close(dir);
    }
    ::close(fd);
    if (!ok) std::perror(path.c_str());
    return ok ? 0 : 1;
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
    if (argc == 5 && std::strcmp(argv[1], "unsafe") == 0) {
        const std::string how = argv[2];
        const std::string which = argv[3];
        if ((how != "no-flush" && how != "rename-first") || (which != "A" && which != "B")) return Usage();
        return UnsafeSave(how, which == "A" ? reliability::RecordA() : reliability::RecordB(), argv[4]);
    }
    return Usage();
}
