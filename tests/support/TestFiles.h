// Files, folders and records as the tests look at them.
#pragma once

#include "QIVSettingHelper.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>

namespace testsupport {

// The path in the 8-bit form the settings library takes.
QByteArray Name(const QString& path);

// The whole file, or "<cannot read>".
QByteArray ReadAll(const QString& path);
// Replaces the file's content; false when that fails.
bool WriteFile(const QString& path, const QByteArray& bytes);
// Everything in a folder, hidden names included (temporary files show up
// here), sorted by name.
QStringList FolderEntries(const QString& folder);

// The record's 384 bytes, library-owned ones included.
QByteArray Bytes(const sQIVSettingInfo2& record);
// The record as the library writes it to a file.
QByteArray Formatted(const sQIVSettingInfo2& record);

// The bundled example file's values: 1920 x 1080 YUV at 30 fps on a 148.5 MHz
// PCLK, 4 lanes at 800 Mbps with continuous clock, as the easy timing
// generator makes it.
inline void SetExample(sQIVSettingInfo2& r) {
    r.nActiveWidth = 960;
    r.nActiveHeight = 1080;
    r.nVSSP = 45;
    r.nVSPP = 4949954;
    r.nHSSP = 1945;
    r.nHSPP = 4500;
    r.nHSIP = 64;
    r.nHSPR = 1080;
    r.nDESP = 2009;
    r.nDEPP = 960;
    r.nDEIP = 3604;
    r.nDEPR = 1080;
    r.nFrameWidth = 4564;
    r.nFrameHeight = 4949999;
    r.dPclkMHz = 148.5;
    r.nPixelFormat = 0;
    r.nBusBits = 16;
    r.nWordBits = 32;
    r.nLaneIndex = 3;
    r.dDataRateMbps = 800;
    r.bContinuousClock = 1;
}

// A record (or settings object) that no load produces: every byte,
// library-owned ones too, is 0xA5.
template <typename Record = sQIVSettingInfo2>
Record Marked() {
    Record record;
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
    return record;
}

// A settings file in its own temporary folder, written by the library from
// the constructor's values changed by `edit`. `local` is the path as start-up
// hands it to the main dialog.
class SettingsFile {
public:
    explicit SettingsFile(const std::function<void(sQIVSettingInfo2&)>& edit = {});
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    bool Written() const { return m_bWritten; }
    QByteArray Bytes() const { return ReadAll(path); }
    QString Folder() const { return m_dir.path(); }

    QString path;
    std::string local;

private:
    QTemporaryDir m_dir;
    bool m_bWritten = false;
};

}  // namespace testsupport
