#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/dish_cancellation.h"

#include <QHash>

using namespace zanthor::test;

namespace {

// The order's lines as the back end keeps them: each cancellation it keeps adds to its dish's cancelled units,
// so that reading the lines back tells what arrived. Its reply is lost (a bare 500), and another device can
// cancel the same dish as the request passes.
class CancellationLedger {
public:
    bool commits = true;
    int anotherDevicesUnits = 0;

    explicit CancellationLedger(FakeBackend& backend) {
        backend.route("POST", kConfirmPath, [this](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            m_cancelled[101] += anotherDevicesUnits;
            for (const Json& item : parseJson(QByteArray::fromStdString(body["items"].get<std::string>()))) {
                if (commits)
                    m_cancelled[item["menuItem_id"].get<qint64>()] += std::abs(item["quantity"].get<qint64>());
            }
            return FakeReply{.status = 500, .body = "{}"};
        });
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return lines(); });
    }

private:
    FakeReply lines() const {
        const Json line = {
            {"id", 101},     {"quantity", 4}, {"unit_price", "65000"}, {"name", "Phở bò tái"},
            {"unit", "bát"}, {"tax", 8},      {"total_ordered", 4},    {"quantity_cancel", m_cancelled.value(101)}};
        const Json entry = {{"id", 15},
                            {"order_item", Json::array({line})},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", Json::array()}};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}}.dump()));
    }

    QHash<qint64, qint64> m_cancelled;
};

ProductCheckoutModel phoToCancel() {
    ProductCheckoutModel line;
    line.id = 101;
    line.name = QStringLiteral("Phở bò tái");
    line.unitPrice = QStringLiteral("65000");
    line.quantity = 4;
    line.quantityCancel = -1;
    // Waits for the kitchen display: no ticket is printed for it.
    line.cancelType = 1;
    return line;
}

OrderModel order15() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    return order;
}

} // namespace

Q_DECLARE_METATYPE(KitchenSendOutcome::Kind)

// A dish cancellation whose reply is lost counts as done only when the read-back shows exactly the units it
// asked for cancelled since: more mean another cancellation came too, and nothing can be told.
class DishCancellationTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::shared_ptr<DishCancellation> m_cancellation;

private Q_SLOTS:
    void init() {
        m_fixture.init();
        const auto repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        m_cancellation = std::make_shared<DishCancellation>(
            repository, std::make_shared<PrintRetryEngine>(repository, [](ErrorLogModel) {}));
    }
    void cleanup() {
        m_cancellation.reset();
        m_fixture.cleanup();
    }

    void aLostReplyIsTakenAsOursOnlyWhenNothingElseCouldBe_data() {
        QTest::addColumn<bool>("commits");
        QTest::addColumn<int>("anotherDevicesUnits");
        QTest::addColumn<KitchenSendOutcome::Kind>("kind");
        using Kind = KitchenSendOutcome::Kind;
        QTest::newRow("kept") << true << 0 << Kind::sent;
        QTest::newRow("kept, another device's at the same instant") << true << 1 << Kind::unknown;
    }
    void aLostReplyIsTakenAsOursOnlyWhenNothingElseCouldBe() {
        QFETCH(bool, commits);
        QFETCH(int, anotherDevicesUnits);
        QFETCH(KitchenSendOutcome::Kind, kind);
        CancellationLedger ledger(m_fixture.backend());
        ledger.commits = commits;
        ledger.anotherDevicesUnits = anotherDevicesUnits;

        const auto done =
            settle(m_cancellation->cancel(order15(), QStringLiteral("Khách đổi món"), {phoToCancel()}, true,
                                          [](PrintRetryPrompt) -> QCoro::Task<void> { co_return; }));

        QVERIFY(done.value);
        QCOMPARE(done.value->kind, kind);
        QCOMPARE(m_fixture.backend().requestsTo(kConfirmPath).size(), 1);
    }
};

ZANTHOR_TEST(DishCancellationTest)
#include "tst_dish_cancellation.moc"
