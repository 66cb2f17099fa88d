/*
 * Drives a PrintRetryEngine against a fake backend and checks what it sends, asks, reports and
 * returns. The path starts at failFirst, which scripts the print route; the engine then sends
 * tickets through a real OrderRepositoryImpl, and between attempts it calls the ask callback. That
 * callback and the report callback write into members of the test object, which the checks read
 * once settle hands back the outcome. init rebuilds the repository and empties those members, so a
 * data row starts from zero.
 */
#include "support/repository_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/print_retry_engine.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

using zanthor::test::kPrintPath;

using zanthor::test::FakeReply;
using zanthor::test::RecordedRequest;
using zanthor::test::RepositoryFixture;
using zanthor::test::settle;

namespace {

// Fixed values matter here: one call feeds the engine, a second call gives the value the report's
// order is compared with.
OrderModel sampleOrder() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    return order;
}

// Printer type 2 ties this dish to the plan of the send test, and quantity and price are filled so
// that a ticket can be built from it.
ProductModel pho() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.printerType = 2;
    return product;
}

// The cancellation counterpart of pho(): it goes into productCheckout rather than products.
ProductCheckoutModel coffeeLine() {
    ProductCheckoutModel line;
    line.id = 301;
    line.quantityCancel = -1;
    line.unitPrice = QStringLiteral("25000");
    line.printerType = 4;
    return line;
}

// Sets a prompt title, where cancelRule() sets none; the checks on the prompts rely on that
// difference.
TicketPrintRule kitchenRule() {
    return {.kind = TicketKind::kitchen,
            .reportAction = AppLogAction::retryBillProcessOrder,
            .promptTitle = S::current().attention(),
            .failureText = S::current().attention_processed_print()};
}

// With promptTitle empty, the questions for a cancellation must arrive without a title, not with a
// default one.
TicketPrintRule cancelRule() {
    return {.kind = TicketKind::cancellation,
            .reportAction = AppLogAction::retryBillCancelDish,
            .promptTitle = std::nullopt,
            .failureText = S::current().attention_canceled_print()};
}

} // namespace

// The data tables below carry these two types in columns, and Qt Test stores column values through
// the meta-type system. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TicketPrintRule)
Q_DECLARE_METATYPE(std::optional<OperationFailure>)

// The ticket request with its bounded retries, the questions between them and the one report.
class PrintRetryEngineTest : public QObject {
    Q_OBJECT

    RepositoryFixture fx;
    // Made anew in init() from the fixture's client, so an engine must be created after init() has
    // run.
    std::shared_ptr<OrderRepository> repository;
    QList<ErrorLogModel> reports;
    QList<PrintRetryPrompt> prompts;
    // Tickets sent while a question was open.
    int sentDuringQuestion = 0;

    // The report callback captures this and appends to reports, so the engine must not outlive the
    // test object.
    PrintRetryEngine engine() {
        return PrintRetryEngine(repository, [this](ErrorLogModel record) { reports << record; });
    }

    // Answers each question once the event loop has run, as a waiter would.
    PrintRetryAsk waiter() {
        // The coroutine reads `this` through the closure, so the returned function must stay alive
        // until its question is answered.
        return [this](PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
            prompts << prompt;
            // Taken before the wait and compared after it: a ticket sent while the question is
            // open makes the two counts differ.
            const qsizetype before = fx.backend().requestsTo(kPrintPath).size();
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(0);
            // A zero timer still needs a pass of the event loop, which gives an engine that does
            // not wait for the answer the chance to send too early.
            co_await timer;
            if (fx.backend().requestsTo(kPrintPath).size() != before)
                ++sentDuringQuestion;
            co_return PrintRetryAnswer::printAgain;
        };
    }

    // The first `failures` tickets fail with the reply; later ones print.
    void failFirst(int failures, const FakeReply& failure) {
        // The count sits behind a shared pointer so that copies of the route handler go on
        // counting together.
        auto count = std::make_shared<int>(0);
        fx.backend().route("POST", kPrintPath, [count, failures, failure](const RecordedRequest&) {
            // The old value is compared: with failures = 3, calls see 0, 1 and 2 and fail, and the
            // fourth sees 3 and prints. With 0 the failure reply is never used.
            return (*count)++ < failures ? failure : FakeReply{.body = "1", .contentType = "text/plain"};
        });
    }

private slots:
    void init() {
        // The fixture comes first, because the repository takes its client, stored data and ping
        // from it.
        fx.init();
        repository = std::make_shared<OrderRepositoryImpl>(fx.client(), fx.storedData(), fx.ping());
        reports.clear();
        prompts.clear();
        sentDuringQuestion = 0;
    }
    // Qt Test runs this after a failed row too, so the fixture is taken down in either case.
    void cleanup() { fx.cleanup(); }

    void attemptsQuestionsAndReport_data() {
        QTest::addColumn<TicketPrintRule>("rule");
        QTest::addColumn<int>("failures");
        QTest::addColumn<FakeReply>("failure");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<bool>("printed");
        // Follows from failures: one more than the failed tickets, but at most 4. Three failures
        // give 4 attempts, and nine give 4 as well.
        QTest::addColumn<int>("attempts");
        // An empty text means that no report is expected. Otherwise the number in it is attempts -
        // 1, the count of retries, followed by whether the ticket printed in the end.
        QTest::addColumn<QString>("report");
        // A failure that is a 500 leaves it unknown whether the ticket printed.
        QTest::addColumn<bool>("mayHavePrinted");

        // A well-formed answer whose body is not "1" counts as a failure too, and the engine then
        // supplies the error text itself.
        const FakeReply notOne{.body = "0", .contentType = "text/plain"};
        // Here the error text comes from the message field of the body.
        const FakeReply refused{.status = 500, .body = R"({"message":"Máy in hết giấy"})"};
        const QString notOneText = QStringLiteral("in bill order lỗi");
        QTest::newRow("first attempt prints")
            << kitchenRule() << 0 << notOne << notOneText << true << 1 << QString() << false;
        QTest::newRow("second attempt prints")
            << kitchenRule() << 1 << notOne << notOneText << true << 2 << QStringLiteral("Lần thứ 1 - true") << false;
        QTest::newRow("fourth attempt prints") << kitchenRule() << 3 << refused << QStringLiteral("Máy in hết giấy")
                                               << true << 4 << QStringLiteral("Lần thứ 3 - true") << true;
        // Nine is more than the engine will try, so every attempt fails and the limit ends the
        // run, not a success.
        QTest::newRow("never prints") << kitchenRule() << 9 << refused << QStringLiteral("Máy in hết giấy") << false
                                      << 4 << QStringLiteral("Lần thứ 3 - false") << true;
        QTest::newRow("cancellation never prints")
            << cancelRule() << 9 << notOne << notOneText << false << 4 << QStringLiteral("Lần thứ 3 - false") << false;
        QTest::newRow("cancellation prints at once")
            << cancelRule() << 0 << notOne << notOneText << true << 1 << QString() << false;
    }

    void attemptsQuestionsAndReport() {
        QFETCH(TicketPrintRule, rule);
        QFETCH(int, failures);
        QFETCH(FakeReply, failure);
        QFETCH(QString, failureText);
        QFETCH(bool, printed);
        QFETCH(int, attempts);
        QFETCH(QString, report);
        QFETCH(bool, mayHavePrinted);
        failFirst(failures, failure);
        // The kind decides both which list of the content is filled and which status the request
        // must carry: 2 for the kitchen, 3 for a cancellation.
        const bool kitchen = rule.kind == TicketKind::kitchen;
        PrintBillContent content;
        if (kitchen)
            content.products = QList{pho()};
        else
            content.productCheckout = QList{coffeeLine()};

        auto printing = engine();
        // All arguments are temporaries or locals of this statement's scope, and settle runs the
        // task to its end before they go.
        const auto done = settle(printing.printTicket(rule, waiter(), {}, sampleOrder(), 3, content));

        QVERIFY(done.value);
        QCOMPARE(done.value->printed, printed);
        QCOMPARE(done.value->attempts, attempts);
        // Questions lie between attempts, so four attempts bring three questions; none follows the
        // last failure.
        QCOMPARE(done.value->prompts, attempts - 1);
        // A success clears the error of the attempts before it.
        QCOMPARE(done.value->lastError, printed ? std::nullopt : std::optional(failureText));
        const auto sent = fx.backend().requestsTo(kPrintPath);
        QCOMPARE(sent.size(), attempts);
        for (const RecordedRequest& request : sent)
            QCOMPARE(parseJson(request.body)["status"].get<int>(), kitchen ? 2 : 3);
        QCOMPARE(sentDuringQuestion, 0);

        QCOMPARE(prompts.size(), attempts - 1);
        const S& s = S::current();
        for (const PrintRetryPrompt& prompt : std::as_const(prompts)) {
            QCOMPARE(prompt.title, rule.promptTitle);
            // The first line depends on the failure: after a 500 it warns that the ticket may be
            // out already, otherwise it is the rule's own text. The second line holds the error,
            // such as "in bill order lỗi".
            QCOMPARE(prompt.message, (mayHavePrinted ? s.ticket_may_have_printed() : rule.failureText) + "\n" +
                                         s.ex_problem() + ": " + failureText);
            QCOMPARE(prompt.actionTitle, s.try_printing_again());
        }

        if (report.isEmpty()) {
            QVERIFY(reports.isEmpty());
            return;
        }
        // However many retries were made, they end in a single record.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.constFirst().action, rule.reportAction);
        QCOMPARE(reports.constFirst().errorMessage, std::optional(report));
        QCOMPARE(reports.constFirst().order, sampleOrder());
    }

    void aFailedQuestionEndsTheAttempts() {
        failFirst(9, FakeReply{.body = "0", .contentType = "text/plain"});
        auto printing = engine();
        const PrintRetryAsk closed = [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
            // The co_return after the throw is what makes this lambda a coroutine, so the
            // exception travels inside the task and surfaces when the engine awaits it.
            throw std::runtime_error("no screen");
            co_return PrintRetryAnswer::printAgain;
        };

        const auto done = settle(printing.printTicket(kitchenRule(), closed, {}, sampleOrder(), 1,
                                                      PrintBillContent{.products = QList{pho()}}));

        // The exception comes out of printTicket itself; no second ticket follows and no report is
        // written.
        QCOMPARE(done.failureText(), QStringLiteral("no screen"));
        QCOMPARE(fx.backend().requestsTo(kPrintPath).size(), 1);
        QVERIFY(reports.isEmpty());
    }

    // The printers answer before the one send, and the ticket follows it; a failure at any step stops the rest.
    void aSendWithItsTicket_data() {
        QTest::addColumn<bool>("ticket");
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<std::optional<OperationFailure>>("failure");

        // Its address is the one the rows mark as unreachable, and its type is the one the plan
        // asks for, so this is the printer the failure must name.
        const IpOrderModel kitchenDown{
            .ip = QStringLiteral("192.168.1.50"), .port = 9100, .type = 2, .name = QStringLiteral("Bếp nóng")};
        const std::optional<OperationFailure> none;
        QTest::newRow("printers answer, sent, printed") << true << QStringList{} << false << 1 << 1 << none;
        QTest::newRow("no ticket: sent without a check")
            << false << QStringList{QStringLiteral("192.168.1.50")} << false << 1 << 0 << none;
        QTest::newRow("a printer down: nothing sent")
            << true << QStringList{QStringLiteral("192.168.1.50")} << false << 0 << 0
            << std::optional(OperationFailure{.unreachablePrinter = kitchenDown});
        QTest::newRow("a failed send prints nothing")
            << true << QStringList{} << true << 1 << 0
            << std::optional(OperationFailure{.text = QStringLiteral("send refused")});
    }
    void aSendWithItsTicket() {
        QFETCH(bool, ticket);
        QFETCH(QStringList, unreachable);
        QFETCH(bool, sendFails);
        QFETCH(int, sends);
        QFETCH(int, tickets);
        QFETCH(std::optional<OperationFailure>, failure);
        fx.unreachable = QSet<QString>(unreachable.begin(), unreachable.end());
        // Every ticket prints here, so a row can fail only at the printers or at the send.
        failFirst(0, FakeReply{});
        int sent = 0;
        const TicketedSend send = [&sent, sendFails]() -> QCoro::Task<ProcessOrderResponse> {
            // Counted before the throw, so a refused send still counts as one.
            ++sent;
            if (sendFails)
                throw std::runtime_error("send refused");
            co_return ProcessOrderResponse{.timesOrder = 2};
        };
        auto printing = engine();

        const auto done = settle(printing.sendWithTicket(
            TicketPlan{
                .ticket = ticket, .printerTypes = {2}, .rule = kitchenRule(), .content = {.products = QList{pho()}}},
            waiter(), sampleOrder(), send));

        QCOMPARE(sent, sends);
        // Without a ticket no printer may be pinged at all; this is why that row succeeds with its
        // printer down.
        QCOMPARE(fx.pinged.isEmpty(), !ticket);
        const auto printed = fx.backend().requestsTo(kPrintPath);
        // Where a ticket is expected, its order_time must be the 2 that the send returned, which
        // proves that the ticket was built after the send.
        QCOMPARE(printed.size(), tickets);
        if (tickets > 0)
            QCOMPARE(parseJson(printed.constFirst().body)["order"]["order_time"].get<int>(), 2);
        // A refused send arrives as an exception of the task, whereas a printer that is down
        // arrives as a value in notSent.
        if (sendFails) {
            QCOMPARE(done.failureText(), failure->text);
            return;
        }
        QVERIFY(done.value);
        QCOMPARE(done.value->notSent, failure);
        // Holds also where no ticket was asked for and where nothing was sent: it turns false only
        // through a ticket that failed.
        QVERIFY(done.value->printed);
    }

    void distinctPrinterTypesKeepFirstOccurrence() {
        ProductModel none = pho();
        none.printerType.reset();
        ProductModel bar = pho();
        bar.printerType = 4;
        // The types read 4, 2, none, 4, 2. A missing type counts as 0, and the repeats fall away
        // without sorting the rest.
        QCOMPARE(distinctPrinterTypes(QList{bar, pho(), none, bar, pho()}), (QList<qint64>{4, 2, 0}));
        QCOMPARE(distinctPrinterTypes(QList<ProductCheckoutModel>{}), QList<qint64>{});
    }
};

ZANTHOR_TEST(PrintRetryEngineTest)
#include "tst_print_retry_engine.moc"
