#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/gate.h"
#include "support/kitchen_send_data.h"
#include "support/manual_clock.h"
#include "support/record_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/pending_record.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/platform/secret_store.h"
#include "core/printing/operation_failure.h"
#include "core/services/kitchen_send.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"

#include <QProcess>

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

// A kitchen that keeps the sends it receives (their lines, notes and description), so that reading the order's
// lines back tells what arrived. The send's reply and the read-backs can fail (a 500: the outcome of a change is
// then unknown), and another device can send to the same order.
class KitchenLedger {
public:
    // Whether a send is kept, and whether its reply comes back; a reply that does not come is a 500 with this
    // body.
    bool commits = true;
    bool answers = true;
    QByteArray failedBody = "{}";
    // The first sends received that are not kept.
    int lostSends = 0;
    // The reads of the lines from this one on fail.
    int failedReadsFrom = std::numeric_limits<int>::max();

    explicit KitchenLedger(FakeBackend& backend) {
        backend.route("POST", kConfirmPath, [this](const RecordedRequest& request) { return receive(request); });
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return lines(); });
    }

    // The sends of this device that were kept.
    int sends() const { return m_ours; }
    // A send of another device to the same order, kept at once.
    void sendFromAnotherDevice(const QList<ProductModel>& products, const QString& description) {
        Json items = Json::array();
        for (const ProductModel& product : products)
            items.push_back({{"item_id", product.id},
                             {"name", "x"},
                             {"quantity", product.numberSelecting},
                             {"notes", product.noteForProcessOrder.value_or(QString()).toStdString()}});
        m_sends.push_back({{"items", items}, {"notes", description.toStdString()}});
    }

private:
    FakeReply receive(const RecordedRequest& request) {
        const Json body = parseJson(request.body);
        Json items = Json::array();
        for (const Json& item : parseJson(QByteArray::fromStdString(body["items"].get<std::string>())))
            items.push_back({{"item_id", item["menuItem_id"]},
                             {"name", "x"},
                             {"quantity", item["quantity"]},
                             {"notes", item["note"]}});
        const bool kept = commits && lostSends-- <= 0;
        if (kept) {
            m_sends.push_back({{"items", items}, {"notes", body["description"]}});
            ++m_ours;
        }
        if (!answers)
            return FakeReply{.status = 500, .body = failedBody};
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
                               {"notes", m_sends[i]["notes"]},
                               {"line_items", m_sends[i]["items"]}});
        const Json entry = {{"id", 15},
                            {"order_item", Json::array()},
                            {"status_cancel", false},
                            {"item_cancels", Json::array()},
                            {"order_history", history}};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}}.dump()));
    }

    std::vector<Json> m_sends;
    int m_ours = 0;
    int m_reads = 0;
};

// The trouble a row of the settling table meets.
enum class Trouble {
    // The reply is lost and every read-back fails until the network heals.
    readBackFails,
    // The send never reaches the back end and the read-backs fail until the network heals.
    droppedAndReadBackFails,
    // The reply is lost three times in a row, and the read-backs after it four times.
    storm,
    // The send is dropped twice in a row before one goes through.
    dropStorm,
    // The send reaches the back end after the client's time limit.
    lateCommit,
    // The back end keeps the send and answers a 500 with a message.
    serverErrorWithMessage,
    // The back end does not keep the send and answers a 500 with a message.
    refusedWithServerError,
    // Another device sends the same lines with the same notes at the same instant; the reply is lost.
    anotherDevicesIdenticalSend,
    // Another device sends the same dishes without their notes at the same instant; the reply is lost.
    anotherDevicesSimilarSend,
    // The store refuses the clean-up after the reply.
    storeRefusesCleanUp,
};

// What becomes of a send held past the client's time limit once the back end has it.
enum class LateAnswer {
    // Kept and answered 200.
    kept,
    // Refused with the back end's message.
    refused,
    // Kept and answered with a 500.
    keptWithServerError,
    // It never reaches the back end.
    never,
};

// One press of the send button and what it must end in.
struct Press {
    // The network heals before it.
    bool heals = false;
    // The window's bound has passed since the first send.
    bool pastBound = false;
    KitchenSendOutcome::Kind kind = KitchenSendOutcome::Kind::sent;
    // The selection is still stored after it.
    bool selectionKept = false;
};

} // namespace

Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(LateAnswer)
Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(PrintRetryAnswer)

namespace {

constexpr std::chrono::milliseconds kStep = std::chrono::seconds(1);
constexpr std::chrono::milliseconds kBound = std::chrono::seconds(20);

// Set in a child: the settings file and the back end of the kitchen send it starts and never sees end.
constexpr const char* kSenderFile = "ZANTHOR_KITCHEN_SENDER_FILE";
constexpr const char* kSenderServer = "ZANTHOR_KITCHEN_SENDER_SERVER";

// The child's whole life: the send of the order's two dishes, until it is killed.
[[noreturn]] void runSender(const QString& file, const QString& server) {
    wait(LocalStorage::initialize(file, std::make_shared<MemorySecretStore>()));
    RepositoryFixture fixture;
    fixture.init();
    fixture.loginContext.serverAddress = server;
    const auto repository =
        std::make_shared<OrderRepositoryImpl>(fixture.client(), fixture.storedData(), fixture.ping());
    const auto kitchen =
        std::make_shared<KitchenSend>(repository, std::make_shared<PrintRetryEngine>(repository, [](ErrorLogModel) {}),
                                      LocalStorage::settleSentSelection, LocalStorage::getDataLogin, Clock::system());
    PrintQuestions questions;
    auto sending = kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), {kitchenPho(), kitchenCoffee()},
                                 questions.answerAtOnce());
    for (;;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

// The kitchen send with and without the kitchen display: what goes, which printers must answer, the tickets the
// back end prints for it, and what is left of the selection.
class KitchenSendTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::shared_ptr<KitchenSend> m_kitchen;
    std::shared_ptr<OrderRepositoryImpl> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    std::shared_ptr<ManualClock> m_clock;
    FakeBackend& backend() { return m_fixture.backend(); }
    QList<ErrorLogModel> m_reports;
    PrintQuestions m_questions;

    std::shared_ptr<KitchenSend> makeKitchen(KitchenSend::SentSelectionWriter writeSent) {
        return std::make_shared<KitchenSend>(m_repository, m_engine, std::move(writeSent), LocalStorage::getDataLogin,
                                             m_clock, SettleWindow{.step = kStep, .reads = 3, .bound = kBound});
    }

    // Presses send on this kitchen send and waits for its end; each time it waits on the clock, `onWait` runs
    // and the clock moves one step on.
    // Moves the clock one step when the send waits on it; whether it is done.
    bool moveClockUntil(const bool& done) {
        if (m_clock->hasWaits())
            m_clock->advance(std::chrono::microseconds(kStep).count());
        return done;
    }

    KitchenSendOutcome press(KitchenSend& kitchen, const QList<ProductModel>& products,
                             const std::function<void()>& onWait = {}) {
        bool done = false;
        KitchenSendOutcome outcome;
        auto run = [](QCoro::Task<KitchenSendOutcome> sending, bool& done,
                      KitchenSendOutcome& outcome) -> QCoro::Task<> {
            outcome = co_await std::move(sending);
            done = true;
        };
        auto running =
            run(kitchen.send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), products, m_questions.answerAtOnce()), done,
                outcome);
        const bool ended = QTest::qWaitFor([&] {
            if (m_clock->hasWaits()) {
                if (onWait)
                    onWait();
                m_clock->advance(std::chrono::microseconds(kStep).count());
            }
            return done;
        });
        if (!ended)
            qFatal("The kitchen send did not end");
        return outcome;
    }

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
    void initTestCase() {
        if (qEnvironmentVariableIsSet(kSenderFile))
            runSender(qEnvironmentVariable(kSenderFile), qEnvironmentVariable(kSenderServer));
    }
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        m_engine =
            std::make_shared<PrintRetryEngine>(m_repository, [this](ErrorLogModel record) { m_reports << record; });
        m_kitchen = makeKitchen(LocalStorage::settleSentSelection);
        m_reports.clear();
        m_questions.asked.clear();
    }
    void cleanup() {
        m_kitchen.reset();
        m_engine.reset();
        m_repository.reset();
        m_fixture.cleanup();
        m_clock.reset();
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

    // A send without a dish asks nothing of the back end or the printers and leaves no record: it is declined with
    // the text the cart shows for an empty selection, and the next send with dishes goes as usual.
    void aSendWithoutADishSendsNothing_data() {
        QTest::addColumn<bool>("kitchenDisplay");
        QTest::newRow("without display") << false;
        QTest::newRow("display, every area") << true;
    }
    void aSendWithoutADishSendsNothing() {
        QFETCH(bool, kitchenDisplay);
        useKitchenDisplay(kitchenDisplay, 3);
        backend().clearRequests();

        const KitchenSendOutcome outcome = press(*m_kitchen, {});

        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::declined);
        QCOMPARE(outcome.text, S::current().noProducts());
        QVERIFY(!outcome.earlier);
        QCOMPARE(backend().requestCount(), 0);
        QCOMPARE(m_fixture.pinged, QStringList());
        QVERIFY(!KitchenSend::hasPending(15));
        QVERIFY(!m_kitchen->isSending());

        storeKitchenSelection({kitchenPho()});
        QCOMPARE(press(*m_kitchen, {kitchenPho()}).kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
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
            << OperationFailure{.text = S::current().kitchen_send_not_sent() + QLatin1Char('\n') + kNoPrinter} << 0;
        QTest::newRow("order locked by a payment slip")
            << QStringList{} << samplePrinters << FakeReply{.status = 423, .body = R"({"message":"locked"})"}
            << OperationFailure{.text = kLocked} << 1;
        QTest::newRow("send refused") << QStringList{} << samplePrinters
                                      << FakeReply{.status = 400, .body = R"({"message":"Bếp đóng cửa"})"}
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
        QVERIFY(!KitchenSend::hasPending(15));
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
    // read-back finds it; until the window has passed nothing is said to be missing, and the send stays pending.
    void aLostReplyIsSettledByTheReadBack_data() {
        QTest::addColumn<bool>("commits");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("kept");
        // Another device sent the same dishes with the same note just before: that round is not ours.
        QTest::addColumn<bool>("sameRoundBefore");
        QTest::newRow("kept, read back") << true << false << int(KitchenSendOutcome::Kind::sent) << 1 << false;
        QTest::newRow("never kept, read back")
            << false << false << int(KitchenSendOutcome::Kind::unknown) << 0 << false;
        QTest::newRow("never kept, the same round sent just before")
            << false << false << int(KitchenSendOutcome::Kind::unknown) << 0 << true;
        QTest::newRow("kept, read-back fails") << true << true << int(KitchenSendOutcome::Kind::unknown) << 1 << false;
        QTest::newRow("never kept, read-back fails")
            << false << true << int(KitchenSendOutcome::Kind::unknown) << 0 << false;
    }
    void aLostReplyIsSettledByTheReadBack() {
        QFETCH(bool, commits);
        QFETCH(bool, readBackFails);
        QFETCH(int, kind);
        QFETCH(int, kept);
        QFETCH(bool, sameRoundBefore);
        KitchenLedger kitchen(backend());
        kitchen.commits = commits;
        kitchen.answers = false;
        if (sameRoundBefore)
            kitchen.sendFromAnotherDevice({kitchenPho(), kitchenCoffee()}, QStringLiteral("Gọi nhanh"));
        // The first read is the baseline before the send; the others, the read-backs.
        if (readBackFails)
            kitchen.failedReadsFrom = 2;
        storeKitchenSelection({kitchenPho(), kitchenCoffee()});
        QList<KitchenSendStep> steps;
        bool done = false;
        KitchenSendOutcome outcome;
        auto run = [](QCoro::Task<KitchenSendOutcome> sending, bool& done,
                      KitchenSendOutcome& outcome) -> QCoro::Task<> {
            outcome = co_await std::move(sending);
            done = true;
        };
        auto running =
            run(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), {kitchenPho(), kitchenCoffee()},
                                m_questions.answerAtOnce(), [&steps](KitchenSendStep step) { steps << step; }),
                done, outcome);
        QTRY_VERIFY(moveClockUntil(done));

        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(kitchen.sends(), kept);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        const bool sent = outcome.kind == KitchenSendOutcome::Kind::sent;
        QCOMPARE(storedSelectionOf(15), sent ? QList<qint64>{} : (QList<qint64>{101, 205}));
        QCOMPARE(KitchenSend::hasPending(15), !sent);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), sent ? 1 : 0);
        QCOMPARE(steps, (QList<KitchenSendStep>{KitchenSendStep::checkingWithServer, KitchenSendStep::sending}));
        if (!sent)
            QCOMPARE(outcome.text, S::current().request_still_checking());
    }

    // "Check again" on a pending send reads the send back before any printer is looked up: printers that cannot
    // be listed keep the ticket due, not the lines from being settled.
    void checkingAPendingSendReadsItBackBeforeThePrinters() {
        KitchenLedger kitchen(backend());
        kitchen.answers = false;
        // The first read is the baseline; the read-backs of the first press fail.
        kitchen.failedReadsFrom = 2;
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        QCOMPARE(press(*m_kitchen, products).kind, KitchenSendOutcome::Kind::unknown);

        kitchen.failedReadsFrom = std::numeric_limits<int>::max();
        backend().routeJson("GET", kOrdersPath, R"({"message":"Máy chủ bận"})", 500);
        const KitchenSendOutcome checked = press(*m_kitchen, products);

        QVERIFY(checked.kind != KitchenSendOutcome::Kind::unknown);
        QVERIFY(checked.earlier);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QCOMPARE(backend().requestsTo(kPrintPath).size(), 0);
        // The ticket stays due: the next press asks about it.
        QVERIFY(KitchenSend::hasPending(15));
    }

    // Each row is a restaurant's bad moment: the waiter presses send as often as the screen lets them. The lines
    // reach the kitchen exactly once, success is shown only for what arrived, "did not reach" is never said
    // without proof, and the selection stays until the send is settled.
    void aSendIsSettledByEvidence_data() {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QList<Press>>("presses");
        // The sends of this device that the back end received.
        QTest::addColumn<int>("received");
        using Kind = KitchenSendOutcome::Kind;
        const Press unknown{.kind = Kind::unknown, .selectionKept = true};
        const Press sent{.kind = Kind::sent};
        const Press notFound{.pastBound = true, .kind = Kind::notReceived, .selectionKept = true};
        QTest::newRow("read-back fails") << Trouble::readBackFails << QList<Press>{unknown, unknown, {.heals = true}}
                                         << 1;
        QTest::newRow("dropped, read-back fails")
            << Trouble::droppedAndReadBackFails
            << QList<Press>{unknown, {.heals = true, .kind = Kind::unknown, .selectionKept = true}, notFound, sent}
            << 1;
        QTest::newRow("storm of lost replies and reads") << Trouble::storm << QList<Press>{unknown, sent} << 1;
        QTest::newRow("storm of drops") << Trouble::dropStorm
                                        << QList<Press>{unknown, notFound, unknown, notFound, sent} << 1;
        QTest::newRow("late commit") << Trouble::lateCommit << QList<Press>{sent} << 1;
        QTest::newRow("500 with a message, kept") << Trouble::serverErrorWithMessage << QList<Press>{sent} << 1;
        QTest::newRow("500 with a message, not kept")
            << Trouble::refusedWithServerError << QList<Press>{unknown, notFound, sent} << 2;
        QTest::newRow("another device's identical send")
            << Trouble::anotherDevicesIdenticalSend
            << QList<Press>{unknown, unknown, {.pastBound = true, .kind = Kind::unknown, .selectionKept = true}} << 1;
        QTest::newRow("another device's similar send") << Trouble::anotherDevicesSimilarSend << QList<Press>{sent} << 1;
        QTest::newRow("store refuses the clean-up")
            << Trouble::storeRefusesCleanUp << QList<Press>{{.selectionKept = true}, sent} << 1;
    }
    void aSendIsSettledByEvidence() {
        QFETCH(Trouble, trouble);
        QFETCH(QList<Press>, presses);
        QFETCH(int, received);
        KitchenLedger ledger(backend());
        FaultProxy proxy(backend().port());
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        const QByteArray confirm = kConfirmPath.toUtf8();
        const QByteArray readBack = kOrdersForTablePath.toUtf8();
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        auto refusals = std::make_shared<int>(trouble == Trouble::storeRefusesCleanUp ? 1 : 0);
        const auto kitchen =
            makeKitchen([refusals](qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> record) {
                if ((*refusals)-- > 0)
                    throw StorageError("disk full");
                LocalStorage::settleSentSelection(orderId, std::move(sent), std::move(record));
            });
        std::function<void()> onWait;
        switch (trouble) {
        case Trouble::readBackFails:
            proxy.addScript({.fault = Fault::lostReply, .pathPrefix = confirm});
            proxy.addScript({.fault = Fault::serverError,
                             .times = -1,
                             .methods = FaultMethods::reads,
                             .pathPrefix = readBack,
                             .passing = 1});
            break;
        case Trouble::droppedAndReadBackFails:
            proxy.addScript({.fault = Fault::drop, .pathPrefix = confirm});
            proxy.addScript({.fault = Fault::lostReply,
                             .times = -1,
                             .methods = FaultMethods::reads,
                             .pathPrefix = readBack,
                             .passing = 1});
            break;
        case Trouble::storm:
            proxy.addScript({.fault = Fault::lostReply, .times = 3, .pathPrefix = confirm});
            proxy.addScript({.fault = Fault::lostReply,
                             .times = 4,
                             .methods = FaultMethods::reads,
                             .pathPrefix = readBack,
                             .passing = 1});
            break;
        case Trouble::dropStorm:
            proxy.addScript({.fault = Fault::drop, .times = 2, .pathPrefix = confirm});
            break;
        case Trouble::lateCommit:
            // Longer than any local reply on a busy machine; the held send stays beyond it.
            m_fixture.client()->setTimeout(std::chrono::milliseconds(1500));
            proxy.addScript({.fault = Fault::lateDelivery, .pathPrefix = confirm});
            // The back end takes the send while the app reads it back.
            onWait = [&proxy, &ledger] {
                if (proxy.lateRequests() == 0)
                    return;
                proxy.deliverLate();
                static_cast<void>(QTest::qWaitFor([&ledger] { return ledger.sends() == 1; }));
            };
            break;
        case Trouble::serverErrorWithMessage:
            proxy.addScript({.fault = Fault::serverErrorWithMessage, .pathPrefix = confirm});
            break;
        case Trouble::refusedWithServerError:
            ledger.lostSends = 1;
            ledger.answers = false;
            ledger.failedBody = R"({"message":"Server Error"})";
            break;
        case Trouble::anotherDevicesIdenticalSend:
        case Trouble::anotherDevicesSimilarSend:
            proxy.addScript({.fault = Fault::lostReply, .pathPrefix = confirm});
            proxy.onForward([&ledger, trouble, products](const QByteArray& request) {
                if (!request.startsWith("POST /v1/confirm-orders"))
                    return;
                QList<ProductModel> theirs = products;
                if (trouble == Trouble::anotherDevicesSimilarSend) {
                    for (ProductModel& product : theirs)
                        product.noteForProcessOrder.reset();
                }
                ledger.sendFromAnotherDevice(theirs, QStringLiteral("Gọi nhanh"));
            });
            break;
        case Trouble::storeRefusesCleanUp:
            break;
        }
        storeKitchenSelection(products);

        QStringList texts;
        for (const Press& next : presses) {
            if (next.heals)
                proxy.inject(Fault::none, FaultScope::everyRequest);
            if (next.pastBound)
                m_clock->advance(std::chrono::microseconds(kBound).count());
            const KitchenSendOutcome outcome = press(*kitchen, products, onWait);
            texts << outcome.text;
            QCOMPARE(outcome.kind, next.kind);
            QCOMPARE(storedSelectionOf(15), next.selectionKept ? (QList<qint64>{101, 205}) : QList<qint64>{});
            if (next.kind == KitchenSendOutcome::Kind::unknown)
                QVERIFY(outcome.text.startsWith(S::current().request_still_checking()));
            if (next.kind == KitchenSendOutcome::Kind::notReceived)
                QCOMPARE(outcome.text, S::current().request_not_found());
        }

        const bool settled = presses.constLast().kind == KitchenSendOutcome::Kind::sent;
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), received);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), settled ? 1 : 0);
        QCOMPARE(KitchenSend::hasPending(15), !settled);
        for (const QString& text : std::as_const(texts))
            QVERIFY2(!text.contains(S::current().request_not_received()), qPrintable(text));
        if (trouble == Trouble::refusedWithServerError)
            QVERIFY(texts.constFirst().contains(S::current().server_said(QStringLiteral("Server Error"))));
    }

    // A send that the back end takes after the client's time limit is still listened for: its late reply settles
    // it within the window, a 2xx or a refusal at once, without another request; a 500 or no reply leaves it to
    // the reads. A second press meanwhile sends nothing.
    void aLateReplySettlesTheSend_data() {
        QTest::addColumn<LateAnswer>("answer");
        QTest::addColumn<int>("kindValue");
        QTest::addColumn<int>("kept");
        using Kind = KitchenSendOutcome::Kind;
        QTest::newRow("kept and answered") << LateAnswer::kept << int(Kind::sent) << 1;
        QTest::newRow("refused") << LateAnswer::refused << int(Kind::notReceived) << 0;
        QTest::newRow("kept, answered with a 500") << LateAnswer::keptWithServerError << int(Kind::sent) << 1;
        QTest::newRow("never delivered") << LateAnswer::never << int(Kind::unknown) << 0;
    }
    void aLateReplySettlesTheSend() {
        QFETCH(LateAnswer, answer);
        QFETCH(int, kindValue);
        const auto kind = KitchenSendOutcome::Kind(kindValue);
        QFETCH(int, kept);
        KitchenLedger ledger(backend());
        ledger.answers = answer != LateAnswer::keptWithServerError;
        if (answer == LateAnswer::refused)
            backend().route("POST", kConfirmPath, FakeReply{.status = 400, .body = R"({"message":"Bếp đóng cửa"})"});
        FaultProxy proxy(backend().port());
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        m_fixture.client()->setTimeout(std::chrono::seconds(1));
        proxy.addScript({.fault = Fault::lateDelivery, .pathPrefix = kConfirmPath.toUtf8()});
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        bool done = false;
        KitchenSendOutcome outcome;
        auto run = [](QCoro::Task<KitchenSendOutcome> sending, bool& done,
                      KitchenSendOutcome& outcome) -> QCoro::Task<> {
            outcome = co_await std::move(sending);
            done = true;
        };
        auto running =
            run(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), products, m_questions.answerAtOnce()),
                done, outcome);
        // Past the time limit and the first read-back, waiting for the next.
        QTRY_VERIFY(m_clock->hasWaits());
        const DateTime waitingSince = m_clock->now();

        const auto second = send(products);
        QVERIFY(second.value && second.value->has_value());
        QCOMPARE(proxy.lateRequests(), 1);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 0);

        if (answer != LateAnswer::never) {
            proxy.deliverLate();
            QTRY_COMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        }
        const bool atOnce = answer == LateAnswer::kept || answer == LateAnswer::refused;
        if (atOnce) {
            QTRY_VERIFY(done);
            // Not one read more, and no wait on the clock.
            QCOMPARE(m_clock->now(), waitingSince);
            QCOMPARE(backend().requestsTo(kOrdersForTablePath).size(), 2);
        } else {
            QTRY_VERIFY(moveClockUntil(done));
        }

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(ledger.sends(), kept);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), answer == LateAnswer::never ? 0 : 1);
        const bool sent = kind == KitchenSendOutcome::Kind::sent;
        QCOMPARE(storedSelectionOf(15), sent ? QList<qint64>{} : (QList<qint64>{101, 205}));
        QCOMPARE(KitchenSend::hasPending(15), kind == KitchenSendOutcome::Kind::unknown);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), sent ? 1 : 0);
        if (answer == LateAnswer::refused) {
            QVERIFY(outcome.text.startsWith(S::current().request_not_found()));
            QVERIFY(outcome.text.contains(S::current().server_said(QStringLiteral("Bếp đóng cửa"))));
        }
        if (answer == LateAnswer::never)
            QCOMPARE(outcome.text, S::current().request_still_checking());
    }

    // An answer given once the send is known to have arrived (settled by another press meanwhile) writes nothing
    // again: the sent units left the selection once, and dishes chosen since stay.
    void anAnswerOnASendKnownToHaveArrivedTakesNothingAgain() {
        KitchenLedger ledger(backend());
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        const PendingKitchenSend sent{.orderId = 15,
                                      .products = products,
                                      .lastSendBefore = 1,
                                      .sentAt = DateTime::local(2026, 3, 5, 11, 25),
                                      .timesOrder = 2,
                                      .selectionSettled = true};
        writePendingRecords(
            {pendingRecordWrite(settings::pendingKitchenSendKind, QStringLiteral("15"), recordToJson(sent), true)});
        storeKitchenSelection(products);

        QCOMPARE(answered(m_kitchen->answer(kitchenOrder15(), true, confirmedByWaiter())).end, AnswerEnd::foundArrived);
        QCOMPARE(storedSelectionOf(15), (QList<qint64>{101, 205}));
        QCOMPARE(ledger.sends(), 0);
    }

    // Dishes added while a send is pending are no part of it: settling the send leaves them for the next one.
    void dishesAddedWhileASendIsPendingStay() {
        KitchenLedger ledger(backend());
        ledger.answers = false;
        ledger.failedReadsFrom = 2;
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        QCOMPARE(press(*m_kitchen, products).kind, KitchenSendOutcome::Kind::unknown);
        storeKitchenSelection({kitchenWater()});

        ledger.failedReadsFrom = std::numeric_limits<int>::max();
        const KitchenSendOutcome outcome = press(*m_kitchen, {kitchenPho(), kitchenCoffee(), kitchenWater()});

        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{310});
        QVERIFY(!KitchenSend::hasPending(15));
    }

    // A dish raised while its send is pending keeps only the units above what was sent: settling the send takes
    // out the sent units, and the next press sends the rest, so the kitchen gets what the waiter meant.
    void aDishRaisedWhileItsSendIsPendingSendsOnlyTheRest() {
        KitchenLedger ledger(backend());
        ledger.answers = false;
        ledger.failedReadsFrom = 2;
        const ProductModel pho = kitchenPho();
        storeKitchenSelection({pho});
        QCOMPARE(press(*m_kitchen, {pho}).kind, KitchenSendOutcome::Kind::unknown);
        LocalStorage::updateProductsSelecting(15, pho, pho.noteForProcessOrder, pho.numberSelecting + 1);

        ledger.failedReadsFrom = std::numeric_limits<int>::max();
        const KitchenSendOutcome settled = press(*m_kitchen, {pho});
        QCOMPARE(settled.kind, KitchenSendOutcome::Kind::sent);
        QVERIFY(settled.earlier);
        const std::optional<ProductSelectingModel> left = LocalStorage::getProductsSelectingOf(15);
        QVERIFY(left && left->products.size() == 1);
        QCOMPARE(left->products.constFirst().numberSelecting, 1);

        ledger.answers = true;
        QCOMPARE(press(*m_kitchen, left->products).kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(ledger.sends(), 2);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        const QList<RecordedRequest> sends = backend().requestsTo(kConfirmPath);
        const Json second =
            parseJson(QByteArray::fromStdString(parseJson(sends.constLast().body)["items"].get<std::string>()));
        QCOMPARE(second.at(0).at("quantity").get<qint64>(), 1);
    }

    // A note edited while its send is pending does not send the dish again: settling the send takes its units out of
    // the line of its dish whatever its note says now, and only units raised meanwhile go with the next press.
    void aNoteEditedWhileItsSendIsPendingIsNotSentAgain_data() {
        QTest::addColumn<qint64>("raisedBy");
        QTest::newRow("note edited") << qint64(0);
        QTest::newRow("note edited and raised") << qint64(1);
    }
    void aNoteEditedWhileItsSendIsPendingIsNotSentAgain() {
        QFETCH(qint64, raisedBy);
        KitchenLedger ledger(backend());
        ledger.answers = false;
        ledger.failedReadsFrom = 2;
        const ProductModel pho = kitchenPho();
        const QString edited = QStringLiteral("Thêm ớt");
        storeKitchenSelection({pho});
        QCOMPARE(press(*m_kitchen, {pho}).kind, KitchenSendOutcome::Kind::unknown);
        LocalStorage::updateProductsSelecting(15, pho, edited, pho.numberSelecting + raisedBy);

        ledger.failedReadsFrom = std::numeric_limits<int>::max();
        ledger.answers = true;
        QCOMPARE(press(*m_kitchen, {pho}).kind, KitchenSendOutcome::Kind::sent);
        const std::optional<ProductSelectingModel> left = LocalStorage::getProductsSelectingOf(15);
        if (left && !left->products.isEmpty())
            QCOMPARE(press(*m_kitchen, left->products).kind, KitchenSendOutcome::Kind::sent);

        qint64 units = 0;
        QStringList notes;
        for (const RecordedRequest& send : backend().requestsTo(kConfirmPath)) {
            for (const Json& item :
                 parseJson(QByteArray::fromStdString(parseJson(send.body)["items"].get<std::string>()))) {
                units += item.at("quantity").get<qint64>();
                notes << QString::fromStdString(item.at("note").get<std::string>());
            }
        }
        QCOMPARE(units, pho.numberSelecting + raisedBy);
        QCOMPARE(notes.size(), raisedBy > 0 ? 2 : 1);
        if (raisedBy > 0)
            QCOMPARE(notes.constLast(), edited);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QVERIFY(!KitchenSend::hasPending(15));
    }

    // A send that stops before anything went says so in the interface's language, with why: the printers' look-up
    // or the read of the sends before it passed its own limit, or the client's limit passed. Nothing is pending.
    void aSendThatStopsBeforeItGoesSaysNothingWent_data() {
        QTest::addColumn<QString>("heldPath");
        QTest::addColumn<bool>("clientLimit");
        QTest::newRow("printers' look-up") << kOrdersPath << false;
        QTest::newRow("read of the sends before") << kOrdersForTablePath << false;
        QTest::newRow("printers' look-up past the client's limit") << kOrdersPath << true;
    }
    void aSendThatStopsBeforeItGoesSaysNothingWent() {
        QFETCH(QString, heldPath);
        QFETCH(bool, clientLimit);
        const LanguageScope english(QStringLiteral("en"));
        KitchenLedger ledger(backend());
        backend().route("GET", heldPath, FakeReply{.held = true});
        constexpr std::chrono::milliseconds kShort(50);
        if (clientLimit) {
            m_fixture.client()->setTimeout(kShort);
        } else {
            m_engine = std::make_shared<PrintRetryEngine>(
                m_repository, [this](ErrorLogModel record) { m_reports << record; }, kShort);
            m_kitchen = std::make_shared<KitchenSend>(
                m_repository, m_engine, LocalStorage::settleSentSelection, LocalStorage::getDataLogin, m_clock,
                SettleWindow{.step = kStep, .reads = 3, .bound = kBound, .beforeSendLimit = kShort});
        }
        storeKitchenSelection({kitchenPho()});

        const KitchenSendOutcome outcome = press(*m_kitchen, {kitchenPho()});
        backend().releaseHeldReplies();

        const S& s = S::current();
        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::refused);
        QVERIFY2(outcome.text.startsWith(s.kitchen_send_not_sent() + QLatin1Char('\n')), qPrintable(outcome.text));
        QVERIFY2(outcome.text.contains(s.request_timed_out()), qPrintable(outcome.text));
        QCOMPARE(s.request_timed_out(), QStringLiteral("The request timed out"));
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 0);
        QVERIFY(!KitchenSend::hasPending(15));
        QCOMPARE(storedSelectionOf(15), QList<qint64>{101});
    }

    // What evidence cannot tell (another device's identical send as the reply is lost) the waiter answers, and the
    // order is never blocked: "reached" takes the lines out of the cart and leaves only the ticket, asked about at
    // the next press; "did not" lets the next press send at once.
    void theWaiterAnswersWhatEvidenceCannot_data() {
        QTest::addColumn<bool>("reached");
        QTest::addColumn<PrintRetryAnswer>("ticketAnswer");
        QTest::addColumn<int>("sendsReceived");
        QTest::addColumn<int>("prints");
        QTest::newRow("reached, the ticket printed") << true << PrintRetryAnswer::printed << 1 << 0;
        QTest::newRow("reached, print the ticket") << true << PrintRetryAnswer::printAgain << 1 << 1;
        QTest::newRow("did not reach") << false << PrintRetryAnswer::printAgain << 2 << 1;
    }
    void theWaiterAnswersWhatEvidenceCannot() {
        QFETCH(bool, reached);
        QFETCH(PrintRetryAnswer, ticketAnswer);
        QFETCH(int, sendsReceived);
        QFETCH(int, prints);
        KitchenLedger ledger(backend());
        FaultProxy proxy(backend().port());
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        proxy.addScript({.fault = Fault::lostReply, .pathPrefix = kConfirmPath.toUtf8()});
        proxy.onForward([&ledger, products](const QByteArray& request) {
            if (request.startsWith("POST /v1/confirm-orders") && ledger.sends() == 0)
                ledger.sendFromAnotherDevice(products, QStringLiteral("Gọi nhanh"));
        });
        storeKitchenSelection(products);
        QCOMPARE(press(*m_kitchen, products).kind, KitchenSendOutcome::Kind::unknown);
        QVERIFY(KitchenSend::hasPending(15));

        QCOMPARE(answered(m_kitchen->answer(kitchenOrder15(), reached, confirmedByWaiter())).end, AnswerEnd::written);
        QCOMPARE(storedSelectionOf(15), reached ? QList<qint64>{} : (QList<qint64>{101, 205}));

        m_questions.asked.clear();
        bool done = false;
        KitchenSendOutcome outcome;
        auto run = [](QCoro::Task<KitchenSendOutcome> sending, bool& done,
                      KitchenSendOutcome& outcome) -> QCoro::Task<> {
            outcome = co_await std::move(sending);
            done = true;
        };
        auto running = run(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), products,
                                           m_questions.answerAtOnce(ticketAnswer)),
                           done, outcome);
        QTRY_VERIFY(moveClockUntil(done));

        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(outcome.earlier, reached);
        QCOMPARE(m_questions.asked.size(), reached ? 1 : 0);
        if (reached)
            QCOMPARE(m_questions.asked.constFirst().printedTitle, std::optional(S::current().ticket_it_printed()));
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), sendsReceived);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), prints);
        QVERIFY(!KitchenSend::hasPending(15));
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
    }

    // After a store that refused the clean-up, the ticket that printed is written with the send: an app started
    // again cleans up on the next press and never prints it twice.
    void aRestartNeverPrintsATicketTwice() {
        KitchenLedger ledger(backend());
        auto refusals = std::make_shared<int>(1);
        const auto kitchen =
            makeKitchen([refusals](qint64 orderId, QList<ProductModel> sent, QList<PendingWrite> record) {
                if ((*refusals)-- > 0)
                    throw StorageError("disk full");
                LocalStorage::settleSentSelection(orderId, std::move(sent), std::move(record));
            });
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        QCOMPARE(press(*kitchen, products).kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), 1);

        m_settings->reopen();
        const KitchenSendOutcome again = press(*makeKitchen(LocalStorage::settleSentSelection), products);

        QCOMPARE(again.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(backend().requestsTo(kPrintPath).size(), 1);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QVERIFY(!KitchenSend::hasPending(15));
    }

    // A second app on the same store, started while the first one's send is with the back end, reads the
    // pending send back and never sends the lines again.
    void aSecondAppOnTheSameStoreNeverSendsAgain() {
        KitchenLedger ledger(backend());
        FaultProxy proxy(backend().port());
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        proxy.addScript({.fault = Fault::slowReply, .pathPrefix = kConfirmPath.toUtf8()});
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        bool firstDone = false;
        KitchenSendOutcome first;
        auto run = [](QCoro::Task<KitchenSendOutcome> sending, bool& done,
                      KitchenSendOutcome& outcome) -> QCoro::Task<> {
            outcome = co_await std::move(sending);
            done = true;
        };
        auto running =
            run(m_kitchen->send(kitchenOrder15(), QStringLiteral("Gọi nhanh"), products, m_questions.answerAtOnce()),
                firstDone, first);
        QTRY_COMPARE(ledger.sends(), 1);

        m_settings->reopen();
        const auto second = makeKitchen(LocalStorage::settleSentSelection);
        QVERIFY(KitchenSend::hasPending(15));
        const KitchenSendOutcome outcome = press(*second, products);

        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QVERIFY(!KitchenSend::hasPending(15));
        proxy.releaseHeld();
        QTRY_VERIFY(firstDone);
        QCOMPARE(first.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
    }

    // The app is killed once the back end has its send, before the reply: the app started again on the same
    // store reads the pending send back and never sends the lines twice.
    void aSendKilledAfterItArrivedIsNeverSentAgain() {
        KitchenLedger ledger(backend());
        FaultProxy proxy(backend().port());
        proxy.addScript({.fault = Fault::slowReply, .pathPrefix = kConfirmPath.toUtf8()});
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        const QList<ProductModel> products{kitchenPho(), kitchenCoffee()};
        storeKitchenSelection(products);
        QProcess sender;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kSenderFile), m_settings->file());
        environment.insert(QString::fromLatin1(kSenderServer), proxy.baseUrl());
        sender.setProcessEnvironment(environment);
        sender.start(QCoreApplication::applicationFilePath(), {QStringLiteral("kitchen_send")});
        QVERIFY2(sender.waitForStarted(), qPrintable(sender.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(ledger.sends(), 1, 30000);
        sender.kill();
        QVERIFY(sender.waitForFinished());

        m_settings->reopen();
        QVERIFY(KitchenSend::hasPending(15));
        const KitchenSendOutcome outcome = press(*m_kitchen, products);

        QCOMPARE(outcome.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(ledger.sends(), 1);
        QCOMPARE(backend().requestsTo(kConfirmPath).size(), 1);
        QCOMPARE(storedSelectionOf(15), QList<qint64>{});
        QVERIFY(!KitchenSend::hasPending(15));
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
