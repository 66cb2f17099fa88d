/*
 * Drives the reservation dialog in a test window against scripted backend replies, on its own and
 * through the order option dialog, and checks the cards on screen, the returned result and the
 * requests sent. A test sets the replies that differ from the fixture's, opens the dialog, waits
 * for the day to load, then taps cards and presses a button. On its own the dialog runs in a
 * coroutine started by open(); through the option dialog the order comes from the fixture's
 * selection. Loading and closing are asynchronous, so waits come before the checks that depend on
 * them.
 */
#include "order_dialog_fixture.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "core/storages/local_storage.h"
#include "ui/pages/table_order/order_option/order_option_dialog.h"
#include "ui/pages/table_order/reservation_list/reservation_item.h"
#include "ui/pages/table_order/reservation_list/reservation_list.h"
#include "ui/pages/table_order/reservation_list/reservation_section_notifier.h"

#include <QLineEdit>
#include <QToolButton>

using namespace zanthor::test;

namespace {

// Reservation 501 (pending, Bàn 3 and 4) and a phone booking 503 of the sample day.
const QByteArray kWithPhoneBooking =
    "{\"status\":200,\"data\":{\"status\":200,\"data\":[{\"id\":501,\"customer\":{\"id\":77,\"name\":\"Trần Minh "
    "Hà\",\"phone_number\":\"0903123456\"},\"status\":1,\"reservation_date\":\"2026-03-05\",\"start_time\":\"18:30\","
    "\"end_time\":\"20:30\",\"table\":\"Bàn 3, Bàn 4\",\"guest\":6,\"table_id\":[3,4]},{\"id\":503,\"customer\":{"
    "\"id\":78,\"name\":\"Vũ Lan\",\"phone_number\":\"0912555666\"},\"status\":25,\"reservation_date\":\"2026-03-"
    "05\",\"start_time\":\"12:30\",\"end_time\":\"13:30\",\"table\":\"\",\"guest\":2,\"table_id\":[]}]}}";
const QByteArray kEmptyDay = "{\"status\":200,\"data\":{\"status\":200,\"data\":[]}}";

// Builds order 15, the id that the kept payment and its refusal message also use. Its creation day
// matches the date in the sample reply. Without an id the order's reservation stays unset.
OrderModel orderWithReservation(std::optional<qint64> reservationId) {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    order.waiterId = 31;
    order.tableId = QStringLiteral("1");
    order.createdAt = DateTime::local(2026, 3, 5, 11, 20);
    if (reservationId)
        order.reservationCrmId = JsonValue(Json(*reservationId));
    return order;
}

} // namespace

// The reservation list as the dialog of an order: its choice, its sync with the loaded day, its buttons and
// the confirmation that changes the order's reservation.
class ReservationListTest : public QObject {
    Q_OBJECT
private:
    OrderDialogFixture m_fixture;
    QCoro::Task<> m_run;
    bool m_closed = false;
    std::optional<ReservationDialogResult> m_result;
    QList<std::optional<ReservationModel>> m_answersAsked;
    // What the confirm check answers: true lets the dialog close, false or no value keeps it open.
    std::optional<bool> m_answer = true;

    void open(OrderModel order) {
        m_closed = false;
        m_result.reset();
        // The lambda takes what it needs as parameters because a coroutine keeps those in its own
        // frame. Captures would live in the lambda object, which is gone when open() returns while
        // the dialog is still waiting.
        auto run = [](ReservationListTest* test, OrderModel shown) -> QCoro::Task<> {
            auto showing =
                showReservationDialog(test->m_fixture.window->navigator(), std::move(shown),
                                      [test](std::optional<ReservationModel> item, std::optional<ReservationModel>,
                                             QWidget*) -> QCoro::Task<std::optional<bool>> {
                                          // The answer is read when the dialog asks, so a test may
                                          // set m_answer up to the moment it presses confirm.
                                          test->m_answersAsked << item;
                                          co_return test->m_answer;
                                      });
            // The result is stored before m_closed is set, so a test that has seen m_closed can
            // read m_result.
            test->m_result = co_await std::move(showing);
            test->m_closed = true;
        };
        m_run = run(this, std::move(order));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("reservationDialog"));
    }
    QList<QWidget*> cards() const { return m_fixture.visible<QWidget>(QStringLiteral("reservationItem")); }
    // Describes each visible card by its name, with * added when it is selected and # when it is
    // the order's own reservation. Comparing the list checks content, order and marks together.
    QStringList names() const {
        QStringList shown;
        for (QWidget* card : cards())
            shown << card->findChild<QLabel*>(QStringLiteral("reservationItemName"))->text() +
                         (card->property("selected").toBool() ? QStringLiteral("*") : QString()) +
                         (card->property("assigned").toBool() ? QStringLiteral("#") : QString());
        return shown;
    }
    // Cards appear only after the day has loaded, so the tap first waits for its index. The click
    // goes to a fixed point near the card's top left corner.
    void tap(int index) {
        QTRY_VERIFY(cards().size() > index);
        QTest::mouseClick(cards().at(index), Qt::LeftButton, {}, QPoint(20, 10));
    }
    std::optional<ReservationModel> selection() const {
        return m_fixture.window->container().read(reservationSectionProvider)->state().reservationSelect;
    }

private Q_SLOTS:
    // The clock is set before the fixture starts, so what is built there can already see 11:00.
    // The answer and the recorded questions are reset because the tests share this one object.
    void init() {
        m_fixture.clock->set(DateTime::local(2026, 3, 5, 11, 0));
        m_fixture.init();
        m_answersAsked.clear();
        m_answer = true;
    }
    void cleanup() { m_fixture.cleanup(); }

    // The order's reservation is chosen and marked; tapping the chosen card clears it, once more chooses it.
    void theOrdersReservationStartsChosen() {
        m_fixture.backend().routeJson("GET", kReservationsPath, kWithPhoneBooking);
        open(orderWithReservation(501));
        // The reply lists 501 before 503, but the 12:30 start of 503 puts it ahead of 18:30. Later
        // tests that use this reply rely on it: card 0 is 503 and card 1 is 501.
        QTRY_COMPARE(names(), (QStringList{QStringLiteral("Vũ Lan"), QStringLiteral("Trần Minh Hà*#")}));
        // The order carried just the id 501, so a phone number here shows that the choice was
        // filled from the loaded day.
        QCOMPARE(selection()->customer->phoneNumber, QStringLiteral("0903123456"));
        auto* shake = m_fixture.find<ShakeRotateIcon>(QStringLiteral("reservationItemShake"));
        QVERIFY(shake && shake->isRunning());
        m_fixture.window->saveShot(QStringLiteral("dialog_reservation_list_vi"));
        // Clearing the choice leaves the # in place, since that mark follows the order and not the
        // choice.
        tap(1);
        QTRY_COMPARE(names(), (QStringList{QStringLiteral("Vũ Lan"), QStringLiteral("Trần Minh Hà#")}));
        tap(1);
        QTRY_COMPARE(names(), (QStringList{QStringLiteral("Vũ Lan"), QStringLiteral("Trần Minh Hà*#")}));
        m_fixture.click(QStringLiteral("reservationConfirm"));
        QTRY_VERIFY(m_closed);
        QVERIFY(m_result && !m_result->cancel);
        QCOMPARE(m_result->reservation->id, JsonValue(Json(501)));
        QCOMPARE(m_result->initReservation->id, JsonValue(Json(501)));
    }

    void searchAndCancel() {
        m_fixture.backend().routeJson("GET", kReservationsPath, kWithPhoneBooking);
        open(orderWithReservation(501));
        QTRY_COMPARE(cards().size(), 2);
        auto* search = m_fixture.find<QLineEdit>(QStringLiteral("reservationSearch"));
        auto* clear = m_fixture.find<QToolButton>(QStringLiteral("reservationSearchClear"));
        // Blanks alone count as no search: both cards stay and the clear button stays hidden.
        search->setText(QStringLiteral("   "));
        QTRY_COMPARE(cards().size(), 2);
        QVERIFY(!clear->isVisibleTo(m_fixture.window->topDialog()));
        // The blanks are cut off and 0912 is found in 0912555666 but not in 0903123456, so 503 is
        // left alone at index 0.
        search->setText(QStringLiteral(" 0912 "));
        QTRY_COMPARE(names(), QStringList{QStringLiteral("Vũ Lan")});
        QVERIFY(clear->isVisibleTo(m_fixture.window->topDialog()));
        // Choosing 503 first gives cancel something to throw away: the result must still hold 501
        // as both the reservation and the initial one.
        tap(0);
        QTRY_COMPARE(selection()->customer->phoneNumber, QStringLiteral("0912555666"));
        m_fixture.click(QStringLiteral("reservationCancel"));
        QTRY_VERIFY(m_closed);
        QVERIFY(m_result->cancel);
        QCOMPARE(m_result->reservation, m_result->initReservation);
        QCOMPARE(m_result->reservation->id, JsonValue(Json(501)));
    }

    // A clear no and a missing answer both have to count as a refusal; comparing with false alone
    // would let the second through.
    void aConfirmCheckThatRefusesKeepsTheList_data() {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("no") << std::optional<bool>(false);
        QTest::newRow("nothing") << std::optional<bool>();
    }
    void aConfirmCheckThatRefusesKeepsTheList() {
        QFETCH(std::optional<bool>, answer);
        m_answer = answer;
        open(orderWithReservation(std::nullopt));
        tap(0);
        m_fixture.click(QStringLiteral("reservationConfirm"));
        QTRY_COMPARE(m_answersAsked.size(), 1);
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("reservationConfirm"))->isEnabled());
        QVERIFY(!m_closed);
        QCOMPARE(m_fixture.topName(), QStringLiteral("reservationDialog"));
    }

    // A chosen reservation that leaves the day on a reload is dropped, and so is the order's own.
    void aReservationThatLeavesTheDayIsDropped() {
        open(orderWithReservation(501));
        QTRY_COMPARE(cards().size(), 2);
        // Waiting for the customer makes sure the loaded day has reached the choice. Otherwise the
        // reload could start earlier, and the test would not show a loaded choice being dropped.
        QTRY_VERIFY(selection() && selection()->customer);
        m_fixture.backend().routeJson("GET", kReservationsPath, kEmptyDay);
        auto* list = m_fixture.find<ReservationList>(QStringLiteral("reservationList"));
        list->refresh();
        QTRY_COMPARE(m_fixture.text(QStringLiteral("reservationEmpty")), S::current().no_reservations());
        QTRY_VERIFY(!selection());
        QVERIFY(!list->notifier()->state().reservationInit);
        // With nothing shown only Cancel is offered.
        QVERIFY(!m_fixture.find<QAbstractButton>(QStringLiteral("reservationConfirm")));
        QVERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("reservationCancel")));
    }

    void aFailedLoadOffersRetryAndCancel() {
        m_fixture.backend().routeJson("GET", kReservationsPath, R"({"message":"Máy chủ bận"})", 500);
        open(orderWithReservation(std::nullopt));
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("reservationRetry")));
        // The failing route is replaced before the retry, because the retry sends a new request to
        // the same path.
        m_fixture.backend().routeJson("GET", kReservationsPath, kWithPhoneBooking);
        m_fixture.click(QStringLiteral("reservationRetry"));
        QTRY_COMPARE(cards().size(), 2);
    }

    void withoutReservationsNothingIsRequested() {
        // Turns reservations off in the stored login before the dialog opens. The empty text is
        // the same as for a day without reservations, so the request count of zero is what tells
        // the two apart.
        LoginResponse login = *LocalStorage::getDataLogin();
        login.restaurant->reservationStatus = false;
        m_fixture.storeLogin(login);
        open(orderWithReservation(std::nullopt));
        QTRY_COMPARE(m_fixture.text(QStringLiteral("reservationEmpty")), S::current().no_reservations());
        QCOMPARE(m_fixture.backend().requestsTo(kReservationsPath).size(), 0);
    }

    // Through the order option dialog: the same reservation sends nothing; another one is sent and its
    // customer, when the waiter agrees, put on the order, with at most three attempts. Once the guest has paid, the
    // customer is not put on the order: its bill is the one charged, and the refusal is told once.
    void changingTheOrdersReservation_data() {
        // pick is the card index, changes the expected number of writes to the order, and lookups
        // the expected number of customer searches.
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("lookupStatus");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<bool>("paid");
        QTest::newRow("same reservation") << 1 << 200 << 0 << 0 << false;
        QTest::newRow("another one, customer found") << 0 << 200 << 1 << 1 << false;
        // The reservation change is still written once when the customer cannot be fetched: the
        // three attempts repeat the lookup alone.
        QTest::newRow("another one, lookup keeps failing") << 0 << 500 << 1 << 3 << false;
        QTest::newRow("another one, the guest has paid") << 0 << 200 << 1 << 0 << true;
    }
    void changingTheOrdersReservation() {
        QFETCH(int, pick);
        QFETCH(int, lookupStatus);
        QFETCH(int, changes);
        QFETCH(int, lookups);
        QFETCH(bool, paid);
        // The payment belongs to the order used below and has to be kept before the dialogs run.
        // It is reported but not confirmed, and that is already enough to keep the customer off
        // the order.
        if (paid)
            kept_payment::keep(ReportedPaymentModel{.orderId = 15,
                                                    .amount = JsonNumber(qint64(130000)),
                                                    .method = std::nullopt,
                                                    .reportedAt = DateTime::local(2026, 3, 5, 10, 50),
                                                    .chargedTotal = JsonNumber(qint64(130000)),
                                                    .confirmed = false,
                                                    .chargedLines = {}});
        m_fixture.backend().routeJson("GET", kReservationsPath, kWithPhoneBooking);
        m_fixture.backend().routeJson(
            "POST", kFindCustomerPath,
            lookupStatus == 200
                ? QByteArray(
                      R"({"data":{"status":200,"customer":{"id":78,"name":"Vũ Lan","phone_number":"0912555666"}}})")
                : QByteArray(R"({"message":"Máy chủ bận"})"),
            lookupStatus);
        m_fixture.selection->changeOrderSelect(orderWithReservation(501));
        showOrderOptionDialog(m_fixture.window->navigator());
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionReservation")));
        // The order is selected again once the option dialog is up, so the one with reservation
        // 501 is the selected order when the button is pressed.
        m_fixture.selection->changeOrderSelect(orderWithReservation(501));
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionReservation")));
        m_fixture.click(QStringLiteral("orderOptionReservation"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("reservationDialog"));
        QTRY_COMPARE(names().size(), 2);
        QTRY_VERIFY(selection() && selection()->customer);
        // Card 1 is chosen from the start, so tapping it would clear the choice instead of keeping
        // the same reservation.
        if (pick != 1)
            tap(pick);
        m_fixture.click(QStringLiteral("reservationConfirm"));
        if (changes) {
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
            m_fixture.click(QStringLiteral("confirmActionButton"));
            // The first confirmation leads to lookup 1, so the loop presses once less than
            // lookups: twice for 3, not at all for 1 or 0. Waiting for the request count first
            // keeps a press from landing on the dialog of the attempt before.
            for (int attempt = 1; attempt < lookups; ++attempt) {
                QTRY_COMPARE(m_fixture.backend().requestsTo(kFindCustomerPath).size(), attempt);
                QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
                m_fixture.click(QStringLiteral("confirmActionButton"));
            }
            if (lookups == 3) {
                QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
                QVERIFY(m_fixture.text(QStringLiteral("messageDialogMessage"))
                            .startsWith(S::current().error_change_customer_from_reservation(S::current().paymentNow(),
                                                                                            S::current().endow())));
                m_fixture.click(QStringLiteral("messageDialogButton"));
            }
            // The message is closed once and the depth must then return to 1, so a second refusal
            // would leave a dialog open and fail the test.
            if (paid) {
                QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
                QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), paid_order::refusal(15));
                m_fixture.click(QStringLiteral("messageDialogButton"));
            }
        }
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), changes);
        QCOMPARE(m_fixture.backend().requestsTo(kFindCustomerPath).size(), lookups);
        if (changes) {
            const Json body = parseJson(m_fixture.backend().lastRequest(kCreatePath)->body);
            QCOMPARE(body["reservation_crm_id"].get<qint64>(), 503);
        }
    }

    // Another device merged table 3 into the order while its reservation was being chosen: the change is written
    // with the order's tables as the server holds them now, so the merge stays; an order that is no longer this
    // waiter's is not written at all.
    void aReservationChangeKeepsWhatAnotherDeviceChanged_data() {
        QTest::addColumn<bool>("stillListed");
        QTest::newRow("merged meanwhile") << true;
        QTest::newRow("transferred meanwhile") << false;
    }
    void aReservationChangeKeepsWhatAnotherDeviceChanged() {
        QFETCH(bool, stillListed);
        m_fixture.backend().routeJson("GET", kReservationsPath, kWithPhoneBooking);
        m_fixture.backend().routeJson(
            "POST", kFindCustomerPath,
            QByteArray(R"({"data":{"status":200,"customer":{"id":78,"name":"Vũ Lan","phone_number":"0912555666"}}})"));
        m_fixture.selection->changeOrderSelect(orderWithReservation(501));
        showOrderOptionDialog(m_fixture.window->navigator());
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionReservation")));
        m_fixture.selection->changeOrderSelect(orderWithReservation(501));
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionReservation")));
        m_fixture.click(QStringLiteral("orderOptionReservation"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("reservationDialog"));
        QTRY_COMPARE(names().size(), 2);
        QTRY_VERIFY(selection() && selection()->customer);

        // The server's orders change here, after the dialog was opened with the order on table 1
        // alone. The choice is therefore confirmed on a stale copy of the order, which is the case
        // being tested.
        Json orders = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        Json& listed = orders["data"]["user_using"];
        if (stillListed)
            listed[0]["table_id"] = "1,3";
        else
            listed.erase(0);
        m_fixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(orders.dump()));
        tap(0);
        m_fixture.click(QStringLiteral("reservationConfirm"));
        if (stillListed) {
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
            m_fixture.click(QStringLiteral("confirmActionButton"));
            QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
            const Json body = parseJson(m_fixture.backend().lastRequest(kCreatePath)->body);
            // The selected order knew just table 1, so table 3 has to come from the fresh server
            // list. It arrives as the text 1,3 and is sent as the text [1, 3], a JSON string and
            // not an array.
            QCOMPARE(body["table_id"], Json("[1, 3]"));
            QCOMPARE(body["reservation_crm_id"].get<qint64>(), 503);
        } else {
            // The message comes in place of the confirmation. Closing it leads back to the
            // reservation list, which is still open, and no write has been sent.
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
            QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), S::current().noOrderSelect());
            m_fixture.click(QStringLiteral("messageDialogButton"));
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("reservationDialog"));
            QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
        }
    }
};

ZANTHOR_GUI_TEST(ReservationListTest)
#include "tst_reservation_list.moc"
