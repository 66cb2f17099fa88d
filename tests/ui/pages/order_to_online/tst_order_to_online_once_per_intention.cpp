#include "order_to_online_fixture.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/order_change_rules.h"
#include "core/changes/paid_order.h"
#include "core/network/reconciled.h"
#include "core/storages/settings.h"

#include <QHash>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace online_once {

// The online requests of order 15 as the back end keeps them: each request's status follows the decisions
// it receives, so that reading the requests back tells what arrived.
class LiveOnlineRequests {
public:
    explicit LiveOnlineRequests(FakeBackend& backend) {
        backend.route("GET", kOnlinePath, [this](const RecordedRequest&) { return requestsReply(); });
        backend.route("POST", kDecisionPath, [this](const RecordedRequest& request) {
            const Json body = parseJson(request.body);
            m_status[QString::fromStdString(body["item_order_id"].get<std::string>())] = body["status"].get<qint64>();
            ++m_decisions;
            return FakeReply{.body = R"({"status":200})"};
        });
    }

    int decisions() const { return m_decisions; }
    // The request decided on another device.
    void decideElsewhere(const QString& request, qint64 status) { m_status[request] = status; }
    qint64 status(const QString& request) const { return m_status.value(request); }

private:
    FakeReply requestsReply() const {
        const Json requests = Json::array(
            {request(QStringLiteral("r1"), status(QStringLiteral("r1")), Json::array({dish(1, "A"), dish(2, "B")})),
             request(QStringLiteral("r2"), status(QStringLiteral("r2")), Json::array({dish(3, "C"), dish(4, "D")}))});
        return FakeReply{.body = onlineReply(Json::array({onlineOrder(15, kWaiter, requests)}))};
    }

    QHash<QString, qint64> m_status;
    int m_decisions = 0;
};

QList<qint64> tickedIds(const QList<RequestOrderItemModel>& items) {
    QList<qint64> ids;
    for (const RequestOrderItemModel& item : items)
        ids << item.id.json().get<qint64>();
    return ids;
}

} // namespace online_once

// An accept or cancel decision on an online request reaches the back end once over the waiter's presses,
// whatever the network does to it: success is shown only when the back end has it, a failure never once the
// re-read proves it arrived, and the ticked dishes stay while nothing arrived.
class OrderToOnlineOncePerIntentionTest : public QObject {
    Q_OBJECT
private:
    OrderToOnlineFixture m_fixture;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<online_once::LiveOnlineRequests> m_requests;
    OrderToOnlinePageNotifier& notifier() { return *m_fixture.notifier; }
    const OrderToOnlineState& state() { return m_fixture.notifier->state(); }

    // One press: none on success, else the text shown.
    std::optional<QString> press(bool accept, const QString& note = {}) {
        auto deciding = [](QCoro::Task<> decision) -> QCoro::Task<bool> {
            co_await std::move(decision);
            co_return true;
        }(accept ? notifier().acceptRequest(note) : notifier().cancelRequest(QStringLiteral("Hết món")));
        if (!settleMovingClock(std::move(deciding), *m_fixture.clock, SettleWindow().step).done)
            return QStringLiteral("did not end");
        if (state().event == OrderToOnlineEvent::success)
            return std::nullopt;
        return state().event == OrderToOnlineEvent::error ? state().message : QStringLiteral("still running");
    }

    // The page of order 15 with the dishes of request r2 ticked.
    void openWithRequestTicked() {
        QVERIFY(settle(notifier().getOrderToOnline(15)).done);
        QTRY_COMPARE(state().chatMessages.size(), 2);
        for (const O2OOrderModel& online : state().datas)
            for (const RequestOrderModel& request : online.items)
                if (request.id.json() == Json("r2"))
                    notifier().selectAll(request, true);
        QCOMPARE(online_once::tickedIds(state().orderItems), (QList<qint64>{3, 4}));
    }

    // The decision's reply is lost once the back end took it; the next `failingReads` reads of the requests fail
    // (every one when negative).
    void loseReplyThenFailReads(int failingReads) {
        const QByteArray decisionPath = kDecisionPath.toUtf8();
        m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = decisionPath});
        m_proxy->onForward([this, decisionPath, failingReads](const QByteArray& request) {
            if (request.startsWith("POST " + decisionPath))
                m_proxy->addScript({.fault = Fault::serverError,
                                    .times = failingReads,
                                    .methods = FaultMethods::reads,
                                    .pathPrefix = kOnlinePath.toUtf8()});
        });
    }

    // The page opens anew, as after a log-in.
    void reopen() {
        m_fixture.container->invalidate(orderToOnlinePageNotifier);
        m_fixture.notifier = m_fixture.container->read(orderToOnlinePageNotifier);
        openWithRequestTicked();
    }

    // The app starts again over the same settings: a new page, the same dishes ticked.
    void restart() {
        m_fixture.settings().reopen();
        reopen();
    }

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_requests = std::make_unique<online_once::LiveOnlineRequests>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the slow fault holds its reply beyond it.
        m_fixture.client()->setTimeout(1500ms);
        m_fixture.serveChat(15);
        openWithRequestTicked();
    }

    void cleanup() {
        m_proxy.reset();
        m_requests.reset();
        m_fixture.cleanup();
    }

    void eachDecisionArrivesOnceOverThePresses_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<FaultScope>("scope");
        QTest::addColumn<bool>("arrives");
        for (const bool accept : {true, false}) {
            for (const auto& [name, fault, scope, arrives] : onceFaultRows())
                QTest::addRow("%s, %s", accept ? "accept" : "cancel", name) << accept << fault << scope << arrives;
        }
    }

    void eachDecisionArrivesOnceOverThePresses() {
        QFETCH(bool, accept);
        QFETCH(Fault, fault);
        QFETCH(FaultScope, scope);
        QFETCH(bool, arrives);
        m_proxy->inject(fault, scope, kDecisionPath);

        // The waiter presses until success is shown, as the screen offers: a decision still unknown is checked
        // again a while later, and sent again once it is proven absent.
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 3 && shown; ++presses) {
            if (presses > 0)
                m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            const int before = m_requests->decisions();
            shown = press(accept);
            if (!shown) {
                QVERIFY2(m_requests->decisions() == 1, "success shown without the back end having the decision");
            } else {
                QVERIFY2(m_requests->decisions() == before, qPrintable("failure shown although it arrived: " + *shown));
                QVERIFY2(!shown->contains(QStringLiteral("thao tác lại")), qPrintable(*shown));
            }
        }

        QCOMPARE(m_requests->decisions(), arrives ? 1 : 0);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), arrives ? (accept ? 1 : 2) : 0);
        QCOMPARE(!shown, arrives);
        QCOMPARE(m_proxy->faulted().isEmpty(), fault == Fault::none);
        QCOMPARE(online_once::tickedIds(state().orderItems), arrives ? QList<qint64>() : (QList<qint64>{3, 4}));
        if (!arrives)
            QCOMPARE(*shown, S::current().request_still_checking());
    }

    // A decision still unknown when its window's reads end (taken by the back end after the client's limit, or
    // never arriving) is read back by the next press, also after a restart, from its first send: it is decided
    // again only once proven absent and asked for.
    void aLaterPressReadsAnUnknownDecisionBack_data() {
        QTest::addColumn<bool>("lateCommit");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("late commit") << true << false;
        QTest::newRow("late commit, restart") << true << true;
        QTest::newRow("never arrives") << false << false;
        QTest::newRow("never arrives, restart") << false << true;
    }
    void aLaterPressReadsAnUnknownDecisionBack() {
        QFETCH(bool, lateCommit);
        QFETCH(bool, restarts);
        const S& s = S::current();
        m_proxy->inject(lateCommit ? Fault::lateDelivery : Fault::drop, FaultScope::firstRequest, kDecisionPath);
        QCOMPARE(press(true), std::optional(s.request_still_checking()));
        if (restarts)
            restart();

        if (lateCommit) {
            m_proxy->deliverLate();
            QTRY_COMPARE(m_requests->decisions(), 1);
        } else {
            QCOMPARE(press(true), std::optional(s.request_still_checking()));
            m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            QCOMPARE(press(true), std::optional(s.request_not_found()));
            QCOMPARE(m_requests->decisions(), 0);
            QCOMPARE(online_once::tickedIds(state().orderItems), (QList<qint64>{3, 4}));
        }
        QCOMPARE(press(true), std::nullopt);

        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), 1);
    }

    // A decision meets one trouble; the waiter presses as the screen offers, a while after each text. Asserted:
    // it reaches the back end exactly once, success is shown only once it has, "not found" is said only of a
    // decision that did not arrive, and the ticked dishes stay until it is settled. An empty text is success.
    void eachTroubleEndsWithTheDecisionOnce_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("shown");
        const QString checking = S::current().request_still_checking();
        QTest::newRow("read-back fails") << "read-back fails" << QStringList{checking, {}};
        QTest::newRow("storm") << "storm" << QStringList{checking, S::current().request_not_found(), {}};
        QTest::newRow("late commit") << "late commit" << QStringList{checking, {}};
        QTest::newRow("500 with a message") << "500 with a message" << QStringList{QString()};
        QTest::newRow("another device's identical decision")
            << "another device's identical decision" << QStringList{QString()};
        // Decided, the request leaves the ticks: nothing is pressed again.
        QTest::newRow("store refuses the clean-up") << "store refuses the clean-up" << QStringList{QString()};
    }
    void eachTroubleEndsWithTheDecisionOnce() {
        QFETCH(QString, trouble);
        QFETCH(QStringList, shown);
        const QByteArray decisionPath = kDecisionPath.toUtf8();
        const QByteArray readPath = kOnlinePath.toUtf8();
        if (trouble == QLatin1String("read-back fails")) {
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = decisionPath});
            m_proxy->addScript({.fault = Fault::serverError,
                                .times = SettleWindow().reads,
                                .methods = FaultMethods::reads,
                                .pathPrefix = readPath});
        } else if (trouble == QLatin1String("storm")) {
            m_proxy->addScript({.fault = Fault::reset, .pathPrefix = decisionPath});
            m_proxy->addScript({.fault = Fault::reset,
                                .times = SettleWindow().reads,
                                .methods = FaultMethods::reads,
                                .pathPrefix = readPath});
        } else if (trouble == QLatin1String("late commit")) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kDecisionPath);
        } else if (trouble == QLatin1String("500 with a message")) {
            m_proxy->inject(Fault::serverErrorWithMessage, FaultScope::firstRequest, kDecisionPath);
        } else if (trouble == QLatin1String("another device's identical decision")) {
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kDecisionPath);
            m_proxy->onForward([this, decisionPath](const QByteArray& request) {
                if (request.startsWith("POST " + decisionPath))
                    m_requests->decideElsewhere(QStringLiteral("r2"), 1);
            });
        } else {
            QVERIFY(m_fixture.settings().refuseRemovalsOf(
                settings::pendingChangeOf(QStringLiteral("online_decision"), QStringLiteral("15.r2"))));
        }

        QStringList texts;
        for (qsizetype presses = 0; presses < shown.size(); ++presses) {
            if (presses > 0)
                m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            const std::optional<QString> text = press(true);
            texts << text.value_or(QString());
            QVERIFY2(text || m_requests->decisions() == 1, "success shown without the back end having it");
            QVERIFY2(text != S::current().request_not_found() || m_requests->decisions() == 0,
                     "not found said of a decision that arrived");
            if (text)
                QCOMPARE(online_once::tickedIds(state().orderItems), (QList<qint64>{3, 4}));
            if (trouble == QLatin1String("late commit") && presses == 0) {
                m_proxy->deliverLate();
                QTRY_COMPARE(m_requests->decisions(), 1);
            }
        }

        QCOMPARE(texts, shown);
        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), 1);
    }

    // Another device decided the request otherwise while our reply was lost: the reads cannot tell, so the error
    // names the pending decision. Checking again sends nothing; the waiter's answer settles it: carried out marks
    // the request decided, not carried out lets the next press send.
    void aDecisionNobodyCanTellIsAnsweredByTheWaiter_data() {
        QTest::addColumn<bool>("carriedOut");
        QTest::newRow("carried out") << true;
        QTest::newRow("not carried out") << false;
    }
    void aDecisionNobodyCanTellIsAnsweredByTheWaiter() {
        QFETCH(bool, carriedOut);
        m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kDecisionPath);
        // Another device's cancellation lands on the request right after ours.
        m_fixture.backend().route("POST", kDecisionPath, [this](const RecordedRequest&) {
            m_requests->decideElsewhere(QStringLiteral("r2"), 2);
            return FakeReply{.body = R"({"status":200})"};
        });
        QCOMPARE(press(true), std::optional(S::current().request_still_checking()));
        QVERIFY(state().undecided);
        const PendingOnlineDecision pending = *state().undecided;
        QCOMPARE(pending.orderId, 15);
        QCOMPARE(pending.status, 1);

        auto checking = [](QCoro::Task<> check) -> QCoro::Task<bool> {
            co_await std::move(check);
            co_return true;
        }(notifier().checkPendingDecision(pending));
        QVERIFY(settleMovingClock(std::move(checking), *m_fixture.clock, SettleWindow().step).done);
        QCOMPARE(state().event, OrderToOnlineEvent::error);
        QVERIFY(state().undecided);
        const int sent = m_fixture.backend().requestsTo(kDecisionPath).size();
        QCOMPARE(sent, 1);

        QCOMPARE(answered(notifier().answerPendingDecision(pending, carriedOut, confirmedByWaiter())).end,
                 AnswerEnd::written);
        QVERIFY(!state().undecided);
        if (carriedOut) {
            QCOMPARE(state().event, OrderToOnlineEvent::success);
            QVERIFY(state().orderItems.isEmpty());
        } else {
            QCOMPARE(press(true), std::nullopt);
            QCOMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), sent + 1);
        }
        QCOMPARE(pendingOnlineDecision(15, JsonValue(Json("r2"))), std::nullopt);
    }

    // A second decision while one runs is refused by the notifier itself and sends nothing.
    void aSecondDecisionWhileOneRunsSendsNothing() {
        m_proxy->inject(Fault::slowReply, FaultScope::firstRequest, kDecisionPath);
        auto first = notifier().acceptRequest(QString());
        QTRY_COMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), 1);

        QVERIFY(settle(notifier().cancelRequest(QStringLiteral("Hết món"))).done);

        QCOMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), 1);
        m_proxy->releaseHeld();
        QVERIFY(settle(std::move(first)).done);
        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), 1);
        QCOMPARE(state().event, OrderToOnlineEvent::success);
    }

    // "Not carried out" is taken only where evidence cannot tell: not while the decision's reply may still come, nor
    // while the requests cannot be read; a read that finds the decision settles it as carried out, whatever was
    // answered. The decision reaches the back end once.
    void theAnswerComesAfterTheEvidence_data() {
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("finding");
        const S& s = S::current();
        QTest::newRow("its reply still on its way")
            << QStringLiteral("reply held") << int(AnswerEnd::refused) << s.answer_reply_awaited();
        QTest::newRow("a read finds it") << QStringLiteral("read finds it") << int(AnswerEnd::foundArrived)
                                         << s.finding_request_decided();
        QTest::newRow("the requests cannot be read")
            << QStringLiteral("reads fail") << int(AnswerEnd::refused) << s.answer_evidence_unread();
    }
    void theAnswerComesAfterTheEvidence() {
        QFETCH(QString, evidence);
        QFETCH(int, end);
        QFETCH(QString, finding);
        const bool held = evidence == QLatin1String("reply held");
        if (held)
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kDecisionPath);
        else
            loseReplyThenFailReads(evidence == QLatin1String("read finds it") ? SettleWindow().reads : -1);
        QCOMPARE(press(true), std::optional(S::current().request_still_checking()));
        QVERIFY(state().undecided);

        const AnswerOutcome outcome =
            answered(notifier().answerPendingDecision(*state().undecided, false, confirmedByWaiter()));

        QCOMPARE(int(outcome.end), end);
        QCOMPARE(outcome.finding, finding);
        const bool settled = outcome.end == AnswerEnd::foundArrived;
        QCOMPARE(pendingOnlineDecision(15, JsonValue(Json("r2"))).has_value(), !settled);
        QCOMPARE(online_once::tickedIds(state().orderItems), settled ? QList<qint64>() : (QList<qint64>{3, 4}));
        if (!settled) {
            m_proxy->inject(Fault::none, FaultScope::everyRequest);
            m_proxy->deliverLate();
            QTRY_COMPARE(m_requests->decisions(), 1);
            // The next press settles it by what the back end holds, sending nothing.
            QCOMPARE(press(true), std::nullopt);
        }
        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), 1);
    }

    // A decision pressed while an accept of the request is pending settles the accept first and sends nothing of its
    // own unless that is still sound. Found carried out, the request is decided: a refusal is not sent and the waiter
    // is told. Proven absent, the request still waits and the refusal goes in the same press. Still unknown, nothing
    // goes (neither a refusal nor an accept with another note) and the question names the accept on record, whose
    // answer settles it alone.
    void anotherDecisionPressedWhileOneIsPending_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("status");
        const S& s = S::current();
        QTest::newRow("refused, the accept arrived")
            << QStringLiteral("arrived") << true << s.earlier_decision_carried_out() << qint64(1);
        QTest::newRow("refused, the accept proved absent")
            << QStringLiteral("absent") << true << QString() << qint64(2);
        QTest::newRow("refused, the accept still unknown")
            << QStringLiteral("unknown") << true << s.request_still_checking() << qint64(1);
        QTest::newRow("accepted with a note, the accept still unknown")
            << QStringLiteral("unknown") << false << s.request_still_checking() << qint64(1);
    }
    void anotherDecisionPressedWhileOneIsPending() {
        QFETCH(QString, earlier);
        QFETCH(bool, refusal);
        QFETCH(QString, shown);
        QFETCH(qint64, status);
        const bool unknown = earlier == QLatin1String("unknown");
        if (earlier == QLatin1String("absent"))
            m_proxy->inject(Fault::drop, FaultScope::firstRequest, kDecisionPath);
        else
            loseReplyThenFailReads(unknown ? -1 : SettleWindow().reads);
        QCOMPARE(press(true), std::optional(S::current().request_still_checking()));
        m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().bound).count());

        const std::optional<QString> second = press(!refusal, QStringLiteral("Ít cay"));

        QCOMPARE(second.value_or(QString()), shown);
        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), status);
        QCOMPARE(online_once::tickedIds(state().orderItems), unknown ? (QList<qint64>{3, 4}) : QList<qint64>());
        if (unknown) {
            QVERIFY(state().undecided);
            QCOMPARE(state().undecided->status, 1);
            QCOMPARE(state().undecided->note, QString());
            QCOMPARE(answered(notifier().answerPendingDecision(*state().undecided, true, confirmedByWaiter())).end,
                     AnswerEnd::written);
            QVERIFY(state().orderItems.isEmpty());
        }
        // Nothing went with the note.
        for (const RecordedRequest& sent : m_fixture.backend().requestsTo(kDecisionPath))
            QVERIFY(QString::fromStdString(parseJson(sent.body)["notes"].get<std::string>()) !=
                    QStringLiteral("Ít cay"));
        QVERIFY(!state().undecided);
        QCOMPARE(pendingOnlineDecision(15, JsonValue(Json("r2"))), std::nullopt);
    }

    // A decision whose reply is still on its way when the waiter logs out stays on record: logged in again, the
    // answer "not carried out" is refused while the reply may come, a press sends nothing, and once the reply came
    // the next press settles it. The back end takes it once.
    void aPendingDecisionOutlivesALogOut_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("pressed again") << false;
        QTest::newRow("answered not carried out") << true;
    }
    void aPendingDecisionOutlivesALogOut() {
        QFETCH(bool, answers);
        m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kDecisionPath);
        QCOMPARE(press(true), std::optional(S::current().request_still_checking()));
        QVERIFY(settle(m_fixture.session->logout()).done);
        QCOMPARE(m_fixture.events->state().event, HomeEvent::logoutSuccess);
        m_fixture.storeLogin(sampleLogin(m_fixture.backend()));
        reopen();

        const std::optional<PendingOnlineDecision> pending = pendingOnlineDecision(15, JsonValue(Json("r2")));
        QVERIFY(pending);
        QCOMPARE(pending->status, 1);
        if (answers) {
            const AnswerOutcome outcome =
                answered(notifier().answerPendingDecision(*pending, false, confirmedByWaiter()));
            QCOMPARE(outcome,
                     (AnswerOutcome{.end = AnswerEnd::refused, .finding = S::current().answer_reply_awaited()}));
        } else {
            QCOMPARE(press(true), std::optional(S::current().request_still_checking()));
        }
        QCOMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), 0);
        m_proxy->deliverLate();
        QTRY_COMPARE(m_requests->decisions(), 1);
        QCOMPARE(press(true), std::nullopt);

        QCOMPARE(m_requests->decisions(), 1);
        QCOMPARE(m_requests->status(QStringLiteral("r2")), 1);
        QCOMPARE(pendingOnlineDecision(15, JsonValue(Json("r2"))), std::nullopt);
    }

    // Once the guest's payment is reported, a request is not taken into the order: the waiter is told the payment
    // and the way on, nothing is sent and the dishes stay ticked. Refusing a request changes no bill: it goes.
    void aPaidOrderTakesNoRequest_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted: refused") << true;
        QTest::newRow("refused: goes") << false;
    }
    void aPaidOrderTakesNoRequest() {
        QFETCH(bool, accept);
        PaymentMethod method;
        method.key = 2;
        method.name = QStringLiteral("Chuyển khoản QR");
        kept_payment::keep(ReportedPaymentModel{.orderId = 15,
                                                .amount = JsonNumber(qint64(130000)),
                                                .method = method,
                                                .reportedAt = DateTime::local(2026, 12, 14, 18, 20)});
        const std::optional<QString> shown = press(accept);
        if (accept) {
            QCOMPARE(shown, paid_order::refusal(15));
            QCOMPARE(m_fixture.backend().requestsTo(kDecisionPath).size(), 0);
            QCOMPARE(online_once::tickedIds(state().orderItems), (QList<qint64>{3, 4}));
        } else {
            QCOMPARE(shown, std::nullopt);
            QCOMPARE(m_requests->status(QStringLiteral("r2")), 2);
        }
        QVERIFY(kept_payment::find(15));
    }
};

ZANTHOR_TEST(OrderToOnlineOncePerIntentionTest)
#include "tst_order_to_online_once_per_intention.moc"
