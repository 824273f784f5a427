// What the commands of orvane-cli share: their streams, the usage error,
// loading and saving a settings file, and the batch reader.
#include "CliCommon.h"

#include "numtext.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace orvanecli {

namespace {
// Why the first write to standard output failed, kept for the message at
// the end: by then later calls have changed errno.
int g_outputErrno = 0;
}  // namespace

void Out(Streams& io, std::string_view text) {
    const bool wasGood = io.out.good();
    errno = 0;
    io.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (wasGood && !io.out && g_outputErrno == 0) g_outputErrno = errno;
}

int OutputErrno() { return g_outputErrno; }

void Err(Streams& io, std::string_view text) {
    io.err.write(text.data(), static_cast<std::streamsize>(text.size()));
    io.err.flush();
}

int UsageError(Streams& io, std::string_view reason, std::string_view command) {
    std::string message = "orvane-cli: ";
    message += reason;
    message += '\n';
    message += UsageText(command);
    message += "Try 'orvane-cli --help' for more information.\n";
    Err(io, message);
    return kExitUsage;
}

bool RefuseFolder(Streams& io, const QString& file) {
    if (!QFileInfo(file).isDir()) return false;
    Err(io, "orvane-cli: " + file.toStdString() + ": is a folder, not a file\n");
    return true;
}

bool Load(Streams& io, const QString& file, CQIVSettingHelper& setting) {
    if (RefuseFolder(io, file)) return false;
    const QByteArray path = QFile::encodeName(file);
    if (setting.LoadFrom(path.constData(), nullptr, CQIVSettingHelper::kLoadAlone) == 0) return true;
    Err(io, "orvane-cli: " + CQIVSettingHelper::LastError() + "\n");
    return false;
}

void NoteUnlistedRate(Streams& io, double mbps, const std::vector<double>& listed) {
    const std::string note = UnlistedRateNote("--rate", mbps, listed);
    if (!note.empty()) Err(io, "orvane-cli: note: " + note + "\n");
}

int Save(Streams& io, const QString& file, CQIVSettingHelper& setting) {
    if (setting.SaveTo(QFile::encodeName(file).constData()) == 0) return kExitOk;
    Err(io, "orvane-cli: " + CQIVSettingHelper::LastError() + "\n");
    return kExitSaveFailed;
}

int RunBatch(Streams& io, const BatchHandler& handle) {
    // Cases stream through: the input is read a block at a time and split
    // into lines in place, and the output lines gather in one buffer that is
    // written whenever it holds a block. A sweep of any length needs no more
    // memory than a block and its longest line.
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::string input(kBlock, '\0');
    std::size_t begin = 0;  // the first byte of the line being read
    std::size_t end = 0;    // the end of what was read
    std::size_t scan = 0;   // where to look for the line break
    bool atEnd = false;

    std::string out;
    out.reserve(2 * kBlock);
    std::string reason;
    bool allWellFormed = true;
    std::int32_t lineNumber = 0;
    const auto takeLine = [&](std::string_view line) {
        if (lineNumber < INT32_MAX) ++lineNumber;
        switch (handle(line, out, reason)) {
        case BatchLine::Skip:
            break;
        case BatchLine::Malformed:
            allWellFormed = false;
            out += "error,line ";
            numtext::AppendInt(out, lineNumber);
            out += ": ";
            out += reason;
            out += '\n';
            reason.clear();
            break;
        case BatchLine::Case:
            out += '\n';
            break;
        }
        if (out.size() >= kBlock) {
            Out(io, out);
            out.clear();
        }
    };

    while (true) {
        const void* lineBreak = std::memchr(input.data() + scan, '\n', end - scan);
        if (lineBreak != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(lineBreak) - input.data());
            takeLine(std::string_view(input.data() + begin, at - begin));
            begin = scan = at + 1;
            continue;
        }
        if (atEnd) {
            // The last line without a line break counts too, unless reading
            // failed within it.
            if (begin < end && !io.in.bad()) takeLine(std::string_view(input.data() + begin, end - begin));
            break;
        }
        // Keep the unfinished line at the front and fill the rest; a line as
        // long as the buffer makes it grow.
        if (begin > 0) {
            std::memmove(input.data(), input.data() + begin, end - begin);
            end -= begin;
            begin = 0;
        }
        if (end == input.size()) input.resize(input.size() * 2);
        scan = end;
        io.in.read(input.data() + end, static_cast<std::streamsize>(input.size() - end));
        end += static_cast<std::size_t>(io.in.gcount());
        atEnd = !io.in;
    }
    Out(io, out);
    if (io.in.bad()) {
        Err(io, "orvane-cli: cannot read standard input\n");
        return kExitIoError;
    }
    return allWellFormed ? kExitOk : kExitBadBatch;
}

}  // namespace orvanecli
