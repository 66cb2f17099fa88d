/*
 * Checks what realtime messages do to the online requests: menu reloads, refreshes of the online
 * orders, notices in the box and pushes on the request-order stream. Most tests emit the
 * notifier's signal directly; the others go through a scripted or a real Redis server to cover
 * subscribing, dropped links and delivery. The providers hand out the test's own box, notifier and
 * clock, so the effects can be read from those members and from the requests the fake back end has
 * counted. Fetches of online orders wait on the manual clock, while the menu and the orders list
 * are awaited in real time.
 */
#include "home_fixture.h"
#include "support/fake_backend.h"
#include "support/redis_fixture.h"
#include "support/sample_restaurant.h"
#include "support/scripted_redis_server.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "core/storages/notification_box_provider.h"
#include "core/storages/storage_providers.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"

#include <QSignalSpy>

using namespace zanthor::test;

namespace {

const QString kCategoriesPath = QStringLiteral("/v1/make-waiter-restaurant-category");
const QString kCreate = QStringLiteral("user-create-order");
const QString kUpdate = QStringLiteral("user-update-order");
const QString kPayment = QStringLiteral("payment-request-channel");
const QString kCallStaff = QStringLiteral("call-staff-channel");
const QString kStatus = QStringLiteral("order-change-status");

// Gives the envelope the handler expects: the payload lies two levels deep, under "data" and again
// "data", next to its "type". The type matters on the create channel, where only "created" gets a
// push with text.
QString message(const Json& payload, const char* type = "created") {
    return dumpJson(Json{{"data", {{"type", type}, {"data", payload}}}});
}

// The sample restaurant (12) and waiter (31), order 15 at table A5.
Json payload(const Json& changes = Json::object()) {
    Json base = {{"restaurant_id", 12},   {"waiter_id", 31}, {"order_id", 15},
                 {"table_name", "Bàn 1"}, {"table", "A5"},   {"status", 16}};
    // The changes are laid over the base one key at a time. A discarded value removes its key,
    // while null is stored as a real value, so payload({{"table", without()}}) has no table and
    // payload({{"note", nullptr}}) has a null note.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_discarded())
            base.erase(key);
        else
            base[key] = value;
    }
    return base;
}

// The discarded type cannot be mistaken for a value a message could carry. Null would not do as
// the marker, since a null note is a case of its own.
Json without() {
    return Json(Json::value_t::discarded);
}

// The back end's online orders: order 15 of waiter 31 with `waiting` requests that wait for an answer.
QByteArray onlineOrdersWaiting(int waiting) {
    // Each request has status 0 and one item, which is what the badge counts, so
    // onlineOrdersWaiting(3) leads to a badge of 3. An empty item list would not count.
    Json requests = Json::array();
    for (int i = 0; i < waiting; ++i)
        requests.push_back({{"id", "r"}, {"status", 0}, {"list_item", Json::array({{{"id", 1}, {"quantity", 1}}})}});
    const Json order = {{"order_id", 15}, {"restaurant_id", 12}, {"user_id", 31}, {"items", requests}};
    return QByteArray::fromStdString(Json{{"data", Json::array({order})}}.dump());
}

// Joins the checked fields into one line, so whole lists can be compared and a failing row shows
// the difference. A payment request for order 15 ends in "|15|payment".
QString storedText(const NotificationModel& notice) {
    return notice.title + "|" + notice.body + "|" + QString::number(notice.orderId) + "|" +
           (notice.requestPayment ? "payment" : "call");
}

// A dash stands for an optional that is not set, which keeps a missing title apart from an empty
// one. The last part is order and status, so a change of order 15 to status 16 reads
// "-|-|notice|15/16".
QString pushedText(const LocalNotificationModel& notice) {
    return notice.title.value_or("-") + "|" + notice.body.value_or("-") + "|" +
           (notice.isRequestOrder ? "request" : "notice") + "|" +
           (notice.changeOrder
                ? QStringLiteral("%1/%2").arg(notice.changeOrder->orderId).arg(notice.changeOrder->status)
                : QStringLiteral("-"));
}

} // namespace

// The realtime messages as the online requests handle them: the menu change, the online-order channels, the
// notices in the box and on the request-order stream.
class OnlineRequestsRealtimeTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    OnlineRequests& requests() { return *m_fixture.requests; }
    QTemporaryDir m_boxFolder;
    // The provider override reads this member when the provider is built, not when the override is
    // made. A test can therefore put in another box after init(), provided it does so before its
    // first event.
    std::shared_ptr<NotificationBox> m_box;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RedisRealtimeNotifier> m_realtime;
    QList<LocalNotificationModel> m_pushed;
    // The connected lambda writes to m_pushed through this, so the connection is kept in order to
    // be cut in cleanup().
    QMetaObject::Connection m_listening;

    qsizetype fetches() { return m_fixture.backend().requestsTo(kOnlinePath).size(); }

    // Called by init() and again by tests that bring their own notifier. Those must call
    // m_fixture.cleanup() first, since this sets the fixture up anew. The notifier is stored
    // before the fixture is built because the override returns the member.
    void start(std::shared_ptr<RedisRealtimeNotifier> realtime) {
        m_realtime = std::move(realtime);
        m_fixture.init({override(redisRealtimeProvider, [this](Ref&) { return m_realtime; }),
                        override(notificationBoxProvider, [this](Ref&) { return m_box; }), clockAt(m_clock)});
        // With type 2 pushes and refreshes go through. With type 1 the rows below expect neither,
        // though payment requests and staff calls are still stored in the box.
        LocalStorage::setTypeOrderWaiter(2);
        // Create messages are dropped for orders that are not in the online list. Having 15 in it
        // lets the default payload through, while order 99 is refused.
        requests().addOrderToO2OData(15);
        m_pushed.clear();
        m_listening = QObject::connect(requests().requestOrderStream(), &RequestOrderStream::pushed,
                                       [this](const LocalNotificationModel& notice) { m_pushed << notice; });
    }

    // Skips the network and hands the text straight to the connected slots. They run before this
    // returns, so tests can check the box and the pushes on the next line.
    void emitEvent(const QString& channel, const QString& text) { Q_EMIT m_realtime->eventReceived({channel, text}); }

    QStringList stored() const {
        QStringList texts;
        for (const NotificationModel& notice : m_box->values())
            texts << storedText(notice);
        return texts;
    }

    QStringList pushed() const {
        QStringList texts;
        for (const LocalNotificationModel& notice : m_pushed)
            texts << pushedText(notice);
        return texts;
    }

    // How many online-order refreshes the handling started: a refresh of our own, started after it, ends
    // after them.
    qsizetype startedRefreshes(bool online) {
        // The marker itself fetches once when online ordering is on and not at all when it is off,
        // hence the 1 taken off. One refresh from a message plus the marker gives 2 - 1 = 1.
        auto marker = requests().loadOrderToOnline();
        m_clock->advance(kFetchDelayMicros);
        const bool done = settle(std::move(marker)).done;
        // A marker that did not end gives -1, which no row expects, so the comparison fails
        // instead of passing on an unfinished count.
        if (!done)
            return -1;
        return fetches() - (online ? 1 : 0);
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 12, 14, 18, 30));
        // The box and the clock have to exist before start(), whose overrides hand them out.
        m_box = std::make_shared<NotificationBox>(m_boxFolder.path());
        // The endpoint is empty and nothing here calls build() on this notifier, so its events
        // come from emitEvent() alone. Tests that need a link replace it.
        start(std::make_shared<RedisRealtimeNotifier>([] { return RedisRealtimeNotifier::Endpoint{}; }));
    }
    void cleanup() {
        // The listener goes first, so nothing is added to m_pushed while the fixture is taken
        // down. The box is closed before its file is removed; the folder is shared by all tests of
        // the class, and a file left behind would carry its notices into the next one.
        QObject::disconnect(m_listening);
        m_fixture.cleanup();
        m_realtime.reset();
        m_box->close();
        QFile::remove(m_box->path());
        m_box.reset();
    }

    void eachChannelHasItsEffect_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("typeOrder");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<int>("refreshes");

        const S& s = S::current();
        // Only a "created" message on the create channel gives this push with a title and a table.
        // Other types there, and anything on the update channel, push the bare request below it.
        const QString newOrder =
            s.new_order_request() + "|" + s.table() + " Bàn 1 " + s.has_a_new_order_request() + "|request|-";
        const QString request = QStringLiteral("-|-|request|-");
        // The stored and the pushed text differ: the box keeps the plain sentence with the order
        // id, while the push names the table (A5) and has its sentence in lower case.
        const QString paymentStored = s.request_payment() + "|" + s.request_payment_1() + "|15|payment";
        const QString paymentPushed =
            s.request_payment() + "|" + s.table() + " A5 " + s.request_payment_1().toLower() + "|notice|-";
        // The space after the call text is part of the result. Without a note the body ends there;
        // with one, a line break and the note follow.
        const QString callStored = s.request_service() + "|" + s.call_staff() + " |15|call";
        const QString callPushed =
            s.request_service() + "|" + s.table() + " A5 " + s.call_staff().toLower() + " |notice|-";
        const QString on = QStringLiteral("on");
        const QStringList none;

        QTest::newRow("created request") << on << 2 << kCreate << message(payload()) << none << QStringList{newOrder}
                                         << 1;
        // A type other than "created" still pushes and refreshes, but without title and body.
        QTest::newRow("create of another type")
            << on << 2 << kCreate << message(payload(), "changed") << none << QStringList{request} << 1;
        QTest::newRow("updated request") << on << 2 << kUpdate << message(payload()) << none << QStringList{request}
                                         << 1;
        QTest::newRow("create for an order not among ours")
            << on << 2 << kCreate << message(payload({{"order_id", 99}})) << none << none << 0;
        QTest::newRow("create while selling online") << on << 1 << kCreate << message(payload()) << none << none << 0;
        QTest::newRow("create without online ordering")
            << QStringLiteral("off") << 2 << kCreate << message(payload()) << none << none << 0;
        QTest::newRow("create without a user")
            << QStringLiteral("no user") << 2 << kCreate << message(payload()) << none << none << 0;
        // Ids are compared as numbers and never read from text: "12" is not restaurant 12, and the
        // message has no effect. The rows with a text order id and a text waiter id hold the same
        // rule.
        QTest::newRow("restaurant id as text")
            << on << 2 << kCreate << message(payload({{"restaurant_id", "12"}})) << none << none << 0;
        QTest::newRow("another restaurant")
            << on << 2 << kCreate << message(payload({{"restaurant_id", 13}})) << none << none << 0;
        QTest::newRow("order id as text is dropped")
            << on << 2 << kCreate << message(payload({{"order_id", "15"}})) << none << none << 0;
        QTest::newRow("create without an order id")
            << on << 2 << kCreate << message(payload({{"order_id", without()}})) << none << none << 0;

        QTest::newRow("payment request") << on << 2 << kPayment << message(payload()) << QStringList{paymentStored}
                                         << QStringList{paymentPushed} << 0;
        // 12.0 equals 12 as a JSON number, so a whole number written with a fraction part passes.
        // The order id 15.5 further down has a real fraction, and its message is dropped.
        QTest::newRow("the restaurant id 12.0 is the same number")
            << on << 2 << kPayment << message(payload({{"restaurant_id", 12.0}})) << QStringList{paymentStored}
            << QStringList{paymentPushed} << 0;
        QTest::newRow("payment request to another waiter")
            << on << 2 << kPayment << message(payload({{"waiter_id", 32}})) << none << none << 0;
        QTest::newRow("waiter id as text")
            << on << 2 << kPayment << message(payload({{"waiter_id", "31"}})) << none << none << 0;
        // Selling online holds back the push but not the record: the notice must still be in the
        // box.
        QTest::newRow("payment request while selling online")
            << on << 1 << kPayment << message(payload()) << QStringList{paymentStored} << none << 0;
        QTest::newRow("payment request with a fractional order id")
            << on << 2 << kPayment << message(payload({{"order_id", 15.5}})) << none << none << 0;
        QTest::newRow("staff call") << on << 2 << kCallStaff << message(payload()) << QStringList{callStored}
                                    << QStringList{callPushed} << 0;
        // A null note counts as none, so the texts are the same as for a call without the key.
        QTest::newRow("staff call with a null note") << on << 2 << kCallStaff << message(payload({{"note", nullptr}}))
                                                     << QStringList{callStored} << QStringList{callPushed} << 0;
        // The stored body has the note alone on the second line; the pushed one puts the content
        // label and a colon before it.
        QTest::newRow("staff call with a note")
            << on << 2 << kCallStaff << message(payload({{"note", "abc"}}))
            << QStringList{s.request_service() + "|" + s.call_staff() + " \nabc|15|call"}
            << QStringList{s.request_service() + "|" + s.table() + " A5 " + s.call_staff().toLower() + " \n" +
                           s.content() + ": abc|notice|-"}
            << 0;
        const QString longNote(1500, QLatin1Char('n'));
        // A note of 1500 characters is cut to its first 1000 with an ellipsis added, 1001 in all.
        // The same cut shows in the box and in the push.
        const QString shownNote = QString(1000, QLatin1Char('n')) + QChar(0x2026);
        QTest::newRow("staff call with a note too long to keep whole")
            << on << 2 << kCallStaff << message(payload({{"note", longNote.toStdString()}}))
            << QStringList{s.request_service() + "|" + s.call_staff() + " \n" + shownNote + "|15|call"}
            << QStringList{s.request_service() + "|" + s.table() + " A5 " + s.call_staff().toLower() + " \n" +
                           s.content() + ": " + shownNote + "|notice|-"}
            << 0;
        QTest::newRow("staff call while selling online")
            << on << 1 << kCallStaff << message(payload()) << QStringList{callStored} << none << 0;

        // The push has no text of its own, only the order and its new status, and nothing goes
        // into the box. The online orders are refreshed once as well.
        QTest::newRow("status change") << on << 2 << kStatus << message(payload()) << none
                                       << QStringList{"-|-|notice|15/16"} << 1;
        // A missing table is allowed. A table of the wrong type, as in the row with the number 5,
        // stops the push but not the refresh.
        QTest::newRow("status change without a table") << on << 2 << kStatus << message(payload({{"table", without()}}))
                                                       << none << QStringList{"-|-|notice|15/16"} << 1;
        QTest::newRow("status as text: refreshed, not pushed")
            << on << 2 << kStatus << message(payload({{"status", "16"}})) << none << none << 1;
        QTest::newRow("table as a number: refreshed, not pushed")
            << on << 2 << kStatus << message(payload({{"table", 5}})) << none << none << 1;
        QTest::newRow("status change while selling online")
            << on << 1 << kStatus << message(payload()) << none << none << 0;

        QTest::newRow("blocked order") << on << 2 << QStringLiteral("block-order") << message(payload()) << none << none
                                       << 0;
        // Text that does not parse, or an envelope without its inner data, must be ignored without
        // any effect.
        QTest::newRow("not JSON") << on << 2 << kPayment << QStringLiteral("{data") << none << none << 0;
        QTest::newRow("no inner data") << on << 2 << kPayment << dumpJson(Json{{"data", {{"type", "x"}}}}) << none
                                       << none << 0;
    }
    void eachChannelHasItsEffect() {
        QFETCH(QString, login);
        QFETCH(int, typeOrder);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, pushed);
        QFETCH(int, refreshes);
        LoginResponse data = sampleLogin(m_fixture.backend());
        // Both settings come from the one login text: "off" turns online ordering off, and "no
        // user" leaves it on but removes the user.
        data.restaurant->o2oStatus = login != QLatin1String("off");
        if (login == QLatin1String("no user"))
            data.user.reset();
        m_fixture.storeLogin(data);
        // The stored login has changed behind the provider's back. Without this a value read
        // earlier would stay in use and the row would run with the old login.
        m_fixture.container->invalidate(userInfoProvider);
        LocalStorage::setTypeOrderWaiter(typeOrder);

        emitEvent(channel, text);

        // The fetched columns hide the methods of the same name, so the methods need this-> to be
        // called.
        QCOMPARE(this->stored(), stored);
        QCOMPARE(this->pushed(), pushed);
        // A stored notice carries the time of the manual clock and starts unread. In rows that
        // store nothing the loop has no turns.
        for (const NotificationModel& notice : m_box->values()) {
            QVERIFY(notice.datetime == m_clock->now().toLocal());
            QVERIFY(!notice.read);
        }
        // Comes last because it starts a fetch of its own and moves the clock.
        QCOMPARE(startedRefreshes(data.restaurant->o2oStatus), refreshes);
    }

    void aMenuChangeReloadsTheMenuAndReselectsTheOrder_data() {
        QTest::addColumn<bool>("orderSelected");
        QTest::newRow("no order selected: the menu only") << false;
        QTest::newRow("with a selected order") << true;
    }
    void aMenuChangeReloadsTheMenuAndReselectsTheOrder() {
        QFETCH(bool, orderSelected);
        // The home page holds the menu while it lives.
        const Subscription holdingMenu = m_fixture.container->listen(menuIdProvider, [](const auto&) {});
        if (orderSelected)
            selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        QList<HomeEvent> events;
        const Subscription following =
            sessionEvents().listen(&SessionEventState::event, [&events](HomeEvent event) { events << event; });
        // Counts the times the list of covers was not empty. A cover that comes and goes again
        // before the end of the test is still noticed.
        int covered = 0;
        const Subscription covering = sessionEvents().progressCovers()->listen(
            [&covered](const QList<OperationCover<HomeEvent>>& held) { covered += held.isEmpty() ? 0 : 1; });

        emitEvent(QStringLiteral("misc-update-item-channel"), QStringLiteral("{}"));

        // Read right after the event and without waiting, so the flag must be set while the
        // message is handled, not when the reload ends.
        QVERIFY(m_fixture.container->read(menuIdProvider)->getCheckReloadWhenHiddenApp());
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), 1);
        // The selected order starts as a bare one with an id and a name. Differing from it while
        // the id stays 15 shows that the fresh reply was put in its place.
        if (orderSelected) {
            // The order is reselected from the fresh reply behind the screen.
            QTRY_VERIFY(*selection().state().orderSelect != orderNamed(15, QStringLiteral("Bàn 1")));
            QCOMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), 1);
            QCOMPARE(selection().state().orderSelect->id, 15);
        } else {
            QCOMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), 0);
        }
        // The reload must stay out of sight: no home event, no progress cover and no notice.
        QVERIFY(events.isEmpty());
        QCOMPARE(covered, 0);
        QVERIFY(m_pushed.isEmpty());
    }

    // With the menu on screen, a menu change reloads it behind the shown one: it never shows its loading state.
    void aMenuChangeKeepsTheShownMenuOnScreen() {
        const Subscription holdingMenu = m_fixture.container->listen(menuIdProvider, [](const auto&) {});
        const auto menu = m_fixture.container->read(menuIdProvider);
        // The first load has to end before listening starts, or its own change of state would be
        // counted. It also accounts for one of the 2 category requests below.
        startDetached(menu->init());
        QTRY_COMPARE(menu->state().pageState, MenuIdPageState::normal);
        int pageChanges = 0;
        const Subscription following =
            menu->listen(&MenuIdState::pageState, [&pageChanges](MenuIdPageState) { ++pageChanges; });
        const auto before = menu->state().catalog;
        // The change on the server: one dish renamed.
        m_fixture.backend().routeJson(
            "GET", QStringLiteral("/v1/make-menu-search"),
            fixture(QStringLiteral("restaurant/products.json")).replace("Phở gà", "Phở gà ta"));

        emitEvent(QStringLiteral("misc-update-item-channel"), QStringLiteral("{}"));

        QTRY_COMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), 2);
        // The new catalog marks the end of the reload. Comparing pageChanges before that would
        // pass even if the loading state were still to come.
        QTRY_VERIFY(menu->state().catalog != before);
        QCOMPARE(pageChanges, 0);
    }

    void aFullBoxDropsItsOldestNotice() {
        // This box holds at most 3 notices. With "1", "2" and "3" in it, the payment request
        // pushes out "1", so index 0 is "2" and index 2 is the new notice.
        m_box = std::make_shared<NotificationBox>(m_boxFolder.path(), 3);
        for (const QString& title : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
            m_box->addWithinLimit(NotificationModel{.title = title, .orderId = 1});

        emitEvent(kPayment, message(payload()));

        QCOMPARE(m_box->length(), 3);
        QCOMPARE(m_box->getAt(0).title, QStringLiteral("2"));
        QCOMPARE(m_box->getAt(2).title, S::current().request_payment());
    }

    void aBoxThatCannotBeWrittenStillShowsTheNotice_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("title");
        QTest::newRow("payment request") << kPayment << S::current().request_payment();
        QTest::newRow("staff call") << kCallStaff << S::current().request_service();
    }
    void aBoxThatCannotBeWrittenStillShowsTheNotice() {
        QFETCH(QString, channel);
        QFETCH(QString, title);
        // Another instance of the app holds the box.
        NotificationBox holder(m_boxFolder.path());
        // The holder has to be open before the event, so that the box under test cannot open the
        // same file when the notice is to be stored.
        holder.open();
        m_box = std::make_shared<NotificationBox>(m_boxFolder.path());
        LogCapture logs;

        emitEvent(channel, message(payload()));

        // Failing to store must not cost the waiter the notice: it is pushed once with its usual
        // title, and a warning in the log is the only trace of the failure.
        QCOMPARE(m_pushed.size(), 1);
        QCOMPARE(m_pushed.first().title, std::optional<QString>(title));
        QVERIFY(!m_box->isOpen());
        QVERIFY2(logs.warnings(QStringLiteral("zanthor.ui")).join('|').contains("not stored"),
                 qPrintable(logs.warnings(QStringLiteral("zanthor.ui")).join('|')));
    }

    void noticesAreNotReplayedAndEndWithDispose() {
        emitEvent(kPayment, message(payload()));
        QList<LocalNotificationModel> late;
        // Connected after the payment request, this listener must not get it. It sees just the
        // staff call, while m_pushed has both.
        const auto lateListener = QObject::connect(requests().requestOrderStream(), &RequestOrderStream::pushed,
                                                   [&late](const LocalNotificationModel& notice) { late << notice; });
        QVERIFY(late.isEmpty());
        emitEvent(kCallStaff, message(payload()));
        QCOMPARE(late.size(), 1);
        QCOMPARE(m_pushed.size(), 2);

        // A QPointer turns null when its object is deleted, so it shows that dispose() destroys
        // the stream and does not merely forget it.
        QPointer<RequestOrderStream> stream = requests().requestOrderStream();
        requests().dispose();
        QVERIFY(stream.isNull());
        QVERIFY(!requests().requestOrderStream());
        // The notifier is still alive and emits, but nobody handles the message: the box stays at
        // 2 notices and no list grows.
        emitEvent(kPayment, message(payload()));
        QCOMPARE(m_box->length(), 2);
        QCOMPARE(m_pushed.size(), 2);
        QCOMPARE(late.size(), 1);
    }

    // A burst of messages that each would refresh the online orders makes one fetch run and one queued after it:
    // two fetches, the last started after the last message, so its state is the final one.
    void aBurstFetchesTheOnlineOrdersAtMostTwice_data() {
        QTest::addColumn<QString>("channel");
        QTest::newRow("updated orders") << kUpdate;
        QTest::newRow("status changes") << kStatus;
    }
    void aBurstFetchesTheOnlineOrdersAtMostTwice() {
        QFETCH(QString, channel);
        LoginResponse data = sampleLogin(m_fixture.backend());
        data.restaurant->o2oStatus = true;
        m_fixture.storeLogin(data);
        m_fixture.container->invalidate(userInfoProvider);
        m_fixture.backend().routeJson("GET", kOnlinePath, onlineOrdersWaiting(1));
        const QString text = message(payload(), "updated");
        // The clock stands still during the burst, so the first fetch is still waiting when the
        // last message arrives. The later messages can only share the one queued run.
        for (int i = 0; i < 10000; ++i)
            emitEvent(channel, text);
        // The server's answer changes after the burst: the queued fetch reads it.
        m_fixture.backend().routeJson("GET", kOnlinePath, onlineOrdersWaiting(3));
        m_clock->advance(kFetchDelayMicros);
        QTRY_COMPARE(fetches(), 1);
        // The queued run starts its wait only after the first fetch has ended, at a moment the
        // test cannot know. So the clock is moved on at every poll.
        QVERIFY(QTest::qWaitFor([&] {
            m_clock->advance(kFetchDelayMicros);
            return fetches() >= 2;
        }));
        QTRY_COMPARE(requests().state().o2oRequest, 3);
        // The marker makes a third fetch and takes itself off, 3 - 1 = 2. A further run left over
        // from the burst would raise the number.
        QCOMPARE(startedRefreshes(true), 2);
    }

    // A burst of menu changes reloads the menu and reselects the order once running and once queued.
    void aBurstOfMenuChangesReloadsAtMostTwice() {
        const Subscription holdingMenu = m_fixture.container->listen(menuIdProvider, [](const auto&) {});
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        for (int i = 0; i < 1000; ++i)
            emitEvent(QStringLiteral("misc-update-item-channel"), QStringLiteral("{}"));
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), 2);
        QTRY_COMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), 2);
        // Waits until the menu and the home event are back to normal. A message sent earlier could
        // be merged into a run still queued and would then not add a request of its own.
        QTRY_COMPARE(m_fixture.container->read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
        QTRY_COMPARE(sessionEvents().state().event, HomeEvent::normal);
        // Handled after the burst's reloads: the count is theirs.
        emitEvent(QStringLiteral("misc-update-item-channel"), QStringLiteral("{}"));
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), 3);
        QTRY_COMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), 3);
    }

    // Messages sent while the link is down are lost; after every subscription the online orders and the orders
    // list are read once each, and after every subscription but the run's first the menu too, so what the lost
    // messages would have told shows. A menu first loaded after the first subscription is not read again by it.
    void afterAGapWhatTheMessagesToldIsReadAgain() {
        ScriptedRedisServer server;
        // init() has already set the fixture up with the idle notifier. It is taken down before
        // start() builds it again with this one.
        m_fixture.cleanup();
        auto realtime = std::make_shared<RedisRealtimeNotifier>(
            [&server] {
                return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), server.port()};
            },
            std::chrono::milliseconds(50));
        start(realtime);
        LoginResponse data = sampleLogin(m_fixture.backend());
        data.restaurant->o2oStatus = true;
        m_fixture.storeLogin(data);
        m_fixture.container->invalidate(userInfoProvider);
        m_fixture.backend().routeJson("GET", kOnlinePath, onlineOrdersWaiting(1));
        const Subscription holdingMenu = m_fixture.container->listen(menuIdProvider, [](const auto&) {});
        // Both the menu and the orders list are held by a listener for the whole test, as they are
        // while shown. The checks below expect them to be read again.
        const Subscription showingOrders = m_fixture.container->listen(ordersProvider, [](const auto&) {});
        // Settled means linked, the orders list loaded and the menu at rest. Request counts taken
        // earlier could still grow from work already under way.
        const auto settled = [this] {
            return m_realtime->state().connected && !m_fixture.container->read(ordersProvider).isLoading() &&
                   m_fixture.container->read(menuIdProvider)->state().pageState == MenuIdPageState::normal;
        };
        // The spy has to exist before build(), or the signal of the first subscription could be
        // missed.
        QSignalSpy subscribed(realtime.get(), &RedisRealtimeNotifier::subscribed);
        realtime->build();
        // The first subscription reads once too; the menu's first load comes after it.
        QTRY_COMPARE(subscribed.size(), 1);
        startDetached(m_fixture.container->read(menuIdProvider)->init());
        QTRY_VERIFY(settled());
        // Waits for the answer to the first subscription's own refresh, so that its fetch is not
        // counted among those after the drop.
        QVERIFY(QTest::qWaitFor([&] {
            m_clock->advance(kFetchDelayMicros);
            return requests().state().o2oRequest == 1;
        }));
        const qsizetype menusBefore = m_fixture.backend().requestsTo(kCategoriesPath).size();
        const qsizetype ordersBefore = m_fixture.backend().requestsTo(kOrdersPath).size();
        const qsizetype fetchesBefore = fetches();
        // The single read is the menu's own first load. The subscription before it must not have
        // added another.
        QCOMPARE(menusBefore, 1);

        // A steady stream of messages, cut by the drop; the server's state moves on meanwhile.
        const QByteArray update = respMessage(kUpdate.toUtf8(), message(payload(), "updated").toUtf8());
        for (int i = 0; i < 50; ++i)
            server.sendToSubscribers(update);
        // Messages still on their way are lost with the links. The reply is changed to two waiting
        // requests right after, so a badge of 2 can only come from a fetch made after the drop.
        server.closeAll();
        m_fixture.backend().routeJson("GET", kOnlinePath, onlineOrdersWaiting(2));
        // The second SUBSCRIBE shows that the notifier has linked up again by itself.
        QTRY_COMPARE(server.countOf("SUBSCRIBE"), 2);
        QTRY_VERIFY(settled());
        QVERIFY(QTest::qWaitFor([&] {
            m_clock->advance(kFetchDelayMicros);
            return requests().state().o2oRequest == 2;
        }));
        // Exactly one more read of each: the new subscription catches up once and the stream's
        // messages add nothing here.
        QCOMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), menusBefore + 1);
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), ordersBefore + 1);
        // The stream's refresh and the re-read: one fetch running and one queued at most.
        QVERIFY(fetches() - fetchesBefore <= 2);
        // The notifier's endpoint function refers to the local server, while m_realtime lives on
        // until cleanup(). It is stopped here, before the server goes out of scope.
        m_realtime->dispose();
    }

    // A menu change published between the menu's first read and the run's first subscription reaches nobody: that
    // subscription reads the menu again, whether the first load has ended before it or its reply is still on the way.
    // (A first load that starts after the subscription is not read again: see above.)
    void theFirstSubscriptionRereadsAMenuReadBeforeIt_data() {
        QTest::addColumn<bool>("loadEnded");
        QTest::newRow("first load ended before the subscription") << true;
        QTest::newRow("first load's reply held across the subscription") << false;
    }
    void theFirstSubscriptionRereadsAMenuReadBeforeIt() {
        QFETCH(bool, loadEnded);
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        m_fixture.cleanup();
        auto realtime = std::make_shared<RedisRealtimeNotifier>([&redis] {
            return RedisRealtimeNotifier::Endpoint{redis.host(), redis.port()};
        });
        start(realtime);
        const Subscription holdingMenu = m_fixture.container->listen(menuIdProvider, [](const auto&) {});
        const auto menu = m_fixture.container->read(menuIdProvider);
        const QByteArray categories = fixture(QStringLiteral("restaurant/categories.json"));
        // The held reply keeps the old categories. Routing the new list later does not change it,
        // so the first load gets outdated data after the subscription has been made.
        if (!loadEnded)
            m_fixture.backend().route("GET", kCategoriesPath, FakeReply{.body = categories, .held = true});
        startDetached(menu->init());
        if (loadEnded)
            QTRY_COMPARE(menu->state().pageState, MenuIdPageState::normal);
        else
            QTRY_COMPARE(m_fixture.backend().heldCount(), qsizetype(1));
        // The change on the server: a category added, told while nobody listens.
        const QString added = QStringLiteral("Món tráng miệng");
        QByteArray withAdded = categories;
        withAdded.replace(R"({"id": 3, "title": "Đồ uống", "slug": "do-uong", "children": []})",
                          R"({"id": 3, "title": "Đồ uống", "slug": "do-uong", "children": []},
                             {"id": 4, "title": "Món tráng miệng", "slug": "trang-mieng", "children": []})");
        // If the fixture's text changed, replace() would find nothing and the test would wait for
        // a category that no reply contains. This stops it with a clear cause.
        QVERIFY(withAdded != categories);
        m_fixture.backend().routeJson("GET", kCategoriesPath, withAdded);
        // PUBLISH returns the number of subscribers reached. Zero proves that the change was told
        // to nobody, so only reading again can show it.
        QCOMPARE(redis.publish("misc-update-item-channel", "{}"), 0);

        QSignalSpy subscribed(realtime.get(), &RedisRealtimeNotifier::subscribed);
        realtime->build();
        QTRY_COMPARE(subscribed.size(), 1);
        // The signal's argument is true for the first subscription of the run, the one this test
        // is about.
        QCOMPARE(subscribed.first().first().toBool(), true);
        // The first load's reply, read before the category was added, comes only now.
        m_fixture.backend().releaseHeldReplies();
        const auto titles = [&menu] {
            QStringList shown;
            for (const CategoryModel& category : menu->state().categories)
                shown << category.title;
            return shown;
        };
        QTRY_VERIFY2(titles().contains(added), qPrintable(titles().join(QLatin1Char('|'))));
        QCOMPARE(menu->state().pageState, MenuIdPageState::normal);
        // One request is the first load and one the read after the subscription. More would mean
        // the menu was read again without need.
        QCOMPARE(m_fixture.backend().requestsTo(kCategoriesPath).size(), 2);
        m_realtime->dispose();
    }

    void aMessagePublishedOnRedisReachesTheBoxAndTheStream() {
        RedisFixture redis;
        QVERIFY2(redis.start(), qPrintable(redis.errorString()));
        m_fixture.cleanup();
        auto realtime = std::make_shared<RedisRealtimeNotifier>([&redis] {
            return RedisRealtimeNotifier::Endpoint{redis.host(), redis.port()};
        });
        // The link is started before the fixture is set up, unlike in the tests above, so the
        // online requests meet a notifier that is already running.
        realtime->build();
        start(realtime);
        QTRY_VERIFY(m_realtime->state().connected);

        // Connected can come before the server has taken the subscription: publish until one subscriber gets it.
        QVERIFY(QTest::qWaitFor([&] { return redis.publish(kPayment.toUtf8(), message(payload()).toUtf8()) == 1; }));

        QTRY_COMPARE(pushed().size(), 1);
        // The box is compared without waiting: once the push is seen, the notice must be stored
        // already.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(m_box->getAt(0).requestPayment, true);
        // Ends the link before the local Redis server, declared first, goes away.
        m_realtime->dispose();
    }
};

ZANTHOR_TEST(OnlineRequestsRealtimeTest)
#include "tst_online_requests_realtime.moc"
