/*
 * Drives order and reservation changes through a scripted back end, then checks the returned
 * result, the session event, the selected order and the requests that reached the server. The
 * fixture is rebuilt around each test with a manual clock and standard routes, and a test replaces
 * a route before the call that should meet it. A call is run to its end by settle(), or by
 * settleMovingClock() where a 500 reply makes the code read the orders back over a span of time.
 * Reservation updates can reach the server after the order's result is known, so tests wait for
 * them with QTRY_COMPARE on sentTo().
 */
#include "home_fixture.h"
#include "support/async_test_helpers.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/network/reconciled.h"

using namespace zanthor::test;

namespace {

// Builds the path both for routing the PUT and for finding its requests, so the two stay equal.
// For 501 it gives /v1/reservation/status/501.
QString reservationPath(qint64 id) {
    return QStringLiteral("/v1/reservation/status/%1").arg(id);
}

// Sets the id and, if given, the phone number, leaving the rest at its defaults. Without a phone
// the reservation has no customer at all, which is the case where no lookup is made.
ReservationModel reservationWith(qint64 id, std::optional<QString> phone = std::nullopt) {
    ReservationModel reservation;
    reservation.id = JsonValue(Json(id));
    if (phone) {
        reservation.customer.emplace();
        reservation.customer->phoneNumber = *phone;
    }
    return reservation;
}

// The status, table text and table ids that a reservation update sent.
struct SentReservation {
    QString status;
    QString table;
    QList<qint64> tableIds;
    // Compares status, text and ids, and the ids in order, so {3, 4} and {4, 3} count as
    // different.
    bool operator==(const SentReservation&) const = default;
};

// QCOMPARE finds this by argument-dependent lookup when it prints a mismatch. The table ids are
// left out, so two values that differ just in their ids print the same text. QTest::toString
// allocates the result and the test framework frees it.
char* toString(const SentReservation& sent) {
    return QTest::toString(sent.status + QStringLiteral(" | ") + sent.table);
}

} // namespace

// Creating, changing and cancelling orders and keeping their reservations in step.
class OrderChangesTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;
    // Shared with the fixture through clockAt(), so a test that moves this clock moves the time
    // the code under test sees.
    std::shared_ptr<ManualClock> m_clock;
    SessionEvents& sessionEvents() { return *m_fixture.events; }
    OrderSelection& selection() { return *m_fixture.selection; }
    OrderChanges& changes() { return *m_fixture.changes; }

    // Rebuilds the updates from the recorded PUT bodies in the order they are listed, so a test
    // can check their number and sequence as well as their content.
    QList<SentReservation> sentTo(qint64 reservationId) {
        QList<SentReservation> sent;
        for (const auto& request : m_fixture.backend().requestsTo(reservationPath(reservationId))) {
            const Json body = parseJson(request.body);
            // A null table is read as empty text, so comparisons do not tell the two apart.
            SentReservation one{QString::fromStdString(body["status"].get<std::string>()),
                                body["table"].is_null() ? QString()
                                                        : QString::fromStdString(body["table"].get<std::string>()),
                                {}};
            // The update carries table_id as a JSON array of numbers, whereas the detail replies
            // in these tests carry it as text such as "[3]".
            for (const auto& id : body["table_id"])
                one.tableIds << id.get<qint64>();
            sent << one;
        }
        return sent;
    }

    // Takes Json rather than a number because the id may be held as 501 or as "501", and tests
    // check that its type survives into the request.
    void selectOrderWithReservation(const Json& reservationId) {
        OrderModel order = orderNamed(15, QStringLiteral("Bàn 1"));
        order.reservationCrmId = JsonValue(reservationId);
        selection().changeOrderSelect(order);
    }

private Q_SLOTS:
    void init() {
        // The clock has to exist before the fixture is set up, since clockAt() is handed the
        // pointer on the next line.
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 25));
        m_fixture.init({clockAt(m_clock)});
        for (const qint64 id : {501, 502})
            m_fixture.backend().routeJson("PUT", reservationPath(id), R"({"status":200})");
        // Reservation 502 starts with status 2 and no tables, so giving it status 15 and a table
        // differs from what the server holds and has to be sent.
        m_fixture.backend().routeJson("GET", QStringLiteral("/v1/reservation/detail/502"),
                                      R"({"data":{"data":{"id":502,"status":"2","table":"","table_id":"[]"}}})");
    }
    void cleanup() { m_fixture.cleanup(); }

    void aNewOrderWithoutReservationLooksNothingUp() {
        // Declared before the subscription that captures it by reference, so it is destroyed after
        // it.
        QList<HomeEvent> events;
        const Subscription listening =
            sessionEvents().listen(&SessionEventState::event, [&events](HomeEvent event) { events << event; });
        const auto created = settle(changes().createNewOrder({3, 4}, std::nullopt));
        QCOMPARE(*created.value, (CreateNewOrderResult{.orderId = 17}));
        // The exact list also shows that listening does not report the event already in place,
        // just the later changes.
        QCOMPARE(events, (QList<HomeEvent>{HomeEvent::createNewOrder, HomeEvent::normal}));
        const Json body = parseJson(m_fixture.backend().lastRequest(kCreatePath)->body);
        // An order_id of 0 asks for a new order; a change sends the id of the selected order, such
        // as 15.
        QCOMPARE(body["order_id"].get<qint64>(), 0);
        QVERIFY(body["reservation_crm_id"].is_null());
        QCOMPARE(m_fixture.backend().requestsTo(kFindCustomerPath).size(), 0);
        QVERIFY(sentTo(501).isEmpty());
    }

    void aNewOrderLooksUpTheCustomerOfItsReservation_data() {
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<FindCustomerStatus>("found");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<int>("lookups");
        const QByteArray customer =
            R"({"data":{"status":200,"customer":{"id":77,"name":"Hà","phone_number":"0903123456"}}})";
        // With no number to search for, no request is made and the status is still success.
        QTest::newRow("no phone number") << std::optional<QString>() << customer << 200 << FindCustomerStatus::success
                                         << std::optional<QString>() << 0;
        // The number is trimmed and its +84 prefix becomes 0 before the lookup, so " +84903123456
        // " is sent as 0903123456.
        QTest::newRow("found") << std::optional<QString>(" +84903123456 ") << customer << 200
                               << FindCustomerStatus::success << std::optional<QString>() << 1;
        // The reply has status 200 but an empty array where the customer object would be. The
        // error text names the number searched for.
        QTest::newRow("nobody has the number")
            << std::optional<QString>("0903123456") << QByteArray(R"({"data":{"status":200,"customer":[]}})") << 200
            << FindCustomerStatus::notFound
            << std::optional<QString>(S::current().find_customer_not_found() + " (0903123456)") << 1;
        // The lookup's own 500 is reported with the message from its body, and the order is
        // created all the same.
        QTest::newRow("lookup fails") << std::optional<QString>("0903123456")
                                      << QByteArray(R"({"message":"Máy chủ bận"})") << 500 << FindCustomerStatus::error
                                      << std::optional<QString>("Máy chủ bận") << 1;
    }
    void aNewOrderLooksUpTheCustomerOfItsReservation() {
        QFETCH(std::optional<QString>, phone);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(FindCustomerStatus, found);
        QFETCH(std::optional<QString>, error);
        QFETCH(int, lookups);
        m_fixture.backend().routeJson("POST", kFindCustomerPath, reply, status);
        const auto created = settle(changes().createNewOrder({3}, reservationWith(501, phone)));
        // Order 17 and no creation error are expected in every row: the outcome of the lookup is
        // reported beside the creation and does not undo it.
        QCOMPARE(*created.value, (CreateNewOrderResult{std::nullopt, error, found, 17}));
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        const auto requests = m_fixture.backend().requestsTo(kFindCustomerPath);
        QCOMPARE(requests.size(), lookups);
        if (lookups) {
            const Json body = parseJson(requests.first().body);
            QCOMPARE(QString::fromStdString(body["phone_number"].get<std::string>()), QStringLiteral("0903123456"));
        }
        QTRY_COMPARE(sentTo(501).size(), 1);
    }

    // A 500 leaves the creation unknown: the orders are read back, and the back end's own message is shown
    // beside what the read-back says.
    void aServerErrorIsReadBackAndItsMessageShown() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Máy chủ bận"})", 500);
        // The read-back waits on the manual clock, which stands still by itself. It has to be
        // advanced in steps while the call is pending, or the wait would not end.
        const auto created =
            settleMovingClock(changes().createNewOrder({3}, std::nullopt), *m_clock, SettleWindow().step);
        const S& s = S::current();
        QCOMPARE(created.value->errorCreate,
                 std::optional(s.request_still_checking() + "\n" + s.server_said(QStringLiteral("Máy chủ bận"))));
        // No id is given, because the read-back did not confirm that an order was created.
        QCOMPARE(created.value->orderId, std::nullopt);
        QVERIFY(!m_fixture.backend().requestsTo(kOrdersPath).isEmpty());
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    // A 500 on a move or a cancellation leaves it unknown as well.
    void aServerErrorOnAChangeOfAnOrderIsReadBack_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("move") << false;
        QTest::newRow("cancel") << true;
    }
    void aServerErrorOnAChangeOfAnOrderIsReadBack() {
        QFETCH(bool, cancel);
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Máy chủ bận"})", 500);
        selection().changeOrderSelect(orderNamed(15, QStringLiteral("Bàn 1")));
        // A cancellation is sent without tables, a move with the table it goes to.
        const QList<TableModel> tables = cancel ? QList<TableModel>{} : QList<TableModel>{tableNamed(3, "Bàn 3")};
        const auto updated =
            settleMovingClock(changes().updateOrder(idsOf(tables), cancel, tables), *m_clock, SettleWindow().step);
        const S& s = S::current();
        // The last value is outcomeUnknown, and -1 fills the order id while the outcome is open.
        // updateReservationOrder differs here: it answers with the selected order's id in the same
        // situation.
        QCOMPARE(*updated.value,
                 (UpdateOrderResult{s.request_still_checking() + "\n" + s.server_said(QStringLiteral("Máy chủ bận")),
                                    -1, true}));
        // The orders are read as often as the window allows, while the change itself is posted
        // once, since a repeat could apply it twice.
        QCOMPARE(m_fixture.backend().requestsTo(kOrdersPath).size(), SettleWindow().reads);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void aFailedCreationAnswersItsText() {
        // Unlike a 500, a 400 is a definite refusal, so its message is the whole error text,
        // nothing is left pending and the clock need not move.
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Bàn đang được sử dụng"})", 400);
        const auto created = settle(changes().createNewOrder({3}, reservationWith(501)));
        QCOMPARE(*created.value, (CreateNewOrderResult{.errorCreate = QStringLiteral("Bàn đang được sử dụng")}));
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void theReservationOfAChangedOrderFollowsIt_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QList<TableModel>>("tables");
        QTest::addColumn<SentReservation>("sent");
        QTest::newRow("cancelled") << true << QList<TableModel>{} << SentReservation{"3", "", {}};
        // The names are joined with a comma and a space, in the same order as the ids. The status
        // 15 is that of ReservationStatus::process and has nothing to do with order 15, which
        // these tests select.
        QTest::newRow("moved") << false
                               << QList<TableModel>{tableNamed(3, QStringLiteral("Bàn 3")),
                                                    tableNamed(4, QStringLiteral("Bàn 4"))}
                               << SentReservation{"15", "Bàn 3, Bàn 4", {3, 4}};
    }
    void theReservationOfAChangedOrderFollowsIt() {
        QFETCH(bool, cancel);
        QFETCH(QList<TableModel>, tables);
        QFETCH(SentReservation, sent);
        selectOrderWithReservation(Json("501"));
        QList<HomeEvent> events;
        const Subscription listening =
            sessionEvents().listen(&SessionEventState::event, [&events](HomeEvent event) { events << event; });
        const auto updated = settle(changes().updateOrder(idsOf(tables), cancel, tables));
        // The id answered is 17 although order 15 was selected and sent, so the result does not
        // simply repeat the selection.
        QCOMPARE(*updated.value, (UpdateOrderResult{std::nullopt, 17}));
        // Just the first and last events are pinned, so events between them would not fail the
        // test.
        QCOMPARE(events.first(), cancel ? HomeEvent::cancelOrder : HomeEvent::updateOrder);
        QCOMPARE(events.last(), HomeEvent::normal);
        const Json body = parseJson(m_fixture.backend().lastRequest(kCreatePath)->body);
        QCOMPARE(body["order_id"].get<qint64>(), 15);
        // The id was selected as text and must go back as text; the number 501 would make this
        // get<std::string>() throw.
        QCOMPARE(body["reservation_crm_id"].get<std::string>(), std::string("501"));
        QTRY_COMPARE(sentTo(501), QList<SentReservation>{sent});
    }

    void aReservationAlreadyInStepIsNotSent() {
        // Holds the same status and table as the update below. The text "[3]" has to be read as a
        // list before it can match table id 3.
        m_fixture.backend().routeJson("GET", QStringLiteral("/v1/reservation/detail/501"),
                                      R"({"data":{"data":{"id":501,"status":"15","table":"Bàn 3","table_id":"[3]"}}})");
        const QList<TableModel> same{tableNamed(3, QStringLiteral("Bàn 3"))};
        QVERIFY(
            settle(changes().updateReservationStatus(QStringLiteral("501"), ReservationStatus::process, same)).done);
        // A later update, sent after the one that must not be.
        QVERIFY(settle(changes().updateReservation(reservationWith(502))).done);
        // With the request for 502 recorded, the lack of one for 501 means it was skipped, not
        // that it is still on its way.
        QCOMPARE(sentTo(502).size(), 1);
        QVERIFY(sentTo(501).isEmpty());

        // The status stays the same and just the table goes from 3 to 4, which is enough for one
        // update to be sent.
        const QList<TableModel> other{tableNamed(4, QStringLiteral("Bàn 4"))};
        QVERIFY(
            settle(changes().updateReservationStatus(QStringLiteral("501"), ReservationStatus::process, other)).done);
        QTRY_COMPARE(sentTo(501), (QList<SentReservation>{{"15", "Bàn 4", {4}}}));
    }

    // The list loaded the reservation earlier; the receptionist changed its note and guests since.
    void aWriteBackKeepsTheLaterEditsOfTheReservation() {
        ReservationModel loaded = reservationWith(501);
        // The raw copy holds the old note, guests and status, while the fields set below carry the
        // intended change. Sending the raw copy back would overwrite the later edits.
        loaded.rawData = JsonMap(Json{{"id", 501}, {"note", "Ghi chú cũ"}, {"guest", "2"}, {"status", "2"}});
        loaded.status = ReservationStatusEx::type(ReservationStatus::process);
        loaded.statusName = ReservationStatusEx::title(ReservationStatus::process);
        loaded.table = QStringLiteral("Bàn 4");
        loaded.tableId = {4};
        QVERIFY(settle(changes().updateReservation(loaded)).done);
        // The single detail request is the fresh copy that the new status and tables are laid
        // over.
        QCOMPARE(m_fixture.backend().requestsTo(QStringLiteral("/v1/reservation/detail/501")).size(), 1);
        QTRY_COMPARE(sentTo(501), (QList<SentReservation>{{"15", "Bàn 4", {4}}}));
        const Json body = parseJson(m_fixture.backend().lastRequest(reservationPath(501))->body);
        // These values come from the detail reply, not from the loaded copy, which had "Ghi chú
        // cũ" and "2".
        QCOMPARE(body["note"], Json("Sinh nhật bé Na"));
        QCOMPARE(body["guest"], Json("6"));
    }

    void aReservationGoneFromTheServerIsNotWritten() {
        m_fixture.backend().routeJson("GET", QStringLiteral("/v1/reservation/detail/501"),
                                      R"({"message":"Không tìm thấy"})", 404);
        // The update fetches the detail first; a 404 there ends it before the PUT, and the call
        // still finishes.
        QVERIFY(settle(changes().updateReservation(reservationWith(501))).done);
        QVERIFY(sentTo(501).isEmpty());
    }

    void aChangeWithoutASelectedOrderFails() {
        const auto updated = settle(changes().updateOrder({3}));
        QCOMPARE(*updated.value, (UpdateOrderResult{S::current().noOrderSelect(), -1}));
        // The event must be back to normal after a refusal too, or the session would seem to be in
        // the middle of a change.
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
    }

    void aReservationServerThatFailsLeavesTheChangeDone() {
        m_fixture.backend().route("PUT", reservationPath(501), FakeReply{.status = 500, .body = "{}"});
        selectOrderWithReservation(Json(501));
        const auto updated = settle(changes().updateOrder({}, true));
        QCOMPARE(updated.value->error, std::nullopt);
        // The failing PUT is tried three times in total. The order's result carries no error,
        // because the order was already changed by then.
        QTRY_COMPARE(sentTo(501).size(), 3);
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
    }

    void movingAnOrderBetweenReservations_data() {
        QTest::addColumn<bool>("toAnother");
        QTest::newRow("from A to B") << true;
        QTest::newRow("from A to none") << false;
    }
    void movingAnOrderBetweenReservations() {
        QFETCH(bool, toAnother);
        selectOrderWithReservation(Json(501));
        const QList<TableModel> tables{tableNamed(1, QStringLiteral("Bàn 1"))};
        // An empty value means that the order leaves 501 without joining another reservation.
        const auto next = toAnother ? std::optional<ReservationModel>(reservationWith(502)) : std::nullopt;
        const auto moved = settle(changes().updateReservationOrder({1}, reservationWith(501), next, tables));
        QCOMPARE(*moved.value, (UpdateOrderResult{std::nullopt, 15}));
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        // Without a new reservation the selection holds an empty JsonValue, and the request body
        // further down carries null instead of leaving out an id.
        QCOMPARE(selection().state().orderSelect->reservationCrmId, toAnother ? JsonValue(Json(502)) : JsonValue());
        // The reservation being left goes to status 2 and the one being joined to status 15; both
        // updates name table 1.
        QTRY_COMPARE(sentTo(501), (QList<SentReservation>{{"2", "Bàn 1", {1}}}));
        if (toAnother)
            QTRY_COMPARE(sentTo(502), (QList<SentReservation>{{"15", "Bàn 1", {1}}}));
        const Json body = parseJson(m_fixture.backend().lastRequest(kCreatePath)->body);
        QCOMPARE(body["reservation_crm_id"], toAnother ? Json(502) : Json());
    }

    // A move between reservations whose reply is a 500 may have been carried out: it stays pending with the back
    // end's message shown, and neither reservation is touched until it settles.
    void aFailedMoveKeepsTheReservations() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Đơn bàn đã thanh toán"})", 500);
        selectOrderWithReservation(Json(501));
        const auto moved = settleMovingClock(
            changes().updateReservationOrder({1}, reservationWith(501), reservationWith(502), {tableNamed(1, "Bàn 1")}),
            *m_clock, SettleWindow().step);
        QVERIFY(moved.done);
        QVERIFY(moved.value->outcomeUnknown);
        // The id of the selected order is kept even though the outcome is unknown.
        QCOMPARE(moved.value->orderId, std::optional<qint64>(15));
        QVERIFY(moved.value->error->startsWith(S::current().request_still_checking()));
        QVERIFY(moved.value->error->contains(QStringLiteral("Đơn bàn đã thanh toán")));
        QCOMPARE(sessionEvents().state().event, HomeEvent::normal);
        // The selection still points to 501, so pressing again starts from the same pair of
        // reservations.
        QCOMPARE(selection().state().orderSelect->reservationCrmId, JsonValue(Json(501)));
        // A later update, sent after any that must not be.
        QVERIFY(settle(changes().updateReservation(reservationWith(501))).done);
        // This one request is the update just made. Had the move also written to 501, there would
        // be two.
        QCOMPARE(sentTo(501).size(), 1);
        QVERIFY(sentTo(502).isEmpty());
    }

    // A move between reservations pending from an earlier press is read back, not sent again: found with the new
    // reservation on its tables, it is finished (both reservations updated) in that press.
    void aPendingMoveBetweenReservationsIsReadBackNotSent() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Lỗi máy chủ"})", 500);
        selectOrderWithReservation(Json(501));
        const QList<TableModel> tables{tableNamed(1, QStringLiteral("Bàn 1"))};
        // The first press ends as unknown because the orders listed at this point do not show
        // order 15 with reservation 502.
        QVERIFY(
            settleMovingClock(changes().updateReservationOrder({1}, reservationWith(501), reservationWith(502), tables),
                              *m_clock, SettleWindow().step)
                .value->outcomeUnknown);
        // Starts from the fixture's own order list and changes just the reservation of order 15,
        // so the read-back sees the move as carried out.
        Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        for (Json& order : listed["data"]["user_using"])
            if (order["id"] == 15)
                order["reservation_crm_id"] = 502;
        // Routed after the first press has settled; any earlier, that press would find the move
        // done and leave nothing pending.
        m_fixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(listed.dump()));

        const auto again =
            settleMovingClock(changes().updateReservationOrder({1}, reservationWith(501), reservationWith(502), tables),
                              *m_clock, SettleWindow().step);
        QCOMPARE(*again.value, (UpdateOrderResult{std::nullopt, 15}));
        // Still the single POST of the first press. The second press succeeds although a new POST
        // would have met the 500 route again.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QCOMPARE(selection().state().orderSelect->reservationCrmId, JsonValue(Json(502)));
        QTRY_COMPARE(sentTo(502).size(), 1);
        QTRY_COMPARE(sentTo(501).size(), 1);
    }

    void movingWithoutASelectedOrderIsRefused() {
        const auto moved = settle(changes().updateReservationOrder({1}, reservationWith(501), std::nullopt, {}));
        QCOMPARE(*moved.value, (UpdateOrderResult{S::current().noOrderSelect(), -1}));
        // The count covers every path, so the refusal comes before any network access, including a
        // fetch of the reservation's detail.
        QCOMPARE(m_fixture.backend().requestCount(), 0);
    }
};

// The class has Q_OBJECT in a source file, so its generated moc code is included after the class
// definition it depends on.
ZANTHOR_TEST(OrderChangesTest)
#include "tst_order_changes.moc"
