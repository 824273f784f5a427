/*
 * Turns the text of an strace log into an ordered list of operations on one folder. RecordSave
 * sets up a Recorder, whose Read joins split lines, has ParseCall take each call apart and passes
 * it to Handle. Handle skips the call, updates the table of open descriptors, or builds an FsOp
 * that Record applies to the live folder at once, since later calls are interpreted against that
 * state. A call that cannot be modelled stops the recording with a message instead of leaving a
 * gap. The state passed in, as ReadFolder builds it, must be taken before the traced program runs.
 */
#include "SaveTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>

#include <sys/stat.h>

namespace reliability {

namespace {

// Data that is not flushed may reach the disk a page at a time, so one write
// is modelled as one operation per page it touches.
constexpr qint64 kPageBytes = 4096;
// Linux's own value for AT_FDCWD. It has to differ from real descriptor numbers and from the -1
// that Handle uses for a number it cannot read.
constexpr long long kAtFdcwd = -100;

// ---------------------------------------------------------------------------
// One system call as strace prints it: "<pid> <name>(<arguments>) = <result>".

struct Call {
    // Counted from 1; a call that came in two lines carries the number of the second.
    int line = 0;
    QByteArray name;
    // Still in strace's spelling, with quotes, escapes and flag names; the code that uses an
    // argument decodes it.
    QList<QByteArray> args;
    bool failed = false;      // returned -1 with an error number
    bool resultKnown = true;  // false for "= ?"
    // Stays 0 when resultKnown is false, so that flag has to be checked before this is used as a
    // descriptor, a count or a position.
    long long result = 0;
    // The whole call without the process id, kept for searches that do not depend on an argument's
    // place, such as the one for CLONE_FILES.
    QByteArray text;
};

// Splits the arguments after the opening parenthesis at `start` at the commas
// outside strings and brackets; `end` is left on the closing parenthesis.
bool SplitArguments(const QByteArray& text, qsizetype start, QList<QByteArray>& args, qsizetype& end) {
    // The call's own parenthesis is already passed, so a ')' met at depth 0 ends the call. In "3,
    // {a, b}) = 0" the comma inside the braces is at depth 1 and does not split, which gives two
    // arguments.
    int depth = 0;
    bool inString = false;
    qsizetype from = start;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so that an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '(':
        case '[':
        case '{': ++depth; break;
        case ']':
        case '}': --depth; break;
        case ')':
            if (depth == 0) {
                const QByteArray last = text.mid(from, i - from).trimmed();
                // "sync()" gives no arguments at all rather than one empty one; after a comma an
                // empty last argument is kept, so that positions still count.
                if (!last.isEmpty() || !args.isEmpty()) args.append(last);
                end = i;
                return true;
            }
            --depth;
            break;
        case ',':
            if (depth == 0) {
                args.append(text.mid(from, i - from).trimmed());
                from = i + 1;
            }
            break;
        default: break;
        }
    }
    // The text ended before the closing parenthesis, so the call is incomplete.
    return false;
}

// Fills `call` from a text such as "close(3) = 0". On false the fields set so far remain, so
// `call` is of use only after true.
bool ParseCall(const QByteArray& text, int line, Call& call) {
    call = Call{};
    call.line = line;
    call.text = text;
    const qsizetype open = text.indexOf('(');
    if (open <= 0) return false;
    call.name = text.left(open);
    // Other text that happens to hold a parenthesis is refused here rather than taken for a call.
    for (const char c : call.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    qsizetype end = 0;
    if (!SplitArguments(text, open + 1, call.args, end)) return false;
    const QByteArray rest = text.mid(end + 1).trimmed();
    if (!rest.startsWith("= ")) return false;
    // "= -1 ENOENT (No such file or directory)" becomes the words "-1", "ENOENT" and so on; the
    // first is the result and the second tells an error from a plain -1.
    const QList<QByteArray> words = rest.mid(2).simplified().split(' ');
    if (words.front() == "?") {
        call.resultKnown = false;
        return true;
    }
    bool ok = false;
    // Base 0 also takes the hexadecimal addresses that mmap returns.
    call.result = words.front().toLongLong(&ok, 0);
    if (!ok) return false;
    call.failed = call.result == -1 && words.size() > 1 && words[1].startsWith('E');
    return true;
}

// A string argument, every byte in hexadecimal as -xx prints it
// ("\x2f\x74..."); false for anything else, and for a string that strace
// cut short (followed by "...").
bool DecodeString(const QByteArray& arg, QByteArray& out) {
    // Two quotes and four characters for each byte: "\x2f\x74" has 10 characters, 2 + 2 * 4. An
    // empty string has just the quotes and decodes to no bytes, which still counts as success.
    if (arg.size() < 2 || !arg.startsWith('"') || !arg.endsWith('"') || (arg.size() - 2) % 4 != 0) return false;
    out.clear();
    for (qsizetype i = 1; i + 1 < arg.size(); i += 4) {
        bool ok = false;
        const int value = arg.mid(i + 2, 2).toInt(&ok, 16);
        // `out` may already hold the bytes before the bad one, so it is not to be used after
        // false.
        if (arg[i] != '\\' || arg[i + 1] != 'x' || !ok) return false;
        out.append(static_cast<char>(value));
    }
    return true;
}

// "O_RDWR|O_CLOEXEC" as its names.
std::set<QByteArray> FlagNames(const QByteArray& arg) {
    // "0" and an empty or absent argument both give an empty set, so callers can pass QByteArray()
    // for a call that has no flags.
    std::set<QByteArray> names;
    for (const QByteArray& part : arg.split('|')) names.insert(part.trimmed());
    names.erase("0");
    names.erase("");
    return names;
}

// "0644", "S_ISUID|0755".
std::optional<unsigned> ParseMode(const QByteArray& arg) {
    // The parts are combined with OR: "S_ISUID|0755" gives 04755. An empty argument is no number
    // and gives nullopt, so a missing mode is not mistaken for mode 0.
    unsigned mode = 0;
    for (const QByteArray& part : arg.split('|')) {
        const QByteArray p = part.trimmed();
        if (p == "S_ISUID")
            mode |= S_ISUID;
        else if (p == "S_ISGID")
            mode |= S_ISGID;
        else if (p == "S_ISVTX")
            mode |= S_ISVTX;
        else {
            bool ok = false;
            const unsigned bits = p.toUInt(&ok, 8);
            if (!ok || bits > 07777) return std::nullopt;
            mode |= bits;
        }
    }
    return mode;
}

// Names other than AT_FDCWD, such as NULL, give nullopt, so a caller can tell them from the number
// 0.
std::optional<long long> ParseNumber(const QByteArray& arg) {
    if (arg == "AT_FDCWD") return kAtFdcwd;
    bool ok = false;
    const long long value = arg.toLongLong(&ok, 0);
    if (!ok) return std::nullopt;
    return value;
}

// For messages only: bytes that are not valid UTF-8 are replaced, so the result must not serve as
// a key. The name maps are keyed by the raw bytes.
QString Readable(const QByteArray& name) {
    return QString::fromUtf8(name);
}

// The call with its strings decoded and long ones shortened, for messages.
QString Shown(const Call& call) {
    QStringList args;
    for (const QByteArray& arg : call.args) {
        QByteArray decoded;
        if (DecodeString(arg, decoded)) {
            QString s = QString::fromUtf8(decoded);
            s.replace('\n', QLatin1String("\\n"));
            // A write can carry a whole file; 57 characters and the dots keep it to 60.
            if (s.size() > 60) s = s.left(57) + QLatin1String("...");
            args.append('"' + s + '"');
        } else {
            args.append(QString::fromUtf8(arg.left(80)));
        }
    }
    QString result = call.resultKnown ? QString::number(call.result) : QStringLiteral("?");
    if (call.failed) result += QLatin1String(" (failed)");
    return QStringLiteral("line %1: %2(%3) = %4")
        .arg(call.line)
        .arg(QString::fromUtf8(call.name), args.join(QLatin1String(", ")), result);
}

// ---------------------------------------------------------------------------
// The recorder: follows the descriptors and names of the traced process and
// writes down what changes the folder.

// An open file description; descriptors made by dup share one.
struct OpenFile {
    enum class What {
        NotAFile,  // a pipe, terminal, event counter, /dev/null: nothing on the disk
        Folder,    // the save's folder itself
        Entry,     // a file of the folder
        Outside,   // anything else, opened for reading only
    };
    // A default-made OpenFile therefore stands for a pipe or terminal, and writes to it are
    // dropped without a record.
    What what = What::NotAFile;
    // Index into FolderState::files. It identifies the file itself, so it stays right when the
    // file is renamed or loses its name.
    int file = -1;  // Entry
    QString path;   // Folder, Outside: for names relative to it
    // Looked at for shared mappings; the kernel has already turned down writes through a read-only
    // descriptor, and failed calls are skipped.
    bool writable = false;
    bool append = false;
    // Shared by duplicated descriptors, as in the kernel: a write through one moves the next write
    // through the other.
    qint64 position = 0;
};

// Where a path points.
struct Place {
    // Outside is what Resolve leaves when no other case fits, which includes a path more than one
    // level below the folder.
    enum class What { Folder, Entry, Descriptor, Outside } what = What::Outside;
    QByteArray name;  // Entry: the name in the folder
    int fd = -1;      // Descriptor: /proc/self/fd/<fd>
    QString path;     // the absolute path
};

// Calls that change no file: they read, wait or describe. Calls that make a
// descriptor for something that is not on the disk are in kNotAFileMakers.
const std::set<QByteArray> kHarmless = {
    "access", "faccessat", "faccessat2", "stat", "lstat", "fstat", "newfstatat", "statx", "statfs", "fstatfs",
    "readlink", "readlinkat", "getcwd", "getdents", "getdents64", "pread64", "preadv", "preadv2", "poll",
    "ppoll", "select", "pselect6", "epoll_ctl", "epoll_wait", "epoll_pwait", "epoll_pwait2", "fadvise64",
    "flock", "getxattr", "lgetxattr", "fgetxattr", "listxattr", "llistxattr", "flistxattr", "inotify_add_watch",
    "inotify_rm_watch", "timerfd_settime", "timerfd_gettime"};
const std::set<QByteArray> kNotAFileMakers = {
    "eventfd",       "eventfd2",       "epoll_create", "epoll_create1", "inotify_init",
    "inotify_init1", "timerfd_create", "signalfd",     "signalfd4",     "memfd_create"};
// Owner, times and extended attributes: a change to them does not change
// what a load reads, so they are checked to stay inside the folder only.
const std::set<QByteArray> kAttributesByPath = {"chown",    "lchown",    "utime",       "utimes",
                                                "setxattr", "lsetxattr", "removexattr", "lremovexattr"};
// These take a descriptor first and the path second, so Handle reads their path from argument 1
// instead of 0.
const std::set<QByteArray> kAttributesByDirAndPath = {"fchownat", "utimensat", "futimesat"};
const std::set<QByteArray> kAttributesByDescriptor = {"fchown", "fsetxattr", "fremovexattr"};
// Folders, links and device nodes: a save makes none, so one that is made is
// refused; an attempt that fails changes nothing (the sanitizers try to make
// the folders of their report path, which exist).
const std::set<QByteArray> kNeverMade = {"mkdir",     "mkdirat", "rmdir",  "symlink",
                                         "symlinkat", "mknod",   "mknodat"};

// Good for one trace: m_executed and the descriptor table are set up once and not reset by Read.
// It writes straight into the caller's SaveRecording, which must outlive it. The file lists of
// m_recording.start and m_live have to grow together, because a file number is an index into both.
class Recorder {
public:
    // Both paths are cleaned because Resolve compares cleaned text. The caller's recording is
    // emptied first, so nothing of an earlier run stays in it. Descriptors 0 to 2 are entered by
    // hand: the program inherits them, and no call in the trace opens them.
    Recorder(const QString& folder, const QString& workingFolder, unsigned umask, const FolderState& before,
             SaveRecording& recording)
        : m_folder(QDir::cleanPath(folder)),
          m_cwd(QDir::cleanPath(workingFolder)),
          m_umask(umask),
          m_recording(recording) {
        m_recording = SaveRecording{};
        m_recording.start = before;
        m_live = before;
        for (int fd = 0; fd <= 2; ++fd) m_fds[fd] = std::make_shared<OpenFile>();
    }

    bool Read(const QByteArray& trace, QString& error);

private:
    // Returns false so that a caller can write "return Fail(...)". Resolve and Descriptor return
    // other types; they call it and then return nullopt or null, and their callers pass the
    // failure on without setting a message of their own.
    bool Fail(const Call& call, const QString& why) {
        m_error = why + QLatin1String(" (") + Shown(call) + QLatin1Char(')');
        return false;
    }

    bool Handle(const Call& call);
    bool Open(const Call& call, long long dirfd, const QByteArray& pathArg, const QByteArray& flagsArg,
              const QByteArray* modeArg);
    // `moves` is true for write, which advances the shared position, and false for pwrite64, which
    // leaves it alone.
    bool Write(const Call& call, OpenFile& file, qint64 offset, bool moves);
    bool Rename(const Call& call, const Place& from, const Place& to, const QByteArray& flags);
    bool Link(const Call& call, long long fromDir, const QByteArray& fromArg, const Place& to,
              const QByteArray& flags);
    bool Chmod(const Call& call, const Place& place, const QByteArray& modeArg);

    std::optional<Place> Resolve(long long dirfd, const QByteArray& pathArg, const Call& call);
    std::shared_ptr<OpenFile> Descriptor(const Call& call, const QByteArray& arg);
    QString NameOf(int file) const;
    void Record(FsOp op, const Call& call);
    int NewFile(unsigned mode);

    const QString m_folder;
    // Can be const because chdir and fchdir are in none of the lists of known calls, so either one
    // stops the recording.
    const QString m_cwd;
    // The mask in force at the current call; a umask call in the trace replaces it, and NewFile
    // applies it.
    unsigned m_umask;
    SaveRecording& m_recording;
    FolderState m_live;  // the folder as every recorded operation leaves it
    // By descriptor number. One table serves all threads, since Handle refuses a child that does
    // not share its descriptors.
    std::map<long long, std::shared_ptr<OpenFile>> m_fds;
    // Set by the first execve that succeeds; the second one is refused, and so are other calls
    // before the first.
    bool m_executed = false;
    QString m_error;
};

// Gives the names at this moment, joined by " = " when hard links give the file several. A file
// with no name, as O_TMPFILE makes, shows as "unnamed file #3".
QString Recorder::NameOf(int file) const {
    QStringList names;
    for (const auto& [name, number] : m_live.names)
        if (number == file) names.append(Readable(name));
    if (names.isEmpty()) return QStringLiteral("unnamed file #%1").arg(file);
    return names.join(QLatin1String(" = "));
}

// The description in op.what was built before this point, so it speaks of the folder as it was
// before the operation. Apply has to come before the move, which empties `op`.
void Recorder::Record(FsOp op, const Call& call) {
    op.line = call.line;
    Apply(op, m_live);
    m_recording.ops.push_back(std::move(op));
}

// Makes an empty file without a name and returns its number. Mode 0666 under mask 022 gives 0644.
// The body also goes into the starting state, so that the number is valid there when the
// operations are replayed; having no name, it does not appear in that state's FilesOf.
int Recorder::NewFile(unsigned mode) {
    const FileBody body{QByteArray(), mode & ~m_umask & 07777};
    m_recording.start.files.push_back(body);
    m_live.files.push_back(body);
    return static_cast<int>(m_live.files.size()) - 1;
}

// Works on the text of the path and the descriptor table, without looking at the disk, since the
// trace is read after the event. Returns nullopt with the message set when the path cannot be
// worked out.
std::optional<Place> Recorder::Resolve(long long dirfd, const QByteArray& pathArg, const Call& call) {
    QByteArray raw;
    if (!DecodeString(pathArg, raw)) {
        Fail(call, QStringLiteral("a path that cannot be read (cut short or not a string)"));
        return std::nullopt;
    }
    QString path = QFile::decodeName(raw);
    if (!path.startsWith(QLatin1Char('/'))) {
        QString base = m_cwd;
        // A relative name starts from the descriptor's folder. A folder outside the save's one is
        // accepted too, because names may be looked up from there; whether a change is allowed is
        // decided by the caller.
        if (dirfd != kAtFdcwd) {
            const auto it = m_fds.find(dirfd);
            if (it == m_fds.end() ||
                (it->second->what != OpenFile::What::Folder && it->second->what != OpenFile::What::Outside)) {
                Fail(call, QStringLiteral("a name relative to a descriptor that is not a known folder"));
                return std::nullopt;
            }
            base = it->second->path;
        }
        path = base + QLatin1Char('/') + path;
    }
    Place place;
    place.path = QDir::cleanPath(path);
    // "/proc/self/fd/<n>" names what descriptor n refers to (the way an
    // unnamed file gets a name).
    static const QRegularExpression kDescriptorPath(QStringLiteral("^/proc/(?:self|\\d+)/fd/(\\d+)$"));
    const QRegularExpressionMatch descriptor = kDescriptorPath.match(place.path);
    // With the folder /a/b, the path /a/b is the Folder and /a/b/c an Entry named "c", while
    // /a/b/c/d stays Outside, as its parent is not /a/b.
    if (place.path == m_folder) {
        place.what = Place::What::Folder;
    } else if (QFileInfo(place.path).path() == m_folder) {
        place.what = Place::What::Entry;
        // The name goes back to its bytes on the disk, the same form that ReadFolder uses for its
        // keys; otherwise existing files would not be found.
        place.name = QFile::encodeName(QFileInfo(place.path).fileName());
    } else if (descriptor.hasMatch()) {
        place.what = Place::What::Descriptor;
        place.fd = descriptor.captured(1).toInt();
    }
    return place;
}

// An argument that is no number is treated like an unknown descriptor. Null means that the message
// is already set.
std::shared_ptr<OpenFile> Recorder::Descriptor(const Call& call, const QByteArray& arg) {
    const std::optional<long long> fd = ParseNumber(arg);
    const auto it = fd ? m_fds.find(*fd) : m_fds.end();
    if (it == m_fds.end()) {
        Fail(call, QStringLiteral("a descriptor the trace did not open"));
        return nullptr;
    }
    return it->second;
}

// Reached for calls that succeeded, so call.result is the new descriptor. The flags and mode are
// checked before anything is recorded, and the descriptor is entered last. `modeArg` may be null;
// that is an error only when the flags create a file.
bool Recorder::Open(const Call& call, long long dirfd, const QByteArray& pathArg, const QByteArray& flagsArg,
                    const QByteArray* modeArg) {
    static const std::set<QByteArray> kHarmlessFlags = {
        "O_RDONLY",    "O_CLOEXEC",  "O_NOCTTY",    "O_NONBLOCK", "O_NDELAY",
        "O_LARGEFILE", "O_NOFOLLOW", "O_DIRECTORY", "O_NOATIME",  "O_PATH"};
    static const std::set<QByteArray> kModelledFlags = {"O_WRONLY", "O_RDWR",   "O_CREAT",  "O_EXCL",
                                                        "O_TRUNC",  "O_APPEND", "O_TMPFILE"};
    const std::set<QByteArray> flags = FlagNames(flagsArg);
    // A flag in neither list stops the recording. O_SYNC, for example, makes writes durable as
    // they return, which the recorded operations could not express.
    for (const QByteArray& flag : flags)
        if (!kHarmlessFlags.count(flag) && !kModelledFlags.count(flag))
            return Fail(call, QStringLiteral("the open flag %1 is not modelled").arg(Readable(flag)));
    const bool writable = flags.count("O_WRONLY") || flags.count("O_RDWR");
    const bool create = flags.count("O_CREAT") > 0;
    const bool truncate = flags.count("O_TRUNC") > 0;
    const bool unnamed = flags.count("O_TMPFILE") > 0;
    unsigned mode = 0;
    if (create || unnamed) {
        const std::optional<unsigned> parsed = modeArg ? ParseMode(*modeArg) : std::nullopt;
        if (!parsed) return Fail(call, QStringLiteral("a creation mode that cannot be read"));
        mode = *parsed;
    }
    const std::optional<Place> place = Resolve(dirfd, pathArg, call);
    if (!place) return false;

    auto file = std::make_shared<OpenFile>();
    file->writable = writable;
    file->append = flags.count("O_APPEND") > 0;
    file->path = place->path;
    // Each of these can alter the disk, so one of them is enough for the path to need a place that
    // is modelled.
    const bool changes = writable || create || truncate || unnamed;
    switch (place->what) {
    case Place::What::Folder:
        // O_TMPFILE is given the folder and yields a file without a name in it. Nothing is
        // recorded yet: the file cannot be seen in the folder until a link names it.
        if (unnamed) {
            file->what = OpenFile::What::Entry;
            file->file = NewFile(mode);
        } else if (changes) {
            return Fail(call, QStringLiteral("opening the folder itself for a change is not modelled"));
        } else {
            file->what = OpenFile::What::Folder;
        }
        break;
    case Place::What::Entry: {
        // The path given with O_TMPFILE is a folder, so an Entry here would be a subfolder, which
        // the model does not have.
        if (unnamed) return Fail(call, QStringLiteral("an unnamed file in a folder inside the folder"));
        file->what = OpenFile::What::Entry;
        const auto named = m_live.names.find(place->name);
        if (named == m_live.names.end()) {
            if (!create) return Fail(call, QStringLiteral("opened a name the folder does not hold"));
            // The empty body with its mode goes into the starting state, so the one operation
            // recorded is the new name. Until the folder is flushed, a power cut may lose that
            // name together with whatever was written under it.
            file->file = NewFile(mode);
            FsOp op;
            op.kind = FsOp::Kind::Link;
            op.file = file->file;
            op.name = place->name;
            op.what = QStringLiteral("create %1").arg(Readable(place->name));
            Record(op, call);
        } else {
            file->file = named->second;
            // An operation of its own, apart from the writes that follow: the truncation may reach
            // the disk and the new data not, which leaves an empty file.
            if (truncate && writable) {
                FsOp op;
                op.kind = FsOp::Kind::Truncate;
                op.file = file->file;
                op.size = 0;
                op.what = QStringLiteral("truncate %1 to 0 bytes").arg(NameOf(file->file));
                Record(op, call);
            }
        }
        break;
    }
    case Place::What::Descriptor:
    case Place::What::Outside:
        // /dev/null may be opened for writing. It then counts as NotAFile, so writes to it are
        // ignored; the same open for reading counts as Outside.
        if (changes && place->path != QLatin1String("/dev/null"))
            return Fail(call, QStringLiteral("a change to a file outside the folder"));
        file->what = changes ? OpenFile::What::NotAFile : OpenFile::What::Outside;
        break;
    }
    // The kernel reuses closed numbers, so this replaces whatever the number stood for before.
    m_fds[call.result] = file;
    return true;
}

// Records one operation per page touched. `offset` is where the data goes unless the file is in
// append mode. The position moves once, after the last piece.
bool Recorder::Write(const Call& call, OpenFile& file, qint64 offset, bool moves) {
    if (file.what != OpenFile::What::Entry) {
        if (file.what == OpenFile::What::NotAFile) return true;
        return Fail(call, QStringLiteral("a write to a descriptor that is not a file of the folder"));
    }
    QByteArray bytes;
    if (!DecodeString(call.args.value(1), bytes))
        return Fail(call, QStringLiteral("written data that the trace does not hold in full"));
    // The kernel may take fewer bytes than it was offered. If 100 were passed and the result is
    // 60, 60 are recorded and the position moves by 60. A result of 0 records nothing.
    const qint64 written = call.result;
    if (bytes.size() < written) return Fail(call, QStringLiteral("written data that the trace cut short"));
    bytes.truncate(written);
    // The live size is current because Record applies each operation at once. This also holds for
    // pwrite64: on Linux it appends to a file opened with O_APPEND, whatever offset it is given.
    if (file.append) offset = m_live.files[file.file].data.size();
    for (qint64 done = 0; done < written;) {
        const qint64 at = offset + done;
        // Cuts at page boundaries of the file, not of the data. 5000 bytes at offset 4000 become
        // 96 bytes at 4000, 4096 at 4096 and 808 at 8192.
        const qint64 piece = std::min(written - done, kPageBytes - at % kPageBytes);
        FsOp op;
        op.kind = FsOp::Kind::Write;
        op.file = file.file;
        op.offset = at;
        op.bytes = bytes.mid(done, piece);
        op.what = QStringLiteral("write %1 bytes %2..%3").arg(NameOf(file.file)).arg(at).arg(at + piece - 1);
        Record(op, call);
        done += piece;
    }
    if (moves) file.position = offset + written;
    return true;
}

bool Recorder::Rename(const Call& call, const Place& from, const Place& to, const QByteArray& flags) {
    const std::set<QByteArray> names = FlagNames(flags);
    // RENAME_NOREPLACE needs nothing in the model: where the new name exists the call fails, and
    // failed calls do not get here. RENAME_EXCHANGE would swap two names, which the Rename
    // operation cannot express.
    for (const QByteArray& flag : names)
        if (flag != "RENAME_NOREPLACE")
            return Fail(call, QStringLiteral("the rename flag %1 is not modelled").arg(Readable(flag)));
    if (from.what != Place::What::Entry || to.what != Place::What::Entry)
        return Fail(call, QStringLiteral("a rename that is not from a file of the folder to another"));
    // Holds names and no file number, so that Apply looks the source up in whatever state it is
    // given. Open descriptors need no update, since they refer to files by number.
    FsOp op;
    op.kind = FsOp::Kind::Rename;
    op.name = from.name;
    op.to = to.name;
    op.what = QStringLiteral("rename %1 to %2").arg(Readable(from.name), Readable(to.name));
    Record(op, call);
    return true;
}

// The source can be a descriptor with an empty path, a /proc/self/fd path, or an ordinary name in
// the folder. Each leads to a file number; `source` stays null when none does.
bool Recorder::Link(const Call& call, long long fromDir, const QByteArray& fromArg, const Place& to,
                    const QByteArray& flagsArg) {
    const std::set<QByteArray> flags = FlagNames(flagsArg);
    for (const QByteArray& flag : flags)
        if (flag != "AT_SYMLINK_FOLLOW" && flag != "AT_EMPTY_PATH")
            return Fail(call, QStringLiteral("the link flag %1 is not modelled").arg(Readable(flag)));
    if (to.what != Place::What::Entry) return Fail(call, QStringLiteral("a new name outside the folder"));
    QByteArray fromName;
    if (!DecodeString(fromArg, fromName)) return Fail(call, QStringLiteral("a path that cannot be read"));
    std::shared_ptr<OpenFile> source;
    if (fromName.isEmpty() && flags.count("AT_EMPTY_PATH")) {
        const auto it = m_fds.find(fromDir);
        if (it != m_fds.end()) source = it->second;
    } else {
        const std::optional<Place> from = Resolve(fromDir, fromArg, call);
        if (!from) return false;
        // Without AT_SYMLINK_FOLLOW the link would be to the /proc entry itself, so such a call
        // falls through and is refused below.
        if (from->what == Place::What::Descriptor && flags.count("AT_SYMLINK_FOLLOW")) {
            const auto it = m_fds.find(from->fd);
            if (it != m_fds.end()) source = it->second;
        } else if (from->what == Place::What::Entry && m_live.names.count(from->name)) {
            // A stand-alone entry that only carries the file number to the code below; it is not
            // put in the descriptor table.
            source = std::make_shared<OpenFile>();
            source->what = OpenFile::What::Entry;
            source->file = m_live.names.at(from->name);
        }
    }
    if (!source || source->what != OpenFile::What::Entry)
        return Fail(call, QStringLiteral("a link to something that is not a file of the folder"));
    FsOp op;
    op.kind = FsOp::Kind::Link;
    // The number and not the source's name, so the new name leads to the right file even in a
    // state where the old name is missing.
    op.file = source->file;
    op.name = to.name;
    op.what = QStringLiteral("name %1 %2").arg(NameOf(source->file), Readable(to.name));
    Record(op, call);
    return true;
}

// For calls that change a mode by path; fchmod is dealt with in Handle, because its file may have
// no name yet. The mask is not applied, as it affects only new files.
bool Recorder::Chmod(const Call& call, const Place& place, const QByteArray& modeArg) {
    const std::optional<unsigned> mode = ParseMode(modeArg);
    if (!mode) return Fail(call, QStringLiteral("a mode that cannot be read"));
    if (place.what != Place::What::Entry || !m_live.names.count(place.name))
        return Fail(call, QStringLiteral("a mode change of something that is not a file of the folder"));
    FsOp op;
    op.kind = FsOp::Kind::Chmod;
    op.file = m_live.names.at(place.name);
    op.mode = *mode;
    op.what = QStringLiteral("set the mode of %1 to %2")
                  .arg(Readable(place.name))
                  .arg(*mode, 4, 8, QLatin1Char('0'));
    Record(op, call);
    return true;
}

// Returns true when the call is recorded or does not matter, and false with m_error set when the
// recording must stop. The order of the checks counts: known name, program start, new threads,
// failed and harmless calls, unknown result, and then the calls one by one, which may therefore
// rely on a successful result.
bool Recorder::Handle(const Call& call) {
    const QByteArray& name = call.name;
    const QList<QByteArray>& a = call.args;
    // value() gives an empty array for an argument that is not there, so a short call ends in a
    // message and not in an index out of range.
    const auto arg = [&](int i) { return a.value(i); };
    // -1 for an argument that is no number; no open descriptor has it, so looking it up finds
    // nothing.
    const auto number = [&](int i) { return ParseNumber(arg(i)).value_or(-1); };

    // Every call is sorted first, so that even a failed call that is not
    // known stops the recording.
    static const std::set<QByteArray> kModelled = {
        "execve",   "clone",     "clone3",      "fork",   "vfork",     "umask",     "open",   "openat",
        "creat",    "close",     "close_range", "dup",    "dup2",      "dup3",      "fcntl",  "pipe",
        "pipe2",    "read",      "readv",       "lseek",  "write",     "pwrite64",  "writev", "pwritev",
        "pwritev2", "ftruncate", "truncate",    "fsync",  "fdatasync", "sync",      "syncfs", "fchmod",
        "chmod",    "fchmodat",  "fchmodat2",   "rename", "renameat",  "renameat2", "link",   "linkat",
        "unlink",   "unlinkat",  "mmap",        "ioctl"};
    const bool attributes = kAttributesByPath.count(name) || kAttributesByDirAndPath.count(name) ||
                            kAttributesByDescriptor.count(name);
    if (!kHarmless.count(name) && !kNotAFileMakers.count(name) && !kModelled.count(name) && !attributes &&
        !kNeverMade.count(name))
        return Fail(call, QStringLiteral("the call %1 is not known to the recorder").arg(Readable(name)));

    if (name == "execve") {
        // A launcher may try several paths before one works; the failed tries do not count as a
        // start.
        if (call.failed) return true;
        if (m_executed) return Fail(call, QStringLiteral("a second program run by the traced process"));
        m_executed = true;
        return true;
    }
    if (!m_executed) return Fail(call, QStringLiteral("a call before the program started"));
    if (name == "clone" || name == "clone3") {
        if (call.failed) return true;
        // Searched in the whole text, because clone and clone3 print their flags in different
        // places. A child with a table of its own would make later descriptor numbers ambiguous.
        if (!call.text.contains("CLONE_FILES"))
            return Fail(call, QStringLiteral("a child process with descriptors of its own is not modelled"));
        return true;  // a thread: it shares the descriptors
    }
    if (name == "fork" || name == "vfork") {
        if (call.failed) return true;
        return Fail(call, QStringLiteral("a child process with descriptors of its own is not modelled"));
    }
    // A failed call has changed nothing. Harmless calls leave here too, before the check of the
    // result, so one that was still waiting when the process ended ("= ?") does no harm.
    if (call.failed || kHarmless.count(name)) return true;
    if (!call.resultKnown) return Fail(call, QStringLiteral("a call whose result the trace does not show"));
    if (kNeverMade.count(name)) return Fail(call, QStringLiteral("%1 is not modelled").arg(Readable(name)));

    if (kNotAFileMakers.count(name)) {
        // The new number must be known, or a later write or dup of it would stop the recording.
        m_fds[call.result] = std::make_shared<OpenFile>();
        return true;
    }
    if (name == "pipe" || name == "pipe2") {
        // The argument is printed as "[3, 4]"; without its brackets it splits into the two ends.
        const QByteArray ends = arg(0);
        for (const QByteArray& end : ends.mid(1, ends.size() - 2).split(','))
            if (const auto fd = ParseNumber(end.trimmed())) m_fds[*fd] = std::make_shared<OpenFile>();
        return true;
    }
    if (name == "umask") {
        // The argument is the new mask; the result of the call is the old one.
        const std::optional<unsigned> mask = ParseMode(arg(0));
        if (!mask) return Fail(call, QStringLiteral("a mask that cannot be read"));
        m_umask = *mask;
        return true;
    }
    if (name == "open") return Open(call, kAtFdcwd, arg(0), arg(1), a.size() > 2 ? &a[2] : nullptr);
    if (name == "openat") return Open(call, number(0), arg(1), arg(2), a.size() > 3 ? &a[3] : nullptr);
    // creat is defined as open with these three flags, so it takes the same path.
    if (name == "creat")
        return Open(call, kAtFdcwd, arg(0), "O_CREAT|O_WRONLY|O_TRUNC", a.size() > 1 ? &a[1] : nullptr);
    if (name == "close") {
        // Only this number goes. Duplicates keep the shared OpenFile alive, along with its
        // position.
        m_fds.erase(number(0));
        return true;
    }
    if (name == "close_range") {
        // With this flag the range is marked to close at the next execve and stays open now.
        if (arg(2).contains("CLOSE_RANGE_CLOEXEC")) return true;
        // strace prints the largest unsigned value as ~0U; -1 stands for no upper limit here.
        // close_range(3, ~0U, 0) therefore drops every entry from 3 upwards.
        const long long last = arg(1) == "~0U" ? -1 : number(1);
        for (auto it = m_fds.lower_bound(number(0)); it != m_fds.end() && (last < 0 || it->first <= last);)
            it = m_fds.erase(it);
        return true;
    }
    if (name == "dup" || name == "dup2" || name == "dup3") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        // The same object, not a copy, so that position and append mode stay common to both. For
        // dup2 and dup3 this also replaces what the target number stood for.
        m_fds[call.result] = file;
        return true;
    }
    if (name == "fcntl") {
        const QByteArray command = arg(1);
        if (command == "F_DUPFD" || command == "F_DUPFD_CLOEXEC") {
            const auto file = Descriptor(call, arg(0));
            if (!file) return false;
            m_fds[call.result] = file;
        } else if (command == "F_SETFL") {
            const auto file = Descriptor(call, arg(0));
            if (!file) return false;
            // F_SETFL sets the whole group of status flags, so leaving O_APPEND out turns append
            // mode off.
            file->append = FlagNames(arg(2)).count("O_APPEND") > 0;
        }
        return true;
    }

    if (name == "read" || name == "readv") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        // Reading moves the position that a later write through the same descriptor starts from.
        file->position += call.result;
        return true;
    }
    if (name == "lseek") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        // The result is the new position from the start of the file, so the offset and its base
        // need no decoding.
        file->position = call.result;
        return true;
    }
    if (name == "write") {
        const auto file = Descriptor(call, arg(0));
        return file && Write(call, *file, file->position, true);
    }
    if (name == "pwrite64") {
        const auto file = Descriptor(call, arg(0));
        return file && Write(call, *file, number(3), false);
    }
    if (name == "writev" || name == "pwritev" || name == "pwritev2") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        // Gathered writes to pipes and terminals, such as messages to standard error, are let
        // through; for a file the data would be spread over several buffers, which Write does not
        // take apart.
        if (file->what == OpenFile::What::NotAFile) return true;
        return Fail(call, QStringLiteral("a gathered write to a file is not modelled"));
    }
    if (name == "ftruncate" || name == "truncate") {
        // Stays -1 for a descriptor or path that leads to no file of the folder, and is then
        // refused below.
        int target = -1;
        if (name == "ftruncate") {
            const auto file = Descriptor(call, arg(0));
            if (!file) return false;
            if (file->what == OpenFile::What::Entry) target = file->file;
        } else {
            const std::optional<Place> place = Resolve(kAtFdcwd, arg(0), call);
            if (!place) return false;
            if (place->what == Place::What::Entry && m_live.names.count(place->name))
                target = m_live.names.at(place->name);
        }
        if (target < 0)
            return Fail(call, QStringLiteral("a truncation of something that is not a file of the folder"));
        FsOp op;
        op.kind = FsOp::Kind::Truncate;
        op.file = target;
        // May be larger than the file; Apply then fills the new part with zeros.
        op.size = number(1);
        op.what = QStringLiteral("truncate %1 to %2 bytes").arg(NameOf(target)).arg(op.size);
        Record(op, call);
        return true;
    }
    if (name == "fsync" || name == "fdatasync") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        FsOp op;
        if (file->what == OpenFile::What::Folder) {
            op.kind = FsOp::Kind::FlushFolder;
            op.what = QStringLiteral("flush the folder");
        } else if (file->what == OpenFile::What::Entry) {
            // Kept apart because they cover different things: fsync makes a mode change durable as
            // well, fdatasync only writes and truncations.
            op.kind = name == "fsync" ? FsOp::Kind::FlushFile : FsOp::Kind::FlushData;
            op.file = file->file;
            op.what = QStringLiteral("%1 %2").arg(Readable(name), NameOf(file->file));
        } else {
            return true;  // nothing of the folder
        }
        Record(op, call);
        return true;
    }
    if (name == "sync" || name == "syncfs") {
        FsOp op;
        op.kind = FsOp::Kind::FlushAll;
        op.what = Readable(name);
        Record(op, call);
        return true;
    }
    // Works by descriptor, so a file that has no name yet can be given its mode before it is
    // linked into the folder.
    if (name == "fchmod") {
        const auto file = Descriptor(call, arg(0));
        if (!file) return false;
        if (file->what == OpenFile::What::NotAFile) return true;
        if (file->what != OpenFile::What::Entry)
            return Fail(call, QStringLiteral("a mode change of something that is not a file of the folder"));
        const std::optional<unsigned> mode = ParseMode(arg(1));
        if (!mode) return Fail(call, QStringLiteral("a mode that cannot be read"));
        FsOp op;
        op.kind = FsOp::Kind::Chmod;
        op.file = file->file;
        op.mode = *mode;
        op.what = QStringLiteral("set the mode of %1 to %2")
                      .arg(NameOf(file->file))
                      .arg(*mode, 4, 8, QLatin1Char('0'));
        Record(op, call);
        return true;
    }
    if (name == "chmod" || name == "fchmodat" || name == "fchmodat2") {
        // The "at" form has a descriptor in front, which shifts the rest: chmod(path, mode)
        // against fchmodat(descriptor, path, mode, flags).
        const bool at = name != "chmod";
        if (at && FlagNames(arg(3)).size() > 0 && arg(3) != "AT_SYMLINK_NOFOLLOW")
            return Fail(call,
                        QStringLiteral("the mode change flag %1 is not modelled").arg(Readable(arg(3))));
        const std::optional<Place> place = Resolve(at ? number(0) : kAtFdcwd, arg(at ? 1 : 0), call);
        return place && Chmod(call, *place, arg(at ? 2 : 1));
    }
    if (name == "rename" || name == "renameat" || name == "renameat2") {
        // rename has its paths at 0 and 1; the other two have a descriptor before each path, so
        // theirs are at 1 and 3. Only renameat2 has flags.
        const bool at = name != "rename";
        const std::optional<Place> from = Resolve(at ? number(0) : kAtFdcwd, arg(at ? 1 : 0), call);
        if (!from) return false;
        const std::optional<Place> to = Resolve(at ? number(2) : kAtFdcwd, arg(at ? 3 : 1), call);
        return to && Rename(call, *from, *to, name == "renameat2" ? arg(4) : QByteArray());
    }
    if (name == "link" || name == "linkat") {
        const bool at = name == "linkat";
        // Only the new name is resolved here. The source goes to Link undecoded, because it may be
        // an empty path that stands for a descriptor.
        const std::optional<Place> to = Resolve(at ? number(2) : kAtFdcwd, arg(at ? 3 : 1), call);
        return to && Link(call, at ? number(0) : kAtFdcwd, arg(at ? 1 : 0), *to, at ? arg(4) : QByteArray());
    }
    if (name == "unlink" || name == "unlinkat") {
        const bool at = name == "unlinkat";
        // The flag that unlinkat takes for this is AT_REMOVEDIR; the model holds files only.
        if (at && !FlagNames(arg(2)).empty())
            return Fail(call, QStringLiteral("removing a folder is not modelled"));
        const std::optional<Place> place = Resolve(at ? number(0) : kAtFdcwd, arg(at ? 1 : 0), call);
        if (!place) return false;
        if (place->what != Place::What::Entry)
            return Fail(call, QStringLiteral("a removal of something that is not a file of the folder"));
        FsOp op;
        // Removes the name only. The body stays in the file list, so numbers remain valid and a
        // descriptor that is still open can go on writing to it.
        op.kind = FsOp::Kind::Unlink;
        op.name = place->name;
        op.what = QStringLiteral("remove %1").arg(Readable(place->name));
        Record(op, call);
        return true;
    }
    if (name == "mmap") {
        const long long fd = number(4);
        // Anonymous memory has descriptor -1, and a private mapping does not write back to its
        // file.
        if (fd < 0 || !FlagNames(arg(3)).count("MAP_SHARED")) return true;
        const auto it = m_fds.find(fd);
        // Stores into such a mapping change the file without any system call, so the trace could
        // not show them.
        if (it != m_fds.end() && it->second->what == OpenFile::What::Entry && it->second->writable)
            return Fail(call, QStringLiteral("a shared mapping of a file of the folder is not modelled"));
        return true;
    }
    if (name == "ioctl") {
        const auto it = m_fds.find(number(0));
        // Some ioctls, FICLONE for one, change a file's content. On terminals and other
        // descriptors they are let through.
        if (it != m_fds.end() &&
            (it->second->what == OpenFile::What::Entry || it->second->what == OpenFile::What::Folder))
            return Fail(call, QStringLiteral("an ioctl on the folder or a file of it is not modelled"));
        return true;
    }
    // Nothing is recorded for these; the branch only checks where the change goes.
    if (attributes) {
        if (kAttributesByDescriptor.count(name)) {
            const auto file = Descriptor(call, arg(0));
            if (!file) return false;
            if (file->what == OpenFile::What::Outside)
                return Fail(call, QStringLiteral("a change to a file outside the folder"));
            return true;
        }
        const bool at = kAttributesByDirAndPath.count(name) > 0;
        if (at && arg(1) == "NULL") {  // futimens: the descriptor itself
            const auto file = Descriptor(call, arg(0));
            if (!file) return false;
            if (file->what == OpenFile::What::Outside)
                return Fail(call, QStringLiteral("a change to a file outside the folder"));
            return true;
        }
        const std::optional<Place> place = Resolve(at ? number(0) : kAtFdcwd, arg(at ? 1 : 0), call);
        if (!place) return false;
        if (place->what != Place::What::Entry && place->what != Place::What::Folder)
            return Fail(call, QStringLiteral("a change to a file outside the folder"));
        return true;
    }
    // Each name in the lists has a branch above, so this is reached when a name is added to
    // kModelled without code for it.
    return Fail(call, QStringLiteral("the call %1 is not modelled").arg(Readable(name)));
}

// Goes through the trace line by line and stops at the first line or call it cannot take. Blank
// lines are skipped. A call split by another thread is handled where it resumes, so operations are
// listed in the order in which the calls returned.
bool Recorder::Read(const QByteArray& trace, QString& error) {
    std::map<QByteArray, QByteArray> unfinished;  // by process id
    const QList<QByteArray> lines = trace.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.trimmed().isEmpty()) continue;
        const qsizetype space = line.indexOf(' ');
        const QByteArray pid = line.left(space);
        bool isNumber = false;
        pid.toLongLong(&isNumber);
        if (space <= 0 || !isNumber) {
            error = QStringLiteral("trace line %1 cannot be read: %2")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(line.left(120)));
            return false;
        }
        QByteArray text = line.mid(space + 1).trimmed();  // short process ids are padded
        // A call that another thread interrupted comes in two lines.
        static const QByteArray kUnfinished = " <unfinished ...>";
        if (text.endsWith(kUnfinished)) {
            // "write(5, "\x61", 1 <unfinished ...>" and later "<... write resumed>) = 1" join to
            // "write(5, "\x61", 1) = 1". A thread has one call in progress at a time, so one entry
            // per process id is enough.
            unfinished[pid] = text.chopped(kUnfinished.size());
            continue;
        }
        if (text.startsWith("<... ")) {
            const qsizetype resumed = text.indexOf(" resumed>");
            const auto it = unfinished.find(pid);
            if (resumed < 0 || it == unfinished.end()) {
                error = QStringLiteral("trace line %1 resumes a call that did not start").arg(i + 1);
                return false;
            }
            // 9 is the length of " resumed>"; what follows it continues the arguments exactly
            // where the first part broke off.
            text = it->second + text.mid(resumed + 9);
            // Entries still there after the last line belong to calls that never finished, which
            // the check after the loop relies on.
            unfinished.erase(it);
        }
        Call call;
        if (!ParseCall(text, i + 1, call)) {
            error = QStringLiteral("trace line %1 cannot be read: %2")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(text.left(120)));
            return false;
        }
        // Counts failed and harmless calls too, as well as the one that stops the recording.
        ++m_recording.calls;
        if (!Handle(call)) {
            error = m_error;
            return false;
        }
    }
    if (!unfinished.empty()) {
        error = QStringLiteral("the trace ends inside a call");
        return false;
    }
    if (!m_executed) {
        error = QStringLiteral("the trace does not show the program starting");
        return false;
    }
    return true;
}

}  // namespace

// Takes a snapshot of the folder, numbering files in the order in which they are first met. An
// empty folder gives an empty state and true. On false `state` may be partly filled.
bool ReadFolder(const QString& folder, FolderState& state, QString& error) {
    state = FolderState{};
    const QDir dir(folder);
    std::map<std::pair<dev_t, ino_t>, int> numbers;  // hard links share a number
    // Hidden and system entries are included so that nothing in the folder is passed over; sorting
    // by name keeps the numbering independent of the order in which the file system lists them.
    for (const QString& entry :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat info {};
        // lstat does not follow symbolic links, so a link is refused like a subfolder instead of
        // being read as the file it points to.
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
            error = QStringLiteral("%1 is not a regular file").arg(dir.filePath(entry));
            return false;
        }
        // Device and inode together identify a file; inode numbers repeat between file systems.
        const auto key = std::make_pair(info.st_dev, info.st_ino);
        auto found = numbers.find(key);
        if (found == numbers.end()) {
            QFile file(dir.filePath(entry));
            if (!file.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
                return false;
            }
            // Read once per inode, so a second hard link gets the same number and later changes
            // show under both names. The mask drops the type bits: 0100644 becomes 0644.
            state.files.push_back(FileBody{file.readAll(), static_cast<unsigned>(info.st_mode) & 07777});
            found = numbers.emplace(key, static_cast<int>(state.files.size()) - 1).first;
        }
        state.names[QFile::encodeName(entry)] = found->second;
    }
    return true;
}

// The folder as a reader would see it by name. A file without a name is left out, and one with two
// names appears twice, as two copies.
FolderFiles FilesOf(const FolderState& state) {
    FolderFiles files;
    for (const auto& [name, file] : state.names) files[name] = state.files[file];
    return files;
}

// Tells operations that make others durable from those that change something. A new kind of flush
// has to be added here; otherwise it counts as a change.
bool IsFlush(const FsOp& op) {
    switch (op.kind) {
    case FsOp::Kind::FlushFile:
    case FsOp::Kind::FlushData:
    case FsOp::Kind::FlushFolder:
    case FsOp::Kind::FlushAll: return true;
    default: return false;
    }
}

// Has to work when some of the earlier operations were left out, so a missing name is no error.
// File numbers must be valid in `state`, which holds for any state grown from the recording's
// start, since that lists every file the save creates.
void Apply(const FsOp& op, FolderState& state) {
    switch (op.kind) {
    case FsOp::Kind::Write: {
        QByteArray& data = state.files[op.file].data;
        const qint64 end = op.offset + op.bytes.size();
        // A write past the end fills the gap with zeros. If the first page of a new file is lost
        // and the second arrives, the file begins with 4096 zero bytes.
        if (data.size() < end) data.resize(end, '\0');
        std::copy(op.bytes.begin(), op.bytes.end(), data.begin() + op.offset);
        break;
    }
    case FsOp::Kind::Truncate: state.files[op.file].data.resize(op.size, '\0'); break;
    case FsOp::Kind::Chmod: state.files[op.file].mode = op.mode; break;
    // emplace leaves a name that exists as it is, just as a link does not replace one.
    case FsOp::Kind::Link: state.names.emplace(op.name, op.file); break;
    case FsOp::Kind::Rename: {
        const auto from = state.names.find(op.name);
        // The source may be missing because the operation that made it was left out; the target
        // then keeps its old file.
        if (from == state.names.end() || op.name == op.to) break;
        const int file = from->second;
        state.names.erase(from);
        // Replaces the target's entry if there is one. The file it pointed to stays in the list,
        // without this name.
        state.names[op.to] = file;
        break;
    }
    case FsOp::Kind::Unlink: state.names.erase(op.name); break;
    default: break;  // flushes change no content
    }
}

// The list ends in "--", so the caller appends the program and its arguments. The parser depends
// on these options: -f puts the process id in front, -xx gives the form that DecodeString reads,
// and signal=none keeps out lines that are not calls. A string longer than the -s limit is printed
// cut short, and the recorder refuses it where it needs the contents. The question marks let
// strace accept the names on systems without those calls.
QStringList StraceArguments(const QString& traceFile) {
    // Every call that takes a path or a descriptor, the flushes that take
    // neither, the mask that new files get and the calls that start threads
    // or processes; strings in hexadecimal, long enough for a whole settings
    // file, and signals and exit notes left out.
    return {QStringLiteral("-f"),
            QStringLiteral("-qq"),
            QStringLiteral("-e"),
            QStringLiteral("signal=none"),
            QStringLiteral("-e"),
            QStringLiteral("trace=%file,%desc,sync,umask,clone,clone3,?fork,?vfork"),
            QStringLiteral("-xx"),
            QStringLiteral("-s"),
            QStringLiteral("262144"),
            QStringLiteral("-o"),
            traceFile,
            QStringLiteral("--")};
}

// `workingFolder` and `umask` are those the traced process starts with, and `before` is the folder
// at that moment. On false `recording` keeps what was gathered up to the stop, so it is complete
// only after true.
bool RecordSave(const QByteArray& trace, const QString& folder, const QString& workingFolder, unsigned umask,
                const FolderState& before, SaveRecording& recording, QString& error) {
    Recorder recorder(folder, workingFolder, umask, before, recording);
    return recorder.Read(trace, error);
}

}  // namespace reliability
