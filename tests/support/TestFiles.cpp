#include "TestFiles.h"

#include "QIVSettingHelper.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QByteArray Name(const QString& path) { return QFile::encodeName(path); }

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<cannot read>");
    return file.readAll();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray Bytes(const sQIVSettingInfo2& record) {
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

QByteArray Formatted(const sQIVSettingInfo2& record) {
    return QByteArray::fromStdString(CQIVSettingHelper::FormatSettings(record));
}

SettingsFile::SettingsFile(const std::function<void(sQIVSettingInfo2&)>& edit) {
    path = m_dir.filePath(QStringLiteral("settings.qiv"));
    local = Name(path).toStdString();
    CQIVSettingHelper setting;
    if (edit) edit(setting);
    m_bWritten = setting.SaveTo(local.c_str()) == 0;
}

}  // namespace testsupport
