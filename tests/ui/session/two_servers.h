#pragma once

#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/sample_restaurant.h"

#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"

#include <array>
#include <chrono>
#include <memory>

namespace zanthor::test::live_restaurant {

// One of the servers the device may be pointed at: its restaurant behind a proxy that faults what a step asks, with
// an order of another waiter's table 5 whose bill may be posted.
struct ServerUnderTest {
    // None for the fixture's own back end.
    std::unique_ptr<FakeBackend> ownBackend;
    FakeBackend* backend = nullptr;
    std::unique_ptr<LiveRestaurant> restaurant;
    std::unique_ptr<FaultProxy> proxy;
    qint64 billOrder = -1;
};

// Starts the home fixture on the clock over the servers, the first one chosen, and logs in there with the kitchen
// display without tickets (a send involves no printer); returns that login.
template <class Server, std::size_t N>
LoginResponse startOnServers(HomeFixture& fixture, const std::shared_ptr<ManualClock>& clock,
                             std::array<Server, N>& servers) {
    fixture.init({clockAt(clock)});
    LoginResponse login = sampleLogin(fixture.backend());
    login.restaurant->posStatus = true;
    login.restaurant->areaStatus = 0;
    fixture.storeLogin(login);
    for (std::size_t i = 0; i < N; ++i) {
        ServerUnderTest& server = servers[i];
        if (i > 0)
            server.ownBackend = std::make_unique<FakeBackend>();
        server.backend = i == 0 ? &fixture.backend() : server.ownBackend.get();
        server.restaurant = std::make_unique<LiveRestaurant>(*server.backend);
        server.restaurant->takeBillsAndRequests(*server.backend);
        server.billOrder = server.restaurant->openOrder({.tables = {5}, .waiterId = kWaiter});
        server.proxy = std::make_unique<FaultProxy>(server.backend->port());
    }
    LocalStorage::setApiUrl(servers[0].proxy->baseUrl());
    fixture.loginContext.serverAddress = servers[0].proxy->baseUrl();
    // Longer than any local reply; a late reply is held beyond it.
    fixture.client()->setTimeout(std::chrono::milliseconds(1000));
    return login;
}

template <class Server, std::size_t N>
void stopServers(HomeFixture& fixture, std::array<Server, N>& servers) {
    for (ServerUnderTest& server : servers) {
        server.proxy.reset();
        server.restaurant.reset();
    }
    fixture.cleanup();
    for (ServerUnderTest& server : servers)
        server.ownBackend.reset();
}

// The app starts again over the same settings: the session's services are made anew, what they held in memory is
// gone.
inline void restartSession(HomeFixture& fixture, const std::shared_ptr<ManualClock>& clock) {
    fixture.settings().reopen();
    ProviderContainer& container = *fixture.container;
    fixture.changes = std::make_shared<OrderChanges>(
        container.read(orderRepositoryProvider), container.read(reservationRepositoryProvider),
        container.read(customerRepositoryProvider), fixture.selection, fixture.events, clock);
    auto kitchen =
        std::make_shared<KitchenSend>(container.read(orderRepositoryProvider), container.read(printRetryEngineProvider),
                                      LocalStorage::settleSentSelection, LocalStorage::getDataLogin, clock);
    fixture.cart = std::make_shared<CartSelection>(fixture.selection, fixture.events, kitchen);
}

} // namespace zanthor::test::live_restaurant
