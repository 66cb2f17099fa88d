/*
 * Checks the waiter's online orders against a fake back end and a clock that moves only when a
 * test moves it. Replies routed at the online path are fetched through loadOrderToOnline(), and
 * the tests then read the badge, the kept orders and the number of requests that reached the back
 * end. A fetch first waits on the manual clock, so a test has to advance it or no request goes
 * out.
 */
#include "home_fixture.h"
#include "support/sample_restaurant.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/async/start_detached.h"
#include "support/manual_clock.h"

using namespace zanthor::test;

namespace {

Json request(qint64 status, int items) {
    Json list = Json::array();
    for (int i = 0; i < items; ++i)
        list.push_back({{"id", i + 1}, {"name", "Phở"}, {"quantity", 1}});
    return {{"id", "r"}, {"status", status}, {"list_item", list}};
}

Json onlineOrder(qint64 orderId, qint64 userId, const Json& requests) {
    return {{"order_id", orderId}, {"restaurant_id", 12}, {"user_id", userId}, {"items", requests}};
}

QByteArray onlineReply(const Json& orders) {
    return QByteArray::fromStdString(Json{{"data", orders}}.dump());
}

QList<qint64> orderIdsOf(const QList<O2OOrderModel>& orders) {
    QList<qint64> ids;
    for (const O2OOrderModel& order : orders)
        ids << order.orderId;
    return ids;
}

} // namespace

// The online orders of this waiter, their badge and the fetch with its wait and retries.
class OnlineRequestsTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    std::shared_ptr<ManualClock> m_clock;
    OnlineRequests& requests() { return *m_fixture.requests; }
    qsizetype fetches() { return m_fixture.backend().requestsTo(kOnlinePath).size(); }

    // Tests put in a number that the fetch under test would not give, so a later comparison tells
    // a badge that was written from one left alone.
    void setBadge(qint64 count) {
        auto next = requests().state();
        next.o2oRequest = count;
        requests().setState(next);
    }

    // Moves the clock on, a fetch wait at a time, until `done` holds.
    template <typename Done>
    bool advanceUntil(Done done) {
        // A retry waits again, so one advance is not enough: every poll moves the clock by one
        // more wait while qWaitFor runs the event loop. The limit of 10000 is in real
        // milliseconds.
        return QTest::qWaitFor(
            [&] {
                m_clock->advance(kFetchDelayMicros);
                return done();
            },
            10000);
    }

private Q_SLOTS:
    void init() {
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 12, 0));
        m_fixture.init({clockAt(m_clock)});
    }
    void cleanup() { m_fixture.cleanup(); }

    void theBadgeCountsTheWaitingRequestsOfThisWaiter_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("badge");
        QTest::addColumn<QList<qint64>>("kept");
        // Only request(0, 2) counts: statuses 1 and 2 are answered, and request(0, 0) has status 0
        // but an empty item list. The badge is 1 though the order holds four requests.
        QTest::newRow("accepted, cancelled and empty requests do not count")
            << onlineReply(Json::array(
                   {onlineOrder(15, 31, Json::array({request(0, 2), request(1, 1), request(2, 1), request(0, 0)}))}))
            << qint64(1) << QList<qint64>{15};
        QTest::newRow("other codes wait")
            << onlineReply(Json::array({onlineOrder(15, 31, Json::array({request(3, 1)})),
                                        onlineOrder(16, 31, Json::array({request(-1, 1)}))}))
            << qint64(2) << QList<qint64>{15, 16};
        // Order 15 has a waiting request but belongs to user 40, so it is neither kept nor
        // counted. Order 16 is kept although it has no requests, and adds 0.
        QTest::newRow("another waiter's orders are left out")
            << onlineReply(
                   Json::array({onlineOrder(15, 40, Json::array({request(0, 1)})), onlineOrder(16, 31, Json::array())}))
            << qint64(0) << QList<qint64>{16};
    }
    void theBadgeCountsTheWaitingRequestsOfThisWaiter() {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, badge);
        QFETCH(QList<qint64>, kept);
        m_fixture.backend().routeJson("GET", kOnlinePath, reply);
        setBadge(9);

        auto fetching = requests().loadOrderToOnline();
        QCoreApplication::processEvents();
        // One microsecond short of the wait nothing may have been sent; the single microsecond
        // that follows releases the one fetch.
        m_clock->advance(kFetchDelayMicros - 1);
        QCoreApplication::processEvents();
        QCOMPARE(fetches(), 0);
        m_clock->advance(1);
        QVERIFY(settle(std::move(fetching)).done);
        QCOMPARE(fetches(), 1);
        QCOMPARE(requests().state().o2oRequest, badge);
        QCOMPARE(orderIdsOf(requests().state().o2oDatas), kept);
    }

    void withoutOnlineOrderingNothingIsFetched() {
        LoginResponse login = sampleLogin(m_fixture.backend());
        login.restaurant->o2oStatus = false;
        m_fixture.storeLogin(login);
        setBadge(7);
        // The clock is not moved here, so the call can finish only by returning before the fetch
        // wait. The badge keeps its 7 instead of being cleared.
        QVERIFY(settle(requests().loadOrderToOnline(), 0).done);
        QCOMPARE(requests().state().o2oRequest, 7);
        QCOMPARE(fetches(), 0);
    }

    void failedFetchesAreRetriedFourTimesInARow() {
        m_fixture.backend().route("GET", kOnlinePath, FakeReply{.status = 500, .body = "{}"});
        setBadge(7);
        startDetached(requests().loadOrderToOnline());
        // One try and four retries make 5 requests. The badge belongs in the condition because the
        // fifth request can be on record before its failure has been handled.
        QVERIFY(advanceUntil([&] { return fetches() >= 5 && requests().state().o2oRequest == 0; }));
        QCOMPARE(fetches(), 5);

        // After five failures in a row a failing call fetches once and clears the badge at once.
        setBadge(7);
        startDetached(requests().loadOrderToOnline());
        QVERIFY(advanceUntil([&] { return fetches() >= 6 && requests().state().o2oRequest == 0; }));
        QCOMPARE(fetches(), 6);

        // A success starts the count of failures anew.
        m_fixture.backend().routeJson("GET", kOnlinePath,
                                      onlineReply(Json::array({onlineOrder(15, 31, Json::array({request(0, 1)}))})));
        // This success is request 7. The failing call after it gets its full five tries again, 7 +
        // 5 = 12, and clears the badge while the list keeps order 15 from this reply.
        startDetached(requests().loadOrderToOnline());
        QVERIFY(advanceUntil([&] { return requests().state().o2oRequest == 1; }));
        m_fixture.backend().route("GET", kOnlinePath, FakeReply{.status = 500, .body = "{}"});
        startDetached(requests().loadOrderToOnline());
        QVERIFY(advanceUntil([&] { return fetches() >= 12 && requests().state().o2oRequest == 0; }));
        QCOMPARE(fetches(), 12);
        QCOMPARE(orderIdsOf(requests().state().o2oDatas), QList<qint64>{15});
    }

    void aNewOrderCountsAsThisWaitersAtOnce() {
        O2OOrderModel known;
        known.orderId = 15;
        known.userId = 31;
        auto next = requests().state();
        next.o2oDatas = {known};
        next.o2oRequest = 3;
        requests().setState(next);

        // Order 15 is in the list already, so adding it again must leave a single entry.
        requests().addOrderToO2OData(15);
        QCOMPARE(requests().state().o2oDatas.size(), 1);
        QVERIFY(!requests().checkWaiter(17));

        // The entry is made without a fetch: appended at the end for user 31, with restaurant -1
        // and no items. The badge stays 3, as no waiting request came with it.
        requests().addOrderToO2OData(17);
        QCOMPARE(orderIdsOf(requests().state().o2oDatas), (QList<qint64>{15, 17}));
        const O2OOrderModel added = requests().state().o2oDatas.last();
        QCOMPARE(added.userId, 31);
        QCOMPARE(added.restaurantId, -1);
        QVERIFY(added.items.isEmpty());
        QCOMPARE(requests().state().o2oRequest, 3);
        QVERIFY(requests().checkWaiter(17));
    }
};

ZANTHOR_TEST(OnlineRequestsTest)
#include "tst_online_requests.moc"
