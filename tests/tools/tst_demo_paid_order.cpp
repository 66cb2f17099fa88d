/*
 * Runs the checkout flow end to end against an in-process demo server. Repositories and the
 * checkout notifier come from one provider container and talk to the server's base URL, while the
 * assertions look both at the notifier's state and straight into the server's restaurant. Redis
 * and the local storage are set up once. Each test then gets a new server, the API URL pointing at
 * it, and a new container, in that order, because the later steps need the earlier ones.
 */
#include "support/redis_fixture.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "demo_server.h"

#include "base/config/api_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/product_repository.h"
#include "core/network/repositories/user_repository.h"
#include "core/platform/secret_store.h"
#include "core/services/host_ping_provider.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/session/order_selection.h"

#include <QTemporaryDir>

#include <memory>

using zanthor::test::RedisFixture;
using zanthor::test::settle;

namespace {

// The menu's dish, `count` of it selected.
ProductModel selected(const QList<ProductModel>& menu, qint64 id, qint64 count) {
    // The loop variable is a copy, so setting the count leaves the caller's menu unchanged and the
    // same list can serve for several sends.
    for (ProductModel product : menu) {
        if (product.id == id) {
            product.numberSelecting = count;
            return product;
        }
    }
    // An id that is not on the menu gives a default product rather than a failure, so the ids used
    // below must exist in the test data.
    return {};
}

} // namespace

// On the demo restaurant, which keeps a cancelled line at quantity 0: one dish paid, another device adds one, "Cancel
// added dishes and complete" cancels it once and the bill charged is posted.
class TestDemoPaidOrder : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    RedisFixture redis;
    std::unique_ptr<demo::DemoServer> server;
    // Declared after the server, so it is also destroyed first when the test object goes, the same
    // order as in cleanup().
    std::unique_ptr<ProviderContainer> container;

    std::shared_ptr<OrderRepository> orders() { return container->read(orderRepositoryProvider); }

    QList<ProductModel> menu() {
        return settle(container->read(productRepositoryProvider)->getProductByCategory())
            .value->data.data.value_or(QList<ProductModel>());
    }

private slots:
    void initTestCase() {
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCoro::waitFor(
            LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
    }
    void init() {
        server = std::make_unique<demo::DemoServer>(zanthor::test::testDataDir() + QStringLiteral("/restaurant"),
                                                    redis.port());
        ApiConfig::changeApi(server->baseUrl());
        LocalStorage::setApiUrl(server->baseUrl());
        // Two providers are replaced: the host ping answers true without touching the network, and
        // the realtime notifier is a null pointer. The ping's coroutine lambda captures nothing,
        // so it does not depend on how long the lambda object lives.
        container = std::make_unique<ProviderContainer>(std::vector{
            override(hostPingProvider,
                     [](Ref&) -> HostPing {
                         return [](QString) -> QCoro::Task<bool> {
                             co_return true;
                         };
                     }),
            override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); })});
        const auto login = settle(
            container->read(userRepositoryProvider)->login(QStringLiteral("lan.nguyen"), QStringLiteral("demo")));
        QVERIFY2(login.value, qPrintable(login.failureText()));
        QCoro::waitFor(LocalStorage::saveLogin(*login.value));
    }
    void cleanup() {
        // The container goes first, so that what its providers hold is released while the server
        // still exists.
        container.reset();
        server.reset();
    }

    void addedDishesAreCancelledOnceAndTheBillChargedIsPosted() {
        // An order of one phở, sent to the kitchen.
        const OrdersResponse tables = *settle(orders()->getOrders()).value;
        const auto created = settle(orders()->createAndUpdateOrder({tables.data.notUse.constFirst().id}, OrderModel{},
                                                                   std::nullopt, false, std::nullopt));
        OrderModel order;
        order.id = created.value->orderId.value_or(-1);
        const QList<ProductModel> dishes = menu();
        QVERIFY(settle(orders()->processOrder(order, QString(), {selected(dishes, 101, 1)}, 0)).value);

        container->read(orderSelectionProvider)->changeOrderSelect(order);
        const Subscription page = container->listen(checkoutProvider, [](const auto&) {});
        const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
        QVERIFY(settle(checkout->init()).done);
        // The bill's price has its own loading state, so the test polls until it reads success;
        // the total copied next would otherwise not be certain to be the loaded one.
        QTRY_COMPARE(checkout->state().priceDataBillState, PageStateInitializeCommon::success);
        const JsonNumber charged = checkout->state().priceDataBill.totalPriceFinal;
        // The payment gateway reports the guest's payment of that bill.
        checkout->updatePaymentGatewayInfo(charged, true);

        // Another device adds a coffee.
        QVERIFY(settle(orders()->processOrder(order, QString(), {selected(dishes, 301, 1)}, 0)).value);
        // The result has two levels: the outer value says the call completed, the inner one is set
        // when the bill was refused. Here both must be set; after the cancellation the inner one
        // must be empty.
        const auto refused = settle(checkout->postBill(checkout->bill().orderLineItems));
        QVERIFY(refused.value && *refused.value);
        QCOMPARE(checkout->addedSinceReport().size(), 1);
        QCOMPARE(checkout->addedSinceReport().constFirst().id, 301);

        const PrintRetryAsk printed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
            co_return PrintRetryAnswer::printed;
        };
        const auto cancelled = settle(checkout->cancelAddedSinceReport(printed));
        QVERIFY(cancelled.value);
        QVERIFY(*cancelled.value == CancelDishInOrderStatus::success ||
                *cancelled.value == CancelDishInOrderStatus::cancelNotInBill);
        // Looked up in the server itself rather than through a repository, so it shows what was
        // really recorded. The lookup gives null once the bill is posted, which is checked further
        // down.
        const demo::Order* kept = server->restaurant().order(order.id);
        QVERIFY(kept);
        QCOMPARE(kept->cancellations.size(), qsizetype(1));
        // The demo keeps the coffee's line, at 0.
        QCOMPARE(kept->lines.size(), qsizetype(2));

        const auto posted = settle(checkout->postBill(checkout->bill().orderLineItems));
        QVERIFY2(posted.value && !*posted.value,
                 qPrintable(posted.value && *posted.value ? (*posted.value)->text : posted.failureText()));
        QVERIFY(checkout->isPaid());
        QVERIFY(!server->restaurant().order(order.id));
        // Posting again is answered with the already-paid text, although the order has gone from
        // the restaurant.
        QCOMPARE(settle(checkout->postBill(checkout->bill().orderLineItems)).value->value().text,
                 S::current().bill_already_paid());
    }
};

ZANTHOR_TEST(TestDemoPaidOrder)
#include "tst_demo_paid_order.moc"
