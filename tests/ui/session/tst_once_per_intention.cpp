#include "home_fixture.h"
#include "live_restaurant.h"
#include "support/async_test_helpers.h"
#include "support/change_answers.h"
#include "support/fault_proxy.h"
#include "support/kitchen_send_data.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/order_change_rules.h"
#include "core/changes/paid_order.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/stored_login.h"

#include <QMap>

#include <chrono>

using namespace zanthor::test;
using namespace std::chrono_literals;

namespace once_per_intention {

using namespace live_restaurant;

ProductModel soup() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.noteForProcessOrder = QStringLiteral("Ít hành");
    return product;
}

QList<qint64> selectedIds() {
    QList<qint64> ids;
    for (const auto& entry : LocalStorage::getProductsSelecting())
        if (entry.orderId == kOrder)
            for (const ProductModel& product : entry.products)
                ids << product.id;
    return ids;
}

} // namespace once_per_intention

using namespace once_per_intention;

// Each change reaches the back end once over the waiter's presses, whatever the network does to it: success
// is shown only when the back end has it, a failure never once the re-read proves it arrived, and the local
// selection stays while nothing arrived.
class OncePerIntentionTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<LiveRestaurant> m_restaurant;
    LoginResponse m_login;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    CartSelection& cart() { return *m_fixture.cart; }
    OrderChanges& changes() { return *m_fixture.changes; }

    // One press of the operation: none on success, else the text shown.
    std::optional<QString> press(const QString& operation) {
        if (operation == QLatin1String("create order")) {
            const auto result =
                settleMovingClock(changes().createNewOrder({3}, std::nullopt), *m_clock, SettleWindow().step);
            if (!result.value)
                return result.failureText();
            if (result.value->errorCreate)
                return result.value->errorCreate;
            return result.value->orderId ? std::nullopt : std::optional(QStringLiteral("no order id"));
        }
        if (operation != QLatin1String("kitchen send")) {
            const auto result = settleMovingClock(changeOrder(operation), *m_clock, SettleWindow().step);
            return result.value ? result.value->error : std::optional(result.failureText());
        }
        const auto result = settleMovingClock(
            failureOf(cart().sendToKitchen({}, QStringLiteral("Gọi nhanh"), {soup()})), *m_clock, SettleWindow().step);
        if (!result.value)
            return result.failureText();
        return *result.value ? std::optional((*result.value)->text) : std::nullopt;
    }

    // The first press of a create order or transfer, left running.
    QCoro::Task<> startPress(QString operation) {
        if (operation == QLatin1String("create order")) {
            auto creating = changes().createNewOrder({3}, std::nullopt);
            co_await std::move(creating);
            co_return;
        }
        auto changing = changeOrder(operation);
        co_await std::move(changing);
    }

    // A change of the order as the waiter presses it: moved to table 4, cancelled, handed to a colleague at table 4,
    // or given a reservation at its table.
    QCoro::Task<UpdateOrderResult> changeOrder(const QString& operation) {
        if (operation == QLatin1String("transfer")) {
            WaiterModel colleague;
            colleague.id = kColleague;
            OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
            order.tableId = QStringLiteral("1");
            return changes().transferOrder({4}, order, colleague, {tableNamed(4, QStringLiteral("Bàn 4"))});
        }
        if (operation == QLatin1String("reservation change")) {
            ReservationModel reservation;
            reservation.id = JsonValue(Json(kReservation));
            return changes().updateReservationOrder({1}, std::nullopt, reservation,
                                                    {tableNamed(1, QStringLiteral("Bàn 1"))});
        }
        const bool cancel = operation == QLatin1String("cancel");
        return changes().updateOrder(cancel ? QList<qint64>{} : QList<qint64>{4}, cancel,
                                     cancel ? QList<TableModel>{} : QList<TableModel>{tableNamed(4, "Bàn 4")});
    }

    // The app starts again over the same settings: what was in memory is gone.
    void restart() {
        m_fixture.settings().reopen();
        m_fixture.changes = std::make_shared<OrderChanges>(m_fixture.container->read(orderRepositoryProvider),
                                                           m_fixture.container->read(reservationRepositoryProvider),
                                                           m_fixture.container->read(customerRepositoryProvider),
                                                           m_fixture.selection, m_fixture.events, m_clock);
    }

    // What the network does to the change sent to `path` and to the reads after it: "reply held" keeps its reply back
    // until delivered late; "lost" drops the request; "read finds it" and "reads fail" lose its reply, and the press's
    // own reads fail once it went, so that only a later read finds it, or none when the back end stays unreadable.
    void arrangeEvidence(const QString& path, const QString& evidence) {
        if (evidence == QLatin1String("reply held")) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, path);
            return;
        }
        if (evidence == QLatin1String("lost")) {
            m_proxy->inject(Fault::drop, FaultScope::firstRequest, path);
            return;
        }
        m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = path.toUtf8()});
        const int failing = evidence == QLatin1String("reads fail") ? -1 : SettleWindow().reads;
        m_proxy->onForward([this, path, failing](const QByteArray& request) {
            if (request.startsWith("POST " + path.toUtf8()))
                m_proxy->addScript({.fault = Fault::serverError, .times = failing, .methods = FaultMethods::reads});
        });
    }

    // The waiter's "it did not" for the operation's pending change, confirmed with the waiter code.
    QCoro::Task<AnswerOutcome> answerNotDone(const QString& operation) {
        if (operation == QLatin1String("create order"))
            return changes().answerPendingCreate({3}, false, confirmedByWaiter());
        OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        order.tableId = QStringLiteral("1");
        if (operation == QLatin1String("kitchen send"))
            return cart().answerPendingSend(order, false, confirmedByWaiter());
        return changes().answerPendingChange(order, false, confirmedByWaiter());
    }
    // Whether the operation's change is still recorded as pending.
    bool isPending(const QString& operation) {
        if (operation == QLatin1String("create order"))
            return changes().hasPendingCreate({3});
        if (operation == QLatin1String("kitchen send"))
            return KitchenSend::hasPending(kOrder);
        return changes().pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1"))).has_value();
    }

    // When the operation's pending change was sent, as its question names it; none when none is pending.
    std::optional<DateTime> pendingSince(const QString& operation) {
        if (operation == QLatin1String("create order")) {
            const std::optional<PendingOrderChange> pending = changes().pendingCreateOf({3});
            return pending ? std::optional(pending->sentAt) : std::nullopt;
        }
        if (operation == QLatin1String("kitchen send")) {
            const std::optional<PendingKitchenSend> pending = KitchenSend::pendingOf(kOrder);
            return pending ? std::optional(pending->sentAt) : std::nullopt;
        }
        const std::optional<PendingOrderChange> pending =
            changes().pendingChangeOf(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        return pending ? std::optional(pending->sentAt) : std::nullopt;
    }

    // What the read that finds the operation's change says of it.
    static QString foundText(const QString& operation) {
        const S& s = S::current();
        if (operation == QLatin1String("create order"))
            return s.finding_new_order_one();
        if (operation == QLatin1String("kitchen send"))
            return s.finding_send_one(QStringLiteral("1"));
        return s.finding_order_as_changed();
    }

    // The waiter logs out through the session and in again, and opens the order again; false when the log-out failed.
    bool logOutAndIn() {
        const bool loggedOut = settleMovingClock(m_fixture.session->logout(), *m_clock, SettleWindow().step).done &&
                               sessionEvents().state().event == HomeEvent::logoutSuccess;
        m_fixture.storeLogin(m_login);
        selection().changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        return loggedOut;
    }

    // How many times the back end carried the operation out.
    int received(const QString& operation) {
        if (operation == QLatin1String("create order"))
            return m_restaurant->ordersOn({3});
        if (operation == QLatin1String("kitchen send"))
            return m_restaurant->kitchenSends();
        return int(m_fixture.backend().requestsTo(kCreatePath).size());
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_fixture.init({clockAt(m_clock)});
        m_login = sampleLogin(m_fixture.backend());
        // The kitchen display without tickets: the send involves no printer.
        m_login.restaurant->posStatus = true;
        m_login.restaurant->areaStatus = 0;
        m_fixture.storeLogin(m_login);
        m_restaurant = std::make_unique<LiveRestaurant>(m_fixture.backend());
        m_proxy = std::make_unique<FaultProxy>(m_fixture.backend().port());
        m_fixture.loginContext.serverAddress = m_proxy->baseUrl();
        // Longer than any local reply; the slow fault holds its reply beyond it.
        m_fixture.client()->setTimeout(1500ms);
        selection().changeOrderSelect(orderNamed(kOrder, QStringLiteral("Bàn 1")));
        LocalStorage::updateProductsSelecting(kOrder, soup(), soup().noteForProcessOrder, soup().numberSelecting);
    }

    void cleanup() {
        m_proxy.reset();
        m_restaurant.reset();
        m_fixture.cleanup();
        m_clock.reset();
    }

    void eachChangeArrivesOnceOverThePresses_data() {
        addOnceFaultTable({"create order", "transfer", "move", "cancel", "kitchen send"});
    }

    void eachChangeArrivesOnceOverThePresses() {
        QFETCH(QString, operation);
        QFETCH(Fault, fault);
        QFETCH(FaultScope, scope);
        QFETCH(bool, arrives);
        m_proxy->inject(fault, scope, operation == QLatin1String("kitchen send") ? kKitchenPath : kCreatePath);

        // The waiter presses until success is shown, as the screen offers: a change still unknown is checked
        // again a while later, and sent again once it is proven absent.
        std::optional<QString> shown = QStringLiteral("not pressed");
        for (int presses = 0; presses < 3 && shown; ++presses) {
            if (presses > 0)
                m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            const int before = received(operation);
            shown = press(operation);
            if (!shown) {
                QVERIFY2(received(operation) == 1, "success shown without the back end having the change");
            } else {
                QVERIFY2(received(operation) == before, qPrintable("failure shown although it arrived: " + *shown));
                QVERIFY2(!shown->contains(QStringLiteral("thao tác lại")), qPrintable(*shown));
            }
        }

        QCOMPARE(received(operation), arrives ? 1 : 0);
        QCOMPARE(!shown, arrives);
        if (operation == QLatin1String("kitchen send"))
            QCOMPARE(selectedIds(), arrives ? QList<qint64>{} : QList<qint64>{101});
        if ((operation == QLatin1String("transfer") || operation == QLatin1String("move")) && arrives)
            QCOMPARE(m_restaurant->order(kOrder).tables, QList<qint64>{4});
        if (operation == QLatin1String("cancel"))
            QCOMPARE(m_restaurant->order(kOrder).tables, arrives ? QList<qint64>{} : QList<qint64>{1});
        // Nothing says the change is missing before its window has passed.
        if (!arrives)
            QCOMPARE(*shown, S::current().request_still_checking());
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // A new order whose reply is lost is taken as ours only when nothing else could be: on those tables, opened
    // by this waiter, since the press, and the only one. Another device opens its order at the same instant.
    void aNewOrderIsOursOnlyWhenNothingElseCouldBe_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<qint64>("theirWaiter");
        QTest::addColumn<QString>("theirTime");
        QTest::addColumn<bool>("oursTaken");
        QTest::addColumn<QString>("shown");
        const S& s = S::current();
        QTest::newRow("another waiter's order, ours kept")
            << Fault::lostReply << qint64(77) << QStringLiteral("2026-03-05 11:25:00") << true << QString();
        QTest::newRow("another waiter's order, ours dropped")
            << Fault::drop << qint64(77) << QStringLiteral("2026-03-05 11:25:00") << false
            << s.request_still_checking();
        QTest::newRow("this waiter's older order, ours kept")
            << Fault::lostReply << kWaiter << QStringLiteral("2026-03-05 10:40:00") << true << QString();
        QTest::newRow("this waiter's other tablet at the same instant")
            << Fault::lostReply << kWaiter << QStringLiteral("2026-03-05 11:25:00") << false
            << s.request_still_checking();
    }
    void aNewOrderIsOursOnlyWhenNothingElseCouldBe() {
        QFETCH(Fault, fault);
        QFETCH(qint64, theirWaiter);
        QFETCH(QString, theirTime);
        QFETCH(bool, oursTaken);
        QFETCH(QString, shown);
        m_proxy->inject(fault, FaultScope::firstRequest, kCreatePath);
        qint64 theirs = -1;
        m_proxy->onForward([&](const QByteArray& request) {
            if (request.startsWith("POST " + kCreatePath.toUtf8()) && theirs < 0)
                theirs = m_restaurant->openOrder({.tables = {3}, .waiterId = theirWaiter, .createdAt = theirTime});
        });
        // A drop never forwards: the other device opens its order all the same.
        if (fault == Fault::drop)
            theirs = m_restaurant->openOrder({.tables = {3}, .waiterId = theirWaiter, .createdAt = theirTime});

        const auto result =
            settleMovingClock(changes().createNewOrder({3}, std::nullopt), *m_clock, SettleWindow().step);

        QVERIFY(result.value);
        QCOMPARE(result.value->errorCreate.value_or(QString()), shown);
        if (oursTaken) {
            QVERIFY(result.value->orderId);
            QVERIFY(*result.value->orderId != theirs);
            QCOMPARE(m_restaurant->order(*result.value->orderId).waiterId, kWaiter);
        } else {
            QCOMPARE(result.value->orderId, std::nullopt);
        }
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // Two orders opened on the table at the instant of ours, either of which may be ours: once both have closed on
    // another device, a later read that finds none does not make ours missing, however late: it is never created twice.
    void aNewOrderThatMayHaveArrivedIsNotSaidMissingOnceItsOrdersClose() {
        m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kCreatePath);
        bool opened = false;
        m_proxy->onForward([&](const QByteArray& request) {
            if (request.startsWith("POST " + kCreatePath.toUtf8()) && !std::exchange(opened, true))
                m_restaurant->openOrder(
                    {.tables = {3}, .waiterId = kWaiter, .createdAt = QStringLiteral("2026-03-05 11:25:00")});
        });
        const S& s = S::current();
        const auto first =
            settleMovingClock(changes().createNewOrder({3}, std::nullopt), *m_clock, SettleWindow().step);
        QVERIFY(first.value);
        QCOMPARE(first.value->errorCreate.value_or(QString()), s.request_still_checking());
        QCOMPARE(m_restaurant->ordersOn({3}), 2);

        for (const restaurant::Order* order : m_restaurant->model().orders())
            if (order->tableIds.contains(3))
                m_restaurant->model().moveElsewhere(order->id, {});
        m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
        const auto again =
            settleMovingClock(changes().createNewOrder({3}, std::nullopt), *m_clock, SettleWindow().step);
        QVERIFY(again.value);
        QCOMPARE(again.value->errorCreate.value_or(QString()), s.request_still_checking());
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), qsizetype(1));
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // A change whose outcome stays unknown is read back over its window, and only "still checking" is said:
    // the back end takes it after the client's limit, or every read-back fails. The next press reads it back
    // against the first baseline and shows it arrived: it arrives once, by the first press.
    void anUnknownChangeIsStillCheckedNotSaidMissing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("lateCommit");
        for (const char* operation : {"create order", "transfer", "move", "cancel"}) {
            QTest::addRow("%s, late commit", operation) << QString::fromLatin1(operation) << true;
            QTest::addRow("%s, read-back fails", operation) << QString::fromLatin1(operation) << false;
        }
    }
    void anUnknownChangeIsStillCheckedNotSaidMissing() {
        QFETCH(QString, operation);
        QFETCH(bool, lateCommit);
        if (lateCommit) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kCreatePath);
        } else {
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kCreatePath);
            m_proxy->addScript({.fault = Fault::reset,
                                .times = -1,
                                .methods = FaultMethods::reads,
                                .pathPrefix = QByteArrayLiteral("/v2/list-table-using")});
        }

        const std::optional<QString> shown = press(operation);

        QCOMPARE(shown, std::optional(S::current().request_still_checking()));
        if (lateCommit) {
            QCOMPARE(received(operation), 0);
            QCOMPARE(m_proxy->lateRequests(), 1);
            m_proxy->deliverLate();
            QTRY_COMPARE(received(operation), 1);
        } else {
            QCOMPARE(received(operation), 1);
            QVERIFY(m_proxy->faulted().size() > SettleWindow().reads);
            m_proxy->inject(Fault::none, FaultScope::everyRequest);
        }

        QCOMPARE(press(operation), std::nullopt);
        QCOMPARE(received(operation), 1);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // The late reply of a new order, come while no read can be made, names the order: it is taken and the
    // pending order settled, with one request.
    void aLateReplyNamesTheNewOrder() {
        m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kCreatePath);
        m_proxy->addScript({.fault = Fault::reset,
                            .times = -1,
                            .methods = FaultMethods::reads,
                            .pathPrefix = QByteArrayLiteral("/v2/list-table-using")});
        std::optional<CreateNewOrderResult> result;
        auto pressing = [](OrderChanges* changes, std::optional<CreateNewOrderResult>* into) -> QCoro::Task<> {
            auto creating = changes->createNewOrder({3}, std::nullopt);
            *into = co_await std::move(creating);
        }(&changes(), &result);
        // The client gave up on the request and its first read failed: the window waits for its next read.
        QTRY_VERIFY(m_clock->hasWaits());
        m_proxy->deliverLate();
        QTRY_VERIFY(result);
        QCOMPARE(result->errorCreate, std::nullopt);
        QVERIFY(result->orderId);
        QCOMPARE(received(QStringLiteral("create order")), 1);
        QVERIFY(!changes().hasPendingCreate({3}));
    }

    // The app restarts (a new store of order changes over the settings opened again) while a new order or a
    // transfer is unknown: every later press reads the recorded change back against its first baseline, never
    // sends it while it may have arrived, and sends it again only after it was proven absent and asked for.
    void aRestartNeverSendsAnUnknownChangeTwice_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trouble");
        for (const char* operation : {"create order", "transfer", "move", "cancel"}) {
            for (const char* trouble : {"late commit", "read-back fails", "dropped"})
                QTest::addRow("%s, %s", operation, trouble)
                    << QString::fromLatin1(operation) << QString::fromLatin1(trouble);
        }
    }
    void aRestartNeverSendsAnUnknownChangeTwice() {
        QFETCH(QString, operation);
        QFETCH(QString, trouble);
        const S& s = S::current();
        if (trouble == QLatin1String("late commit")) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kCreatePath);
        } else if (trouble == QLatin1String("dropped")) {
            m_proxy->inject(Fault::drop, FaultScope::firstRequest, kCreatePath);
        } else {
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kCreatePath);
            m_proxy->addScript({.fault = Fault::reset,
                                .times = -1,
                                .methods = FaultMethods::reads,
                                .pathPrefix = QByteArrayLiteral("/v2/list-table-using")});
        }
        QCOMPARE(press(operation), std::optional(s.request_still_checking()));

        restart();
        if (trouble == QLatin1String("late commit")) {
            m_proxy->deliverLate();
            QTRY_COMPARE(received(operation), 1);
        } else if (trouble == QLatin1String("read-back fails")) {
            m_proxy->inject(Fault::none, FaultScope::everyRequest);
        }

        if (trouble == QLatin1String("dropped")) {
            // Not found only once the window has passed; nothing goes until the waiter sends it again.
            QCOMPARE(press(operation), std::optional(s.request_still_checking()));
            m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            QCOMPARE(press(operation), std::optional(s.request_not_found()));
            QCOMPARE(received(operation), 0);
        }
        QCOMPARE(press(operation), std::nullopt);
        QCOMPARE(received(operation), 1);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // A change that cannot be recorded as pending first is not sent.
    void aChangeNotRecordedIsNotSent_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        QTest::newRow("create order") << QStringLiteral("create order")
                                      << settings::pendingChangeIn(pendingChangeScope(), QStringLiteral("new_order"),
                                                                   QStringLiteral("3"));
        QTest::newRow("transfer") << QStringLiteral("transfer")
                                  << settings::pendingChangeIn(pendingChangeScope(), QStringLiteral("order_change"),
                                                               QString::number(kOrder));
    }
    void aChangeNotRecordedIsNotSent() {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        QVERIFY(m_fixture.settings().refuseWritesOf(key));

        QVERIFY(press(operation).has_value());

        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // Each change meets one trouble; the waiter presses as the screen offers, a while after each text. Asserted:
    // the change reaches the back end exactly once, success is shown only once it has, and "not found" is said
    // only of a change that did not arrive. An empty text is success.
    void eachTroubleEndsWithTheChangeOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("shown");
        const QString checking = S::current().request_still_checking();
        const QString notFound = S::current().request_not_found();
        for (const char* name : {"create order", "transfer", "move", "cancel"}) {
            const QString operation = QString::fromLatin1(name);
            QTest::addRow("%s, read-back fails", name) << operation << "read-back fails" << QStringList{checking, {}};
            QTest::addRow("%s, storm", name) << operation << "storm" << QStringList{checking, notFound, {}};
            QTest::addRow("%s, late commit", name) << operation << "late commit" << QStringList{checking, {}};
            QTest::addRow("%s, 500 with a message", name)
                << operation << "500 with a message" << QStringList{QString()};
            // Two new orders on the tables could each be ours: neither is ever taken, nor is one sent again.
            QTest::addRow("%s, another device's identical change", name)
                << operation << "another device's identical change"
                << (operation == QLatin1String("create order") ? QStringList{checking, checking}
                                                               : QStringList{QString()});
            QTest::addRow("%s, store refuses the clean-up", name)
                << operation << "store refuses the clean-up" << QStringList{QString(), QString()};
        }
    }
    void eachTroubleEndsWithTheChangeOnce() {
        QFETCH(QString, operation);
        QFETCH(QString, trouble);
        QFETCH(QStringList, shown);
        const QByteArray changePath = kCreatePath.toUtf8();
        if (trouble == QLatin1String("read-back fails")) {
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = changePath});
            m_proxy->addScript(
                {.fault = Fault::serverError, .times = SettleWindow().reads, .methods = FaultMethods::reads});
        } else if (trouble == QLatin1String("storm")) {
            m_proxy->addScript(
                {.fault = Fault::reset, .times = 1 + SettleWindow().reads, .methods = FaultMethods::all});
        } else if (trouble == QLatin1String("late commit")) {
            m_proxy->inject(Fault::lateDelivery, FaultScope::firstRequest, kCreatePath);
        } else if (trouble == QLatin1String("500 with a message")) {
            m_proxy->inject(Fault::serverErrorWithMessage, FaultScope::firstRequest, kCreatePath);
        } else if (trouble == QLatin1String("another device's identical change")) {
            m_proxy->inject(Fault::lostReply, FaultScope::firstRequest, kCreatePath);
            m_proxy->onForward([this, operation](const QByteArray& request) {
                if (!request.startsWith("POST " + kCreatePath.toUtf8()))
                    return;
                if (operation == QLatin1String("create order"))
                    m_restaurant->openOrder({.tables = {3}, .createdAt = QStringLiteral("2026-03-05 11:25:00")});
                else
                    m_restaurant->moveOrder(kOrder,
                                            operation == QLatin1String("cancel") ? QList<qint64>{} : QList<qint64>{4});
            });
        } else {
            const QString subject =
                operation == QLatin1String("create order") ? QStringLiteral("3") : QString::number(kOrder);
            const QString kind = operation == QLatin1String("create order") ? QStringLiteral("new_order")
                                                                            : QStringLiteral("order_change");
            QVERIFY(
                m_fixture.settings().refuseRemovalsOf(settings::pendingChangeIn(pendingChangeScope(), kind, subject)));
        }
        const auto ours = [this] {
            return m_fixture.backend().requestsTo(kCreatePath).size();
        };

        QStringList texts;
        for (qsizetype presses = 0; presses < shown.size(); ++presses) {
            if (presses > 0)
                m_clock->advance(std::chrono::microseconds(SettleWindow().bound).count());
            const std::optional<QString> text = press(operation);
            texts << text.value_or(QString());
            QVERIFY2(text || ours() == 1, "success shown without the back end having the change");
            QVERIFY2(text != S::current().request_not_found() || ours() == 0,
                     "not found said of a change that arrived");
            if (trouble == QLatin1String("late commit") && presses == 0) {
                m_proxy->deliverLate();
                QTRY_COMPARE(ours(), 1);
            }
        }

        QCOMPARE(texts, shown);
        QCOMPARE(ours(), 1);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // The waiter's "it did not" comes after what the app holds and one fresh read: a reply still on its way or a
    // back end that cannot be read refuses it, a read that finds the change settles it as carried out, and the
    // change is never carried out twice.
    void theAnswerComesAfterTheEvidence_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<int>("end");
        for (const char* name : {"create order", "transfer", "move", "cancel", "reservation change", "kitchen send"}) {
            QTest::addRow("%s, its reply still on its way", name)
                << QString::fromLatin1(name) << "reply held" << int(AnswerEnd::refused);
            QTest::addRow("%s, a read finds it", name)
                << QString::fromLatin1(name) << "read finds it" << int(AnswerEnd::foundArrived);
            QTest::addRow("%s, the back end cannot be read", name)
                << QString::fromLatin1(name) << "reads fail" << int(AnswerEnd::refused);
        }
    }
    void theAnswerComesAfterTheEvidence() {
        QFETCH(QString, operation);
        QFETCH(QString, evidence);
        QFETCH(int, end);
        const bool kitchen = operation == QLatin1String("kitchen send");
        const QString path = kitchen ? kKitchenPath : kCreatePath;
        arrangeEvidence(path, evidence);
        QCOMPARE(press(operation), std::optional(S::current().request_still_checking()));
        if (evidence != QLatin1String("reply held"))
            QCOMPARE(received(operation), 1);

        const AnswerOutcome outcome = answered(answerNotDone(operation));
        QCOMPARE(int(outcome.end), end);
        if (evidence == QLatin1String("reply held"))
            QCOMPARE(outcome.finding, S::current().answer_reply_awaited());
        if (evidence == QLatin1String("reads fail"))
            QCOMPARE(outcome.finding, S::current().answer_evidence_unread());
        // A kitchen send found keeps its record while its ticket is due.
        if (!kitchen)
            QCOMPARE(isPending(operation), outcome.end == AnswerEnd::refused);

        if (evidence == QLatin1String("reply held")) {
            m_proxy->deliverLate();
            QTRY_COMPARE(received(operation), 1);
            // The next press settles it by the reply that came, or by a read that finds it.
            QCOMPARE(press(operation), std::nullopt);
            if (operation == QLatin1String("reservation change"))
                QTRY_COMPARE(m_fixture.backend().requestsTo(kReservationStatusPath).size(), 1);
        }
        // The dishes leave the cart once the send is known to have arrived; while it is pending they stay.
        if (kitchen)
            QCOMPARE(selectedIds().isEmpty(), evidence != QLatin1String("reads fail"));
        QCOMPARE(received(operation), 1);
    }

    // A change pressed while another change of the order is pending settles that one first: still unknown, the press
    // says so, sends nothing of its own and reports nothing done. The question names the change on record, and the
    // answer "it was not carried out" settles that record only: refused by the read that finds it, else written. The
    // pressed change goes with a later press.
    void aQuestionBelongsToTheChangeOnRecord_data() {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("arrived");
        struct Pair {
            const char* pending;
            const char* pressed;
            OrderChangeKind kind;
        };
        for (const Pair& pair :
             {Pair{"move", "cancel", OrderChangeKind::move}, Pair{"move", "transfer", OrderChangeKind::move},
              Pair{"cancel", "move", OrderChangeKind::cancel},
              Pair{"transfer", "reservation change", OrderChangeKind::transfer}}) {
            for (const bool arrived : {true, false})
                QTest::addRow("%s pressed while a %s is pending, %s", pair.pressed, pair.pending,
                              arrived ? "which arrived" : "which was lost")
                    << QString::fromLatin1(pair.pending) << QString::fromLatin1(pair.pressed) << int(pair.kind)
                    << arrived;
        }
    }
    void aQuestionBelongsToTheChangeOnRecord() {
        QFETCH(QString, pending);
        QFETCH(QString, pressed);
        QFETCH(int, kind);
        QFETCH(bool, arrived);
        const S& s = S::current();
        if (arrived) {
            m_proxy->addScript({.fault = Fault::lostReply, .pathPrefix = kCreatePath.toUtf8()});
            m_proxy->onForward([this](const QByteArray& request) {
                if (request.startsWith("POST " + kCreatePath.toUtf8()))
                    m_proxy->addScript({.fault = Fault::serverError, .times = -1, .methods = FaultMethods::reads});
            });
        } else {
            m_proxy->inject(Fault::drop, FaultScope::firstRequest, kCreatePath);
        }
        QCOMPARE(press(pending), std::optional(s.request_still_checking()));
        m_proxy->onForward({});
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        const std::optional<PendingOrderChange> onRecord = changes().pendingChangeOf(order);
        QVERIFY(onRecord);
        QCOMPARE(int(orderChangeKind(*onRecord, storedUserId().value_or(-1))), kind);
        const LiveRestaurant::Order held = m_restaurant->order(kOrder);

        const auto result = settleMovingClock(changeOrder(pressed), *m_clock, SettleWindow().step);

        QVERIFY(result.value);
        QCOMPARE(result.value->error, std::optional(s.request_still_checking()));
        QVERIFY(result.value->outcomeUnknown);
        QVERIFY(result.value->earlier);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), arrived ? 1 : 0);
        QCOMPARE(changes().pendingChangeOf(order), onRecord);

        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        const AnswerOutcome outcome = answered(changes().answerPendingChange(order, false, confirmedByWaiter()));
        QCOMPARE(outcome.end, arrived ? AnswerEnd::foundArrived : AnswerEnd::written);
        if (arrived)
            QCOMPARE(outcome.finding, s.finding_order_as_changed());
        QVERIFY(!changes().pendingChangeOf(order));
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), arrived ? 1 : 0);
        QCOMPARE(m_restaurant->order(kOrder), held);

        QCOMPARE(press(pressed), std::nullopt);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), arrived ? 2 : 1);
        if (pressed == QLatin1String("reservation change"))
            QTRY_COMPARE(m_fixture.backend().requestsTo(kReservationStatusPath).size(), 1);
    }

    // A change of reservation found carried out is the order's reservation from then on: a move settled in the same
    // press, or pressed after the waiter's answer, goes with that reservation, not with the one the order had.
    void aMoveAfterAReservationChangeKeepsTheNewReservation_data() {
        QTest::addColumn<bool>("answeredFirst");
        QTest::newRow("settled by the move's own press") << false;
        QTest::newRow("answered carried out, then moved") << true;
    }
    void aMoveAfterAReservationChangeKeepsTheNewReservation() {
        QFETCH(bool, answeredFirst);
        arrangeEvidence(kCreatePath, QStringLiteral("reads fail"));
        QCOMPARE(press(QStringLiteral("reservation change")), std::optional(S::current().request_still_checking()));
        m_proxy->onForward({});
        m_proxy->inject(Fault::none, FaultScope::everyRequest);
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));
        if (answeredFirst)
            QCOMPARE(answered(changes().answerPendingChange(order, true, confirmedByWaiter())).end,
                     AnswerEnd::foundArrived);

        QCOMPARE(press(QStringLiteral("move")), std::nullopt);

        const QList<RecordedRequest> sent = m_fixture.backend().requestsTo(kCreatePath);
        QCOMPARE(sent.size(), 2);
        const Json move = Json::parse(sent.last().body.toStdString());
        QCOMPARE(move["reservation_crm_id"], Json(kReservation));
        QCOMPARE(selection().state().orderSelect->reservationCrmId.json(), Json(kReservation));
        QCOMPARE(m_restaurant->order(kOrder).tables, QList<qint64>{4});
    }

    // A change whose outcome is unknown outlives a log-out: once the waiter is back, its question names the same
    // record, the answer "it was not carried out" follows the evidence (refused while its reply may still come, taken
    // as arrived when a read finds it, written otherwise), and the change reaches the back end once. The dishes of a
    // send stay selected until it is known to have arrived.
    void aLogOutLeavesTheQuestionToTheEvidence_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<int>("end");
        for (const char* name : {"create order", "move", "cancel", "transfer", "reservation change", "kitchen send"}) {
            QTest::addRow("%s, its reply still on its way", name)
                << QString::fromLatin1(name) << "reply held" << int(AnswerEnd::refused);
            QTest::addRow("%s, a read finds it", name)
                << QString::fromLatin1(name) << "read finds it" << int(AnswerEnd::foundArrived);
            QTest::addRow("%s, lost on the way", name)
                << QString::fromLatin1(name) << "lost" << int(AnswerEnd::written);
        }
    }
    void aLogOutLeavesTheQuestionToTheEvidence() {
        QFETCH(QString, operation);
        QFETCH(QString, evidence);
        QFETCH(int, end);
        const bool kitchen = operation == QLatin1String("kitchen send");
        const QString path = kitchen ? kKitchenPath : kCreatePath;
        arrangeEvidence(path, evidence);
        QCOMPARE(press(operation), std::optional(S::current().request_still_checking()));
        QCOMPARE(received(operation), evidence == QLatin1String("read finds it") ? 1 : 0);
        const std::optional<DateTime> since = pendingSince(operation);
        QVERIFY(since);
        m_proxy->onForward({});
        if (evidence != QLatin1String("reply held"))
            m_proxy->inject(Fault::none, FaultScope::everyRequest);

        QVERIFY(logOutAndIn());

        QCOMPARE(pendingSince(operation), since);
        if (kitchen)
            QCOMPARE(selectedIds(), QList<qint64>{101});
        const AnswerOutcome outcome = answered(answerNotDone(operation));
        QCOMPARE(int(outcome.end), end);
        if (evidence == QLatin1String("reply held"))
            QCOMPARE(outcome.finding, S::current().answer_reply_awaited());
        if (evidence == QLatin1String("read finds it"))
            QCOMPARE(outcome.finding, foundText(operation));
        if (kitchen)
            QCOMPARE(selectedIds(), evidence == QLatin1String("read finds it") ? QList<qint64>{} : QList<qint64>{101});
        if (evidence == QLatin1String("reply held")) {
            m_proxy->deliverLate();
            QTRY_COMPARE(received(operation), 1);
        }
        // The way forward: the late reply settles it, or it is sent again after the answer.
        if (evidence != QLatin1String("read finds it")) {
            QCOMPARE(press(operation), std::nullopt);
            if (operation == QLatin1String("reservation change"))
                QTRY_COMPARE(m_fixture.backend().requestsTo(kReservationStatusPath).size(), 1);
        }
        QCOMPARE(received(operation), 1);
        if (kitchen)
            QCOMPARE(selectedIds(), QList<qint64>{});
    }

    // "It reached the kitchen" on a send whose record does not read: nothing tells which dishes went, so none leaves
    // the selection and nothing is sent; the record goes, so that the waiter can look at the cart and move on.
    void reachedOnAnUnreadableSendTakesNoDish() {
        const QString key =
            settings::pendingChangeIn(pendingChangeScope(), QStringLiteral("kitchen_send"), QString::number(kOrder));
        m_fixture.settings().store(key, QStringLiteral("{"));
        QVERIFY(KitchenSend::hasPending(kOrder));
        const OrderModel order = orderNamed(kOrder, QStringLiteral("Bàn 1"));

        const AnswerOutcome outcome = answered(cart().answerPendingSend(order, true, confirmedByWaiter()));

        QCOMPARE(outcome.end, AnswerEnd::written);
        QVERIFY(!KitchenSend::hasPending(kOrder));
        QCOMPARE(selectedIds(), QList<qint64>{101});
        QCOMPARE(received(QStringLiteral("kitchen send")), 0);
    }

    // A second press while a change runs is refused by the store itself and sends nothing.
    void aSecondPressWhileAChangeRunsSendsNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("create order") << QStringLiteral("create order");
        QTest::newRow("transfer") << QStringLiteral("transfer");
    }
    void aSecondPressWhileAChangeRunsSendsNothing() {
        QFETCH(QString, operation);
        m_proxy->inject(Fault::slowReply, FaultScope::firstRequest, kCreatePath);
        bool firstDone = false;
        auto running = [](bool& done, QCoro::Task<> pressing) -> QCoro::Task<> {
            co_await std::move(pressing);
            done = true;
        }(firstDone, startPress(operation));
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);

        const std::optional<QString> second = press(operation);

        QCOMPARE(second, std::optional(S::current().processing()));
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        m_proxy->releaseHeld();
        QTRY_VERIFY(firstDone);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // Once the guest's payment is reported, what the waiter presses from the menu or the order's options that would
    // change the order's bill or remove the order is refused with the payment named, and nothing reaches the back
    // end; a move or a hand-over changes no bill and goes, the payment staying with the order.
    void aPaidOrderRefusesWhatChangesItsBill_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        QTest::newRow("kitchen send") << QStringLiteral("kitchen send") << true;
        QTest::newRow("cancel") << QStringLiteral("cancel") << true;
        QTest::newRow("move") << QStringLiteral("move") << false;
        QTest::newRow("transfer") << QStringLiteral("transfer") << false;
    }
    void aPaidOrderRefusesWhatChangesItsBill() {
        QFETCH(QString, operation);
        QFETCH(bool, refused);
        const ReportedPaymentModel payment{
            .orderId = kOrder, .amount = JsonNumber(qint64(130000)), .reportedAt = DateTime::local(2026, 3, 5, 11, 20)};
        kept_payment::keep(payment);
        const std::optional<QString> shown = press(operation);
        if (refused) {
            QCOMPARE(shown, paid_order::refusal(kOrder));
            QCOMPARE(received(operation), 0);
            QCOMPARE(selectedIds(), QList<qint64>{soup().id});
        } else {
            QCOMPARE(shown, std::nullopt);
            QCOMPARE(received(operation), 1);
        }
        QCOMPARE(kept_payment::find(kOrder), std::optional(payment));
    }
};

ZANTHOR_TEST(OncePerIntentionTest)
#include "tst_once_per_intention.moc"
