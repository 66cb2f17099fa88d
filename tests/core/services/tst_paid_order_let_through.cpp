#include "paid_order_fixture.h"
#include "support/async_test_helpers.h"
#include "support/kitchen_send_data.h"
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/rules/reported_payment_rules.h"
#include "core/services/dish_cancellation.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kLetThroughStep = 1s;
const QString kAddedReason = QStringLiteral("Món gọi thêm sau khi khách đã thanh toán");

// Order 15 charged two phở (dish 101) and two coffees (dish 301).
ReportedPaymentModel chargedTwoPho() {
    return ReportedPaymentModel{
        .orderId = 15,
        .amount = JsonNumber(qint64(195400)),
        .reportedAt = DateTime::local(2026, 3, 5, 11, 40),
        .chargedTotal = JsonNumber(qint64(195400)),
        .chargedLines = reported_payment_rules::billLinesOf(
            {ProductCheckoutModel{.id = 101, .quantity = 2}, ProductCheckoutModel{.id = 301, .quantity = 2}})};
}

// How the back end answers the cancellation of the phở added.
enum class CancelReply {
    // Done, answered.
    done,
    // Done, the reply lost: the order's history shows it.
    doneReplyLost,
    // Refused: nothing was cancelled.
    refused,
};

} // namespace

Q_DECLARE_METATYPE(CancelReply)

// The one cancellation a paid bill lets through is counted with the payment kept once it arrived, whatever way it is
// known to have arrived; a read that still shows the units it took off (the back end applies it a moment later) never
// lets a second one through.
class PaidOrderLetThroughTest : public QObject, PaidOrderFixture {
    Q_OBJECT
    // The units of phở the order shows, and the rounds of cancellations its history holds.
    qint64 m_phoShown = 3;
    Json m_cancelRounds = Json::array();

    QList<ProductCheckoutModel> linesShown() const {
        return {ProductCheckoutModel{.id = 101, .quantity = m_phoShown},
                ProductCheckoutModel{.id = 301, .quantity = 2}};
    }

    // The cancellation of one phở, against the lines the order shows.
    DishCancellationOutcome cancelOnePho() {
        ProductCheckoutModel pho{.id = 101, .quantity = m_phoShown, .quantityCancel = -1};
        pho.name = QStringLiteral("Phở bò tái");
        const auto cancellation = std::make_shared<DishCancellation>(
            m_repository, m_engine, m_clock, SettleWindow{.step = kLetThroughStep, .reads = 3, .bound = 20s});
        const auto cancelled = settleMovingClock(cancellation->cancel(kitchenOrder15(), kAddedReason, {pho}, false,
                                                                      m_questions.answerAtOnce(), {}, linesShown()),
                                                 *m_clock, kLetThroughStep);
        if (!cancelled.done)
            qFatal("The cancellation did not end");
        return *cancelled.value;
    }

    void keepCancelRound() {
        const qint64 round = qint64(m_cancelRounds.size()) + 2;
        m_cancelRounds.push_back(
            {{"id", round},
             {"created_at", "2026-03-05 11:41:00"},
             {"times_order", round},
             {"notes", kAddedReason.toStdString()},
             {"line_items",
              Json::array({{{"item_id", 101}, {"quantity", 1}, {"quantity_cancel", 1}, {"cancel", true}}})}});
    }

    void answerCancellations(CancelReply reply) {
        backend().route("POST", kConfirmPath, [this, reply](const RecordedRequest&) {
            if (reply == CancelReply::refused)
                return FakeReply{.status = 400, .body = R"({"message":"Không huỷ được món"})"};
            keepCancelRound();
            if (reply == CancelReply::doneReplyLost)
                return FakeReply{.status = 502, .body = "Bad Gateway", .contentType = "text/plain"};
            return FakeReply{.body = R"({"status":200,"message":"Đã huỷ món","times_order":2})"};
        });
    }

private Q_SLOTS:
    void init() {
        initPaidOrder();
        m_phoShown = 3;
        m_cancelRounds = Json::array();
        kept_payment::keep(chargedTwoPho());
        // Another device added a phở after the report.
        backend().route("GET", kOrdersForTablePath, [this](const RecordedRequest&) {
            Json reply = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
            reply["data"][0]["order_item"][0]["quantity"] = m_phoShown;
            for (const Json& round : m_cancelRounds)
                reply["data"][0]["order_history"].push_back(round);
            return FakeReply{.body = QByteArray::fromStdString(reply.dump())};
        });
    }
    void cleanup() { cleanupPaidOrder(); }

    void theUnitsLetThroughAreCancelledOnce_data() {
        QTest::addColumn<CancelReply>("reply");
        QTest::addColumn<bool>("counted");
        QTest::newRow("answered") << CancelReply::done << true;
        QTest::newRow("reply lost, found in the order's history") << CancelReply::doneReplyLost << true;
        QTest::newRow("refused") << CancelReply::refused << false;
    }
    void theUnitsLetThroughAreCancelledOnce() {
        QFETCH(CancelReply, reply);
        QFETCH(bool, counted);
        answerCancellations(reply);
        const DishCancellationOutcome first = cancelOnePho();
        QCOMPARE(first.kind == KitchenSendOutcome::Kind::sent, counted);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        // Counted with the payment kept, which outlives the app.
        m_settings->reopen();
        const std::optional<ReportedPaymentModel> kept = kept_payment::find(15);
        QVERIFY(kept);
        QCOMPARE(kept->cancelledThrough, counted ? QStringLiteral("101x1") : QString());

        // The back end has not applied it yet: the order still shows three phở.
        const QList<ProductCheckoutModel> again{ProductCheckoutModel{.id = 101, .quantity = 3, .quantityCancel = -1}};
        QCOMPARE(paid_order::letsCancellationThrough(15, linesShown(), again), !counted);
        answerCancellations(CancelReply::done);
        const DishCancellationOutcome second = cancelOnePho();
        QCOMPARE(second.kind, counted ? KitchenSendOutcome::Kind::declined : KitchenSendOutcome::Kind::sent);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), counted ? 1 : 2);
        QCOMPARE(kept_payment::find(15)->cancelledThrough, QStringLiteral("101x1"));

        // Applied, the order is the bill charged: nothing is let through any more.
        m_phoShown = 2;
        QVERIFY(!paid_order::letsCancellationThrough(
            15, linesShown(), {ProductCheckoutModel{.id = 101, .quantity = 2, .quantityCancel = -1}}));
        QCOMPARE(reported_payment_rules::compareUnits(kept->linesCharged(), QStringLiteral("101x1"), linesShown()),
                 reported_payment_rules::BillUnits{});
    }
};

ZANTHOR_TEST(PaidOrderLetThroughTest)
#include "tst_paid_order_let_through.moc"
