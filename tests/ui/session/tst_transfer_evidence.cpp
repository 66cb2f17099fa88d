#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/fault_proxy.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace transfer_evidence {

using namespace live_restaurant;

} // namespace transfer_evidence

using namespace transfer_evidence;

// What the random test of the changes found about a transfer's read-backs: a transfer is reported done only when the
// back end holds it, whichever waiter it hands the order to, and one that arrived is never said not to have.
class TransferEvidenceTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveRestaurant> m_restaurant;

    // A press of the transfer of the order to the waiter at the table: none when it reports it done, else the text.
    std::optional<QString> transfer(qint64 waiterId, qint64 table) {
        WaiterModel waiter;
        waiter.id = waiterId;
        OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        QStringList tables;
        for (qint64 held : m_restaurant->order(kOrder).tables)
            tables << QString::number(held);
        order.tableId = tables.join(QLatin1Char(','));
        const auto result = settleMovingClock(
            m_fixture.changes->transferOrder({table}, order, waiter, {tableNamed(table, QStringLiteral("Bàn 7"))}),
            *m_clock, SettleWindow().step);
        return result.value ? result.value->error : std::optional(result.failureText());
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_fixture.init({clockAt(m_clock)});
        m_restaurant = std::make_unique<LiveRestaurant>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; a late reply is held beyond it.
        m_fixture.client()->setTimeout(1000ms);
        m_fixture.selection->changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
        m_clock.reset();
    }

    // The order went to a colleague at table 7; handing it back at the same table, its reply late, is not reported
    // done while the back end still gives the order to the colleague.
    void aTransferThatKeepsTheTablesIsDoneOnlyOnceItArrived() {
        QCOMPARE(transfer(kColleague, 7), std::nullopt);
        QCOMPARE(m_restaurant->order(kOrder).waiterId, kColleague);
        m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kCreatePath);

        const std::optional<QString> shown = transfer(kWaiter, 7);

        QVERIFY2(shown.has_value(), "the transfer was reported done while the back end had not received it");
        m_proxy->deliverLate();
        QTRY_COMPARE(m_restaurant->order(kOrder).waiterId, kWaiter);
    }

    // A transfer to a colleague whose reply is lost arrived: the read finds the order with the colleague, so it is
    // reported done, never said to have gone missing, and nothing is sent again.
    void aTransferToAColleagueThatArrivedIsNotSaidMissing() {
        m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kCreatePath);

        const std::optional<QString> shown = transfer(kColleague, 7);

        QCOMPARE(shown, std::nullopt);
        QCOMPARE(m_restaurant->order(kOrder).waiterId, kColleague);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
    }
};

ZANTHOR_TEST(TransferEvidenceTest)
#include "tst_transfer_evidence.moc"
