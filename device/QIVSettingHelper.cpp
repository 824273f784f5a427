#include "QIVSettingHelper.h"

#include "TimingModel.h"

#include "numtext.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ---------------------------------------------------------------------------
// The settings file's fields (SettingFields.h): one table for the first
// values, reading, writing and checking.

using qiv::FieldType;
using Field = qiv::SettingField;
constexpr auto& kFields = qiv::kSettingFields;
constexpr std::size_t kFieldCount = std::size(kFields);

// The first values describe one consistent frame.
constexpr sQIVSettingInfo2 kInitial = qiv::InitialSettings();
static_assert(kInitial.nFrameWidth == kInitial.nHSIP + kInitial.nHSPP);
static_assert(kInitial.nFrameHeight == kInitial.nVSSP + kInitial.nVSPP);
static_assert(kInitial.nActiveWidth == kInitial.nDEPP && kInitial.nActiveHeight == kInitial.nDEPR);

// The device's selectable clocks, in the order the lists show them.
const std::vector<double> kPclkFreqMHz = {25.175, 27.0, 54.0, 74.25, 108.0, 148.5, 165.0, 297.0};
const std::vector<double> kTxClockFreqMbps = {400.0, 600.0, 800.0, 1000.0, 1200.0, 1500.0, 2000.0, 2500.0};

// What the library keeps for the whole process rather than in an object: the
// calls that read it (LastError, the clock enumerations) are static, so no
// object is at hand to hold it. One instance, built on first use; like those
// static calls it is meant for one thread, the dialog's.
struct LibraryState {
    // The message of the last failed load or save.
    std::string lastError;
    // The clock lists in use: the built-in ones unless a device model
    // replaced them (SetDeviceClocks).
    std::vector<double> pclkFreqMHz = kPclkFreqMHz;
    std::vector<double> txClockFreqMbps = kTxClockFreqMbps;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

int EnumList(const std::vector<double>& list, int index, double* value) {
    if (value == nullptr || index < 0 || static_cast<std::size_t>(index) >= list.size()) return 1;
    *value = list[static_cast<std::size_t>(index)];
    return 0;
}

// ---------------------------------------------------------------------------
// Text helpers. The format's names are ASCII, so case is folded on ASCII only.

using numtext::EqualsIgnoreCase;
using numtext::IsDecimalInteger;

std::string_view Trim(std::string_view s) { return numtext::TrimBlanks(s); }

using numtext::Quoted;

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; continue; }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }
        else return false;
        if (s.size() - i < length) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Splits the text into lines at LF, CRLF or a lone CR, each one line break:
// a file whose line breaks an old tool turned into CRs must not read as one
// long line (which, starting with the comment every saved file starts with,
// would hide every value). Numbers lines from 1.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(std::string_view& line) {
        if (m_pos >= m_text.size()) return false;
        std::size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string_view::npos) end = m_text.size();
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        if (end < m_text.size() && m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
        ++m_nLine;
        return true;
    }

    int LineNumber() const { return m_nLine; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_nLine = 0;
};

std::string_view WithoutBom(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    return text;
}

std::string AtLine(std::string_view name, int line, std::string_view reason) {
    return std::string(name) + ", line " + numtext::FormatInt(line) + ": " + std::string(reason);
}

struct NewerFormat {
    int line;
    std::int32_t version;
};

// A Format newer than ours is reported as such even when the newer file holds
// sections or lines that this version would refuse before reaching Format.
std::optional<NewerFormat> FindNewerFormat(std::string_view text) {
    LineReader reader(text);
    std::string_view line;
    bool inFileSection = false;
    while (reader.Next(line)) {
        line = Trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inFileSection = EqualsIgnoreCase(Trim(line.substr(1, line.size() - 2)), "File");
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inFileSection || eq == std::string_view::npos) continue;
        if (!EqualsIgnoreCase(Trim(line.substr(0, eq)), "Format")) continue;
        const auto version = numtext::ParseInt32(Trim(line.substr(eq + 1)));
        if (version && *version > CQIVSettingHelper::kFormatVersion)
            return NewerFormat{reader.LineNumber(), *version};
        return std::nullopt;
    }
    return std::nullopt;
}

std::string NewerFormatReason(std::int32_t version) {
    return "format " + numtext::FormatInt(version) + ": written by a newer version of Orvane";
}

const Field* FindField(std::string_view section, std::string_view key) {
    for (const Field& field : kFields)
        if (field.section == section && EqualsIgnoreCase(field.key, key)) return &field;
    return nullptr;
}

// The canonical spelling of a section name, or empty when there is none.
std::string_view FindSection(std::string_view name) {
    for (const Field& field : kFields)
        if (EqualsIgnoreCase(field.section, name)) return field.section;
    return {};
}

// Applies `value` to `record`; on failure the reason, and `record` untouched.
std::optional<std::string> ApplyValue(const Field& field, std::string_view value,
                                      sQIVSettingInfo2& record) {
    // The message prefix is built only on the error paths: loads are mostly
    // successful and this is the parser's inner loop.
    const auto label = [&] { return std::string(field.key) + " = " + Quoted(value); };
    switch (field.type) {
    case FieldType::Format: {
        const auto version = numtext::ParseInt32(value);
        if (!version) return label() + ": not a format number";
        if (*version > CQIVSettingHelper::kFormatVersion) return NewerFormatReason(*version);
        if (*version != CQIVSettingHelper::kFormatVersion)
            return "format " + numtext::FormatInt(*version) + " is not a known settings format";
        return std::nullopt;
    }
    case FieldType::Int: {
        const auto number = numtext::ParseInt32(value);
        if (!number) {
            return IsDecimalInteger(value) ? label() + ": does not fit in 32 bits"
                                           : label() + ": not a decimal integer";
        }
        record.*field.pInt = *number;
        return std::nullopt;
    }
    case FieldType::Real: {
        const auto number = numtext::ParseFiniteDouble(value);
        if (!number) return label() + ": not a finite decimal number";
        record.*field.pReal = *number;
        return std::nullopt;
    }
    }
    return label() + ": unsupported field";
}

// The first real field that would not read back, or null.
const Field* FindNonFiniteReal(const sQIVSettingInfo2& info) {
    for (const Field& field : kFields)
        if (field.type == FieldType::Real && !std::isfinite(info.*field.pReal)) return &field;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Files.

std::string ToUtf8(const QString& s) { return s.toStdString(); }

std::string ErrnoText(int error) { return std::strerror(error); }

bool ReadSettingsFile(const char* path, QByteArray& bytes, std::string& error) {
    const QString fileName = QFile::decodeName(path);
    const QFileInfo info(fileName);
    if (info.isDir()) {
        error = "Cannot read " + std::string(path) + ": Is a directory";
        return false;
    }
    // A device or a pipe could block the start-up or never end.
    if (info.exists() && !info.isFile()) {
        error = "Cannot read " + std::string(path) + ": Not a regular file";
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Cannot read " + std::string(path) + ": " + ToUtf8(file.errorString());
        return false;
    }
    // One byte more than allowed tells a file at the limit from one above it.
    bytes = file.read(static_cast<qint64>(CQIVSettingHelper::kMaxFileBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        error = "Cannot read " + std::string(path) + ": " + ToUtf8(file.errorString());
        return false;
    }
    return true;
}

bool LoadFile(const char* path, sQIVSettingInfo2& record, std::string& error) {
    if (path == nullptr) {
        error = "Cannot read the settings: no file name";
        return false;
    }
    QByteArray bytes;
    if (!ReadSettingsFile(path, bytes, error)) return false;
    return CQIVSettingHelper::ParseSettings(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), path, record,
        error);
}

// Follows a chain of symbolic links to the file that a save replaces, so that
// the link stays a link. A dangling link names the file the save creates.
std::optional<QString> ResolveSymlinks(const QString& fileName) {
    constexpr int kMaxLinks = 40;  // as the kernel's ELOOP limit
    QFileInfo info(fileName);
    for (int i = 0; i < kMaxLinks; ++i) {
        if (!info.isSymLink()) return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return std::nullopt;
}

// After the rename the new directory entry is durable only once the folder is
// flushed; QSaveFile does not do that.
std::optional<std::string> FlushFolder(const QString& folder) {
#ifndef _WIN32
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoText(errno);
    std::optional<std::string> failure;
    // Some file systems cannot flush a folder (EINVAL); nothing is lost there.
    if (::fsync(fd) != 0 && errno != EINVAL) failure = ErrnoText(errno);
    ::close(fd);
    return failure;
#else
    (void)folder;
    return std::nullopt;
#endif
}

#ifndef _WIN32
// The mode bits and owner of the file that a save replaces.
struct Ownership {
    mode_t mode;  // permission bits with set-user-ID, set-group-ID and sticky
    uid_t uid;
    gid_t gid;
};

std::optional<Ownership> ExistingOwnership(const QString& target) {
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Ownership{static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// QSaveFile copies only the read, write and execute bits it can express, and
// gives the owner the write bit whenever the saving user may write the file
// (root always may). The new file takes the previous file's bits as they were
// instead, and its owner and group where the saving user may set them (root
// may; others keep at least a group they belong to). The owner first: a
// change of owner clears the set-ID bits.
std::optional<std::string> KeepOwnership(int fd, const Ownership& previous) {
    if (::fchown(fd, previous.uid, previous.gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), previous.gid);
    if (::fchmod(fd, previous.mode) != 0) return ErrnoText(errno);
    return std::nullopt;
}
#else
struct Ownership {};
std::optional<Ownership> ExistingOwnership(const QString&) { return std::nullopt; }
#endif

// Why a file cannot be created in the folder of `target`, or nothing when
// the folder itself is not the reason.
std::optional<std::string> FolderRefusal(const QString& target) {
#ifndef _WIN32
    const QFileInfo info(target);
    if (info.exists() && (!info.isFile() || !info.isWritable())) return std::nullopt;
    const QString folder = info.path();
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    int error = 0;
    if (::stat(name.constData(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        error = errno;
    else
        return std::nullopt;
    return "cannot create a file in " + ToUtf8(folder) + (folder.endsWith(QLatin1Char('/')) ? "" : "/") + ": " +
           ErrnoText(error);
#else
    (void)target;
    return std::nullopt;
#endif
}

// Writes `text`, gives the file the previous file's mode bits and owner (after
// the writes: a write by a user other than root clears the set-ID bits), and
// flushes it.
bool WriteAll(QSaveFile& file, const std::string& text, const std::optional<Ownership>& previous,
              std::string& reason) {
    const char* data = text.data();
    qint64 left = static_cast<qint64>(text.size());
    // A short write (disk full, file size limit) is followed by one that fails
    // and says why.
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            reason = ToUtf8(file.errorString());
            return false;
        }
        data += written;
        left -= written;
    }
#ifndef _WIN32
    if (previous) {
        if (const auto failure = KeepOwnership(file.handle(), *previous)) {
            reason = "cannot keep the permission bits: " + *failure;
            return false;
        }
    }
    // QSaveFile::commit flushes too but ignores a failure; a file that did not
    // reach the disk must not replace the previous one.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        reason = ErrnoText(errno);
        return false;
    }
#else
    (void)previous;
#endif
    return true;
}

bool SaveFile(const char* path, const sQIVSettingInfo2& info, std::string& error) {
    if (path == nullptr || *path == '\0') {
        error = "Cannot write the settings: no file name";
        return false;
    }
    const std::string cannot = "Cannot write " + std::string(path) + ": ";
    if (const Field* field = FindNonFiniteReal(info)) {
        error = cannot + std::string(field->key) + " is not a finite number";
        return false;
    }
    const std::optional<QString> target = ResolveSymlinks(QFile::decodeName(path));
    if (!target) {
        error = cannot + ErrnoText(ELOOP);
        return false;
    }

    const std::optional<Ownership> previous = ExistingOwnership(*target);
    QSaveFile file(*target);
    // Unbuffered: every write reaches the file engine at once, so a failure is
    // seen by write() and makes commit() discard the temporary file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = cannot + FolderRefusal(*target).value_or(ToUtf8(file.errorString()));
        return false;
    }
    std::string reason;
    if (!WriteAll(file, CQIVSettingHelper::FormatSettings(info), previous, reason)) {
        error = cannot + reason;
        file.cancelWriting();  // the destructor removes the temporary file
        return false;
    }
    if (!file.commit()) {
        error = cannot + ToUtf8(file.errorString());
        return false;
    }
    if (const auto failure = FlushFolder(QFileInfo(*target).absolutePath())) {
        error = "Wrote " + std::string(path) + " but could not flush its folder: " + *failure;
        return false;
    }
    return true;
}

}  // namespace

CQIVSettingHelper::CQIVSettingHelper() : sQIVSettingInfo2(kInitial) {}

int CQIVSettingHelper::LoadFrom(const char* path, const char* fallback, int mode) {
    sQIVSettingInfo2 record{};
    std::string error;
    if (LoadFile(path, record, error)) {
        static_cast<sQIVSettingInfo2&>(*this) = record;
        return 0;
    }
    if (mode == kLoadWithFallback && fallback != nullptr) {
        std::string fallbackError;
        if (LoadFile(fallback, record, fallbackError)) {
            static_cast<sQIVSettingInfo2&>(*this) = record;
            return 0;
        }
        error += '\n' + fallbackError;
    }
    State().lastError = error;
    return 1;
}

int CQIVSettingHelper::SaveTo(const char* path) const {
    std::string error;
    if (SaveFile(path, *this, error)) return 0;
    State().lastError = error;
    return 1;
}

int CQIVSettingHelper::EnumPclkFreq(const char* /*path*/, int index, double* value, int /*flags*/) {
    return EnumList(State().pclkFreqMHz, index, value);
}

int CQIVSettingHelper::EnumTxClockFreq(const char* /*path*/, int index, double* value) {
    return EnumList(State().txClockFreqMbps, index, value);
}

std::vector<double> CQIVSettingHelper::PclkFreqList() { return State().pclkFreqMHz; }

std::vector<double> CQIVSettingHelper::TxClockFreqList() { return State().txClockFreqMbps; }

qiv::DeviceClocks CQIVSettingHelper::Clocks() { return {State().pclkFreqMHz, State().txClockFreqMbps}; }

void CQIVSettingHelper::SetDeviceClocks(std::vector<double> pclkMHz, std::vector<double> dataRatesMbps) {
    State().pclkFreqMHz = std::move(pclkMHz);
    State().txClockFreqMbps = std::move(dataRatesMbps);
}

void CQIVSettingHelper::ResetDeviceClocks() {
    State().pclkFreqMHz = kPclkFreqMHz;
    State().txClockFreqMbps = kTxClockFreqMbps;
}

double CQIVSettingHelper::CalculateFPS(const sQIVSettingInfo2* info) {
    return info == nullptr ? 0.0 : qiv::DeviceFrameRate(*info);
}

std::string CQIVSettingHelper::LastError() { return State().lastError; }

bool CQIVSettingHelper::ParseSettings(std::string_view text, std::string_view name,
                                      sQIVSettingInfo2& out, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = std::string(name) + ": larger than " + numtext::FormatInt(static_cast<std::int32_t>(kMaxFileBytes)) + " bytes";
        return false;
    }
    text = WithoutBom(text);
    if (const auto newer = FindNewerFormat(text)) {
        error = AtLine(name, newer->line, NewerFormatReason(newer->version));
        return false;
    }

    sQIVSettingInfo2 record = CQIVSettingHelper();
    std::array<int, kFieldCount> seenOnLine{};  // 0: not yet given
    bool anyKey = false;
    std::string_view section;                  // canonical name; empty before the first
    LineReader reader(text);
    std::string_view raw;
    while (reader.Next(raw)) {
        const int lineNo = reader.LineNumber();
        auto refuse = [&](std::string_view reason) {
            error = AtLine(name, lineNo, reason);
            return false;
        };
        if (raw.find('\0') != std::string_view::npos) return refuse("NUL byte");
        if (!IsValidUtf8(raw)) return refuse("invalid UTF-8");

        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            const std::string_view inner =
                line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string_view{};
            if (inner.empty() || inner.find_first_of("[]") != std::string_view::npos)
                return refuse("not a section, a comment or key = value: " + Quoted(line));
            section = FindSection(inner);
            if (section.empty()) return refuse("unknown section [" + std::string(inner) + "]");
            continue;
        }

        const std::size_t eq = line.find('=');
        const std::string_view key = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, eq));
        if (key.empty()) return refuse("not a section, a comment or key = value: " + Quoted(line));
        if (section.empty()) return refuse("key " + Quoted(key) + " before any section");
        const Field* field = FindField(section, key);
        if (field == nullptr)
            return refuse("unknown key " + Quoted(key) + " in [" + std::string(section) + "]");
        int& firstLine = seenOnLine[static_cast<std::size_t>(field - kFields)];
        if (firstLine != 0) {
            return refuse("key " + std::string(field->key) + " given twice (first on line " +
                          numtext::FormatInt(firstLine) + ")");
        }
        firstLine = lineNo;
        anyKey = true;
        if (const auto reason = ApplyValue(*field, Trim(line.substr(eq + 1)), record))
            return refuse(*reason);
    }
    // An empty file (one truncated, or made with touch) would otherwise read
    // as every built-in value, shown as if they were the file's and written
    // over it by the next save.
    if (!anyKey) {
        error = std::string(name) + ": holds no settings (no key = value line)";
        return false;
    }
    out = record;
    return true;
}

std::string CQIVSettingHelper::FormatSettings(const sQIVSettingInfo2& info) {
    std::string text = "; Orvane settings\n";
    std::string_view section;
    for (const Field& field : kFields) {
        if (field.section != section) {
            if (!section.empty()) text += '\n';
            section = field.section;
            text += '[';
            text += section;
            text += "]\n";
        }
        text += field.key;
        text += " = ";
        switch (field.type) {
        case FieldType::Format: text += numtext::FormatInt(field.defaultInt); break;
        case FieldType::Int: text += numtext::FormatInt(info.*field.pInt); break;
        case FieldType::Real: text += numtext::FormatShortest(info.*field.pReal); break;
        }
        text += '\n';
    }
    return text;
}
