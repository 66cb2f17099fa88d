/*
 * Wires the order repository from the REST client, the stored data and the host ping, and derives
 * the waiter list from it. The waiters have no request of their own: the provider loads the whole
 * orders reply and keeps just that part.
 */
#include "core/network/repositories/order_repository.h"

#include "core/network/repositories/order_repository_impl.h"
#include "core/network/rest_client_provider.h"
#include "core/services/host_ping_provider.h"
#include "core/storages/settings_stored_data.h"

const Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider{
    QStringLiteral("orderRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<OrderRepository> {
        return std::make_shared<OrderRepositoryImpl>(ref.read(restClientProvider), ref.read(storedDataProvider),
                                                     ref.read(hostPingProvider));
    }};

namespace {

// Holds the repository for as long as the request runs.
QCoro::Task<QList<WaiterModel>> waiters(std::shared_ptr<OrderRepository> repository) {
    auto loading = repository->getOrders();
    const OrdersResponse orders = co_await std::move(loading);
    // The reply's waiters are optional; readers get a plain list either way.
    co_return orders.data.waiters.value_or(QList<WaiterModel>{});
}

} // namespace

const FutureProvider<QList<WaiterModel>> waitersProvider{
    QStringLiteral("waitersProvider"), [](Ref& ref) { return waiters(ref.read(orderRepositoryProvider)); },
    ProviderLifetime::autoDispose};
