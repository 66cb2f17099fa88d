#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/record_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/dish_cancellation.h"

#include <QHash>

#include <chrono>
#include <limits>
#include <vector>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kCancelStep = 1s;
constexpr std::chrono::milliseconds kCancelBound = 20s;
const QString kReason = QStringLiteral("Khách đổi món");

// The order's history as the back end keeps it: each cancellation it keeps is a round with its reason as the
// notes, so that reading the lines back tells what arrived. Its reply can be lost (a 500, with the back end's
// message or without), its read-backs can fail, and another device can cancel as the request passes.
class CancellationLedger {
public:
    // Whether a cancellation is kept, and whether its reply comes back; a reply that does not come is a 500
    // with this body.
    bool commits = true;
    bool answers = false;
    QByteArray failedBody = "{}";
    // Another device's cancellation of the dish, kept as the request passes: its units and its reason.
    int anotherDevicesUnits = 0;
    QString anotherDevicesReason = kReason;
    qint64 anotherDevicesDish = 101;
    // The reads of the lines from this one on fail.
    int failedReadsFrom = std::numeric_limits<int>::max();
    // Cancel requests waiting for the kitchen display before this device's cancellation goes.
    Json waitingRequests = Json::array();

    explicit CancellationLedger(FakeBackend& backend) {
        backend.route("POST", kConfirmPath, [this](const RecordedRequest& request) { return receive(request); });
        backend.route("GET", kOrdersForTablePath, [this](const RecordedRequest&) { return lines(); });
    }

    // This device's cancellations that were kept.
    int cancellations() const { return m_ours; }

private:
    FakeReply receive(const RecordedRequest& request) {
        const Json body = parseJson(request.body);
        if (anotherDevicesUnits > 0)
            keep(anotherDevicesReason,
                 {{{"item_id", anotherDevicesDish}, {"quantity_cancel", anotherDevicesUnits}, {"cancel", true}}});
        Json items = Json::array();
        for (const Json& item : parseJson(QByteArray::fromStdString(body["items"].get<std::string>())))
            items.push_back({{"item_id", item["menuItem_id"]},
                             {"quantity_cancel", std::abs(item["quantity"].get<qint64>())},
                             {"cancel", true}});
        if (commits) {
            keep(QString::fromStdString(body["content_cancel_order"].get<std::string>()), items);
            ++m_ours;
        }
        if (!answers)
            return FakeReply{.status = 500, .body = failedBody};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"message", "Đã huỷ món"}, {"times_order", m_rounds.size()}}.dump()));
    }

    void keep(const QString& reason, const Json& items) {
        m_rounds.push_back({{"id", m_rounds.size() + 1},
                            {"created_at", "2026-03-05 11:40:00"},
                            {"times_order", m_rounds.size() + 1},
                            {"notes", reason.toStdString()},
                            {"line_items", items}});
    }

    FakeReply lines() {
        if (++m_reads >= failedReadsFrom)
            return FakeReply{.status = 500, .body = "{}"};
        const Json line = {{"id", 101},     {"quantity", 4}, {"unit_price", "65000"}, {"name", "Phở bò tái"},
                           {"unit", "bát"}, {"tax", 8},      {"total_ordered", 4},    {"quantity_cancel", 0}};
        const Json entry = {{"id", 15},
                            {"order_item", Json::array({line})},
                            {"status_cancel", false},
                            {"item_cancels", waitingRequests},
                            {"order_history", m_rounds}};
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"status", 200}, {"data", Json::array({entry})}, {"coupons", Json::array()}}.dump()));
    }

    std::vector<Json> m_rounds;
    int m_ours = 0;
    int m_reads = 0;
};

// Another dish of the order, two units marked, for another reason than the pho.
ProductCheckoutModel bunChaToCancel() {
    ProductCheckoutModel line;
    line.id = 205;
    line.name = QStringLiteral("Bún chả");
    line.unitPrice = QStringLiteral("55000");
    line.quantity = 2;
    line.quantityCancel = -2;
    line.cancelType = 1;
    return line;
}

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

QList<qint64> dishesOf(const QList<ProductCheckoutModel>& lines) {
    QList<qint64> ids;
    for (const ProductCheckoutModel& line : lines)
        ids << line.id;
    return ids;
}

// What a row of the cancellation table meets.
enum class CancelTrouble {
    // The back end keeps the cancellation; its reply is lost.
    replyLost,
    // The same, while another device cancels the same units for the same reason.
    anotherDevicesIdentical,
    // The same, while another device cancels the dish for another reason.
    anotherDevicesOtherReason,
    // The same, while another device cancels another dish for the same reason.
    anotherDevicesOtherDish,
    // The back end does not keep the first cancellation, and its reply is lost.
    notKept,
    // The same, while an older request to cancel the dish for the same reason waits for the kitchen display.
    notKeptWithAnOlderRequest,
    // The reply is lost and the read-backs fail until the network heals.
    readBackFails,
    // The back end does not keep the first cancellation and answers a 500 with its message.
    notKeptWithMessage,
};

// One press and what it must end in; before it, the network heals and the window's bound passes.
struct CancelPress {
    bool heals = false;
    bool pastBound = false;
    KitchenSendOutcome::Kind kind = KitchenSendOutcome::Kind::sent;
    QString text;
    bool pending = false;
};

} // namespace

Q_DECLARE_METATYPE(CancelTrouble)
Q_DECLARE_METATYPE(QList<CancelPress>)

// A dish cancellation whose reply is lost stays pending until evidence settles it: it counts as done only when
// the rounds after its first baseline cancel exactly its units for its reason, more mean another cancellation
// could be ours and nothing is told, and none is said missing before the window has passed.
class DishCancellationTest : public QObject {
    Q_OBJECT
private:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<CancellationLedger> m_ledger;
    std::shared_ptr<ManualClock> m_clock;

    std::shared_ptr<DishCancellation> makeCancellation() {
        const auto repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        return std::make_shared<DishCancellation>(
            repository, std::make_shared<PrintRetryEngine>(repository, [](ErrorLogModel) {}), m_clock,
            SettleWindow{.step = kCancelStep, .reads = 3, .bound = kCancelBound});
    }

    KitchenSendOutcome press(DishCancellation& cancellation) {
        return pressWith(cancellation, kReason, {phoToCancel()});
    }

    // One press of "cancel" with these lines marked for the reason.
    DishCancellationOutcome pressWith(DishCancellation& cancellation, const QString& reason,
                                      const QList<ProductCheckoutModel>& lines) {
        const auto done = settleMovingClock(cancellation.cancel(order15(), reason, lines, true,
                                                                [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                                                                    co_return PrintRetryAnswer::printAgain;
                                                                }),
                                            *m_clock, kCancelStep);
        if (!done.value)
            qFatal("The cancellation did not end");
        return *done.value;
    }

    int requests() { return int(m_fixture.backend().requestsTo(kConfirmPath).size()); }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_ledger = std::make_unique<CancellationLedger>(m_fixture.backend());
    }
    void cleanup() {
        m_ledger.reset();
        m_fixture.cleanup();
        m_clock.reset();
        m_settings.reset();
    }

    void aCancellationIsCarriedOutOnceOverThePresses_data() {
        QTest::addColumn<CancelTrouble>("trouble");
        QTest::addColumn<QList<CancelPress>>("presses");
        QTest::addColumn<int>("cancellations");
        QTest::addColumn<int>("sent");
        using Kind = KitchenSendOutcome::Kind;
        const S& s = S::current();
        const CancelPress stillChecking{.kind = Kind::unknown, .text = s.request_still_checking(), .pending = true};
        QTest::newRow("kept, reply lost") << CancelTrouble::replyLost << QList<CancelPress>{{}} << 1 << 1;
        QTest::newRow("kept, another device's identical one at the same instant")
            << CancelTrouble::anotherDevicesIdentical
            << QList<CancelPress>{stillChecking,
                                  {.pastBound = true,
                                   .kind = Kind::unknown,
                                   .text = s.request_still_checking(),
                                   .pending = true}}
            << 1 << 1;
        QTest::newRow("kept, another device's for another reason")
            << CancelTrouble::anotherDevicesOtherReason << QList<CancelPress>{{}} << 1 << 1;
        QTest::newRow("kept, another device's of another dish for the same reason")
            << CancelTrouble::anotherDevicesOtherDish << QList<CancelPress>{{}} << 1 << 1;
        QTest::newRow("not kept: not found after the window, then sent again")
            << CancelTrouble::notKept
            << QList<CancelPress>{stillChecking,
                                  {.pastBound = true, .kind = Kind::notReceived, .text = s.request_not_found()},
                                  {}}
            << 1 << 2;
        QTest::newRow("not kept, an older request for the same reason waiting: sent again")
            << CancelTrouble::notKeptWithAnOlderRequest
            << QList<CancelPress>{stillChecking,
                                  {.pastBound = true, .kind = Kind::notReceived, .text = s.request_not_found()},
                                  {}}
            << 1 << 2;
        QTest::newRow("read-back fails until the network heals")
            << CancelTrouble::readBackFails
            << QList<CancelPress>{stillChecking,
                                  {.pastBound = true,
                                   .kind = Kind::unknown,
                                   .text = s.request_still_checking(),
                                   .pending = true},
                                  {.heals = true}}
            << 1 << 1;
        QTest::newRow("not kept, 500 with the back end's message")
            << CancelTrouble::notKeptWithMessage
            << QList<CancelPress>{{.kind = Kind::unknown,
                                   .text = s.request_still_checking() + "\n" +
                                           s.server_said(QStringLiteral("Server Error")),
                                   .pending = true}}
            << 0 << 1;
    }
    void aCancellationIsCarriedOutOnceOverThePresses() {
        QFETCH(CancelTrouble, trouble);
        QFETCH(QList<CancelPress>, presses);
        QFETCH(int, cancellations);
        QFETCH(int, sent);
        switch (trouble) {
        case CancelTrouble::replyLost:
            break;
        case CancelTrouble::anotherDevicesIdentical:
            m_ledger->anotherDevicesUnits = 1;
            break;
        case CancelTrouble::anotherDevicesOtherReason:
            m_ledger->anotherDevicesUnits = 1;
            m_ledger->anotherDevicesReason = QStringLiteral("Hết món");
            break;
        case CancelTrouble::anotherDevicesOtherDish:
            m_ledger->anotherDevicesUnits = 2;
            m_ledger->anotherDevicesDish = 205;
            break;
        case CancelTrouble::notKept:
            m_ledger->commits = false;
            break;
        case CancelTrouble::notKeptWithAnOlderRequest:
            m_ledger->commits = false;
            m_ledger->waitingRequests = Json::array({{{"id", 7},
                                                      {"menu_item_id", 101},
                                                      {"quantity", 1},
                                                      {"name", "Phở bò tái"},
                                                      {"note", kReason.toStdString()}}});
            break;
        case CancelTrouble::readBackFails:
            // The read before the cancellation goes through; those after it fail.
            m_ledger->failedReadsFrom = 2;
            break;
        case CancelTrouble::notKeptWithMessage:
            m_ledger->commits = false;
            m_ledger->failedBody = R"({"message":"Server Error"})";
            break;
        }
        const std::shared_ptr<DishCancellation> cancellation = makeCancellation();

        for (const CancelPress& step : presses) {
            if (step.heals)
                m_ledger->failedReadsFrom = std::numeric_limits<int>::max();
            if (step.pastBound)
                m_clock->advance(std::chrono::microseconds(kCancelBound).count());
            // Sent again after "not found", the cancellation is kept and answered.
            if (!DishCancellation::hasPending(15) && requests() > 0) {
                m_ledger->commits = true;
                m_ledger->answers = true;
            }
            const KitchenSendOutcome outcome = press(*cancellation);
            QCOMPARE(outcome.kind, step.kind);
            QCOMPARE(outcome.text, step.text);
            QCOMPARE(DishCancellation::hasPending(15), step.pending);
        }
        QCOMPARE(m_ledger->cancellations(), cancellations);
        QCOMPARE(requests(), sent);
    }

    // "Not cancelled" is taken only where evidence cannot tell: not while the request's reply may still come, nor
    // while the order cannot be read; a read that finds exactly its units cancelled for its reason settles it as
    // cancelled, whatever was answered. The back end cancels the units once.
    void theAnswerComesAfterTheEvidence_data() {
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("finding");
        const S& s = S::current();
        QTest::newRow("its reply still on its way")
            << QStringLiteral("reply held") << int(AnswerEnd::refused) << s.answer_reply_awaited();
        QTest::newRow("a read finds it") << QStringLiteral("read finds it") << int(AnswerEnd::foundArrived)
                                         << s.finding_cancel_exact();
        QTest::newRow("the order cannot be read")
            << QStringLiteral("reads fail") << int(AnswerEnd::refused) << s.answer_evidence_unread();
    }
    void theAnswerComesAfterTheEvidence() {
        QFETCH(QString, evidence);
        QFETCH(int, end);
        QFETCH(QString, finding);
        const bool held = evidence == QLatin1String("reply held");
        FaultProxy proxy(m_fixture.backend().port());
        if (held) {
            // The request reaches the back end only after the client's limit; its reply then comes.
            m_fixture.loginContext.serverAddress = proxy.baseUrl();
            m_fixture.client()->setTimeout(1500ms);
            proxy.inject(Fault::lateDelivery, FaultScope::firstRequest, kConfirmPath);
            m_ledger->answers = true;
        } else {
            // The read before the cancellation goes through; those after it fail.
            m_ledger->failedReadsFrom = 2;
        }
        const std::shared_ptr<DishCancellation> cancellation = makeCancellation();
        QCOMPARE(press(*cancellation).kind, KitchenSendOutcome::Kind::unknown);
        if (evidence == QLatin1String("read finds it"))
            m_ledger->failedReadsFrom = std::numeric_limits<int>::max();

        const AnswerOutcome outcome = answered(cancellation->answer(order15(), false, confirmedByWaiter()));

        QCOMPARE(int(outcome.end), end);
        QCOMPARE(outcome.finding, finding);
        // Found, the cancellation is kept as cancelled while its ticket is due.
        const std::optional<PendingDishCancellation> onRecord = DishCancellation::pendingOf(15);
        QVERIFY(onRecord);
        QCOMPARE(onRecord->reason, kReason);
        m_ledger->failedReadsFrom = std::numeric_limits<int>::max();
        proxy.deliverLate();
        QTRY_COMPARE(m_ledger->cancellations(), 1);
        // The next press settles it by what the back end holds and sends nothing.
        const KitchenSendOutcome next = press(*cancellation);
        QCOMPARE(next.kind, KitchenSendOutcome::Kind::sent);
        QVERIFY(next.earlier);
        QCOMPARE(m_ledger->cancellations(), 1);
        QCOMPARE(requests(), 1);
        QVERIFY(!DishCancellation::hasPending(15));
    }

    // Another dish marked for another reason while a cancellation is pending: the press settles the pending one and
    // sends nothing of what was marked now; its outcome names the pending lines. The answer settles that record only:
    // the other dish goes with a press of its own.
    void anotherCancellationPressedWhileOneIsPending_data() {
        QTest::addColumn<bool>("found");
        QTest::newRow("the pending one found cancelled") << true;
        QTest::newRow("the pending one still unknown, answered cancelled") << false;
    }
    void anotherCancellationPressedWhileOneIsPending() {
        QFETCH(bool, found);
        const QString otherReason = QStringLiteral("Hết món");
        m_ledger->failedReadsFrom = 2;
        const std::shared_ptr<DishCancellation> cancellation = makeCancellation();
        QCOMPARE(press(*cancellation).kind, KitchenSendOutcome::Kind::unknown);
        if (found)
            m_ledger->failedReadsFrom = std::numeric_limits<int>::max();

        const DishCancellationOutcome other = pressWith(*cancellation, otherReason, {bunChaToCancel()});

        QVERIFY(other.earlier);
        QCOMPARE(dishesOf(other.lines), QList<qint64>{101});
        QCOMPARE(other.kind, found ? KitchenSendOutcome::Kind::sent : KitchenSendOutcome::Kind::unknown);
        QCOMPARE(requests(), 1);
        if (!found) {
            const std::optional<PendingDishCancellation> onRecord = DishCancellation::pendingOf(15);
            QVERIFY(onRecord);
            QCOMPARE(onRecord->reason, kReason);
            QCOMPARE(dishesOf(onRecord->lines), QList<qint64>{101});
            QCOMPARE(answered(cancellation->answer(order15(), true, confirmedByWaiter())).end, AnswerEnd::written);
            // Its ticket is left; the dish marked now is still not sent.
            const DishCancellationOutcome settled = pressWith(*cancellation, otherReason, {bunChaToCancel()});
            QVERIFY(settled.earlier);
            QCOMPARE(settled.kind, KitchenSendOutcome::Kind::sent);
            QCOMPARE(dishesOf(settled.lines), QList<qint64>{101});
            QCOMPARE(requests(), 1);
        }
        QVERIFY(!DishCancellation::hasPending(15));

        m_ledger->failedReadsFrom = std::numeric_limits<int>::max();
        m_ledger->answers = true;
        const DishCancellationOutcome own = pressWith(*cancellation, otherReason, {bunChaToCancel()});
        QCOMPARE(own.kind, KitchenSendOutcome::Kind::sent);
        QVERIFY(!own.earlier);
        QCOMPARE(requests(), 2);
        QCOMPARE(m_ledger->cancellations(), 2);
        const Json sent = parseJson(m_fixture.lastBody(kConfirmPath).toUtf8());
        QCOMPARE(QString::fromStdString(sent["content_cancel_order"].get<std::string>()), otherReason);
    }

    // An app started again over the same store reads the pending cancellation back and sends nothing new, even
    // for other lines marked meanwhile.
    void aPendingCancellationOutlivesARestart() {
        m_ledger->commits = false;
        QCOMPARE(press(*makeCancellation()).kind, KitchenSendOutcome::Kind::unknown);
        m_settings->reopen();
        QVERIFY(DishCancellation::hasPending(15));
        const std::shared_ptr<DishCancellation> restarted = makeCancellation();
        QCOMPARE(press(*restarted).kind, KitchenSendOutcome::Kind::unknown);
        QCOMPARE(requests(), 1);
        m_clock->advance(std::chrono::microseconds(kCancelBound).count());
        QCOMPARE(press(*restarted).kind, KitchenSendOutcome::Kind::notReceived);
        m_ledger->commits = true;
        m_ledger->answers = true;
        QCOMPARE(press(*restarted).kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(m_ledger->cancellations(), 1);
    }

    // What evidence cannot tell (another device's identical cancellation) the waiter answers: "cancelled" leaves
    // only its ticket, asked about at the next press, and nothing is sent again; "not cancelled" lets the next
    // press send it at once, without waiting for the window.
    void theWaiterAnswersWhatEvidenceCannot_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("sent");
        QTest::newRow("cancelled") << true << 1;
        QTest::newRow("not cancelled") << false << 2;
    }
    void theWaiterAnswersWhatEvidenceCannot() {
        QFETCH(bool, cancelled);
        QFETCH(int, sent);
        m_ledger->anotherDevicesUnits = 1;
        const std::shared_ptr<DishCancellation> cancellation = makeCancellation();
        QCOMPARE(press(*cancellation).kind, KitchenSendOutcome::Kind::unknown);
        m_ledger->anotherDevicesUnits = 0;
        m_ledger->answers = true;

        QCOMPARE(answered(cancellation->answer(order15(), cancelled, confirmedByWaiter())).end, AnswerEnd::written);

        const KitchenSendOutcome next = press(*cancellation);
        QCOMPARE(next.kind, KitchenSendOutcome::Kind::sent);
        QCOMPARE(next.earlier, cancelled);
        QCOMPARE(requests(), sent);
        QVERIFY(!DishCancellation::hasPending(15));
    }

    // "Check again" on a pending cancellation with a ticket reads it back before any printer is looked up:
    // printers that cannot be listed keep the ticket due, not the cancellation from being settled.
    void checkingAPendingCancellationReadsItBackBeforeThePrinters() {
        const auto cancelWithTicket = [this](DishCancellation& cancellation) {
            ProductCheckoutModel pho = phoToCancel();
            pho.cancelType = 0;
            const auto done =
                settleMovingClock(cancellation.cancel(order15(), kReason, {pho}, false,
                                                      [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                                                          co_return PrintRetryAnswer::printAgain;
                                                      }),
                                  *m_clock, kCancelStep);
            return *done.value;
        };
        // The first read is the baseline; the read-backs of the first press fail.
        m_ledger->failedReadsFrom = 2;
        const std::shared_ptr<DishCancellation> cancellation = makeCancellation();
        QCOMPARE(cancelWithTicket(*cancellation).kind, KitchenSendOutcome::Kind::unknown);

        m_ledger->failedReadsFrom = std::numeric_limits<int>::max();
        m_fixture.backend().routeJson("GET", kOrdersPath, R"({"message":"Máy chủ bận"})", 500);
        const qsizetype readsBefore = m_fixture.backend().requestsTo(kOrdersForTablePath).size();
        const KitchenSendOutcome checked = cancelWithTicket(*cancellation);

        QVERIFY(checked.earlier);
        QVERIFY(m_fixture.backend().requestsTo(kOrdersForTablePath).size() > readsBefore);
        QCOMPARE(requests(), 1);
        QCOMPARE(m_ledger->cancellations(), 1);
        QCOMPARE(m_fixture.backend().requestsTo(kPrintPath).size(), 0);
        QVERIFY(DishCancellation::hasPending(15));
    }

    // A cancellation that stops before anything went says so in the interface's language, with why: the printers'
    // look-up or the read of the rounds before it passed its own limit. Nothing is pending.
    void aCancellationThatStopsBeforeItGoesSaysNothingWent_data() {
        QTest::addColumn<QString>("heldPath");
        QTest::addColumn<bool>("ticket");
        QTest::newRow("printers' look-up") << kOrdersPath << true;
        QTest::newRow("read of the rounds before") << kOrdersForTablePath << false;
    }
    void aCancellationThatStopsBeforeItGoesSaysNothingWent() {
        QFETCH(QString, heldPath);
        QFETCH(bool, ticket);
        const LanguageScope english(QStringLiteral("en"));
        m_fixture.backend().route("GET", heldPath, FakeReply{.held = true});
        constexpr std::chrono::milliseconds kShort(50);
        const auto repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        DishCancellation cancellation(
            repository,
            std::make_shared<PrintRetryEngine>(
                repository, [](ErrorLogModel) {}, kShort),
            m_clock, SettleWindow{.step = kCancelStep, .reads = 3, .bound = kCancelBound, .beforeSendLimit = kShort});
        ProductCheckoutModel pho = phoToCancel();
        if (ticket)
            pho.cancelType = 0;

        const auto done = settleMovingClock(cancellation.cancel(order15(), kReason, {pho}, !ticket,
                                                                [](PrintRetryPrompt) -> QCoro::Task<PrintRetryAnswer> {
                                                                    co_return PrintRetryAnswer::printAgain;
                                                                }),
                                            *m_clock, kCancelStep);
        m_fixture.backend().releaseHeldReplies();

        QVERIFY(done.value);
        const S& s = S::current();
        QCOMPARE(done.value->kind, KitchenSendOutcome::Kind::refused);
        QVERIFY2(done.value->text.startsWith(s.dish_cancellation_not_sent() + QLatin1Char('\n')),
                 qPrintable(done.value->text));
        QVERIFY2(done.value->text.contains(s.request_timed_out()), qPrintable(done.value->text));
        QCOMPARE(requests(), 0);
        QVERIFY(!DishCancellation::hasPending(15));
    }

    // Without the order's rounds from before, nothing is sent: a cancellation found later could be an older one.
    void nothingIsSentWithoutTheBaseline() {
        m_ledger->failedReadsFrom = 1;
        QVERIFY(press(*makeCancellation()).kind != KitchenSendOutcome::Kind::sent);
        QCOMPARE(requests(), 0);
        QVERIFY(!DishCancellation::hasPending(15));
    }
};

ZANTHOR_TEST(DishCancellationTest)
#include "tst_dish_cancellation.moc"
