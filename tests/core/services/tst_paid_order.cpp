#include "paid_order_fixture.h"
#include "support/async_test_helpers.h"
#include "support/kitchen_send_data.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "core/changes/kept_payment.h"
#include "core/changes/order_change_rules.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/customer_repository_impl.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/rules/reported_payment_rules.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "models/pending_bill_post.h"
#include "models/pending_online_decision.h"
#include "models/pending_order_change.h"
#include "models/pending_payment_link.h"

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;
using paid_order::BillOperation;

namespace {

constexpr std::chrono::milliseconds kPaidStep = 1s;
constexpr qint64 kColleague = 32;

// Where the order stands, and who is signed in, when the operation is pressed.
enum class PaidContext {
    // The cashier who kept the payment.
    here,
    // After a log-out, another account of the server.
    anotherAccount,
    // The order moved to another table.
    moved,
    // The order handed to a colleague, who signs in on the device.
    handedOver,
    // The bill's reply was lost, the page closed, and the cashier answered that the bill is paid.
    billFoundPosted,
    // The store refused to keep the payment when it was reported.
    keptRefused,
};

QString contextName(PaidContext context) {
    switch (context) {
    case PaidContext::here:
        return QStringLiteral("here");
    case PaidContext::anotherAccount:
        return QStringLiteral("another account");
    case PaidContext::moved:
        return QStringLiteral("moved");
    case PaidContext::handedOver:
        return QStringLiteral("handed over");
    case PaidContext::billFoundPosted:
        return QStringLiteral("bill found posted by an answer, page closed");
    case PaidContext::keptRefused:
        return QStringLiteral("the store refused to keep the payment");
    }
    return {};
}

QString operationName(BillOperation operation) {
    switch (operation) {
    case BillOperation::kitchenSend:
        return QStringLiteral("kitchen send from the cart");
    case BillOperation::requestAccepted:
        return QStringLiteral("guest request accepted");
    case BillOperation::orderCancelled:
        return QStringLiteral("order cancelled");
    case BillOperation::dishesCancelled:
        return QStringLiteral("dish cancelled");
    case BillOperation::cancelRecalled:
        return QStringLiteral("recall of a cancel request");
    case BillOperation::customerAttached:
        return QStringLiteral("reservation's customer attached");
    }
    return QStringLiteral("an operation without a name");
}

ReportedPaymentModel paymentOf15() {
    PaymentMethod method;
    method.key = 2;
    method.name = QStringLiteral("Chuyển khoản QR");
    return ReportedPaymentModel{
        .orderId = 15,
        .amount = JsonNumber(qint64(130000)),
        .method = method,
        .reportedAt = DateTime::local(2026, 3, 5, 11, 40),
        .chargedTotal = JsonNumber(qint64(130000)),
        .confirmed = false,
        .chargedLines = reported_payment_rules::billLinesOf({ProductCheckoutModel{.id = 101, .quantity = 2}})};
}

const PendingChanges<PendingPaymentLink>& paymentLinks() {
    static const PendingChanges<PendingPaymentLink> links(settings::pendingPaymentLinkKind, {}, PendingScope::server);
    return links;
}

ProductCheckoutModel paidPhoToCancel() {
    ProductCheckoutModel line;
    line.id = 101;
    line.name = QStringLiteral("Phở bò tái");
    line.unitPrice = QStringLiteral("65000");
    line.quantity = 2;
    line.quantityCancel = -1;
    return line;
}

PaymentParam paidBillOf15() {
    PaymentParam param;
    param.order = kitchenOrder15();
    param.amountCompleted = JsonNumber(qint64(130000));
    param.paymentMethodKey = 2;
    param.gatewayStatus = true;
    return param;
}

// What the device keeps of order 15 that a log-out lists.
QStringList recordsOf15() {
    QStringList kinds;
    for (const PendingChangeEntry& entry : pendingChangesHere()) {
        if (entry.subject == QLatin1String("15"))
            kinds << entry.kind;
    }
    return kinds;
}

// A change of order 15 on record when its bill froze, or none.
enum class EarlierChange {
    // None: the order is not paid and its cancellation goes.
    none,
    // Its cancellation, sent before the payment and carried out.
    cancellation,
    // The acceptance of a guest's request, sent before the payment and carried out.
    acceptance,
};

// What the account that signs out leaves of order 15's bill for the next account on the server.
enum class LeftBehind {
    // Its bill's reply was lost.
    billReplyLost,
    // Its bill was answered as posted and the clean-up could not be written.
    billFoundPosted,
    // An earlier version kept the payment under the account.
    paymentOfEarlierVersion,
    // An earlier version kept the bill whose reply was lost under the account.
    billOfEarlierVersion,
};

} // namespace

Q_DECLARE_METATYPE(LeftBehind)
Q_DECLARE_METATYPE(EarlierChange)
Q_DECLARE_METATYPE(PaidContext)
Q_DECLARE_METATYPE(std::optional<BillOperation>)

// Once the payment server reported the guest's payment, whatever changes the order's bill or removes the order is
// refused in core, for every caller and every account of the server, until the bill is posted; a bill found posted
// leaves nothing of the order behind.
class PaidOrderTest : public QObject, PaidOrderFixture {
    Q_OBJECT
private:
    SettleWindow window() const { return SettleWindow{.step = kPaidStep, .reads = 3, .bound = 20s}; }

    template <typename T>
    Settled<T> settle(QCoro::Task<T> task) {
        Settled<T> settled = settleMovingClock(std::move(task), *m_clock, kPaidStep);
        if (!settled.done)
            qFatal("The operation did not end");
        return settled;
    }

    void signInAs(qint64 userId) {
        LoginResponse login = sampleLogin(backend());
        login.user->id = userId;
        m_fixture.storeLogin(login);
    }

    // The order changed on the back end by this device: moved, handed over or cancelled.
    ChangeResult<PendingOrderChange, CreateOrderResponse> changeOrder(PendingOrderChange change,
                                                                      std::optional<WaiterModel> waiter) {
        OrderModel order = kitchenOrder15();
        order.tableId = QStringLiteral("1");
        auto rule = orderChangeRule(m_repository, m_clock, change, order, std::nullopt, std::move(waiter), 31);
        const auto settled = settle(runChange(rule, window(), m_clock));
        if (settled.failure)
            return {.end = ChangeEnd::refused, .failure = settled.failure};
        return *settled.value;
    }

    void enter(PaidContext context) {
        switch (context) {
        case PaidContext::here:
        case PaidContext::billFoundPosted:
            return;
        case PaidContext::keptRefused: {
            kept_payment::forget(15);
            QVERIFY(m_settings->refuseWritesOf(settings::pendingChangeIn(LocalStorage::keptScope(PendingScope::server),
                                                                         kept_payment::kind(), QStringLiteral("15"))));
            bool refused = false;
            try {
                kept_payment::keep(paymentOf15());
            } catch (...) {
                refused = true;
            }
            QVERIFY(refused);
            return;
        }
        case PaidContext::anotherAccount:
            wait(LocalStorage::logout());
            signInAs(kColleague);
            return;
        case PaidContext::moved:
            QCOMPARE(
                changeOrder({.tables = {3}, .previousTables = {1}, .orderId = 15, .waiterId = 31}, std::nullopt).end,
                ChangeEnd::arrived);
            return;
        case PaidContext::handedOver: {
            WaiterModel colleague;
            colleague.id = kColleague;
            QCOMPARE(
                changeOrder({.tables = {1}, .previousTables = {1}, .orderId = 15, .waiterId = kColleague}, colleague)
                    .end,
                ChangeEnd::arrived);
            wait(LocalStorage::logout());
            signInAs(kColleague);
            return;
        }
        }
    }

    // The text of a failure declined on the device, which the screens show as a notice; "not declined" for any other.
    static QString declinedText(const std::exception_ptr& failure) {
        return isDeclined(failure) ? appExceptionText(failure) : QStringLiteral("not declined");
    }

    // Presses the operation on order 15 through its entry point in core; the text the person is told of its decline.
    QString press(BillOperation operation, bool guestsRequest) {
        switch (operation) {
        case BillOperation::kitchenSend: {
            const auto kitchen =
                std::make_shared<KitchenSend>(m_repository, m_engine, LocalStorage::settleSentSelection,
                                              LocalStorage::getDataLogin, m_clock, window());
            const QString note = guestsRequest ? QStringLiteral("Khách bàn 1: Mang thêm bát nhỏ") : QString();
            const QList<ProductModel> products =
                guestsRequest ? QList<ProductModel>{kitchenPho()} : QList<ProductModel>{kitchenPho(), kitchenCoffee()};
            const auto sent = settle(kitchen->send(kitchenOrder15(), note, products, m_questions.answerAtOnce()));
            if (sent.value->kind != KitchenSendOutcome::Kind::declined)
                return QStringLiteral("not declined");
            return sent.value->text;
        }
        case BillOperation::requestAccepted: {
            RequestOrderItemModel item;
            item.id = JsonValue(Json(1));
            item.codeProduct = QStringLiteral("101");
            item.quantity = 1;
            auto rule = onlineDecisionRule(m_repository, m_clock, 15, JsonValue(Json("req-501")), {item},
                                           RequestStatus::accepted, QString());
            return declinedText(settle(runChange(rule, window(), m_clock)).failure);
        }
        case BillOperation::orderCancelled: {
            const auto cancelled = changeOrder(
                {.tables = {}, .previousTables = {1}, .orderId = 15, .waiterId = 31, .cancel = true}, std::nullopt);
            return cancelled.end == ChangeEnd::refused ? declinedText(cancelled.failure)
                                                       : QStringLiteral("not refused");
        }
        case BillOperation::dishesCancelled: {
            const auto cancellation = std::make_shared<DishCancellation>(m_repository, m_engine, m_clock, window());
            const auto cancelled = settle(cancellation->cancel(kitchenOrder15(), QStringLiteral("Khách đổi món"),
                                                               {paidPhoToCancel()}, false, m_questions.answerAtOnce()));
            if (cancelled.value->kind != KitchenSendOutcome::Kind::declined)
                return QStringLiteral("not declined");
            return cancelled.value->text;
        }
        case BillOperation::cancelRecalled: {
            const auto cancellation = std::make_shared<DishCancellation>(m_repository, m_engine, m_clock, window());
            return declinedText(settle(cancellation->recall(15, 7001)).failure);
        }
        case BillOperation::customerAttached: {
            const auto customers = std::make_shared<CustomerRepositoryImpl>(m_fixture.client(), m_fixture.storedData());
            return declinedText(settle(attachCustomer(customers, 15, QStringLiteral("0903123456"))).failure);
        }
        }
        return QStringLiteral("an operation the test does not press");
    }

private Q_SLOTS:
    void init() {
        initPaidOrder();
        // The guest paid 130.000 đ by the bank QR code; a payment request without a reply is still kept.
        kept_payment::keep(paymentOf15());
        paymentLinks().record(QStringLiteral("15"), PendingPaymentLink{.orderId = 15,
                                                                       .total = 130000,
                                                                       .method = 2,
                                                                       .account = QStringLiteral("VCB"),
                                                                       .sentAt = DateTime::local(2026, 3, 5, 11, 38)});
    }
    void cleanup() { cleanupPaidOrder(); }

    void aReportedPaymentFreezesTheOrder_data() {
        QTest::addColumn<PaidContext>("context");
        QTest::addColumn<std::optional<BillOperation>>("operation");
        QTest::addColumn<bool>("guestsRequest");
        for (const PaidContext context : {PaidContext::here, PaidContext::anotherAccount, PaidContext::moved,
                                          PaidContext::handedOver, PaidContext::keptRefused}) {
            for (const BillOperation operation : paid_order::kBillOperations) {
                const QString name = contextName(context) + QStringLiteral(": ") + operationName(operation);
                QTest::newRow(qPrintable(name)) << context << std::optional(operation) << false;
            }
        }
        QTest::newRow("here: kitchen send of a guest's request")
            << PaidContext::here << std::optional(BillOperation::kitchenSend) << true;
        QTest::newRow(qPrintable(contextName(PaidContext::billFoundPosted)))
            << PaidContext::billFoundPosted << std::optional<BillOperation>() << false;
    }
    void aReportedPaymentFreezesTheOrder() {
        QFETCH(PaidContext, context);
        QFETCH(std::optional<BillOperation>, operation);
        QFETCH(bool, guestsRequest);
        enter(context);
        if (QTest::currentTestFailed())
            return;
        backend().clearRequests();

        if (operation) {
            const QString told = press(*operation, guestsRequest);
            // Declined before anything reached the back end, with the payment named.
            QCOMPARE(told, paid_order::refusal(15).value_or(QStringLiteral("no refusal")));
            QVERIFY2(told.contains(paid_order::paymentText(paymentOf15())), qPrintable(told));
            // Listed where staff leave, for the account signed in now.
            QVERIFY2(recordsOf15().contains(kept_payment::kind()), qPrintable(recordsOf15().join(QLatin1Char(','))));
            QCOMPARE(backend().requestCount(), 0);
            // The account signed in now still finds the payment, and posts the bill once.
            QCOMPARE(kept_payment::find(15), std::optional(paymentOf15()));
            QCOMPARE(failureText(
                         settle(std::make_shared<BillPost>(m_repository, m_clock, window())->post(paidBillOf15(), {}))),
                     QString());
        } else {
            // The bill's reply is lost: it stays pending; the page closes; the cashier answers from the printed bill.
            backend().route("POST", kBillPath, FakeReply{.status = 500, .body = R"({"message":"Server Error"})"});
            const auto billPost = std::make_shared<BillPost>(m_repository, m_clock, window());
            QVERIFY(!failureText(settle(billPost->post(paidBillOf15(), {}))).isEmpty());
            QVERIFY(BillPost::hasPending(15));
            const auto answered = settle(billPost->answer(15, true, []() -> QCoro::Task<bool> { co_return true; }));
            QVERIFY(answered.value);
            QCOMPARE(answered.value->end, AnswerEnd::written);
            // Posted again by no press: the bill's record is there until the clean-up, which forgot it.
            QVERIFY(!BillPost::hasPending(15));
        }
        QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
        // The paid clean-up left nothing of the order to list at a log-out.
        QCOMPARE(kept_payment::find(15), std::nullopt);
        QCOMPARE(paymentLinks().find(QStringLiteral("15")), std::nullopt);
        QCOMPARE(recordsOf15(), QStringList());
    }

    // A bill found posted stays recorded as paid while its clean-up cannot be written: a later press, also after a
    // restart, posts nothing and ends as paid, running the clean-up again.
    void aBillFoundPostedIsNeverPostedAgain() {
        const QString billKey = settings::pendingChangeIn(LocalStorage::keptScope(PendingScope::server),
                                                          QStringLiteral("bill"), QStringLiteral("15"));
        backend().route("POST", kBillPath, FakeReply{.status = 500, .body = R"({"message":"Server Error"})"});
        const auto billPost = std::make_shared<BillPost>(m_repository, m_clock, window());
        QVERIFY(!failureText(settle(billPost->post(paidBillOf15(), {}))).isEmpty());
        QVERIFY(m_settings->refuseRemovalsOf(billKey));
        const auto answered = settle(billPost->answer(15, true, []() -> QCoro::Task<bool> { co_return true; }));
        QVERIFY(answered.value);
        QCOMPARE(answered.value->end, AnswerEnd::written);
        QCOMPARE(BillPost::pendingOf(15).has_value(), true);
        QCOMPARE(kept_payment::find(15), std::optional(paymentOf15()));

        QCOMPARE(failureText(settle(billPost->post(paidBillOf15(), {}))), QString());
        QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
        m_settings->reopen();
        QCOMPARE(failureText(settle(billPost->post(paidBillOf15(), {}))), QString());
        QCOMPARE(backend().requestsTo(kBillPath).size(), 1);
        QCOMPARE(BillPost::pendingOf(15).has_value(), true);
    }

    // What one account kept of a paid order's bill holds for the next account on the server: the bill is never posted
    // a second time, and the payment an earlier version kept under the account still freezes the order.
    // The one cancellation let through a paid bill takes off the dishes added since the payment. A bill charged
    // without a line had every dish added since; a record of an earlier version, which kept neither the lines nor
    // the total charged, lets nothing through, as before.
    void onlyTheDishesAddedSinceThePaymentAreCancelled_data() {
        QTest::addColumn<qint64>("phoCharged");
        QTest::addColumn<QStringList>("notWritten");
        QTest::addColumn<bool>("letThrough");
        QTest::newRow("charged two phở") << qint64(2) << QStringList() << true;
        QTest::newRow("charged without a line") << qint64(0) << QStringList() << true;
        QTest::newRow("earlier version, no lines nor total")
            << qint64(0) << QStringList{QStringLiteral("charged_lines"), QStringLiteral("charged_total")} << false;
        QTest::newRow("earlier version, no total")
            << qint64(0) << QStringList{QStringLiteral("charged_total")} << false;
    }
    void onlyTheDishesAddedSinceThePaymentAreCancelled() {
        QFETCH(qint64, phoCharged);
        QFETCH(QStringList, notWritten);
        QFETCH(bool, letThrough);
        ReportedPaymentModel payment = paymentOf15();
        payment.chargedTotal = JsonNumber(65000 * phoCharged);
        payment.chargedLines = reported_payment_rules::billLinesOf(
            phoCharged > 0 ? QList<ProductCheckoutModel>{ProductCheckoutModel{.id = 101, .quantity = phoCharged}}
                           : QList<ProductCheckoutModel>{});
        Json record = recordToJson(payment);
        for (const QString& key : notWritten)
            record.erase(key.toStdString());
        LocalStorage::writePendingChanges(
            {pendingRecordWrite(kept_payment::kind(), QStringLiteral("15"), record, false, PendingScope::server)});
        QVERIFY(paid_order::refusal(15));

        // Another device added two phở.
        const QList<ProductCheckoutModel> now{ProductCheckoutModel{.id = 101, .quantity = phoCharged + 2}};
        const QList<ProductCheckoutModel> added{
            ProductCheckoutModel{.id = 101, .quantity = phoCharged + 2, .quantityCancel = -2}};
        QCOMPARE(paid_order::letsCancellationThrough(15, now, added), letThrough);
        const QList<ProductCheckoutModel> more{
            ProductCheckoutModel{.id = 101, .quantity = phoCharged + 2, .quantityCancel = -3}};
        QVERIFY(!paid_order::letsCancellationThrough(15, now, more));
    }

    void theNextAccountFindsTheBillKept_data() {
        QTest::addColumn<LeftBehind>("left");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("paid");
        QTest::newRow("the bill's reply was lost") << LeftBehind::billReplyLost << 1 << false;
        QTest::newRow("the bill was answered as posted, its clean-up refused")
            << LeftBehind::billFoundPosted << 1 << true;
        QTest::newRow("an earlier version kept the payment under the account")
            << LeftBehind::paymentOfEarlierVersion << 1 << true;
        QTest::newRow("an earlier version kept the bill under the account")
            << LeftBehind::billOfEarlierVersion << 0 << false;
    }
    void theNextAccountFindsTheBillKept() {
        QFETCH(LeftBehind, left);
        QFETCH(int, posts);
        QFETCH(bool, paid);
        const auto billPost = std::make_shared<BillPost>(m_repository, m_clock, window());
        switch (left) {
        case LeftBehind::billReplyLost:
        case LeftBehind::billFoundPosted:
            backend().route("POST", kBillPath, FakeReply{.status = 500, .body = R"({"message":"Server Error"})"});
            QVERIFY(!failureText(settle(billPost->post(paidBillOf15(), {}))).isEmpty());
            QVERIFY(BillPost::hasPending(15));
            if (left == LeftBehind::billFoundPosted) {
                for (const PendingScope scope : {PendingScope::person, PendingScope::server})
                    QVERIFY(m_settings->refuseRemovalsOf(settings::pendingChangeIn(
                        LocalStorage::keptScope(scope), QStringLiteral("bill"), QStringLiteral("15"))));
                const auto answered = settle(billPost->answer(15, true, []() -> QCoro::Task<bool> { co_return true; }));
                QVERIFY(answered.value);
                QCOMPARE(answered.value->end, AnswerEnd::written);
            }
            break;
        case LeftBehind::paymentOfEarlierVersion:
            kept_payment::forget(15);
            LocalStorage::writePendingChanges(
                {pendingRecordWrite(kept_payment::kind(), QStringLiteral("15"), recordToJson(paymentOf15()), false)});
            break;
        case LeftBehind::billOfEarlierVersion:
            PendingChanges<PendingBillPost>(QStringLiteral("bill"))
                .record(QStringLiteral("15"), PendingBillPost{.orderId = 15,
                                                              .amount = JsonNumber(qint64(130000)),
                                                              .paymentMethodKey = 2,
                                                              .sentAt = DateTime::local(2026, 3, 5, 11, 42)});
            break;
        }
        backend().route("POST", kBillPath, FakeReply{.body = "1", .contentType = "text/plain"});

        enter(PaidContext::anotherAccount);
        if (QTest::currentTestFailed())
            return;
        // The order is still the paid one for the account signed in now.
        QCOMPARE(paid_order::refusal(15).has_value(), true);
        QCOMPARE(press(BillOperation::kitchenSend, false), paid_order::refusal(15).value_or(QString()));
        const QString told = failureText(settle(billPost->post(paidBillOf15(), {})));
        QCOMPARE(backend().requestsTo(kBillPath).size(), posts);
        QCOMPARE(told.isEmpty(), paid);
    }

    // A change on record from before the payment is still read back and settled, not refused: nothing new is sent.
    // An order cancelled while unpaid keeps nothing of a payment; one found cancelled after the guest paid keeps the
    // payment, and the cashier is told of it.
    void aChangeRecordedBeforeThePaymentIsSettled_data() {
        QTest::addColumn<EarlierChange>("earlier");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("changesSent");
        QTest::addColumn<bool>("paymentKept");
        QTest::newRow("an unpaid order is cancelled") << EarlierChange::none << false << false << 1 << false;
        QTest::newRow("a cancellation from before is found carried out")
            << EarlierChange::cancellation << false << true << 0 << true;
        QTest::newRow("a cancellation from before is found carried out by the read before the answer")
            << EarlierChange::cancellation << true << true << 0 << true;
        QTest::newRow("an acceptance from before is found carried out")
            << EarlierChange::acceptance << false << true << 0 << true;
    }
    void aChangeRecordedBeforeThePaymentIsSettled() {
        QFETCH(EarlierChange, earlier);
        QFETCH(bool, answered);
        QFETCH(bool, paid);
        QFETCH(int, changesSent);
        QFETCH(bool, paymentKept);
        if (!paid)
            kept_payment::forget(15);
        const DateTime before = DateTime::local(2026, 3, 5, 11, 35);
        // The back end shows the order without its table, and the guest's request accepted.
        Json orders = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        orders["data"]["user_using"][0]["table_id"] = "";
        backend().route("GET", kOrdersPath, FakeReply::json(QByteArray::fromStdString(orders.dump())));
        Json online = parseJson(fixture(QStringLiteral("restaurant/online_orders.json")));
        online["data"][0]["items"][0]["status"] = requestStatusCode(RequestStatus::accepted);
        backend().route("GET", kOnlinePath, FakeReply::json(QByteArray::fromStdString(online.dump())));
        if (earlier == EarlierChange::cancellation)
            PendingChanges<PendingOrderChange>(QStringLiteral("order_change"))
                .record(QStringLiteral("15"),
                        PendingOrderChange{
                            .previousTables = {1}, .orderId = 15, .waiterId = 31, .cancel = true, .sentAt = before});
        if (earlier == EarlierChange::acceptance)
            PendingChanges<PendingOnlineDecision>(QStringLiteral("online_decision"))
                .record(QStringLiteral("15.req-501"),
                        PendingOnlineDecision{.orderId = 15,
                                              .requestId = JsonValue(Json("req-501")),
                                              .status = requestStatusCode(RequestStatus::accepted),
                                              .sentAt = before});

        ChangeEnd end = ChangeEnd::refused;
        if (earlier == EarlierChange::acceptance) {
            auto rule = onlineDecisionRule(m_repository, m_clock, 15, JsonValue(Json("req-501")), {},
                                           RequestStatus::accepted, QString());
            const auto settled = settle(runChange(rule, window(), m_clock));
            QVERIFY(settled.value);
            end = settled.value->end;
        } else if (answered) {
            // The cashier answers "not cancelled"; the read before the answer finds it carried out.
            OrderModel order = kitchenOrder15();
            order.tableId = QStringLiteral("1");
            auto rule = orderChangeRule(m_repository, m_clock, {}, order, std::nullopt, std::nullopt, 31);
            const auto answer =
                settle(answerChange(rule, false, window(), m_clock, []() -> QCoro::Task<bool> { co_return true; }));
            QVERIFY(answer.value);
            QCOMPARE(answer.value->end, AnswerEnd::foundArrived);
            end = ChangeEnd::arrived;
        } else {
            end = changeOrder({.tables = {}, .previousTables = {1}, .orderId = 15, .waiterId = 31, .cancel = true},
                              std::nullopt)
                      .end;
        }
        QCOMPARE(end, ChangeEnd::arrived);
        // The cashier is told of the payment of the order found cancelled.
        if (earlier == EarlierChange::cancellation) {
            const QString told = paid_order::cancelledWithPayment(15).value_or(QString());
            QVERIFY2(told.contains(paid_order::paymentText(paymentOf15())), qPrintable(told));
        }
        int sent = 0;
        for (const RecordedRequest& request : backend().requests())
            sent += request.method != "GET" ? 1 : 0;
        QCOMPARE(sent, changesSent);
        QCOMPARE(kept_payment::find(15).has_value(), paymentKept);
        QCOMPARE(paymentLinks().find(QStringLiteral("15")).has_value(), paymentKept);
        QStringList left = recordsOf15();
        left.sort();
        const QStringList kept{settings::pendingPaymentLinkKind, kept_payment::kind()};
        QCOMPARE(left, paymentKept ? kept : QStringList());
    }
};

ZANTHOR_TEST(PaidOrderTest)
#include "tst_paid_order.moc"
