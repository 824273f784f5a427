#include "TestFiles.h"

#include "QIVSettingHelper.h"

#include <QDir>
#include <QFile>
#include <QSettings>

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

ConfigHome::ConfigHome()
    : m_old(qgetenv("XDG_CONFIG_HOME")), m_bHadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

ConfigHome::~ConfigHome() {
    if (m_bHadOld)
        qputenv("XDG_CONFIG_HOME", m_old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString ConfigHome::Conf() const { return m_dir.filePath(QStringLiteral("Orvane/orvane.conf")); }

QString ConfigHome::Receivers() const { return m_dir.filePath(QStringLiteral("Orvane/receivers")); }

bool ConfigHome::WriteProfile(const QString& name, const QByteArray& text) const {
    return QDir().mkpath(Receivers()) && WriteFile(QDir(Receivers()).filePath(name), text);
}

void ConfigHome::Choose(const QString& id) const {
    QSettings settings(Conf(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("receiver"), id);
}

}  // namespace testsupport
