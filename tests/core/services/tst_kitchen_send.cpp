#include "support/async_test_helpers.h"
#include "support/gate.h"
#include "support/kitchen_send_data.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/printing/operation_failure.h"
#include "core/services/kitchen_send.h"
#include "core/storages/local_storage.h"

#include <QCoro/QCoroSignal>

#include <limits>
#include <vector>

using namespace zanthor::test;

Q_DECLARE_METATYPE(ProductModel)
Q_DECLARE_METATYPE(OperationFailure)

namespace {

QString goldenText(const QString& name) {
    return QString::fromUtf8(fixture(QStringLiteral("golden/") + name).trimmed());
}

// The ticket body without the restaurant record, which carries the fake back end's address.
QString ticketBodyOf(const RecordedRequest& request) {
    Json body = parseJson(request.body);
    body.erase("restaurant");
    return dumpJson(body);
}

// A kitchen that keeps the sends it receives, so that reading the order's lines back tells what arrived. The
// send's reply and the read-backs can be lost (a bare 500: the outcome of a change is then unknown).
class KitchenLedger {
public:
    // Whether a send is kept, and whether its reply comes back.
    bool commits = true;
    bool answers = true;
    // The reads of the lines from this one on fail.
    int failedReadsFrom = std::numeric_limits<int>::max();

    explicit KitchenLedger(FakeBackend& backend) {
        backend.route("POST", kConfirmPath, [this](const RecordedRequest& request) { return receive(request); });
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return lines(); });
    }

    int sends() const { return int(m_sends.size()); }

private:
    FakeReply receive(const RecordedRequest& request) {
        const Json body = parseJson(request.body);
        Json items = Json::array();
        for (const Json& item : parseJson(QByteArray::fromStdString(body["items"].get<std::string>())))
            items.push_back({{"item_id", item["menuItem_id"]}, {"name", "x"}, {"quantity", item["quantity"]}});
        if (commits)
            m_sends.push_back(items);
        if (!answers)
            return FakeReply{.status = 500, .body = "{}"};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"message", "Đã gửi bếp"}, {"times_order", m_sends.size()}}.dump()));
    }

    FakeReply lines() {
        if (++m_reads >= failedReadsFrom)
            return FakeReply{.status = 500, .body = "{}"};
        Json history = Json::array();
        for (std::size_t i = 0; i < m_sends.size(); ++i)
            history.push_back({{"id", i + 1},
                               {"created_at", "2026-03-05 11:25:00"},
                               {"times_order", i + 1},
                               {"notes", ""},
                               {"line_items", m_sends[i]}});
        const Json entry = {{"id", 15},
                            {"order_item", Json::array()},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", history}};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}}.dump()));
    }

    std::vector<Json> m_sends;
    int m_reads = 0;
};

} // namespace

// The kitchen send with and without the kitchen display: what goes, which printers must answer, the tickets the
// back end prints for it, and what is left of the selection.
class KitchenSendTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::shared_ptr<KitchenSend> m_kitchen;
    FakeBackend& backend() { return m_fixture.backend(); }
    QList<ErrorLogModel> m_reports;
    PrintQuestions m_questions;

    void useKitchenDisplay(bool on, qint64 areaStatus) {
        LoginResponse login = sampleLogin(backend());
        login.restaurant->posStatus = on;
        login.restaurant->areaStatus = areaStatus;
        m_fixture.storeLogin(login);
    }

    Settled<std::optional<OperationFailure>> send(const QList<ProductModel>& products, PrintRetryAsk ask = {}) {
        return settle(failureOf(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), products,
                                                ask ? ask : m_questions.answerAtOnce())));
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        const auto repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        const auto engine =
            std::make_shared<PrintRetryEngine>(repository, [this](ErrorLogModel record) { m_reports << record; });
        m_kitchen = std::make_shared<KitchenSend>(repository, engine, LocalStorage::settleSentSelection,
                                                  LocalStorage::getDataLogin);
        m_reports.clear();
        m_questions.asked.clear();
    }
    void cleanup() {
        m_kitchen.reset();
        m_fixture.cleanup();
        m_settings.reset();
    }

    void bothRoadsSendEverythingAndPrintTheirLines_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::addColumn<qint64>("areaStatus");
        QTest::addColumn<QList<ProductModel>>("products");
        QTest::addColumn<QStringList>("pinged");
        QTest::addColumn<QString>("sendGolden");
        QTest::addColumn<QString>("ticketGolden");

        const QList<ProductModel> all{kitchenPho(), kitchenCoffee(), kitchenWater()};
        const QStringList both{kKitchenHost, kBarHost};
        QTest::newRow("without display: every line, every printer type")
            << false << qint64(0) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        QTest::newRow("without display the area status is ignored")
            << false << qint64(2) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        QTest::newRow("display, area 0: no check, no ticket")
            << true << qint64(0) << all << QStringList{} << "kitchen_send.txt" << QString();
        QTest::newRow("display, area 3: every line, the types that occur")
            << true << qint64(3) << all << both << "kitchen_send.txt"
            << "kitchen_ticket_all.txt";
        QTest::newRow("display, area 2: the bar lines")
            << true << qint64(2) << all << QStringList{kBarHost} << "kitchen_send.txt"
            << "kitchen_ticket_bar.txt";
        QTest::newRow("display, another area: the kitchen lines")
            << true << qint64(1) << all << QStringList{kKitchenHost} << "kitchen_send.txt"
            << "kitchen_ticket_kitchen.txt";
        QTest::newRow("display, area 2 without a bar line: no check, no ticket")
            << true << qint64(2) << QList<ProductModel>{kitchenPho(), kitchenWater()} << QStringList{}
            << "kitchen_send_no_bar.txt" << QString();
    }
    void bothRoadsSendEverythingAndPrintTheirLines() {
        QFETCH(bool, kitchenDisplay);
        QFETCH(qint64, areaStatus);
        QFETCH(QList<ProductModel>, products);
        QFETCH(QStringList, pinged);
        QFETCH(QString, sendGolden);
        QFETCH(QString, ticketGolden);
        useKitchenDisplay(kitchenDisplay, areaStatus);
        storeKitchenSelection(products);

        const auto done = send(products);

        QVERIFY(done.value);
        QCOMPARE(*done.value, std::optional<OperationFailure>());
        QCOMPARE(m_fixture.pinged, pinged);
        QCOMPARE(backend().requestsTo(kOrdersPath).size(), ticketGolden.isEmpty() ? 0 : 1);
        QCOMPARE(m_fixture.lastBody(kConfirmPath), goldenText(sendGolden));
        const auto tickets = backend().requestsTo(kPrintPath);
        QCOMPARE(tickets.size(), ticketGolden.isEmpty() ? 0 : 1);
        if (!ticketGolden.isEmpty())
            QCOMPARE(ticketBodyOf(tickets.constFirst()), goldenText(ticketGolden));
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QVERIFY(m_questions.asked.isEmpty());
        QVERIFY(m_reports.isEmpty());
    }

    void failuresBeforeTheSendKeepTheSelection_data() {
        QTest::addColumn<QStringList>("unreachable");
        QTest::addColumn<QByteArray>("printersReply");
        QTest::addColumn<FakeReply>("sendReply");
        QTest::addColumn<OperationFailure>("failure");
        QTest::addColumn<int>("sends");

        const QByteArray samplePrinters("restaurant/list_table_using.json");
        const FakeReply sent = FakeReply::json(R"({"status":200,"message":"Đã gửi bếp","times_order":2})");
        const IpOrderModel kitchen{.ip = kKitchenHost, .port = 9100, .type = 2, .name = QStringLiteral("Bếp nóng")};
        const IpOrderModel bar{.ip = kBarHost, .port = 9100, .type = 4, .name = QStringLiteral("Quầy pha chế")};
        QTest::newRow("kitchen printer down") << QStringList{kKitchenHost} << samplePrinters << sent
                                              << OperationFailure{.unreachablePrinter = kitchen} << 0;
        QTest::newRow("both down: the later one is named") << QStringList{kKitchenHost, kBarHost} << samplePrinters
                                                           << sent << OperationFailure{.unreachablePrinter = bar} << 0;
        QTest::newRow("no printers for the order")
            << QStringList{} << QByteArray(R"({"status":200,"data":{"not_use":[],"using":[],"user_using":[]}})") << sent
            << OperationFailure{.text = kNoPrinter} << 0;
        QTest::newRow("order locked by a payment slip")
            << QStringList{} << samplePrinters << FakeReply{.status = 423, .body = R"({"message":"locked"})"}
            << OperationFailure{.text = kLocked} << 1;
        QTest::newRow("send refused") << QStringList{} << samplePrinters
                                      << FakeReply{.status = 500, .body = R"({"message":"Bếp đóng cửa"})"}
                                      << OperationFailure{.text = QStringLiteral("Bếp đóng cửa")} << 1;
    }
    void failuresBeforeTheSendKeepTheSelection() {
        QFETCH(QStringList, unreachable);
        QFETCH(QByteArray, printersReply);
        QFETCH(FakeReply, sendReply);
        QFETCH(OperationFailure, failure);
        QFETCH(int, sends);
        m_fixture.unreachable = QSet<QString>(unreachable.begin(), unreachable.end());
        backend().routeJson("GET", kOrdersPath, printersReply);
        backend().route("POST", kConfirmPath, sendReply);
        storeKitchenSelection({kitchenPho(), kitchenCoffee()});

        const auto done = send({kitchenPho(), kitchenCoffee()});

        QVERIFY(done.value);
        QCOMPARE(*done.value, std::optional(failure));
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), sends);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), 0);
        QCOMPARE(storedSelectionOf(15), (QList<qint64>{101, 205}));
        QVERIFY(!m_kitchen->isSending());
    }

    void aTicketIsAskedForAgainAtMostThreeTimes_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("printed");

        QTest::newRow("second attempt prints") << false << 1 << 2 << QStringLiteral("Lần thứ 1 - true") << true;
        QTest::newRow("fourth attempt prints") << false << 3 << 4 << QStringLiteral("Lần thứ 3 - true") << true;
        QTest::newRow("never prints") << false << 9 << 4 << QStringLiteral("Lần thứ 3 - false") << false;
        QTest::newRow("never prints with the display")
            << true << 9 << 4 << QStringLiteral("Lần thứ 3 - false") << false;
    }
    void aTicketIsAskedForAgainAtMostThreeTimes() {
        QFETCH(bool, kitchenDisplay);
        QFETCH(int, failures);
        QFETCH(int, attempts);
        QFETCH(QString, report);
        QFETCH(bool, printed);
        useKitchenDisplay(kitchenDisplay, 3);
        failKitchenPrints(backend(), failures);
        storeKitchenSelection({kitchenPho()});

        const auto done = send({kitchenPho()});

        const S& s = S::current();
        QVERIFY(done.value);
        QCOMPARE(*done.value,
                 printed ? std::nullopt : std::optional(OperationFailure{.text = s.attention_processed_print()}));
        QCOMPARE(backend().requestsTo(kPrintPath).size(), attempts);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(m_questions.asked.size(), attempts - 1);
        for (const PrintRetryPrompt& prompt : std::as_const(m_questions.asked)) {
            QCOMPARE(prompt.title, std::optional(s.attention()));
            QCOMPARE(prompt.message, s.attention_processed_print() + "\n" + s.ex_problem() + ": in bill order lỗi");
            QCOMPARE(prompt.actionTitle, s.try_printing_again());
        }
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.constFirst().action, AppLogAction::retryBillProcessOrder);
        QCOMPARE(m_reports.constFirst().errorMessage, std::optional(report));
        QCOMPARE(m_reports.constFirst().order->id, 15);
        // The lines are with the kitchen whatever the ticket did.
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
    }

    // A send whose reply is lost is settled by reading the order's sends back: it counts as sent only when the
    // read-back finds it, and nothing is said to be missing when the read-back itself fails. Never a second send.
    void aLostReplyIsSettledByTheReadBack_data() {
        QTest::addColumn<bool>("commits");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("kept");
        QTest::newRow("kept, read back") << true << false << int(KitchenSendOutcome::Kind::sent) << 1;
        QTest::newRow("never kept, read back") << false << false << int(KitchenSendOutcome::Kind::notReceived) << 0;
        QTest::newRow("kept, read-back fails") << true << true << int(KitchenSendOutcome::Kind::unknown) << 1;
        QTest::newRow("never kept, read-back fails") << false << true << int(KitchenSendOutcome::Kind::unknown) << 0;
    }
    void aLostReplyIsSettledByTheReadBack() {
        QFETCH(bool, commits);
        QFETCH(bool, readBackFails);
        QFETCH(int, kind);
        QFETCH(int, kept);
        KitchenLedger kitchen(backend());
        kitchen.commits = commits;
        kitchen.answers = false;
        // The first read is the baseline before the send; the second, the read-back.
        if (readBackFails)
            kitchen.failedReadsFrom = 2;
        storeKitchenSelection({kitchenPho(), kitchenCoffee()});
        QList<KitchenSendStep> steps;

        const auto done =
            settle(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), {kitchenPho(), kitchenCoffee()},
                                   m_questions.answerAtOnce(), [&steps](KitchenSendStep step) { steps << step; }));

        QVERIFY(done.value);
        QCOMPARE(int(done.value->kind), kind);
        QCOMPARE(kitchen.sends(), kept);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        const bool sent = done.value->kind == KitchenSendOutcome::Kind::sent;
        QCOMPARE(storedSelectionOf(15), sent ? QList<qint64>{} : (QList<qint64>{101, 205}));
        QCOMPARE(backend().requestsTo(kPrintPath).size(), sent ? 1 : 0);
        QCOMPARE(steps, (QList<KitchenSendStep>{KitchenSendStep::checkingWithServer, KitchenSendStep::sending}));
        if (!sent)
            QCOMPARE(done.value->text, kind == int(KitchenSendOutcome::Kind::notReceived)
                                           ? S::current().request_not_received()
                                           : S::current().request_outcome_unknown());
    }

    void aSecondSendWhileOneRunsIsRefused() {
        failKitchenPrints(backend(), 1);
        storeKitchenSelection({kitchenPho()});
        Gate gate;
        auto first = failureOf(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), {kitchenPho()},
                                               m_questions.answerWhenOpened(gate)));
        QTRY_COMPARE(m_questions.asked.size(), 1);
        QVERIFY(m_kitchen->isSending());

        const auto second = send({kitchenPho()});
        QVERIFY(second.value);
        QVERIFY(second.value->has_value());
        QVERIFY(!second.value->value().text.isEmpty());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);

        gate.open();
        const auto firstDone = settle(std::move(first));
        QCOMPARE(*firstDone.value, std::optional<OperationFailure>());
        QVERIFY(!m_kitchen->isSending());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);

        // Once it has ended, the next send goes.
        storeKitchenSelection({kitchenCoffee()});
        QCOMPARE(*send({kitchenCoffee()}).value, std::optional<OperationFailure>());
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 2);
    }
};

ZANTHOR_TEST(KitchenSendTest)
#include "tst_kitchen_send.moc"
