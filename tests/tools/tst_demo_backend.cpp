/*
 * Checks the demo server from the client's side. Each case, and each data row, gets a new server
 * and provider container, while one Redis and one settings store serve the whole run. A case logs
 * in, usually places an order through orderWithDishes(), and waits for each repository call with
 * settle(), whose result carries a value or a failure. Kitchen progress and guests' requests are
 * set off directly on the server object. What the server publishes is read by a Subscriber, which
 * must be created before the step that publishes.
 */
#include "support/fake_backend.h"
#include "support/redis_fixture.h"
#include "support/repository_fixture.h"
#include "support/test_registry.h"

#include "demo_server.h"

#include "base/async/clock.h"
#include "base/config/api_config.h"
#include "base/state/provider_container.h"
#include "core/network/repositories/category_repository.h"
#include "core/network/repositories/coupon_repository.h"
#include "core/network/repositories/customer_repository.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/product_repository.h"
#include "core/network/repositories/reservation_repository.h"
#include "core/network/repositories/restaurant_repository.h"
#include "core/network/repositories/user_repository.h"
#include "core/platform/secret_store.h"
#include "core/services/host_ping_provider.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/session/order_selection.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>

using zanthor::test::appExceptionText;
using zanthor::test::RedisFixture;
using zanthor::test::respArray;
using zanthor::test::settle;

namespace {

// A subscriber on the demo's Redis that collects what arrives on its channels.
class Subscriber {
public:
    // Blocks until the subscriptions are confirmed or five seconds have passed. Redis does not
    // keep published messages for later subscribers, so a subscriber made after the event would
    // miss it.
    Subscriber(quint16 port, const QList<QByteArray>& channels) {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        QList<QByteArray> command{"SUBSCRIBE"};
        command += channels;
        // The connection may still be opening; the socket buffers the command and sends it once
        // connected.
        socket_.write(respArray(command));
        // Whatever arrives is appended, so a message split over several reads can still be found
        // whole.
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        // Every channel confirms its subscription before anything is published on it.
        static_cast<void>(QTest::qWaitFor([&] { return received_.count("subscribe") >= channels.size(); }, 5000));
    }
    // Looks through everything received so far, so a message that came before this call counts
    // too. Waiting keeps the event loop running, which the socket needs to read; after five
    // seconds the answer is false.
    bool waitFor(const QByteArray& text) {
        return QTest::qWaitFor([&] { return received_.contains(text); }, 5000);
    }
    const QByteArray& received() const { return received_; }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

// Gives a copy of the menu's product with the count and note an order needs. An unknown id yields
// a default product, not a failure, so a wrong id shows only in later checks.
ProductModel dish(const QList<ProductModel>& menu, qint64 id, qint64 count, const QString& note = {}) {
    // Taken by value, so setting the count and note leaves the menu as it was.
    for (ProductModel product : menu) {
        if (product.id == id) {
            product.numberSelecting = count;
            product.noteForProcessOrder = note;
            return product;
        }
    }
    return {};
}

// The pointer leads into the given checkout and is valid only until that object is reassigned or
// destroyed, so callers look the line up again after each reload. Null means the order has no such
// product; the checkout must hold at least one entry.
const ProductCheckoutModel* line(const ProductCheckoutResponse& checkout, qint64 productId) {
    for (const ProductCheckoutModel& line : checkout.data.constFirst().orderItem) {
        if (line.id == productId)
            return &line;
    }
    return nullptr;
}

} // namespace

// Lets the enum travel in a QtTest data column and be read back with QFETCH; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(FindCustomerStatus)

// The demo restaurant walked with the app's own repositories over real sockets: both roads, from the
// log-in to the kitchen and from the order to the paid bill, and the guests' QR orders.
class TestDemoBackend : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    RedisFixture redis;
    std::unique_ptr<demo::DemoServer> server;
    std::unique_ptr<ProviderContainer> container;

    // Reads from the container of the running case, so a repository must not be kept from one case
    // to the next.
    template <typename T>
    std::shared_ptr<T> repository(const Provider<std::shared_ptr<T>>& provider) {
        return container->read(provider);
    }

    // Logs in over the network and stores the reply, as later steps read the session from
    // LocalStorage. QVERIFY cannot be used in a function that returns a value, so a failure ends
    // the whole process with its reason.
    LoginResponse logIn() {
        const auto done =
            settle(repository(userRepositoryProvider)->login(QStringLiteral("lan.nguyen"), QStringLiteral("demo")));
        if (!done.value)
            qFatal("demo login failed: %s", qPrintable(done.failureText()));
        // Saving is a coroutine; waiting for it makes sure the login is stored before the next
        // request starts.
        QCoro::waitFor(LocalStorage::saveLogin(*done.value));
        return *done.value;
    }

    std::shared_ptr<OrderRepository> orders() { return repository(orderRepositoryProvider); }

    // Asks for the products without naming a category; a reply without a list becomes an empty
    // one.
    QList<ProductModel> menu() {
        return settle(repository(productRepositoryProvider)->getProductByCategory())
            .value->data.data.value_or(QList<ProductModel>());
    }

    // A new order on a free table with two bowls of phở and a coffee sent to the kitchen.
    OrderModel orderWithDishes() {
        // This local variable hides the member function orders() for the rest of the method.
        const auto orders = repository(orderRepositoryProvider);
        const OrdersResponse tables = *settle(orders->getOrders()).value;
        // Takes the first free table, so the floor must have one left.
        const qint64 table = tables.data.notUse.constFirst().id;
        // An empty order together with a table asks for a new order; the reply brings only its id.
        const auto created =
            settle(orders->createAndUpdateOrder({table}, OrderModel{}, std::nullopt, false, std::nullopt));
        OrderModel order;
        // Only the id is filled in, which is enough for the later calls to find the order. A reply
        // without one gives -1, which then fails at the kitchen send.
        order.id = created.value->orderId.value_or(-1);
        const QList<ProductModel> dishes = menu();
        // Product 101 is the phở and 301 the coffee; the cases look up their lines by these ids
        // and start from quantities of 2 and 1.
        const auto sent = settle(
            orders->processOrder(order, QStringLiteral("Ít cay"),
                                 {dish(dishes, 101, 2, QStringLiteral("Không hành")), dish(dishes, 301, 1)}, 155000));
        if (!sent.value)
            qFatal("kitchen send failed: %s", qPrintable(sent.failureText()));
        return order;
    }

private slots:
    // Runs once before all cases. The settings go to a temporary folder and the secrets stay in
    // memory, so the run leaves the user's own store alone. If Redis does not start, QtTest runs
    // none of the cases.
    void initTestCase() {
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        QCoro::waitFor(
            LocalStorage::initialize(folder.filePath("settings.sqlite"), std::make_shared<MemorySecretStore>()));
    }
    // Runs before every case and every data row, so orders and payments of one never show up in
    // the next.
    void init() {
        server = std::make_unique<demo::DemoServer>(zanthor::test::testDataDir() + QStringLiteral("/restaurant"),
                                                    redis.port());
        // With no delay the payment result can be published as soon as the QR code is asked for,
        // so subscribers have to be ready before that.
        server->setPaymentDelay(std::chrono::milliseconds(0));
        // The address belongs to the server just made, so the running configuration and the stored
        // setting are both changed before the container is built.
        ApiConfig::changeApi(server->baseUrl());
        LocalStorage::setApiUrl(server->baseUrl());
        // Every host answers the ping.
        container = std::make_unique<ProviderContainer>(std::vector{
            override(hostPingProvider,
                     [](Ref&) -> HostPing {
                         return [](QString) -> QCoro::Task<bool> {
                             co_return true;
                         };
                     }),
            // The checkout's home screen, without the realtime link.
            override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); })});
    }
    // The container goes first, since its repositories talk to the server.
    void cleanup() {
        container.reset();
        server.reset();
    }

    void logInChecksAccountAndWaiterCode() {
        const auto users = repository(userRepositoryProvider);
        // A wrong password comes back as a failure with the server's message, not as a value.
        const auto refused = settle(users->login(QStringLiteral("lan.nguyen"), QStringLiteral("sai")));
        QCOMPARE(appExceptionText(refused.failure), QStringLiteral("Sai tài khoản hoặc mật khẩu"));

        const LoginResponse login = logIn();
        QCOMPARE(login.user->id, 31);
        // The server puts its own address into the reply, so the chat link leads back to this same
        // server.
        QCOMPARE(login.restaurant->urlServerO2o, server->baseUrl() + QStringLiteral("/chat"));
        // The port comes from the stored login, which shows that the reply named the test's Redis
        // and that logIn() saved it.
        QCOMPARE(LocalStorage::getPortRedis(), redis.port());
        QVERIFY(!login.token.value_or(QString()).isEmpty());

        QVERIFY(settle(users->checkCode(QStringLiteral("1234"))).value->data.checkCode);
        // A wrong code is still a successful reply; only the flag inside says no, so the value is
        // tested and not the failure.
        QVERIFY(!settle(users->checkCode(QStringLiteral("0000"))).value->data.checkCode);
    }

    void menuAndFloorAreTheDemoRestaurant() {
        logIn();
        const auto categories = settle(repository(categoryRepositoryProvider)->getCategory());
        QCOMPARE(categories.value->data.data.size(), 10);
        const QList<ProductModel> dishes = menu();
        QCOMPARE(dishes.size(), 80);

        // Every dish has a picture that the server draws.
        QNetworkAccessManager network;
        // Only the last dish's picture is fetched, as a sample. fromData() gives a null image when
        // the bytes are not a PNG.
        std::unique_ptr<QNetworkReply> picture(network.get(QNetworkRequest(QUrl(*dishes.constLast().image))));
        QVERIFY(QTest::qWaitFor([&] { return picture->isFinished(); }, 5000));
        QVERIFY(!QImage::fromData(picture->readAll(), "PNG").isNull());

        const auto orders = repository(orderRepositoryProvider);
        const OrdersResponse floor = *settle(orders->getOrders()).value;
        // A table is either free or in use, so the two lists together make up the whole floor of
        // 12.
        QCOMPARE(floor.data.notUse.size() + floor.data.using_.size(), 12);
        // Two orders are open from the start; cases that add one expect three.
        QCOMPARE(floor.data.userUsing.size(), 2);
        // The screens write the word for "table" before a name: the names come without it.
        QStringList names;
        for (const QList<TableModel>& tables : {floor.data.notUse, floor.data.using_}) {
            for (const TableModel& table : tables)
                names << table.name.value_or(QString());
        }
        for (const OrderModel& order : floor.data.userUsing)
            names << order.name;
        for (const QString& name : names)
            QVERIFY2(!name.isEmpty() && !name.startsWith(QStringLiteral("Bàn")), qPrintable(name));

        // The printers answer on loopback.
        const auto printers = settle(orders->getIpPrinterOrder(floor.data.userUsing.constFirst(), {2, 4}));
        QCOMPARE(printers.value->printers.size(), 2);
        for (const IpOrderModel& printer : printers.value->printers) {
            QCOMPARE(printer.ip, QStringLiteral("127.0.0.1"));
            // Connecting is enough here; nothing is sent to the printer.
            QTcpSocket socket;
            socket.connectToHost(printer.ip, quint16(printer.port));
            QVERIFY(socket.waitForConnected(3000));
        }
    }

    void orderGoesToTheKitchenAndDishesAreCancelled() {
        logIn();
        const OrderModel order = orderWithDishes();
        const auto orders = repository(orderRepositoryProvider);
        const OrdersResponse floor = *settle(orders->getOrders()).value;
        // The two orders the demo starts with and the one just placed.
        QCOMPARE(floor.data.userUsing.size(), 3);

        ProductCheckoutResponse checkout = *settle(orders->getProductCheckout(order)).value;
        QCOMPARE(line(checkout, 101)->quantity, 2);
        QCOMPARE(line(checkout, 301)->quantity, 1);
        const OrderHistory& sent = checkout.data.constFirst().orderHistory.constFirst();
        // The first send to the kitchen is numbered 1 and carries the note given with the whole
        // order, apart from the notes on single dishes.
        QCOMPARE(sent.timesOrder, 1);
        QCOMPARE(sent.notes, QStringLiteral("Ít cay"));

        // The kitchen moves the dishes on until they are served.
        for (int step = 0; step < 200 && line(checkout, 101)->quantityCompleted < 2; ++step) {
            // The kitchen is moved by hand, so the case does not wait for a timer. The limit of
            // 200 steps makes a kitchen that stands still end in the failed comparison below
            // instead of an endless loop.
            server->restaurant().advanceKitchen();
            checkout = *settle(orders->getProductCheckout(order)).value;
        }
        QCOMPARE(line(checkout, 101)->quantityCompleted, 2);

        // A copy, because the checkout it comes from is overwritten after the cancel.
        ProductCheckoutModel cancelled = *line(checkout, 101);
        // Marked as the checkout marks it: minus the units to cancel.
        cancelled.quantityCancel = -1;
        QVERIFY(settle(orders->cancelDishInOrder(QStringLiteral("Khách đổi món"), order, {cancelled}, 0.0)).value);
        checkout = *settle(orders->getProductCheckout(order)).value;
        // One of the two bowls is taken off, leaving 1, and the cancel is listed on its own with a
        // positive quantity of 1.
        QCOMPARE(line(checkout, 101)->quantity, 1);
        const auto cancels = checkout.data.constFirst().itemCancels;
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(cancels.constFirst().quantity, 1);

        // Calling the cancel back returns the bowl to its line, 1 + 1 = 2, and removes the entry
        // from the list of cancels. The call has no value to look at, so its completion is
        // checked.
        QVERIFY(settle(orders->confirmRecallCancel(cancels.constFirst().id)).done);
        checkout = *settle(orders->getProductCheckout(order)).value;
        QCOMPARE(line(checkout, 101)->quantity, 2);
        QVERIFY(checkout.data.constFirst().itemCancels.isEmpty());
    }

    // Each row runs the case once, with a new server and a new login.
    void theCheckoutFindsACustomerByPhone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<FindCustomerStatus>("status");
        QTest::newRow("member") << QStringLiteral("0903123456") << FindCustomerStatus::success;
        QTest::newRow("unknown") << QStringLiteral("0999999999") << FindCustomerStatus::notFound;
    }
    void theCheckoutFindsACustomerByPhone() {
        QFETCH(QString, phone);
        QFETCH(FindCustomerStatus, status);
        logIn();
        const OrderModel order = orderWithDishes();
        // findCustomer() is given only the phone number, so the order is selected before the
        // checkout is opened.
        container->read(orderSelectionProvider)->changeOrderSelect(order);
        // The subscription is held until the case ends, as an open page would hold it. The
        // callback is empty because the state is read directly below.
        const Subscription page = container->listen(checkoutProvider, [](const auto&) {});
        const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
        const auto found = settle(checkout->findCustomer(phone));
        QCOMPARE(found.value, std::optional<FindCustomerStatus>(status));
        // The unknown number has no customer to compare, so that row ends here.
        if (status != FindCustomerStatus::success)
            return;
        QCOMPARE(checkout->state().customer->phoneNumber, phone);
        QCOMPARE(checkout->state().customer->name, QStringLiteral("Trần Minh Hà"));
        QCOMPARE(checkout->state().customerPolicies.size(), 1);
    }

    void checkoutWithCustomerCouponAndQrPayment() {
        logIn();
        const OrderModel order = orderWithDishes();
        const auto customers = repository(customerRepositoryProvider);
        const auto coupons = repository(couponRepositoryProvider);
        const auto orders = repository(orderRepositoryProvider);

        const CustomerResponse found = *settle(customers->findCustomer(order, QStringLiteral("0903123456"))).value;
        QCOMPARE(found.data.data->size(), 1);
        // A code the server does not know comes back as a failure with a message for the user, not
        // as an empty list.
        const auto unknown = settle(coupons->getCouponByCode(QStringLiteral("KHONGCO"), order, 2, 155000));
        QCOMPARE(appExceptionText(unknown.failure), QStringLiteral("Mã giảm giá không hợp lệ hoặc đã hết hạn"));
        const CouponResponse coupon =
            *settle(coupons->getCouponByCode(QStringLiteral("GIAM50K"), order, 2, 155000)).value;
        QCOMPARE(coupon.data.data.size(), 1);

        const auto lines = settle(orders->getProductCheckout(order));
        // The order lines are loaded first, because the policies are applied to them further down.
        QVERIFY2(lines.value, qPrintable(lines.failureText()));
        const ProductCheckoutResponse checkout = *lines.value;
        CustomerModel customer;
        customer.id = JsonValue(Json(77));
        customer.phoneNumber = QStringLiteral("0903123456");
        // The coupon and the customer's policies go in one request, so the server works out both
        // discounts together. Designated initialisers have to follow the order in which the struct
        // declares its fields.
        const auto applied = settle(customers->applyPolicy({.coupons = coupon.data.data,
                                                            .customer = customer,
                                                            .customerPolicies = *found.data.data,
                                                            .numberOfAdults = 2,
                                                            .order = order,
                                                            .pointsAmount = 0,
                                                            .products = checkout.data.constFirst().orderItem,
                                                            .totalOrder = 155000}));
        QVERIFY2(applied.value, qPrintable(applied.failureText()));
        // 50 000 off by the coupon and 10 % of 155 000 for a gold member.
        QCOMPARE(applied.value->data.data.size(), 2);
        const DataBillResponse bill = *settle(orders->getDataBill(order.id)).value;
        // The total stays at the full price; the discounts are kept in a field of their own.
        QCOMPARE(bill.data.price.totalPrice.toDouble(), 155000.0);
        // 50 000 + 15 500 = 65 500. Both discounts are taken from the full 155 000; taking the 10
        // % after the coupon would give 10 500 and a sum of 60 500.
        QCOMPARE(bill.data.price.totalPriceVoucher.toDouble(), 65500.0);

        // Subscribed before the QR code is asked for, since the payment result follows without
        // delay.
        Subscriber results(redis.port(), {demo::DemoServer::paymentChannel(order.id).toUtf8()});
        ApiBankParam param{.order = bill.data.order, .totalBill = bill.data.price.totalPriceFinal.toDouble()};
        const auto qr =
            settle(repository(restaurantRepositoryProvider)->getQrDynamicPayment(param, QStringLiteral("VCB01"), 2));
        QVERIFY2(qr.value, qPrintable(qr.failureText()));
        // The text is matched as raw bytes, so it relies on the message being written without a
        // space after the colon.
        QVERIFY(results.waitFor("\"payment_status\":1"));

        // The published result alone does not close the order here; the app's own payment call
        // follows it, with the lines of the bill.
        PaymentParam payment{.billLines = bill.data.orderLineItems, .order = order, .paymentMethodKey = 2};
        QVERIFY(*settle(orders->payment(payment)).value);
        const OrdersResponse floor = *settle(orders->getOrders()).value;
        // A paid order must be gone from the open ones, and its checkout must be refused with a
        // message.
        for (const OrderModel& open : floor.data.userUsing)
            QVERIFY(open.id != order.id);
        QCOMPARE(appExceptionText(settle(orders->getProductCheckout(order)).failure),
                 QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"));
    }

    void guestOrdersArriveWithChatAndAreAccepted() {
        const LoginResponse login = logIn();
        const auto orders = repository(orderRepositoryProvider);
        // The subscription stands before guestOrders(), or the event could be published with
        // nobody listening.
        Subscriber events(redis.port(), {"user-create-order"});
        server->guestOrders();
        QVERIFY(events.waitFor("\"type\":\"created\""));

        const QList<O2OOrderModel> online = *settle(orders->getOrderToOnline()).value;
        // Points into the list above, which stays unchanged for the rest of the case.
        const O2OOrderModel* mine = nullptr;
        for (const O2OOrderModel& candidate : online) {
            // Looks for an order that belongs to the logged-in user and has more than one request;
            // if several match, the last one is used.
            if (candidate.userId == login.user->id && candidate.items.size() > 1)
                mine = &candidate;
        }
        QVERIFY(mine);
        const RequestOrderModel request = mine->items.constLast();
        // Status 0 is a request still waiting for an answer; the 1 passed further down accepts it.
        QCOMPARE(request.status, 0);
        const auto chat = settle(orders->getChatMessages(mine->orderId, 12));
        QVERIFY(chat.value->size() >= 3);

        // All dishes of the request are passed back, so it is accepted whole.
        QVERIFY(settle(orders->updateStatusRequestOrderO2O(QString(), mine->orderId, request.id, request.listItem, 1))
                    .done);
        OrderModel order;
        order.id = mine->orderId;
        const ProductCheckoutResponse checkout = *settle(orders->getProductCheckout(order)).value;
        // The accepted request appears in the order's history as a send to the kitchen, which
        // makes two.
        QCOMPARE(checkout.data.constFirst().orderHistory.size(), 2);
    }

    // An open order sent without tables is cancelled and its table is free again; a new order needs a table.
    void anOrderSentWithoutTablesIsCancelled() {
        logIn();
        const OrderModel order = orderWithDishes();
        const auto orders = repository(orderRepositoryProvider);
        // The tables are copied before the cancel, because they are needed afterwards to check
        // that each one is free again.
        const QList<qint64> tables = server->restaurant().order(order.id)->tableIds;
        // No tables together with an existing order id is what cancels the order. The reply still
        // names that id.
        const auto cancelled = settle(orders->createAndUpdateOrder({}, order, std::nullopt, false, std::nullopt));
        QVERIFY2(cancelled.value, qPrintable(cancelled.failureText()));
        QCOMPARE(cancelled.value->orderId, std::optional<qint64>(order.id));
        const OrdersResponse floor = *settle(orders->getOrders()).value;
        for (const OrderModel& open : floor.data.userUsing)
            QVERIFY(open.id != order.id);
        // Each table the order had must be back among the free ones, not just one of them.
        for (const qint64 table : tables)
            QVERIFY(std::any_of(floor.data.notUse.begin(), floor.data.notUse.end(),
                                [table](const TableModel& free) { return free.id == table; }));
        QCOMPARE(appExceptionText(settle(orders->getProductCheckout(order)).failure),
                 QStringLiteral("Đơn bàn không tồn tại hoặc đã được thanh toán"));

        // The same empty list without an order id has nothing to cancel, so the server refuses it
        // with a message.
        const auto empty = settle(orders->createAndUpdateOrder({}, OrderModel{}, std::nullopt, false, std::nullopt));
        QCOMPARE(appExceptionText(empty.failure), QStringLiteral("Chưa chọn bàn"));
    }

    // Accepting a guest's request sends the ticked dishes to the kitchen, and only those.
    void acceptingARequestSendsTheTickedDishes_data() {
        // The order starts with 2 soups and 1 coffee, and the guest asks for 1 and 2 more. Ticking
        // the soup gives 3 and 1, the coffee 2 and 3, and both 3 and 3.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<qint64>("soups");
        QTest::addColumn<qint64>("coffees");
        QTest::newRow("the soup") << QStringList{QStringLiteral("101")} << qint64(3) << qint64(1);
        QTest::newRow("the coffee") << QStringList{QStringLiteral("301")} << qint64(2) << qint64(3);
        QTest::newRow("both") << QStringList{QStringLiteral("101"), QStringLiteral("301")} << qint64(3) << qint64(3);
    }
    void acceptingARequestSendsTheTickedDishes() {
        QFETCH(QStringList, ticked);
        QFETCH(qint64, soups);
        QFETCH(qint64, coffees);
        logIn();
        const OrderModel order = orderWithDishes();
        // A guest asks for one more soup and two coffees.
        server->restaurant().order(order.id)->requests.push_back(
            {{"id", "req-guest"},
             {"status", 0},
             {"list_item",
              Json::array({{{"id", 1}, {"code_product", "101"}, {"quantity", 1}, {"note", ""}, {"name", "Phở"}},
                           {{"id", 2}, {"code_product", "301"}, {"quantity", 2}, {"note", ""}, {"name", "Cà phê"}}})}});
        // Only the product code is filled in. The quantity comes from the request the server
        // holds: the ticked coffee adds 2 although the item sent names no number.
        QList<RequestOrderItemModel> items;
        for (const QString& code : ticked) {
            RequestOrderItemModel item;
            item.codeProduct = code;
            items << item;
        }
        // The id must equal the one put into the request above, or the server would not find it.
        const auto accepted =
            settle(orders()->updateStatusRequestOrderO2O(QString(), order.id, JsonValue(Json("req-guest")), items, 1));
        QVERIFY2(accepted.done, qPrintable(accepted.failureText()));
        const ProductCheckoutResponse checkout = *settle(orders()->getProductCheckout(order)).value;
        QCOMPARE(line(checkout, 101)->quantity, soups);
        QCOMPARE(line(checkout, 301)->quantity, coffees);
    }

    // The gateway's page pays the bill's total, or the amount it is given (a guest who typed a round sum).
    void theGatewayPagePaysTheAmountItIsGiven_data() {
        // The first row only asks that some amount is reported; the second asks for the very sum
        // passed in the address.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("reported");
        QTest::newRow("the bill") << QString() << QByteArray("\"amount\":");
        QTest::newRow("a round sum") << QStringLiteral("&amount=200000") << QByteArray("\"amount\":200000");
    }
    void theGatewayPagePaysTheAmountItIsGiven() {
        QFETCH(QString, query);
        QFETCH(QByteArray, reported);
        logIn();
        const OrderModel order = orderWithDishes();
        // Subscribed before the page is opened, because opening it is what pays.
        Subscriber results(redis.port(), {demo::DemoServer::paymentChannel(order.id).toUtf8()});
        QNetworkAccessManager network;
        // arg() fills in the order id before the query is appended, so the row's text is added
        // unchanged.
        const QUrl page(server->baseUrl() + QStringLiteral("/pay?order_id=%1").arg(order.id) + query);
        std::unique_ptr<QNetworkReply> paying(network.get(QNetworkRequest(page)));
        QVERIFY(QTest::qWaitFor([&] { return paying->isFinished(); }, 5000));
        // The page having loaded is not enough; the case passes only when the result arrives on
        // the order's own channel.
        QVERIFY(results.waitFor(reported));
    }

    // The gateway has a name of its own, so its page does not read "gateway (gateway)".
    void theGatewayHasANameOfItsOwn() {
        logIn();
        const OrderModel order = orderWithDishes();
        const auto methods = settle(repository(restaurantRepositoryProvider)->getPaymentMethod(order.id));
        QVERIFY2(methods.value, qPrintable(methods.failureText()));
        // Both names of each gateway are collected, so the comparison also fails when there is no
        // gateway or more than one.
        QStringList gateways;
        for (const PaymentMethod& method : *methods.value) {
            if (method.isGateway)
                gateways << method.name << method.nameEn;
        }
        QCOMPARE(gateways, (QStringList{QStringLiteral("ZanPay"), QStringLiteral("ZanPay")}));
    }

    void reservationsAreForToday() {
        logIn();
        const DateTime now = Clock::system()->now();
        // Start and end are the same instant, yet both of the day's reservations are expected, so
        // the range has to be taken by whole days.
        const GetReservationParam today{.restaurantId = 12, .start = now, .end = now};
        const auto reservations = settle(repository(reservationRepositoryProvider)->getReservations(today));
        QVERIFY2(reservations.value, qPrintable(reservations.failureText()));
        QCOMPARE(reservations.value->size(), 2);
        // The first ten characters of the text are its date part, in the same year-month-day form
        // as Qt::ISODate.
        QCOMPARE(reservations.value->constFirst().reservationDate.left(10), QDate::currentDate().toString(Qt::ISODate));
    }
};

// Registered as a test with widgets, so it runs on a QApplication; the test program knows it as
// "demo_backend".
ZANTHOR_GUI_TEST(TestDemoBackend)
#include "tst_demo_backend.moc"
