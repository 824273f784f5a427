#include "ReceiverChoice.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

const QString kSettingKey = QStringLiteral("receiver");

QString EntryText(const qiv::RegisteredProfile& registered) {
    QString text = QString::fromStdString(registered.profile.name) + QStringLiteral(" (") +
                   QString::fromStdString(registered.profile.id) + QLatin1Char(')');
    if (registered.origin != qiv::ProfileOrigin::BuiltIn) text += QStringLiteral(" (yours)");
    return text;
}

}  // namespace

const QString ReceiverChoice::kNoneText = QStringLiteral("(none)");

std::optional<QString> ReceiverChoice::SettingsPath() {
    const std::optional<std::filesystem::path> folder = qiv::UserReceiverFolder();
    if (!folder) return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString((folder->parent_path() / "orvane.conf").string()));
}

ReceiverChoice ReceiverChoice::Load() { return ReceiverChoice(qiv::ReceiverRegistry::Load(), SettingsPath()); }

ReceiverChoice::ReceiverChoice(qiv::ReceiverRegistry registry, std::optional<QString> settingsPath)
    : m_registry(std::move(registry)), m_settingsPath(std::move(settingsPath)) {
    for (const qiv::RegisteredProfile& registered : m_registry.Profiles()) m_sorted.push_back(&registered);
    // By name as a person reads it; the id keeps two of one name apart.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const auto* a, const auto* b) {
        const int byName = QString::fromStdString(a->profile.name)
                               .compare(QString::fromStdString(b->profile.name), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a->profile.id < b->profile.id;
    });
    m_entries << kNoneText;
    for (const qiv::RegisteredProfile* registered : m_sorted) m_entries << EntryText(*registered);

    if (!m_settingsPath) return;
    const QSettings settings(*m_settingsPath, QSettings::IniFormat);
    const QString id = settings.value(kSettingKey).toString();
    if (id.isEmpty()) return;
    for (std::size_t i = 0; i < m_sorted.size(); ++i)
        if (QString::fromStdString(m_sorted[i]->profile.id) == id) m_nIndex = static_cast<int>(i) + 1;
    if (m_nIndex == 0) m_strMissingId = id;
}

const qiv::RegisteredProfile* ReceiverChoice::Chosen() const {
    return m_nIndex > 0 ? m_sorted[static_cast<std::size_t>(m_nIndex - 1)] : nullptr;
}

const qiv::ReceiverProfile* ReceiverChoice::Profile() const {
    const qiv::RegisteredProfile* chosen = Chosen();
    return chosen ? &chosen->profile : nullptr;
}

bool ReceiverChoice::Choose(int index) {
    if (index < 0 || index >= m_entries.size()) return false;
    m_nIndex = index;
    m_strMissingId.clear();
    m_strWriteError.clear();
    if (!m_settingsPath) return true;
    // QSettings makes the folder when it writes; a file it cannot write
    // shows only in its status.
    QSettings settings(*m_settingsPath, QSettings::IniFormat);
    if (const qiv::RegisteredProfile* chosen = Chosen())
        settings.setValue(kSettingKey, QString::fromStdString(chosen->profile.id));
    else
        settings.remove(kSettingKey);
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    m_strWriteError = QStringLiteral("Note: the receiver chosen could not be kept for the next start (%1 cannot be written)")
                          .arg(QDir::toNativeSeparators(*m_settingsPath));
    return false;
}

QStringList ReceiverChoice::Notes() const {
    QStringList notes;
    if (!m_strMissingId.isEmpty())
        notes << QStringLiteral("Note: the receiver chosen last time, %1, did not load; none is chosen").arg(m_strMissingId);
    QStringList notLoaded;
    for (const qiv::ProfileError& error : m_registry.NotLoaded())
        notLoaded << QString::fromStdString(qiv::FormatProfileError(error));
    if (!notLoaded.isEmpty())
        notes << (notLoaded.size() == 1 ? QStringLiteral("Not loaded: ") : QStringLiteral("Not loaded (%1 files): ").arg(notLoaded.size())) +
                     notLoaded.join(QStringLiteral("; "));
    if (!m_strWriteError.isEmpty()) notes << m_strWriteError;
    return notes;
}
