/*
 * Each test works the create-order dialog in the app window over a fake back end: it taps table
 * chips and reservations, confirms, and checks what the dialog answers and what was posted. open()
 * starts the dialog in a coroutine that fills m_result and then m_closed when the dialog closes,
 * and the tests poll m_closed. Clock, login, routes and proxy address are therefore set before
 * open(), unless a test wants a change to hit a dialog already loaded. The helpers search the top
 * dialog only, so they find chips and cards only while no message or question covers the dialog.
 */
#include "order_dialog_fixture.h"
#include "support/fault_proxy.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "core/storages/local_storage.h"
#include "ui/pages/table_order/create_new_order/create_new_order_dialog.h"
#include "ui/pages/table_order/create_new_order/create_new_order_notifier.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>

using namespace zanthor::test;

namespace {

// One accepted reservation of Bàn 3 at 18:30 on the sample day.
const QByteArray kAcceptedAt1830 = "{\"status\":200,\"data\":{\"status\":200,\"data\":[{\"id\":601,\"customer\":"
                                   "{\"id\":5,\"name\":\"Lý Thu\",\"phone_number\":\"0909000111\"},\"status\":2,"
                                   "\"reservation_date\":\"2026-03-05\",\"start_time\":\"18:30\",\"end_time\":"
                                   "\"20:00\",\"table\":\"Bàn 3\",\"guest\":4,\"table_id\":[3]}]}}";

// Gives a null Json when nothing was sent to that path.
Json lastBody(FakeBackend& backend, const QString& path) {
    const auto request = backend.lastRequest(path);
    return request ? parseJson(request->body) : Json();
}

} // namespace

// Opening a table order: tables, a reservation with its customer, the holding warning and the replies that
// create nothing.
class CreateNewOrderDialogTest : public QObject {
    Q_OBJECT
private:
    OrderDialogFixture m_fixture;
    // The task of the dialog last opened. Its coroutine writes to the two members below through
    // pointers.
    QCoro::Task<> m_run;
    // Kept apart from m_result because a cancelled dialog closes without an order id: closed with
    // an empty result means cancelled, not closed with an empty result means still open.
    bool m_closed = false;
    std::optional<qint64> m_result;

    // Returns once the dialog is on top and its tables have loaded. Both answers are cleared
    // first, so a second open() in one test does not see the first one's.
    void open() {
        m_closed = false;
        m_result.reset();
        // The lambda is gone when open() returns, while its coroutine still waits for the dialog.
        // So it captures nothing and gets all it needs as parameters, which are copied into the
        // coroutine frame.
        auto run = [](Navigator* navigator, bool* closed, std::optional<qint64>* result) -> QCoro::Task<> {
            auto showing = showCreateNewOrderDialog(navigator);
            *result = co_await std::move(showing);
            *closed = true;
        };
        m_run = run(m_fixture.window->navigator(), &m_closed, &m_result);
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));
        // The three free tables of the sample data: Bàn 3, Bàn 4 and Bàn 7.
        QTRY_COMPARE(m_fixture.visible<QPushButton>(QStringLiteral("tableChip")).size(), 3);
    }

    // Null while no visible chip has that label, which tapChip() uses to poll.
    QPushButton* chip(const QString& name) const {
        return m_fixture.visibleLabelled<QPushButton>(QStringLiteral("tableChip"), name);
    }
    void tapChip(const QString& name) {
        // Chips are built anew at each change and show once the event loop has run.
        QPushButton* one = nullptr;
        // The chip is looked up at every try and the one found last is clicked, since a pointer
        // from before a change may belong to a chip already replaced.
        QTRY_VERIFY2((one = chip(name)), qPrintable(name));
        QTest::mouseClick(one, Qt::LeftButton);
    }
    // Names come in the order of the chips in the dialog, not in the order of tapping: Bàn 7 and
    // then Bàn 4 gives Bàn 4, Bàn 7.
    QStringList chosenChips() const {
        QStringList names;
        for (QPushButton* one : m_fixture.visible<QPushButton>(QStringLiteral("tableChip"))) {
            if (one->isChecked())
                names << one->text();
        }
        return names;
    }
    // Taps the card at that position, counted from 0. Tapping the card of the chosen reservation
    // drops it again.
    void tapReservation(int index) {
        QList<QWidget*> cards;
        // Polls until there are more cards than the index, which also makes cards.at(index) valid
        // below.
        QTRY_VERIFY((cards = m_fixture.visible<QWidget>(QStringLiteral("reservationItem"))).size() > index);
        QTest::mouseClick(cards.at(index), Qt::LeftButton, {}, QPoint(20, 10));
    }

private Q_SLOTS:
    void init() {
        // The clock belongs to the fixture object and lives through all tests, so a time set by
        // one of them, such as 18:10, is put back here.
        m_fixture.clock->set(DateTime::local(2026, 3, 5, 11, 0));
        m_fixture.init();
    }
    void cleanup() { m_fixture.cleanup(); }

    // The plain way: two tables, no reservation. The dialog closes with the new order's id and the
    // snack bar reports it.
    void createsTheOrderOnTheChosenTables() {
        open();
        QTRY_COMPARE(m_fixture.visible<QWidget>(QStringLiteral("reservationItem")).size(), 2);
        tapChip(QStringLiteral("Bàn 7"));
        tapChip(QStringLiteral("Bàn 4"));
        QTRY_COMPARE(chosenChips(), (QStringList{QStringLiteral("Bàn 4"), QStringLiteral("Bàn 7")}));
        m_fixture.window->saveShot(QStringLiteral("dialog_create_new_order_vi"));
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::optional<qint64>(17));
        QCOMPARE(m_fixture.snackBar(), S::current().createdNewOrder());
        const Json body = lastBody(m_fixture.backend(), kCreatePath);
        // table_id is sent as a text that holds the list, in the order of tapping: 7 before 4,
        // although the chips show 4 first.
        QCOMPARE(QString::fromStdString(body["table_id"].get<std::string>()), QStringLiteral("[7, 4]"));
        QVERIFY(body["reservation_crm_id"].is_null());
        // The customer lookup belongs to a reservation, so none is sent without one.
        QCOMPARE(m_fixture.backend().requestsTo(kFindCustomerPath).size(), 0);
    }

    // The reservation chooses its free tables; the order is bound to it with the chosen tables and its
    // customer is looked up for the order.
    void aReservationChoosesItsTablesAndItsCustomer() {
        m_fixture.backend().routeJson(
            "POST", kFindCustomerPath,
            R"({"data":{"status":200,"customer":{"id":77,"name":"Hà","phone_number":"0903123456"}}})");
        open();
        // Tapped first to show that a reservation replaces the choice and does not add to it:
        // afterwards Bàn 3 and Bàn 4 are chosen, and Bàn 7 is not.
        tapChip(QStringLiteral("Bàn 7"));
        tapReservation(0);
        QTRY_COMPARE(chosenChips(), (QStringList{QStringLiteral("Bàn 3"), QStringLiteral("Bàn 4")}));
        // Dropping the reservation keeps its tables.
        tapReservation(0);
        // Dropping the reservation leaves the chips as they are, so they cannot tell when the tap
        // has been handled. The notifier's state can.
        QTRY_VERIFY(!m_fixture.window->container().read(createNewOrderDialogProvider)->state().reservationSelect);
        QCOMPARE(chosenChips(), (QStringList{QStringLiteral("Bàn 3"), QStringLiteral("Bàn 4")}));
        // Chosen a third time, because the order is bound only to a reservation that is selected
        // at confirm.
        tapReservation(0);
        QTRY_VERIFY(m_fixture.window->container().read(createNewOrderDialogProvider)->state().reservationSelect);
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::optional<qint64>(17));
        const Json body = lastBody(m_fixture.backend(), kCreatePath);
        // 501 is the id of the first card's reservation. The order carries it together with the
        // tables it chose, and the lookup below goes by phone number.
        QCOMPARE(body["reservation_crm_id"].get<qint64>(), 501);
        QCOMPARE(QString::fromStdString(body["table_id"].get<std::string>()), QStringLiteral("[3, 4]"));
        const Json lookup = lastBody(m_fixture.backend(), kFindCustomerPath);
        QCOMPARE(QString::fromStdString(lookup["phone_number"].get<std::string>()), QStringLiteral("0903123456"));
    }

    // The reservation's customer could not be attached: Enter on the question to try again writes nothing more,
    // and the order made stays chosen.
    void enterOnTheCustomerRetryWritesNothing() {
        // Creating the order still succeeds; only the lookup after it answers 500. So the question
        // comes up when an order already exists.
        m_fixture.backend().routeJson("POST", kFindCustomerPath, R"({"message":"Máy chủ bận"})", 500);
        open();
        tapReservation(0);
        QTRY_VERIFY(m_fixture.window->container().read(createNewOrderDialogProvider)->state().reservationSelect);
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        // The key is sent without a target widget and goes to whatever has the focus, so the
        // question's window must have it first.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_fixture.window->topDialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::optional<qint64>(17));
        // A single lookup means Enter took the answer that does not try again, and the dialog
        // still closes with order 17.
        QCOMPARE(m_fixture.backend().requestsTo(kFindCustomerPath).size(), 1);
    }

    // A refusal shows the back end's own text. A reply of 200 without an order id brings no text,
    // so the dialog shows one of its own.
    void failuresKeepTheDialogAndItsChoice_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << QByteArray(R"({"message":"Bàn đang được sử dụng"})") << 400
                                 << QStringLiteral("Bàn đang được sử dụng");
        QTest::newRow("no order id, no text") << QByteArray(R"({"status":200})") << 200 << createWithoutOrderIdText();
    }
    void failuresKeepTheDialogAndItsChoice() {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_fixture.backend().routeJson("POST", kCreatePath, reply, status);
        open();
        tapChip(QStringLiteral("Bàn 3"));
        // Counted after open(), so the loads that filled the dialog do not pass for the reload
        // checked below.
        const qsizetype ordersLoads = m_fixture.backend().requestsTo(kOrdersPath).size();
        // The orders reload answers late, so the state while it runs can be seen.
        m_fixture.backend().route(
            "GET", kOrdersPath,
            FakeReply{.body = fixture(QStringLiteral("restaurant/list_table_using.json")), .delayMs = 300});
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), message);
        // The message lies over the dialog and does not end it.
        QVERIFY(!m_closed);
        m_fixture.click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));
        // find() looks in the top dialog, so the button can be fetched only after the message has
        // gone.
        auto* confirm = m_fixture.find<QAbstractButton>(QStringLiteral("createNewOrderConfirm"));
        // A refusal made no order, so confirm must be enabled as soon as the message is closed. A
        // 200 without an id leaves open whether an order exists, so there the test waits for a
        // fresh read of the orders and then for the button.
        if (QByteArray(QTest::currentDataTag()) == "no order id, no text") {
            // No blind retry: the orders are loaded again first.
            QTRY_VERIFY(m_fixture.backend().requestsTo(kOrdersPath).size() > ordersLoads);
            QTRY_VERIFY(confirm->isEnabled());
        } else {
            QVERIFY(confirm->isEnabled());
        }
        QTRY_COMPARE(chosenChips(), QStringList{QStringLiteral("Bàn 3")});
    }

    // One tap whose reply is lost: the orders read back show the new order, the dialog answers it as created
    // and nothing is sent again.
    void aLostReplyIsSettledByReadingTheOrdersBack() {
        // Links the two routes: once the create request has arrived, the orders list contains the
        // new order. Both handlers share ownership of the flag, since they stay with the back end
        // after this function has ended.
        auto created = std::make_shared<bool>(false);
        m_fixture.backend().route("POST", kCreatePath, [created](const RecordedRequest&) {
            *created = true;
            return FakeReply::json(R"({"status":200,"message":"Thành công","order_id":17})");
        });
        const Json listed = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        m_fixture.backend().route("GET", kOrdersPath, [created, listed](const RecordedRequest&) {
            Json reply = listed;
            // The first free table leaves the list and an order with id 17 on table 3 joins those
            // in use. This is what the dialog has to recognise as its own order.
            if (*created) {
                reply["data"]["not_use"].erase(0);
                reply["data"]["user_using"].push_back({{"id", 17},
                                                       {"name", "Bàn 3"},
                                                       {"misc", "{}"},
                                                       {"is_restore", 0},
                                                       {"waiter_id", 31},
                                                       {"qr_o2_o", Json::array()},
                                                       {"order_code", "HK-0017"},
                                                       {"table_id", "3"}});
            }
            return FakeReply::json(QByteArray::fromStdString(reply.dump()));
        });
        FaultProxy proxy(m_fixture.backend().port());
        proxy.inject(Fault::lostReply, FaultScope::everyRequest, kCreatePath);
        // Sends the app's requests through the proxy. The create request still reaches the back
        // end; only its reply is dropped on the way back.
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        open();
        tapChip(QStringLiteral("Bàn 3"));
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::optional<qint64>(17));
        QCOMPARE(m_fixture.snackBar(), S::current().createdNewOrder());
        QCOMPARE(proxy.faulted().size(), 1);
        // One request arrived and its reply was dropped, so the 17 above can only come from
        // reading the orders.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
    }

    // A lost reply that no read can settle: the tables' confirm offers to check again, and pressing it sends
    // nothing again; other tables offer to create.
    void anUnsettledOrderIsCheckedAgainNotSent() {
        FaultProxy proxy(m_fixture.backend().port());
        proxy.inject(Fault::lostReply, FaultScope::everyRequest, kCreatePath);
        m_fixture.loginContext.serverAddress = proxy.baseUrl();
        open();
        // The tables are read; from now on every read of the orders fails.
        proxy.addScript(
            {.fault = Fault::reset, .times = -1, .methods = FaultMethods::reads, .pathPrefix = kOrdersPath.toUtf8()});
        // The dialog stays open through both rounds, so the pointer stays good. Its first label is
        // kept for the comparison at the end.
        auto* confirm = m_fixture.find<QAbstractButton>(QStringLiteral("createNewOrderConfirm"));
        const QString createText = confirm->text();
        // The first press sends the order and loses the reply. The second finds the same table
        // still unsettled and must only check.
        for (int press = 1; press <= 2; ++press) {
            tapChip(QStringLiteral("Bàn 3"));
            if (press == 2)
                QTRY_COMPARE(confirm->text(), S::current().check_again());
            m_fixture.click(QStringLiteral("createNewOrderConfirm"));
            // Still unknown: the question with "Check again" and the waiter's answer, closed here.
            while (m_fixture.topName() != QStringLiteral("pendingChangeDialog")) {
                // The clock stands still by itself, so a wait inside the app ends only when the
                // test advances it. How many waits come before the question is left open, so each
                // turn goes on as soon as there is either a wait or the question.
                QTRY_VERIFY(m_fixture.clock->hasWaits() ||
                            m_fixture.topName() == QStringLiteral("pendingChangeDialog"));
                if (m_fixture.clock->hasWaits())
                    m_fixture.clock->advance(3'000'000);
            }
            QVERIFY(m_fixture.text(QStringLiteral("pendingChangeText")).startsWith(S::current().createNewOrder()));
            m_fixture.click(QStringLiteral("pendingChangeClose"));
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));
            QTRY_COMPARE(confirm->text(), S::current().check_again());
            // Holds after both rounds: the second press adds no create request.
            QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
            // A second tap on a chosen chip takes it off again, so the next round, and Bàn 4 after
            // the loop, start with no table chosen.
            tapChip(QStringLiteral("Bàn 3"));
        }
        tapChip(QStringLiteral("Bàn 4"));
        // The label depends on the chosen tables: nothing is unsettled for Bàn 4, so confirm
        // offers to create again.
        QTRY_COMPARE(confirm->text(), createText);
        QVERIFY(!m_closed);
    }

    void cancelAndEscapeWaitForTheRequest() {
        // The delay keeps the request running while Cancel and Escape are tried. The id 77 differs
        // from the 17 of the other tests, so the answer can be traced to this reply.
        m_fixture.backend().route("POST", kCreatePath,
                                  FakeReply{.body = R"({"status":200,"order_id":77})", .delayMs = 400});
        open();
        tapChip(QStringLiteral("Bàn 3"));
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        // Both attempts to close must come after the request has reached the back end.
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QVERIFY(!m_fixture.find(QStringLiteral("createNewOrderCancel"))->isEnabled());
        m_fixture.click(QStringLiteral("createNewOrderCancel"));
        QTest::keyClick(m_fixture.window->topDialog(), Qt::Key_Escape);
        // Runs what the click and the key may have queued, so a dialog that did close would be
        // noticed by the next check.
        QCoreApplication::processEvents();
        QVERIFY(!m_closed);
        // The order the request created is the one the dialog answers.
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::optional<qint64>(77));
    }

    // Cancelling ends the dialog with no id, even with a table chosen, and nothing is sent.
    void cancelClosesWithNothing() {
        open();
        tapChip(QStringLiteral("Bàn 3"));
        m_fixture.click(QStringLiteral("createNewOrderCancel"));
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_result, std::nullopt);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
    }

    // Confirm without a table is stopped before any request and explained in a message over the
    // dialog.
    void noTableChosenSendsNothing() {
        open();
        m_fixture.click(QStringLiteral("createNewOrderConfirm"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), S::current().notTableSelected());
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
    }

    // A table held by an accepted reservation within half an hour warns until the waiter ticks "ignore".
    void theHoldingWarningComesBackUntilIgnored() {
        // 18:10 is 20 minutes before the reservation of Bàn 3 at 18:30, so inside the half hour.
        m_fixture.clock->set(DateTime::local(2026, 3, 5, 18, 10));
        m_fixture.backend().routeJson("GET", kReservationsPath, kAcceptedAt1830);
        open();
        QTRY_COMPARE(m_fixture.visible<QWidget>(QStringLiteral("reservationItem")).size(), 1);
        tapChip(QStringLiteral("Bàn 3"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("holdingWarningText")),
                 S::current().noti_has_reservation(QStringLiteral("1")));
        m_fixture.window->saveShot(QStringLiteral("dialog_create_new_order_holding_warning"));
        m_fixture.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));

        // Bàn 7 has no reservation of its own, but Bàn 3 is still chosen, so changing the choice
        // warns again. Closing the first warning without the tick did not silence it.
        tapChip(QStringLiteral("Bàn 7"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        m_fixture.click(QStringLiteral("holdingWarningIgnore"));
        QTRY_VERIFY(m_fixture.find<QCheckBox>(QStringLiteral("holdingWarningIgnore"))->isChecked());
        m_fixture.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));

        tapChip(QStringLiteral("Bàn 4"));
        // All three tables are chosen: neither warning took a table back. Once the chips show the
        // change, the top dialog must still be the order dialog and not another warning.
        QTRY_COMPARE(chosenChips().size(), 3);
        QCOMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));
    }

    // Without reservations there is no reservation section, no request for them and never a warning.
    void withoutReservationsOnlyTablesAreShown() {
        // Same time and same reservation as in the warning test, so the setting switched off in
        // the login is what keeps the warning away.
        m_fixture.clock->set(DateTime::local(2026, 3, 5, 18, 10));
        LoginResponse login = *LocalStorage::getDataLogin();
        login.restaurant->reservationStatus = false;
        // Stored before open(), so the dialog is built with the setting already off.
        m_fixture.storeLogin(login);
        m_fixture.backend().routeJson("GET", kReservationsPath, kAcceptedAt1830);
        open();
        QVERIFY(!m_fixture.find<QWidget>(QStringLiteral("reservationSection")));
        tapChip(QStringLiteral("Bàn 3"));
        QTRY_COMPARE(chosenChips(), QStringList{QStringLiteral("Bàn 3")});
        QCOMPARE(m_fixture.topName(), QStringLiteral("createNewOrderDialog"));
        QCOMPARE(m_fixture.backend().requestsTo(kReservationsPath).size(), 0);
    }

    void screenshotInEnglish() {
        // init() has already built the window in Vietnamese, and the language is fixed when the
        // window is built. So the fixture is taken down and set up anew; the cleanup() after the
        // test then clears this second one.
        m_fixture.cleanup();
        m_fixture.init(QStringLiteral("en"));
        open();
        QTRY_COMPARE(m_fixture.visible<QWidget>(QStringLiteral("reservationItem")).size(), 2);
        tapReservation(0);
        QTRY_COMPARE(chosenChips().size(), 2);
        m_fixture.window->saveShot(QStringLiteral("dialog_create_new_order_en"));
    }
};

ZANTHOR_GUI_TEST(CreateNewOrderDialogTest)
#include "tst_create_new_order_dialog.moc"
