#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// Tells its listeners which setting changed: its key, or none when the settings were opened anew and
// every value may have changed. Listeners may come and go during an announcement.
class SettingsAnnouncer {
public:
    using Listener = std::function<void(const std::optional<QString>& key)>;

    SettingsAnnouncer();
    Subscription listen(Listener listener);
    void announce(const std::optional<QString>& key) const;

private:
    struct Listeners {
        quint64 next = 0;
        std::map<quint64, std::shared_ptr<const Listener>> byId;
    };
    std::shared_ptr<Listeners> m_listeners;
};

// How often each setting has changed since the container first read it.
struct SettingsRevisions {
    quint64 reopened = 0;
    QHash<QString, quint64> written;

    // Moves whenever the setting changes.
    quint64 of(const QString& key) const { return reopened + written.value(key); }
};

// Follows the announcements of LocalStorage while its container lives.
class SettingsChangesNotifier : public Notifier<SettingsRevisions> {
public:
    SettingsChangesNotifier();
    void dispose() override;

private:
    Subscription m_announcements;
};

extern const Provider<std::shared_ptr<SettingsChangesNotifier>> settingsChangesProvider;

// Computes the provider of `ref` anew whenever the setting with this key changes.
void followSetting(Ref& ref, const QString& key);

// followSettings(ref, settings::apiUrlConfig, settings::token): the provider follows the settings it reads.
template <typename... Declared>
void followSettings(Ref& ref, const Declared&... declared) {
    (followSetting(ref, declared.key), ...);
}
