// The file-system operations of one save, read from a system-call trace of
// the saving process, and the folder they act on.
//
// The saving program runs under strace with StraceArguments(); RecordSave
// turns the log into the operations on one folder that decide what a power
// cut can leave there: writes, truncations, mode changes, new names, renames,
// removals and flushes. Every call in the log is either modelled, known to
// change no file, or refused: the recorder never skips a call it does not
// know, and it refuses any change to a file outside the folder, so that a
// later change to saving cannot slip past the power-cut test unseen.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace reliability {

// A file's content and permission bits.
struct FileBody {
    QByteArray data;
    unsigned mode = 0;
    bool operator==(const FileBody&) const = default;
};

// A folder as far as a save can change it: its names and the files they name.
// Files are numbered by their place in `files`; two names of one file share
// the number, and a file may have no name (an unnamed temporary file).
struct FolderState {
    std::map<QByteArray, int> names;
    std::vector<FileBody> files;
};

// The folder's names with the files they name.
using FolderFiles = std::map<QByteArray, FileBody>;

// Reads the regular files of a folder; anything else in it (a subfolder, a
// symbolic link) is refused with a message, as the save's model has no place
// for it.
bool ReadFolder(const QString& folder, FolderState& state, QString& error);
FolderFiles FilesOf(const FolderState& state);

struct FsOp {
    enum class Kind {
        Write,        // `bytes` at `offset` of `file`, within one page
        Truncate,     // `file` to `size` bytes
        Chmod,        // `file`'s permission bits to `mode`
        Link,         // `name` now names `file` (a created file gets its name this way)
        Rename,       // `name` is renamed to `to`, replacing what `to` named
        Unlink,       // `name` is removed
        FlushFile,    // fsync: `file`'s data, size and mode are on the disk
        FlushData,    // fdatasync: `file`'s data and size are on the disk
        FlushFolder,  // fsync of the folder: its names are on the disk
        FlushAll,     // sync: everything is on the disk
    };
    Kind kind = Kind::Write;
    int file = -1;
    QByteArray name;
    QByteArray to;
    qint64 offset = 0;
    QByteArray bytes;
    qint64 size = 0;
    unsigned mode = 0;
    int line = 0;  // the trace line it came from
    QString what;  // readable, with the names as they were then
};

bool IsFlush(const FsOp& op);

// Applies one operation to a folder's state. An operation that cannot apply
// to this state (a rename whose source is not there, a new name that is
// taken) changes nothing: on the disk it could not have happened either.
void Apply(const FsOp& op, FolderState& state);

struct SaveRecording {
    // The folder before the save, with every file the save creates already
    // numbered (empty, with its creation mode, and nameless).
    FolderState start;
    std::vector<FsOp> ops;
    int calls = 0;  // system calls read from the trace
};

// strace's options for a trace that RecordSave reads, written to `traceFile`;
// the program and its arguments follow.
QStringList StraceArguments(const QString& traceFile);

// Reads the log of one traced run. `folder` is the absolute, symlink-free
// path of the folder the save writes to, `workingFolder` the run's working
// folder and `umask` the file-creation mask the program started with;
// `before` is the folder as it was before the run. On a call that is not
// modelled, a change outside the folder or a log it cannot read, returns
// false with a message naming the trace line.
bool RecordSave(const QByteArray& trace, const QString& folder, const QString& workingFolder, unsigned umask,
                const FolderState& before, SaveRecording& recording, QString& error);

}  // namespace reliability
