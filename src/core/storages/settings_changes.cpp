/*
 * Turns changes of the store into fresh computations of providers. SettingsChangesNotifier
 * subscribes to LocalStorage as it is built and counts each announced key in its state;
 * followSetting makes a provider watch the count of one key.
 */
#include "core/storages/settings_changes.h"

#include "core/storages/local_storage.h"

#include <vector>

SettingsAnnouncer::SettingsAnnouncer() : m_listeners(std::make_shared<Listeners>()) {}

Subscription SettingsAnnouncer::listen(Listener listener) {
    const quint64 id = m_listeners->next++;
    m_listeners->byId.emplace(id, std::make_shared<const Listener>(std::move(listener)));
    // Holds the list weakly, so cancelling a subscription that outlives the announcer does
    // nothing.
    return Subscription([weak = std::weak_ptr<Listeners>(m_listeners), id] {
        if (const auto listeners = weak.lock())
            listeners->byId.erase(id);
    });
}

void SettingsAnnouncer::announce(const std::optional<QString>& key) const {
    // Works on a copy, since a listener may add or erase entries while it runs; the shared pointer
    // keeps a listener that removes itself alive until it returns.
    std::vector<std::pair<quint64, std::shared_ptr<const Listener>>> current(m_listeners->byId.begin(),
                                                                             m_listeners->byId.end());
    for (const auto& [id, listener] : current) {
        if (m_listeners->byId.contains(id))
            (*listener)(key);
    }
}

SettingsChangesNotifier::SettingsChangesNotifier()
    : m_announcements(LocalStorage::listenChanges([this](const std::optional<QString>& key) {
          update([&](SettingsRevisions& next) {
              if (key)
                  next.written[*key] += 1;
              else
                  next.reopened += 1;
          });
      })) {}

void SettingsChangesNotifier::dispose() {
    m_announcements.cancel();
    Notifier::dispose();
}

const Provider<std::shared_ptr<SettingsChangesNotifier>> settingsChangesProvider{
    QStringLiteral("settingsChangesProvider"), [](Ref&) {
        return std::make_shared<SettingsChangesNotifier>();
    }};

void followSetting(Ref& ref, const QString& key) {
    // One reopening and two writes of the key give 3; writes of other keys leave the number alone.
    ref.watch(settingsChangesProvider, [key](const SettingsRevisions& revisions) { return revisions.of(key); });
}
