/*
 * Checks the values that providers derive from the selected order and from what LocalStorage
 * holds. Each test picks an order through its own container, writes with LocalStorage's static
 * functions, then reads the provider back or looks at what a listener collected. The writes never
 * mention the container, so a test passes only if the provider notices the stored change by
 * itself. init() puts new temporary settings in place before each test.
 */
#include "support/async_test_helpers.h"
#include "support/test_registry.h"
#include "ui/session/order_selection.h"
#include "ui/session/selected_order_providers.h"

#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"

using namespace zanthor::test;

namespace {

ProductModel selectedDish(qint64 id) {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    return product;
}

// A container whose order selection has the order the test selects.
struct SelectedOrderFixture {
    // The realtime notifier is overridden with a null pointer, so this container hands out no
    // Redis notifier.
    ProviderContainer container{
        {override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); })}};

    // Passing nullopt clears the selection; otherwise the order carries only its id and default
    // values for the rest.
    void select(std::optional<qint64> orderId) {
        std::optional<OrderModel> order;
        if (orderId) {
            order.emplace();
            order->id = *orderId;
        }
        container.read(orderSelectionProvider)->changeOrderSelect(order);
    }
};

} // namespace

// The stored values of the order selected in the order selection.
class SelectedOrderProvidersTest : public QObject {
    Q_OBJECT
private:
    // A member rather than a local of init(), because the test bodies use the storage after init()
    // has returned.
    std::unique_ptr<TemporarySettings> m_settings;

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    void theSelectedOrderIsTheHomeStates() {
        SelectedOrderFixture fixture;
        QList<std::optional<qint64>> shown;
        const Subscription watching =
            fixture.container.listen(selectedOrderProvider, [&shown](const std::optional<OrderModel>& order) {
                shown << (order ? std::optional<qint64>(order->id) : std::nullopt);
            });
        QCOMPARE(fixture.container.read(selectedOrderProvider), std::nullopt);
        fixture.select(4);
        fixture.select(4);
        fixture.select(std::nullopt);
        // Three selections give two entries: 4, nothing for the repeated 4, then nullopt. The
        // missing leading nullopt shows that listening does not report the value already there.
        QCOMPARE(shown, (QList<std::optional<qint64>>{4, std::nullopt}));
    }

    void selectionFollowsTheSelectedOrder() {
        SelectedOrderFixture fixture;
        // Held to the end of the test, so the later reads meet a provider already in use that has
        // to take up each change.
        const Subscription watching = fixture.container.listen(productsSelectingByOrderProvider, [](const auto&) {});
        QCOMPARE(fixture.container.read(productsSelectingByOrderProvider), std::nullopt);

        LocalStorage::addProductsSelecting(1, selectedDish(10));
        LocalStorage::addProductsSelecting(2, selectedDish(11));
        // The dish is built anew, so deletion has to match it by value. Order 2 keeps a record
        // with no products, which differs from order 3, for which nothing was ever stored.
        LocalStorage::deleteProductsSelecting(2, selectedDish(11));
        fixture.select(1);
        QCOMPARE(fixture.container.read(productsSelectingByOrderProvider)->products.size(), 1);
        fixture.select(2);
        const auto empty = fixture.container.read(productsSelectingByOrderProvider);
        QVERIFY(empty.has_value());
        QVERIFY(empty->products.isEmpty());
        fixture.select(3);
        QCOMPARE(fixture.container.read(productsSelectingByOrderProvider), std::nullopt);

        // Order 3 is already selected here, so the provider must follow the storage and not only a
        // change of selection.
        LocalStorage::addProductsSelecting(3, selectedDish(10));
        QCOMPARE(fixture.container.read(productsSelectingByOrderProvider)->orderId, 3);
    }

    void anUnreadableSelectionFailsTheProvider() {
        // A JSON array cut off in the middle. Selecting the order still succeeds; the error
        // surfaces when the provider is read.
        m_settings->store(QStringLiteral("products_selecting_key"), QStringLiteral("[{"));
        SelectedOrderFixture fixture;
        fixture.select(1);
        QVERIFY_THROWS_EXCEPTION(RecordError, fixture.container.read(productsSelectingByOrderProvider));
    }

    void checkMarksFollowTheirToggles() {
        SelectedOrderFixture fixture;
        fixture.select(1);
        // Each call flips the mark of dish 10 in order 1: set here, cleared by the second call,
        // set again by the last.
        LocalStorage::updateCheckFoods(1, 10);
        QList<bool> shown;
        std::optional<Subscription> watching =
            fixture.container.listen(checkFoodForProductByOrderId(10), [&](const bool& checked) { shown << checked; });
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), true);
        LocalStorage::updateCheckFoods(1, 10);
        // The same dish in another order, which must add nothing to the listener's list.
        LocalStorage::updateCheckFoods(2, 10);
        QCOMPARE(shown, QList<bool>{false});
        // Drops the only listener and lets pending events run before the next toggle, so the last
        // read shows that a provider nobody listens to still gives the current mark.
        watching.reset();
        QCoreApplication::processEvents();
        LocalStorage::updateCheckFoods(1, 10);
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), true);
    }

    // The marks shown are those of the server chosen now, and follow a change of server at once: order 1 of another
    // server has marks of its own.
    void checkMarksAreThoseOfTheServerChosen() {
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        LocalStorage::updateCheckFoods(1, 10);
        SelectedOrderFixture fixture;
        fixture.select(1);
        QList<bool> shown;
        const Subscription watching =
            fixture.container.listen(checkFoodForProductByOrderId(10), [&](const bool& checked) { shown << checked; });
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), true);
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.9"));
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), false);
        LocalStorage::updateCheckFoods(1, 11);
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(11)), true);
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), true);
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(11)), false);
        // One entry for each change of server. Marking dish 11 in between adds none, since the
        // listener is on dish 10.
        QCOMPARE(shown, (QList<bool>{false, true}));
    }

    void checkMarksWithoutASelectedOrderAreThoseOfOrderZero() {
        LocalStorage::updateCheckFoods(0, 10);
        LocalStorage::updateCheckFoods(1, 11);
        SelectedOrderFixture fixture;
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(10)), true);
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(11)), false);
        // Dish 11 was marked under order 1, so its mark appears only once that order is selected.
        fixture.select(1);
        QCOMPARE(fixture.container.read(checkFoodForProductByOrderId(11)), true);
    }
};

ZANTHOR_TEST(SelectedOrderProvidersTest)
#include "tst_selected_order_providers.moc"
