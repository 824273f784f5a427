// Files, folders and records as the tests look at them.
#pragma once

#include "ExampleRecords.h"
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

// XDG_CONFIG_HOME set to a fresh temporary folder for the object's
// lifetime, and put back as it was afterwards: the user's receiver folder and
// Qt's settings file orvane.conf are this folder's.
class ConfigHome {
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    // $XDG_CONFIG_HOME/Orvane/orvane.conf and $XDG_CONFIG_HOME/Orvane/receivers.
    QString Conf() const;
    QString Receivers() const;
    // Writes a profile file into the receiver folder (made when missing).
    bool WriteProfile(const QString& name, const QByteArray& text) const;
    // Keeps `id` as the receiver chosen, as the settings page would.
    void Choose(const QString& id) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_bHadOld;
};

}  // namespace testsupport
