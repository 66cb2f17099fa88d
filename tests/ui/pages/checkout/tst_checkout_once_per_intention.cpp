#include "checkout_fixture.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

#include <QHash>
#include <QStringList>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace checkout_once {

const QString kCancelPath = QStringLiteral("/v1/confirm-orders");
const QString kPhone = QStringLiteral("0912");

// A restaurant whose state follows the cancellations, bills and customers it receives, so that reading it
// back tells what arrived.
class LiveCheckout {
public:
    explicit LiveCheckout(FakeBackend& backend) {
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return linesReply(); });
        backend.route("POST", kCancelPath, [this](const RecordedRequest& request) { return cancel(request); });
        backend.route("GET", kOrdersPath, [this](const RecordedRequest& request) { return ordersReply(request); });
        backend.route("POST", kBillPath, [this](const RecordedRequest&) {
            ++m_bills;
            return FakeReply{.body = "1", .contentType = "text/plain"};
        });
        backend.route("POST", kCreateCustomerPath, [this](const RecordedRequest& request) {
            m_customers << QString::fromStdString(parseJson(request.body)["phone"].get<std::string>());
            return FakeReply{.body = R"({"data":{"status":1,"data":null}})"};
        });
        backend.route("POST", kFindCustomerPath, [this](const RecordedRequest& request) {
            const QString phone = QString::fromStdString(parseJson(request.body)["phone_number"].get<std::string>());
            if (!m_customers.contains(phone))
                return FakeReply{.body = R"({"data":{"status":0,"customer":[]}})"};
            const Json found = {
                {"data",
                 {{"status", 1}, {"customer", {{"id", 8}, {"name", "Hà"}, {"phoneNumber", phone.toStdString()}}}}}};
            return FakeReply{.body = QByteArray::fromStdString(found.dump())};
        });
    }

    int cancellations() const { return m_cancellations; }
    int bills() const { return m_bills; }
    int customers(const QString& phone) const { return int(m_customers.count(phone)); }

private:
    FakeReply linesReply() const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        for (Json& line : reply["data"][0]["order_item"])
            line["quantity_cancel"] = m_cancelled.value(line["id"].get<qint64>());
        return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
    }

    FakeReply cancel(const RecordedRequest& request) {
        const Json body = parseJson(request.body);
        for (const Json& item : Json::parse(body["items"].get<std::string>()))
            m_cancelled[item["menuItem_id"].get<qint64>()] -= item["quantity"].get<qint64>();
        ++m_cancellations;
        return FakeReply{.body = R"({"status":200,"message":"Đã huỷ món","times_order":2})"};
    }

    // The open orders, without order 15 once its bill arrived; the printers whatever was paid.
    FakeReply ordersReply(const RecordedRequest& request) const {
        Json reply = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        if (m_bills > 0 && !request.query.hasQueryItem(QStringLiteral("printer_type")))
            reply["data"]["user_using"].erase(0);
        return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
    }

    QHash<qint64, qint64> m_cancelled;
    int m_cancellations = 0;
    int m_bills = 0;
    QStringList m_customers;
};

QList<LineItemDataBill> billLines() {
    const Json bill = parseJson(fixture(QStringLiteral("restaurant/data_bill.json")));
    return recordFromJson<DataBillResponse>(bill).data.orderLineItems;
}

} // namespace checkout_once

// Each change of the checkout reaches the back end once over the waiter's presses, whatever the network does
// to it: success is shown only when the back end has it, a failure never once the re-read proves it arrived,
// and the cancel marks and the order's aids stay while nothing arrived.
class CheckoutOncePerIntentionTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<checkout_once::LiveCheckout> m_restaurant;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }

    QList<ProductCheckoutModel> marked() const {
        QList<ProductCheckoutModel> lines = m_fixture.checkout->state().products;
        lines.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
        return lines;
    }

    // One press of the operation: none on success, else the text shown.
    std::optional<QString> press(const QString& operation) {
        if (operation == QLatin1String("dish cancellation")) {
            const PrintRetryAsk waiter = [](PrintRetryPrompt) -> QCoro::Task<void> {
                co_return;
            };
            const auto result = settle(checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), waiter, marked()));
            if (!result.value)
                return QStringLiteral("did not end");
            return *result.value == CancelDishInOrderStatus::success ? std::nullopt
                                                                     : std::optional(checkout().state().messageError);
        }
        if (operation == QLatin1String("bill post")) {
            const auto paid = settle(checkout().postBill(checkout_once::billLines()));
            if (!paid.value)
                return QStringLiteral("did not end");
            return *paid.value ? std::optional((*paid.value)->text) : std::nullopt;
        }
        const auto result = settle(checkout().createCustomer(checkout_once::kPhone, QStringLiteral("Hà"),
                                                             QStringLiteral("Lê"), QString(), QString(), true));
        return result.value ? *result.value : std::optional<QString>(QStringLiteral("did not end"));
    }

    // How many times the back end carried the operation out.
    int received(const QString& operation) const {
        if (operation == QLatin1String("dish cancellation"))
            return m_restaurant->cancellations();
        if (operation == QLatin1String("bill post"))
            return m_restaurant->bills();
        return m_restaurant->customers(checkout_once::kPhone);
    }

    static QString pathOf(const QString& operation) {
        if (operation == QLatin1String("dish cancellation"))
            return checkout_once::kCancelPath;
        return operation == QLatin1String("bill post") ? kBillPath : kCreateCustomerPath;
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_restaurant = std::make_unique<checkout_once::LiveCheckout>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the slow fault holds its reply beyond it.
        m_fixture.client()->setTimeout(1500ms);
        m_fixture.load();
        checkout().changeCancelDish();
        checkout().removeDish(checkout().state().products.at(0), 2, true);
        checkout().removeDish(checkout().state().products.at(1), 1, false);
        LocalStorage::updateCheckFoods(15, 101);
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
    }

    void eachChangeArrivesOnceOverThePresses_data() {
        addOnceFaultTable({"dish cancellation", "bill post", "customer creation"});
    }

    void eachChangeArrivesOnceOverThePresses() {
        QFETCH(QString, operation);
        QFETCH(Fault, fault);
        QFETCH(FaultScope, scope);
        QFETCH(bool, arrives);
        m_proxy->inject(fault, scope, pathOf(operation));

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
        QCOMPARE(m_proxy->faulted().isEmpty(), fault == Fault::none);
        if (!arrives) {
            QVERIFY2(shown->endsWith(S::current().request_not_received()), qPrintable(*shown));
            QCOMPARE(marked().size(), 2);
            QCOMPARE(LocalStorage::getCheckFoods().size(), 1);
        }
        if (operation == QLatin1String("bill post"))
            QCOMPARE(checkout().isPaid(), arrives);
        QCOMPARE(checkout().state().event, CheckoutEvent::normal);
    }
};

ZANTHOR_TEST(CheckoutOncePerIntentionTest)
#include "tst_checkout_once_per_intention.moc"
