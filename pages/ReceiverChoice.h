// The operator's receiver: the profiles the registry loaded, as the settings
// page's "Receiver" list shows them, and the one the operator chose.
//
// The choice is the operator's, not the settings file's: it is kept as the
// profile's id under the key "receiver" of Qt's settings file
// orvane.conf, in the folder that holds the user's receiver folder
// ($XDG_CONFIG_HOME/Orvane, or ~/.config/Orvane; see ReceiverRegistry.h), and
// never reaches the settings file. "(none)" removes the key.
//
// A remembered id that no longer loads (its file removed or broken) chooses
// "(none)" and says so in Notes(); the remembered id is kept until the
// operator picks another entry, so that a mended file is chosen again.
#pragma once

#include "ReceiverRegistry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ReceiverChoice {
public:
    // The list's first entry: no receiver, only the link is checked.
    static const QString kNoneText;

    // Qt's settings file that keeps the choice, for this process's
    // environment; absent when there is no user folder at all.
    static std::optional<QString> SettingsPath();

    // The registry of this process's environment and the choice kept in
    // SettingsPath().
    static ReceiverChoice Load();

    // The given registry and settings file (none: the choice is not kept).
    ReceiverChoice(qiv::ReceiverRegistry registry, std::optional<QString> settingsPath);

    // "(none)", then "Name (id)" for every profile sorted by name, the
    // user's own followed by " (yours)".
    const QStringList& Entries() const { return m_entries; }
    // The chosen entry of Entries(); 0 for none.
    int Index() const { return m_nIndex; }
    // The chosen profile; null for none.
    const qiv::RegisteredProfile* Chosen() const;
    const qiv::ReceiverProfile* Profile() const;

    // The operator's pick of entry `index` (0 for none), kept in the settings
    // file at once. An index outside the list changes nothing. False when the
    // choice could not be written (Notes() then says so).
    bool Choose(int index);

    // What the list has to say, one line each: a remembered receiver that did
    // not load, the user's profile files that did not load (one line naming
    // each file and its reason), a choice that could not be kept. Empty when
    // nothing.
    QStringList Notes() const;

    const qiv::ReceiverRegistry& Registry() const { return m_registry; }

private:
    qiv::ReceiverRegistry m_registry;
    std::optional<QString> m_settingsPath;
    // The registry's profiles in list order (entry i + 1 is m_sorted[i]).
    std::vector<const qiv::RegisteredProfile*> m_sorted;
    QStringList m_entries;
    int m_nIndex = 0;
    // The remembered id that did not load; empty when none.
    QString m_strMissingId;
    QString m_strWriteError;
};
