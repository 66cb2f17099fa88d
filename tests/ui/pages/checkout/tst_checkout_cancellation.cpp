/*
 * Checks how dishes already ordered are cancelled and how a cancel request is recalled, by calling
 * the checkout notifier directly and reading the requests the fake back end recorded. A test loads
 * the sample order, marks lines with negative quantities and hands those lines to the
 * cancellation. The cancellation first pings the printers, then posts the negative quantities,
 * then prints a ticket and asks what to do whenever printing fails. Each stage can be made to fail
 * on its own, and the tests then check that the later ones did not run.
 */
#include "checkout_fixture.h"
#include "support/gate.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"

#include <QCoro/QCoroSignal>

using namespace zanthor::test;

namespace {

const QString kSendPath = QStringLiteral("/v1/confirm-orders");
const QString kRecallPath = QStringLiteral("/v1/confirm-cancel-line-item");
// In the sample order the first line, item 101, goes to the kitchen printer and the second, item
// 301, to the bar printer.
const QString kKitchenHost = QStringLiteral("192.168.1.50");
const QString kBarHost = QStringLiteral("192.168.1.51");
// The body "0" stands for a ticket that was not printed and "1" for a printed one; the HTTP status
// does not tell them apart.
const FakeReply kNotPrinted{.body = "0", .contentType = "text/plain"};
const QString kKitchenDisplayNotice =
    QStringLiteral("Đã gửi yêu cầu huỷ món xuống KDS\nVui lòng đợi xác nhận và tải lại danh sách món");

} // namespace

// Needed for the status column of bothRoads_data and its QFETCH.
Q_DECLARE_METATYPE(CancelDishInOrderStatus)

// Cancelling ordered dishes with and without the kitchen display, and recalling a cancel request.
class CheckoutCancellationTest : public QObject {
    Q_OBJECT
private:
    CheckoutFixture m_fixture;
    // Every question about a failed print, in the order asked; init empties it because the test
    // object is shared by all rows.
    QList<PrintRetryPrompt> m_prompts;
    CheckoutNotifier& checkout() { return *m_fixture.checkout; }
    const CheckoutState& state() { return m_fixture.checkout->state(); }
    FakeBackend& backend() { return m_fixture.backend(); }

    // Answers each question with another attempt, so an end to the attempts has to come from the
    // notifier and not from the answer.
    PrintRetryAsk waiter() {
        return [this](PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
            m_prompts << prompt;
            co_return PrintRetryAnswer::printAgain;
        };
    }

    // The sample order with these cancel types on its two lines, one portion of each marked for cancelling.
    void loadWithCancelTypes(qint64 first, qint64 second) {
        m_fixture.serveSampleOrder([&](Json& reply) {
            reply["data"][0]["order_item"][0]["cancel_type"] = first;
            reply["data"][0]["order_item"][1]["cancel_type"] = second;
        });
        m_fixture.load();
        // Cancel mode has to be on before quantities are marked. The calls below leave the first
        // line at -2 and the second at -1, the figures bothRoads later finds in the posted items.
        checkout().changeCancelDish();
        checkout().removeDish(state().products.at(0), 2, true);
        checkout().removeDish(state().products.at(1), 1, false);
    }

    // Picks the lines with something to cancel from a copy of the products: a line at -2 or -1
    // stays, one at 0 is dropped. The state itself is not changed.
    QList<ProductCheckoutModel> marked() {
        QList<ProductCheckoutModel> lines = state().products;
        lines.removeIf([](const ProductCheckoutModel& line) { return line.quantityCancel >= 0; });
        return lines;
    }

    // Stores a new login, and bothRoads does so before the order is loaded.
    void useKitchenDisplay(bool on) {
        LoginResponse login = sampleLogin(backend());
        login.restaurant->posStatus = on;
        m_fixture.storeLogin(login);
    }

    // Lets the first prints fail and the later ones succeed. With failures at 1, the first request
    // gets "0" and the second "1". The counter is shared because the route outlives this call.
    void failPrints(int failures) {
        auto count = std::make_shared<int>(0);
        backend().route("POST", kPrintPath, [count, failures](const RecordedRequest&) {
            return (*count)++ < failures ? kNotPrinted : FakeReply{.body = "1", .contentType = "text/plain"};
        });
    }

    // Runs a cancellation of the marked lines to its end. Without an ask of its own it uses
    // waiter(), and an empty result means that the call did not finish.
    std::optional<CancelDishInOrderStatus> cancel(PrintRetryAsk ask = {}) {
        return settle(checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), ask ? ask : waiter(), marked()))
            .value;
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_prompts.clear();
    }
    void cleanup() { m_fixture.cleanup(); }

    void cancelQuantitiesFollowTheMode() {
        m_fixture.load();
        // state() returns a reference, so a copy is kept to compare with after the mode is left.
        const CheckoutState loaded = state();
        checkout().changeCancelDish();
        QVERIFY(state().isCancelDish);
        QCOMPARE(state().products, loaded.products);
        checkout().removeDish(state().products.at(0), 2, true);
        QCOMPARE(state().products.at(0).quantityCancel, -2);
        // A negative amount gives a portion back: 0 becomes -2 with the first call and -1 with
        // this one.
        checkout().removeDish(state().products.at(0), -1, false);
        QCOMPARE(state().products.at(0).quantityCancel, -1);
        checkout().removeDish(state().products.at(1), 1, false);
        QCOMPARE(state().products.at(1).quantityCancel, -1);
        checkout().changeCancelDish();
        QVERIFY(!state().isCancelDish);
        // Leaving the mode drops the marks and restores the lines as loaded.
        QCOMPARE(state().products, loaded.products);
    }

    void bothRoads_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::addColumn<QList<qint64>>("cancelTypes");
        QTest::addColumn<int>("printFailures");
        QTest::addColumn<CancelDishInOrderStatus>("status");
        QTest::addColumn<QStringList>("pinged");
        QTest::addColumn<QList<qint64>>("printedIds");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("notice");
        const QStringList both{kKitchenHost, kBarHost};
        const QList<qint64> none;
        using Status = CancelDishInOrderStatus;
        // Without the display the cancel type does not matter: types 0 and 1 are both printed.
        QTest::newRow("without display, printed")
            << false << QList<qint64>{0, 1} << 0 << Status::success << both << QList<qint64>{101, 301} << 0 << false;
        // Four failures use up every attempt: the first print and three repeats, with a question
        // before each repeat. The dishes are cancelled at the back end all the same, hence a
        // status of its own.
        QTest::newRow("without display, never printed") << false << QList<qint64>{0, 0} << 4 << Status::cancelNotInBill
                                                        << both << QList<qint64>{101, 301} << 3 << false;
        // With the display on, lines of type 1 and 2 wait for its confirmation, so no printer is
        // pinged and no ticket is printed.
        QTest::newRow("display, every line waits for it")
            << true << QList<qint64>{1, 2} << 0 << Status::success << QStringList() << none << 0 << true;
        // Only the line of type 0 is printed, so only its printer is pinged, while the other line
        // still brings the notice.
        QTest::newRow("display, mixed, never printed") << true << QList<qint64>{0, 1} << 4 << Status::cancelNotInBill
                                                       << QStringList{kKitchenHost} << QList<qint64>{101} << 3 << true;
        QTest::newRow("display, printed at the second attempt")
            << true << QList<qint64>{0, 0} << 1 << Status::success << both << QList<qint64>{101, 301} << 1 << false;
    }
    void bothRoads() {
        QFETCH(bool, kitchenDisplay);
        QFETCH(QList<qint64>, cancelTypes);
        QFETCH(int, printFailures);
        QFETCH(CancelDishInOrderStatus, status);
        QFETCH(QStringList, pinged);
        QFETCH(QList<qint64>, printedIds);
        QFETCH(int, prompts);
        QFETCH(bool, notice);
        useKitchenDisplay(kitchenDisplay);
        loadWithCancelTypes(cancelTypes.at(0), cancelTypes.at(1));
        failPrints(printFailures);
        // Only the pings of the cancellation itself are to be compared.
        m_fixture.pinged.clear();
        checkout().changeNote(QStringLiteral("kept"));

        QCOMPARE(cancel(), std::optional(status));
        QCOMPARE(state().event, CheckoutEvent::normal);
        QCOMPARE(m_fixture.pinged, pinged);
        const Json sent = parseJson(m_fixture.lastBody(kSendPath));
        // Compared as text, since a number comparison would not tell 0.0 from 0.
        QCOMPARE(dumpJson(sent["total"]), QStringLiteral("0.0"));
        QCOMPARE(sent["content_cancel_order"].get<std::string>(), std::string("Khách đổi món"));
        // The items are sent as a string that holds JSON, so they are parsed a second time. Both
        // lines are posted in every row, also those that wait for the display.
        const Json items = Json::parse(sent["items"].get<std::string>());
        QCOMPARE(items.size(), std::size_t(2));
        QCOMPARE(items[0]["quantity"].get<qint64>(), -2);
        QCOMPARE(items[1]["quantity"].get<qint64>(), -1);

        const auto tickets = backend().requestsTo(kPrintPath);
        // One print more than the failures, up to four: 0 failures give 1 ticket, 1 gives 2, and 4
        // give 4. With no line to print there is none.
        QCOMPARE(tickets.size(), printedIds.isEmpty() ? 0 : qMin(printFailures + 1, 4));
        if (!tickets.isEmpty()) {
            const Json ticket = parseJson(tickets.last().body);
            QCOMPARE(ticket["status"].get<int>(), 3);
            QCOMPARE(ticket["content_cancel_order"].get<std::string>(), std::string("Khách đổi món"));
            QList<qint64> ids;
            for (const Json& line : ticket["orderLineItems"]) {
                ids << line["id"].get<qint64>();
                QVERIFY(line["count"].get<qint64>() < 0);
            }
            QCOMPARE(ids, printedIds);
        }

        QCOMPARE(m_prompts.size(), prompts);
        for (const PrintRetryPrompt& prompt : std::as_const(m_prompts)) {
            QVERIFY(!prompt.title);
            QVERIFY(prompt.message.startsWith(S::current().attention_canceled_print() + QStringLiteral("\n") +
                                              S::current().ex_problem() + QStringLiteral(": ")));
            QCOMPARE(prompt.actionTitle, S::current().try_printing_again());
        }
        // The attempts are reported once, at the end, with the number of questions and the
        // outcome: "Lần thứ 1 - true" for the row printed at the second attempt, "Lần thứ 3 -
        // false" for those never printed.
        QCOMPARE(m_fixture.reports.size(), prompts > 0 ? 1 : 0);
        if (prompts > 0) {
            QCOMPARE(m_fixture.reports.first().action, AppLogAction::retryBillCancelDish);
            QCOMPARE(m_fixture.reports.first().errorMessage,
                     QStringLiteral("Lần thứ %1 - %2")
                         .arg(prompts)
                         .arg(status == CancelDishInOrderStatus::success ? "true" : "false"));
        }
        // The notice depends on the display alone, so in the mixed row it stands beside the print
        // error.
        QCOMPARE(state().messageInfo, notice ? kKitchenDisplayNotice : QString());
        QCOMPARE(state().messageError, status == CancelDishInOrderStatus::cancelNotInBill
                                           ? S::current().attention_canceled_print()
                                           : QString());
    }

    // The printers are checked before anything is posted, so a silent one leaves the order at the
    // back end as it was.
    void nothingIsSentWhenAPrinterIsSilent() {
        loadWithCancelTypes(0, 0);
        m_fixture.unreachable = {kBarHost};
        QCOMPARE(cancel(), std::optional(CancelDishInOrderStatus::error));
        QCOMPARE(state().unreachablePrinter.value_or(IpOrderModel{}).name, QStringLiteral("Quầy pha chế"));
        QVERIFY(backend().requestsTo(kSendPath).isEmpty());
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    // Status 423 refuses the post itself; no ticket may reach the kitchen for dishes that are
    // still ordered.
    void aLockedOrderRefusesTheCancellation() {
        loadWithCancelTypes(0, 0);
        backend().route("POST", kSendPath, FakeReply{.status = 423, .body = "{}"});
        QCOMPARE(cancel(), std::optional(CancelDishInOrderStatus::error));
        QCOMPARE(state().messageError, QStringLiteral("Đơn bàn đã bị khoá thao tác do đang mở phiếu thanh toán!"));
        QVERIFY(backend().requestsTo(kPrintPath).isEmpty());
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    void aSecondCancellationIsRefusedWhileOneRuns() {
        loadWithCancelTypes(0, 0);
        // One failed print makes the first cancellation stop at its question, where the gate holds
        // it.
        failPrints(1);
        Gate gate;
        const PrintRetryAsk slow = [this, &gate](PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
            m_prompts << prompt;
            auto opening = qCoro(&gate, &Gate::opened);
            co_await std::move(opening);
            co_return PrintRetryAnswer::printAgain;
        };
        auto first = checkout().cancelDishInOrder(QStringLiteral("Khách đổi món"), slow, marked());
        // Once the question is asked, the first cancellation is surely under way, and the second
        // one must be turned away.
        QTRY_COMPARE(m_prompts.size(), 1);
        QCOMPARE(cancel(), std::optional(CancelDishInOrderStatus::error));
        QCOMPARE(state().messageError, S::current().sendingDishCancellation());
        gate.open();
        // The answer refers to the local gate, so the first cancellation has to end before this
        // function does. Its repeated print succeeds, and the dishes were posted only once.
        QCOMPARE(settle(std::move(first)).value, std::optional(CancelDishInOrderStatus::success));
        QCOMPARE(backend().requestsTo(kSendPath).size(), 1);
    }

    void recallingACancelRequest() {
        ProductCancelModel request;
        request.id = 44;
        // The outer optional tells that the call ended, the inner one holds an error text; kNoText
        // is the success case.
        QCOMPARE(settle(checkout().recallCancel(request)).value, kNoText);
        QCOMPARE(m_fixture.lastBody(kRecallPath),
                 QStringLiteral(R"({"line_item_id":44,"cancel_line_item_id":44,"confirm":false})"));
        backend().route("POST", kRecallPath, FakeReply{.status = 400, .body = "{}"});
        QCOMPARE(settle(checkout().recallCancel(request)).value,
                 std::optional<std::optional<QString>>(AppException::fromStatusCode(400).messageError));
        QCOMPARE(state().event, CheckoutEvent::normal);
    }

    // A revoke without a reply is read back from the order: a request gone was revoked, one still listed was not,
    // and an order that cannot be read leaves the outcome unknown.
    void aRevokeWithoutAReplyIsReadBack_data() {
        QTest::addColumn<bool>("stillListed");
        QTest::addColumn<int>("orderStatus");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("revoked") << false << 200 << std::optional<QString>();
        // The request is still listed, so the revoke did fail and the text is the one for its own
        // status 500.
        QTest::newRow("still waiting") << true << 200 << std::optional(AppException::fromStatusCode(500).messageError);
        QTest::newRow("order unreadable") << false << 500 << std::optional(S::current().recallCancelUnknown());
    }
    void aRevokeWithoutAReplyIsReadBack() {
        QFETCH(bool, stillListed);
        QFETCH(int, orderStatus);
        QFETCH(std::optional<QString>, text);
        m_fixture.serveSampleOrder([&](Json& reply) {
            if (stillListed)
                reply["data"][0]["item_cancels"] = Json::array({{{"id", 44}, {"menu_item_id", 7}, {"quantity", 1}}});
        });
        // Set after serveSampleOrder, so that this failing reply takes the place of the sample
        // order.
        if (orderStatus != 200)
            backend().route("GET", kOrdersForTablePath, FakeReply{.status = orderStatus, .body = "{}"});
        backend().route("POST", kRecallPath, FakeReply{.status = 500, .body = "{}"});
        ProductCancelModel request;
        request.id = 44;
        QCOMPARE(settle(checkout().recallCancel(request)).value, std::optional<std::optional<QString>>(text));
        // The outcome is found by reading the order; the revoke itself is not sent a second time.
        QCOMPARE(backend().requestsTo(kRecallPath).size(), 1);
        QCOMPARE(state().event, CheckoutEvent::normal);
    }
};

ZANTHOR_TEST(CheckoutCancellationTest)
#include "tst_checkout_cancellation.moc"
