/*
 * Checks which guest requests count as waiting, judged by status and number of dishes, and how the
 * count adds up over one order and over a list of orders. One helper builds the requests for both
 * the table of single cases and the orders.
 */
#include "support/test_registry.h"

#include "core/rules/waiting_requests.h"

namespace {

RequestOrderModel guestRequest(qint64 status, int dishes) {
    RequestOrderModel request;
    request.status = status;
    // The dishes are default-made, as only their number matters here; 0 leaves the list empty.
    for (int i = 0; i < dishes; ++i)
        request.listItem << RequestOrderItemModel{};
    return request;
}

} // namespace

// Which requests of the guests wait for the restaurant, and how many wait on the online orders.
class WaitingRequestsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isWaitingRequest_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("dishes");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("new with dishes") << qint64(0) << 2 << true;
        QTest::newRow("accepted") << qint64(1) << 2 << false;
        QTest::newRow("cancelled") << qint64(2) << 1 << false;
        QTest::newRow("unknown code with dishes") << qint64(7) << 1 << true;
        QTest::newRow("new without dishes") << qint64(0) << 0 << false;
        QTest::newRow("unknown code without dishes") << qint64(7) << 0 << false;
    }
    void isWaitingRequest() {
        QFETCH(qint64, status);
        QFETCH(int, dishes);
        QFETCH(bool, waiting);
        // The leading :: reaches the free function, which the slot of the same name hides inside
        // the class.
        QCOMPARE(::isWaitingRequest(guestRequest(status, dishes)), waiting);
    }

    void waitingRequestCountOverTheOrders() {
        O2OOrderModel first;
        // Counts 2: statuses 0 and 3 wait, 1 does not.
        first.items = {guestRequest(0, 1), guestRequest(1, 1), guestRequest(3, 2)};
        O2OOrderModel second;
        second.items = {guestRequest(2, 1), guestRequest(0, 0), guestRequest(0, 3)};
        QCOMPARE(waitingRequestCount(first), qint64(2));
        QCOMPARE(waitingRequestCount(second), qint64(1));
        // 2 + 1 + 0: an order without requests adds nothing.
        QCOMPARE(waitingRequestCount(QList<O2OOrderModel>{first, second, O2OOrderModel{}}), qint64(3));
        QCOMPARE(waitingRequestCount(QList<O2OOrderModel>{}), qint64(0));
    }
};

ZANTHOR_TEST(WaitingRequestsTest)
#include "tst_waiting_requests.moc"
