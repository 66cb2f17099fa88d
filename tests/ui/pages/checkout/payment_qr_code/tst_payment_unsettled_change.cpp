#include "payment_dialog_fixture.h"
#include "support/fault_proxy.h"
#include "support/kitchen_send_data.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "core/changes/paid_order.h"
#include "core/changes/unsettled_bill.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"

using namespace zanthor::test;

namespace {

const QString kUnsettledQrPath = QStringLiteral("/v2/generate-qr-code");
const QString kUnsettledGatewayPath = QStringLiteral("/v1/get-payment-gateway");

PaymentMethod unsettledCash() {
    PaymentMethod method;
    method.key = 1;
    method.name = QStringLiteral("Tiền mặt");
    return method;
}

// One more bowl of phở for the kitchen, without a note.
ProductModel unsettledPho() {
    ProductModel product = kitchenPho();
    product.numberSelecting = 1;
    product.noteForProcessOrder.reset();
    return product;
}

} // namespace

// The payment dialog while a kitchen send of the order has no known outcome: no QR code and no gateway address is
// asked for and no bill is posted, each refused with the send named and the way to check it again; once the send
// has settled, they go.
class PaymentUnsettledChangeTest : public QObject {
    Q_OBJECT
private:
    PaymentDialogFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    PrintQuestions m_questions;

    FakeBackend& backend() { return m_fixture.backendFixture.backend(); }
    std::shared_ptr<KitchenSend> kitchen() { return m_fixture.window->container().read(kitchenSendProvider); }

    // The order's history, as the back end shows it once the send carried the bowl in round 2.
    void showSendInHistory() {
        Json order = parseJson(fixture(QStringLiteral("restaurant/orders_for_table.json")));
        order["data"][0]["order_history"].push_back({{"id", 2},
                                                     {"created_at", "2026-03-05 11:50:00"},
                                                     {"times_order", 2},
                                                     {"notes", ""},
                                                     {"line_items", Json::array({{{"id", 2},
                                                                                  {"item_id", 101},
                                                                                  {"name", "Phở bò tái"},
                                                                                  {"unit", "bát"},
                                                                                  {"quantity", 1},
                                                                                  {"quantity_cancel", 0}}})}});
        backend().routeJson("GET", kOrdersForTablePath, QByteArray::fromStdString(order.dump()));
    }

    // Every way to the guest's money, each refused with the change named and nothing sent for it.
    void moneyIsRefused(unsettled_bill::Change change) {
        const QString refusal = unsettled_bill::refusalText(change, m_fixture.payment->state().order);
        const auto qr = settle(m_fixture.payment->getQrDynamicPayment());
        QCOMPARE(qr.value->error, std::optional(refusal));
        const auto gateway = settle(m_fixture.payment->getPaymentGateway());
        QCOMPARE(gateway.value->error, std::optional(refusal));
        m_fixture.checkout->changePaymentMethod(unsettledCash());
        const auto posted = settle(m_fixture.checkout->postBill(m_fixture.payment->state().dataBill.orderLineItems));
        QVERIFY(posted.value && posted.value->has_value());
        QCOMPARE((*posted.value)->text, unsettled_bill::refusalText(change, m_fixture.checkout->state().order));
        QVERIFY(backend().requestsTo(kUnsettledQrPath).isEmpty());
        QVERIFY(backend().requestsTo(kUnsettledGatewayPath).isEmpty());
        QVERIFY(backend().requestsTo(kBillPath).isEmpty());
        QVERIFY(!m_fixture.checkout->isPaid());
    }

private Q_SLOTS:
    void cleanup() {
        m_fixture.close();
        m_proxy.reset();
        m_questions = PrintQuestions{};
    }

    void noMoneyIsAskedWhileAKitchenSendIsUnsettled_data() {
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("reply held") << false;
        QTest::newRow("reply lost") << true;
    }
    void noMoneyIsAskedWhileAKitchenSendIsUnsettled() {
        QFETCH(bool, replyLost);
        // One read back after a send without a reply: it stays unknown at once, as after the whole window.
        m_fixture.open({.overrides = {override(kitchenSendProvider, [](Ref& ref) {
                            return std::make_shared<KitchenSend>(
                                ref.read(orderRepositoryProvider), ref.read(printRetryEngineProvider),
                                LocalStorage::settleSentSelection, LocalStorage::getDataLogin, ref.read(clockProvider),
                                SettleWindow{.step = std::chrono::milliseconds(0), .reads = 1});
                        })}});
        if (replyLost) {
            m_proxy = std::make_unique<FaultProxy>(backend().port());
            m_proxy->inject(Fault::lostReply, FaultScope::everyRequest, kConfirmPath);
            m_fixture.backendFixture.loginContext.serverAddress = m_proxy->baseUrl();
        } else {
            backend().route(
                "POST", kConfirmPath,
                FakeReply{.body = R"({"status":200,"message":"Đã gửi bếp","times_order":2})", .held = true});
        }
        m_fixture.openPaymentDialog();

        const OrderModel order = kitchenOrder15();
        auto sent = std::make_shared<Settled<KitchenSendOutcome>>();
        auto sending =
            detail::settleInto(kitchen()->send(order, QString(), {unsettledPho()}, m_questions.answerAtOnce()), sent);
        if (replyLost)
            QTRY_VERIFY(sent->done);
        else
            QTRY_COMPARE(backend().heldCount(), 1);
        QVERIFY(KitchenSend::hasPending(15));
        if (replyLost)
            QCOMPARE(sent->value->kind, KitchenSendOutcome::Kind::unknown);

        moneyIsRefused(unsettled_bill::Change::kitchenSend);

        // The send settles: its reply comes, or the press that checks it again finds it in the order's history.
        if (replyLost) {
            showSendInHistory();
            sent = std::make_shared<Settled<KitchenSendOutcome>>();
            sending = detail::settleInto(kitchen()->send(order, QString(), {}, m_questions.answerAtOnce()), sent);
        } else {
            backend().releaseHeldReplies();
        }
        QTRY_VERIFY(sent->done);
        QCOMPARE(sent->value->kind, KitchenSendOutcome::Kind::sent);
        QVERIFY(!KitchenSend::hasPending(15));
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);

        const auto qr = settle(m_fixture.payment->getQrDynamicPayment());
        QVERIFY2(qr.value->qrData, qPrintable(qr.value->error.value_or(QString())));
        QCOMPARE(backend().requestsTo(kUnsettledQrPath).size(), 1);
        const auto gateway = settle(m_fixture.payment->getPaymentGateway());
        QVERIFY2(gateway.value->url, qPrintable(gateway.value->error.value_or(QString())));
        QCOMPARE(backend().requestsTo(kUnsettledGatewayPath).size(), 1);
        const auto posted = settle(m_fixture.checkout->postBill(m_fixture.payment->state().dataBill.orderLineItems));
        QVERIFY(posted.value);
        QVERIFY2(!*posted.value, qPrintable(*posted.value ? (*posted.value)->text : QString()));
        QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
    }

    // A payment the payment server already reported is not asked for again, by QR code or gateway.
    void aReportedPaymentIsNotAskedForAgain() {
        m_fixture.open({});
        m_fixture.openPaymentDialog();
        m_fixture.checkout->changePaymentMethod(unsettledCash());
        m_fixture.checkout->updatePaymentGatewayInfo(JsonNumber(qint64(195400)), true);
        QTRY_VERIFY(paid_order::freezeOf(15));
        const std::optional<QString> paid = paid_order::refusal(15);
        QVERIFY(paid);
        QCOMPARE(settle(m_fixture.payment->getQrDynamicPayment()).value->error, paid);
        QCOMPARE(settle(m_fixture.payment->getPaymentGateway()).value->error, paid);
        QVERIFY(backend().requestsTo(kUnsettledQrPath).isEmpty());
        QVERIFY(backend().requestsTo(kUnsettledGatewayPath).isEmpty());
    }
};

ZANTHOR_GUI_TEST(PaymentUnsettledChangeTest)
#include "tst_payment_unsettled_change.moc"
