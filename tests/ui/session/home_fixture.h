/*
 * Gives session tests a set of stores that share one provider container, built from the repository
 * fixture's overrides plus those a test adds. A test calls init() first, works with the stores
 * through the public pointers, and ends with cleanup(). The free functions build orders and tables
 * with just an id and a name, and reduce a table list to its ids for comparison.
 */
#pragma once

#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "ui/session/cart_selection.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_changes.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"
#include "ui/session/waiter_session.h"

#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"

#include <memory>
#include <vector>

namespace zanthor::test {

// The session stores of a fresh container, its repositories talking to the sample restaurant on the fake
// back end, over settings in a fresh temporary folder that hold the sample login.
class HomeFixture : public RepositoryFixture {
public:
    void init(std::vector<ProviderOverride> extra = {}) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        RepositoryFixture::init();
        auto all = overrides();
        // Yields a null pointer, so this override creates no realtime notifier.
        all.push_back(override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); }));
        for (auto& one : extra)
            all.push_back(std::move(one));
        container = std::make_unique<ProviderContainer>(std::move(all));
        events = container->read(sessionEventsProvider);
        selection = container->read(orderSelectionProvider);
        cart = container->read(cartSelectionProvider);
        changes = container->read(orderChangesProvider);
        requests = container->read(onlineRequestsProvider);
        session = container->read(waiterSessionProvider);
    }

    void cleanup() {
        // Releases everything in the reverse order of init(): the stores before their container,
        // then the repository fixture, and the settings last because they were there first.
        session.reset();
        requests.reset();
        changes.reset();
        cart.reset();
        selection.reset();
        events.reset();
        container.reset();
        RepositoryFixture::cleanup();
        m_settings.reset();
    }

    // Valid only between init() and cleanup(); outside them there is no settings object to refer
    // to.
    TemporarySettings& settings() { return *m_settings; }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SessionEvents> events;
    std::shared_ptr<OrderSelection> selection;
    std::shared_ptr<CartSelection> cart;
    std::shared_ptr<OrderChanges> changes;
    std::shared_ptr<OnlineRequests> requests;
    std::shared_ptr<WaiterSession> session;

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

inline OrderModel orderNamed(qint64 id, const QString& name) {
    OrderModel order;
    order.id = id;
    order.name = name;
    return order;
}

inline TableModel tableNamed(qint64 id, std::optional<QString> name) {
    TableModel table;
    table.id = id;
    table.name = std::move(name);
    return table;
}

inline QList<qint64> idsOf(const QList<TableModel>& tables) {
    QList<qint64> ids;
    for (const TableModel& table : tables)
        ids << table.id;
    return ids;
}

} // namespace zanthor::test
