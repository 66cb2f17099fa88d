#include "home_fixture.h"
#include "support/fault_proxy.h"
#include "support/kitchen_send_data.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

#include <QMap>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace once_per_intention {

constexpr qint64 kOrder = 15;
constexpr qint64 kWaiter = 31;
const QString kKitchenPath = QStringLiteral("/v1/confirm-orders");

// The table ids of a request's "table_id", written as "[3,4]".
QList<qint64> tableIdsOf(const Json& text) {
    QString list = QString::fromStdString(text.get<std::string>());
    list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QList<qint64> ids;
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << piece.trimmed().toLongLong();
    return ids;
}

// A restaurant whose state follows the changes it receives, so that reading it back tells what arrived.
class LiveRestaurant {
public:
    struct Order {
        QList<qint64> tables;
        qint64 waiterId = kWaiter;
    };

    explicit LiveRestaurant(FakeBackend& backend) {
        m_orders.insert(kOrder, Order{{1}, kWaiter});
        backend.route("GET", "/v2/list-table-using", [this](const RecordedRequest&) { return tablesReply(); });
        backend.route("POST", kCreatePath, [this](const RecordedRequest& request) { return changeOrder(request); });
        backend.route("GET", "/v1/orders-for-table", [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kKitchenPath, [this](const RecordedRequest& request) { return sendToKitchen(request); });
    }

    // The orders on these tables, new ones included.
    int ordersOn(const QList<qint64>& tables) const {
        int count = 0;
        for (const Order& order : m_orders)
            count += order.tables == tables ? 1 : 0;
        return count;
    }
    const Order& order(qint64 id) const { return m_orders.find(id).value(); }
    int kitchenSends() const { return int(m_sends.size()); }

private:
    FakeReply tablesReply() const {
        Json used = Json::array();
        Json free = Json::array();
        Json mine = Json::array();
        QList<qint64> taken;
        for (auto it = m_orders.cbegin(); it != m_orders.cend(); ++it) {
            taken << it->tables;
            QStringList tableText;
            for (qint64 table : it->tables)
                tableText << QString::number(table);
            mine.push_back({{"id", it.key()},
                            {"name", "Bàn"},
                            {"misc", "{}"},
                            {"is_restore", 0},
                            {"waiter_id", it->waiterId},
                            {"qr_o2_o", Json::array()},
                            {"order_code", "HK"},
                            {"table_id", tableText.join(QLatin1Char(',')).toStdString()}});
        }
        for (qint64 table : {1, 2, 3, 4, 7}) {
            const Json entry = {{"id", table}, {"name", "Bàn " + std::to_string(table)}, {"restaurant_id", 12}};
            (taken.contains(table) ? used : free).push_back(entry);
        }
        const Json body = {{"status", 200}, {"data", {{"not_use", free}, {"using", used}, {"user_using", mine}}}};
        return FakeReply{.body = QByteArray::fromStdString(body.dump())};
    }

    FakeReply changeOrder(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        qint64 id = body["order_id"].get<qint64>();
        if (id == 0)
            id = 40 + m_orders.size();
        Order& order = m_orders[id];
        order.tables = tableIdsOf(body["table_id"]);
        const Json& transfer = body["waiter_id_transfer"];
        order.waiterId = transfer.is_null() ? body["waiter_id"].get<qint64>() : transfer.get<qint64>();
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Thành công"}, {"order_id", id}}.dump())};
    }

    FakeReply linesReply() const {
        Json history = Json::array();
        for (std::size_t i = 0; i < m_sends.size(); ++i)
            history.push_back({{"id", i + 1},
                               {"created_at", "2026-03-05 11:25:00"},
                               {"times_order", i + 1},
                               {"notes", ""},
                               {"line_items", m_sends[i]}});
        const Json entry = {{"id", kOrder},
                            {"order_item", Json::array()},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", history}};
        const Json body = {{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}};
        return FakeReply{.body = QByteArray::fromStdString(body.dump())};
    }

    FakeReply sendToKitchen(const RecordedRequest& request) {
        const Json body = Json::parse(request.body.toStdString());
        Json lines = Json::array();
        for (const Json& item : Json::parse(body["items"].get<std::string>()))
            lines.push_back({{"item_id", item["menuItem_id"]}, {"name", "x"}, {"quantity", item["quantity"]}});
        m_sends.push_back(lines);
        return FakeReply{.body = QByteArray::fromStdString(
                             Json{{"status", 200}, {"message", "Đã gửi bếp"}, {"times_order", m_sends.size()}}.dump())};
    }

    QMap<qint64, Order> m_orders;
    std::vector<Json> m_sends;
};

ProductModel soup() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

QList<qint64> selectedIds() {
    QList<qint64> ids;
    for (const auto& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == kOrder)
            for (const ProductModel& product : entry.products)
                ids << product.id;
    return ids;
}

} // namespace once_per_intention

using namespace once_per_intention;

// Each change reaches the back end once over the waiter's presses, whatever the network does to it: success
// is shown only when the back end has it, a failure never once the re-read proves it arrived, and the local
// selection stays while nothing arrived.
class OncePerIntentionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveRestaurant> m_restaurant;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }
    OrderChanges& changes() { return *m_fixture.changes; }

    // One press of the operation: none on success, else the text shown.
    std::optional<QString> press(const QString& operation) {
        if (operation == QLatin1String("create order")) {
            const auto result = settle(changes().createNewOrder({3}, std::nullopt));
            if (!result.value)
                return result.failureText();
            if (result.value->errorCreate)
                return result.value->errorCreate;
            return result.value->orderId ? std::nullopt : std::optional(QStringLiteral("no order id"));
        }
        if (operation == QLatin1String("transfer")) {
            WaiterModel waiter;
            waiter.id = kWaiter;
            OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
            order.tableId = QStringLiteral("1");
            const auto result =
                settle(changes().transferOrder({4}, order, waiter, {tableNamed(4, QStringLiteral("Bàn 4"))}));
            return result.value ? *result.value : std::optional(result.failureText());
        }
        const auto result = settle(failureOf(cart().sendToKitchen({}, QStringLiteral("Gọi nhanh"), {soup()})));
        if (!result.value)
            return result.failureText();
        return *result.value ? std::optional((*result.value)->text) : std::nullopt;
    }

    // How many times the back end carried the operation out.
    int received(const QString& operation) {
        if (operation == QLatin1String("create order"))
            return m_restaurant->ordersOn({3});
        if (operation == QLatin1String("transfer"))
            return int(m_fixture.backend().requestsTo(kCreatePath).size());
        return m_restaurant->kitchenSends();
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        LoginResponse login = sampleLogin(m_fixture.backend());
        // The kitchen display without tickets: the send involves no printer.
        login.restaurant->posStatus = true;
        login.restaurant->areaStatus = 0;
        m_fixture.storeLogin(login);
        m_restaurant = std::make_unique<LiveRestaurant>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the slow fault holds its reply beyond it.
        m_fixture.client()->setTimeout(1500ms);
        selection().changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        LocalStorage::updateProductsSelecting(kOrder, soup(), soup().noteForProcessOrder, soup().numberSelecting);
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
    }

    void eachChangeArrivesOnceOverThePresses_data() { addOnceFaultTable({"create order", "transfer", "kitchen send"}); }

    void eachChangeArrivesOnceOverThePresses() {
        QFETCH(QString, operation);
        QFETCH(Fault, fault);
        QFETCH(FaultScope, scope);
        QFETCH(bool, arrives);
        m_proxy->inject(fault, scope, operation == QLatin1String("kitchen send") ? kKitchenPath : kCreatePath);

        // The waiter presses until success is shown, twice at most, as the screen offers.
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 2 && shown; ++presses) {
            const int before = received(operation);
            shown = press(operation);
            if (!shown) {
                QVERIFY2(received(operation) == 1, "success shown without the back end having the change");
            } else {
                QVERIFY2(received(operation) == before, qPrintable("failure shown although it arrived: " + *shown));
                QVERIFY2(!shown->contains(QStringLiteral("thao tác lại")), qPrintable(*shown));
            }
        }

        QCOMPARE(received(operation), arrives ? 1 : 0);
        QCOMPARE(!shown, arrives);
        if (operation == QLatin1String("kitchen send"))
            QCOMPARE(selectedIds(), arrives ? QList<qint64>{} : QList<qint64>{101});
        if (operation == QLatin1String("transfer") && arrives)
            QCOMPARE(m_restaurant->order(kOrder).tables, QList<qint64>{4});
        if (!arrives)
            QCOMPARE(*shown, S::current().request_not_received());
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }
};

ZANTHOR_TEST(OncePerIntentionTest)
#include "tst_once_per_intention.moc"
