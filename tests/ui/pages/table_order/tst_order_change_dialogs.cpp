/*
 * Drives the order option, transfer and update dialogs in a real window against a fake back end,
 * and checks the requests they send, the texts they show and which order is selected afterwards. A
 * test usually scripts the reply to an order request, opens a dialog through one of the open
 * helpers, clicks by object name, waits with the QTRY macros and then reads the last request body.
 * The fixture holds the window, the clock, the back end and the order selection, and is set up and
 * torn down around each test. Replies have to be routed before the step that makes the request,
 * and an order has to be selected before the transfer or update dialog opens. The transfer and
 * update dialogs run as coroutines that report their end through two members of the test class.
 */
#include "order_dialog_fixture.h"
#include "support/shown_text.h"
#include "support/test_constants.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "base/records/json.h"
#include "core/changes/kept_payment.h"
#include "core/changes/paid_order.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/table_order/order_option/order_option_dialog.h"
#include "ui/pages/table_order/transfer_order/transfer_order_dialog.h"
#include "ui/pages/table_order/update_order/update_order_dialog.h"
#include "ui/session/order_changes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace zanthor::test;

namespace {

// Gives an empty Json when nothing was sent to the path. That holds no fields to read, so callers
// first wait for the request to be counted or for the dialog to close.
Json lastOrderBody(FakeBackend& backend, const QString& path) {
    const auto request = backend.lastRequest(path);
    return request ? parseJson(request->body) : Json();
}

// The defaults match the first order in the list_table_using.json fixture, id 15 with table "Bàn
// 1", and waiter 31 is the one the transfer dialog shows as Lan. Tests count on that match when
// the orders load and the dialog looks up the current one.
OrderModel sampleOrder(qint64 id = 15, const QString& name = QStringLiteral("Bàn 1"), qint64 waiter = 31) {
    OrderModel order;
    order.id = id;
    order.name = name;
    order.waiterId = waiter;
    order.createdAt = DateTime::local(2026, 3, 5, 11, 20);
    return order;
}

} // namespace

// The order option dialog and the dialogs it opens on the current order: update its tables, transfer it,
// cancel it.
class OrderChangeDialogsTest : public QObject {
    Q_OBJECT
private:
    // One fixture serves the whole class: init() and cleanup() renew its contents around each
    // test, and a test that needs another language does the same again in its body.
    OrderDialogFixture m_fixture;
    // Keeps the task of the transfer or update dialog opened last. Opening another one overwrites
    // it, so a test waits for m_closed before it opens a second dialog.
    QCoro::Task<> m_run;
    // Set by the coroutine once the awaited dialog has returned, so it tells a finished dialog
    // from one that is merely covered by a confirmation or an error.
    bool m_closed = false;
    // What the update dialog returned. It is empty both before the dialog ends and when the dialog
    // names no order, so it says something only once m_closed is true.
    std::optional<qint64> m_result;

    QPushButton* chip(const QString& name) const {
        return m_fixture.visibleLabelled<QPushButton>(QStringLiteral("tableChip"), name);
    }
    // Toggles the chip with a real mouse click: a ticked table becomes unticked and the other way
    // round. The wait comes first because chips appear only after the tables have loaded; if the
    // chip never shows, the helper ends before it would click a null pointer.
    void tapChip(const QString& name) {
        QPushButton* one = nullptr;
        QTRY_VERIFY((one = chip(name)));
        QTest::mouseClick(one, Qt::LeftButton);
    }
    // The texts of the ticked chips in the order the fixture finds them. An empty list means
    // either that nothing is ticked or that no chip is visible yet.
    QStringList chosenChips() const {
        QStringList names;
        for (QPushButton* one : m_fixture.visible<QPushButton>(QStringLiteral("tableChip"))) {
            if (one->isChecked())
                names << one->text();
        }
        return names;
    }
    // Returns only once the picker exists, so a test that then finds a button missing is not
    // merely looking too early. The dialog's task is not kept: tests see it close through
    // topName() or the navigator's depth.
    void openOptions() {
        showOrderOptionDialog(m_fixture.window->navigator());
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));
        QTRY_VERIFY(m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders")));
    }
    // "Huỷ đơn bàn" on the sample order from its options, confirmed.
    void cancelSampleOrder() {
        // The order is selected after the dialog has opened because loading the orders selects the
        // current order anew from the back end's list. The helper stops right after the confirming
        // click, and the caller waits for whatever dialog follows.
        openOptions();
        m_fixture.selection->changeOrderSelect(sampleOrder());
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionCancelOrder")));
        m_fixture.click(QStringLiteral("orderOptionCancelOrder"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        m_fixture.click(QStringLiteral("confirmActionButton"));
    }
    // Needs a selected order with a table the dialog can tick, because it waits for at least one
    // chosen chip before it returns. From then on the dialog is filled and can be clicked.
    void openTransfer() {
        m_closed = false;
        // The lambda captures nothing and takes its pointers as parameters: parameters are copied
        // into the coroutine's frame, while captures would live in the closure, which is gone when
        // this helper returns and the dialog is still open. The flag is a member for the same
        // reason.
        auto run = [](Navigator* navigator, bool* closed) -> QCoro::Task<> {
            auto showing = showTransferOrderDialog(navigator);
            co_await std::move(showing);
            *closed = true;
        };
        m_run = run(m_fixture.window->navigator(), &m_closed);
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("transferOrderDialog"));
        QTRY_VERIFY(m_fixture.selection->state().orderSelect && !chosenChips().isEmpty());
    }
    // Clears the outcome of an earlier dialog first, so that neither m_closed nor m_result can be
    // left over from it. The summary label is the sign that the content has been built.
    void openUpdate() {
        m_closed = false;
        m_result.reset();
        // The result is stored before the flag is raised, so a test that has seen m_closed can
        // read m_result at once.
        auto run = [](Navigator* navigator, bool* closed, std::optional<qint64>* result) -> QCoro::Task<> {
            auto showing = showUpdateOrderDialog(navigator);
            *result = co_await std::move(showing);
            *closed = true;
        };
        m_run = run(m_fixture.window->navigator(), &m_closed, &m_result);
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("updateOrderDialog"));
        QTRY_VERIFY(m_fixture.find<QLabel>(QStringLiteral("updateOrderSummary")));
    }
    // Where each visible chip stands in the dialog, by its table.
    QMap<QString, QRect> chipPlaces() const {
        // Positions are taken relative to the dialog, not to the chip's parent or the screen, so a
        // shift of any container in between shows up while a move of the window does not. Chips
        // with the same text would share one entry.
        QMap<QString, QRect> places;
        QDialog* dialog = m_fixture.window->topDialog();
        for (QPushButton* one : m_fixture.visible<QPushButton>(QStringLiteral("tableChip")))
            places.insert(one->text(), QRect(one->mapTo(dialog, QPoint(0, 0)), one->size()));
        return places;
    }
    // A ticked waiter carries a "*" after the name, so one comparison covers both who is listed
    // and who is chosen: "Minh" is offered only, "Minh*" is chosen.
    QStringList waiters() const {
        QStringList names;
        for (QRadioButton* one : m_fixture.visible<QRadioButton>(QStringLiteral("transferOrderWaiter")))
            names << one->text() + (one->isChecked() ? QStringLiteral("*") : QString());
        return names;
    }
    QRadioButton* waiter(const QString& name) const {
        return m_fixture.visibleLabelled<QRadioButton>(QStringLiteral("transferOrderWaiter"), name);
    }
    // Clicks 6 pixels from the left edge at half height, on the round indicator. A radio button
    // reacts only on its indicator and label, so the centre of one stretched wider than its label
    // could miss.
    void chooseWaiter(const QString& name) {
        QRadioButton* one = nullptr;
        QTRY_VERIFY2((one = waiter(name)), qPrintable(name));
        QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(6, one->height() / 2));
    }

private Q_SLOTS:
    void init() {
        // Noon, 40 minutes after the sample order's creation at 11:20. The clock is set before the
        // window is built, so everything made in init() already sees this time.
        m_fixture.clock->set(DateTime::local(2026, 3, 5, 12, 0));
        m_fixture.init();
        // Most tests start with the sample order as the current one; those that need none, or
        // another one, change the selection again before they open a dialog.
        m_fixture.selection->changeOrderSelect(sampleOrder());
    }
    void cleanup() { m_fixture.cleanup(); }

    void theDropDownAndUncheckChangeTheCurrentOrder() {
        m_fixture.selection->changeOrderSelect(std::nullopt);
        openOptions();
        auto* orders = m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"));
        QCOMPARE(orders->count(), 2);
        // With no current order the picker shows none of its entries, not the first by default,
        // which would look like a selection that does not exist.
        QCOMPARE(orders->currentIndex(), -1);
        QVERIFY(m_fixture.find<QLabel>(QStringLiteral("orderOptionNoCurrent")));
        orders->setCurrentIndex(1);
        // setCurrentIndex() from code emits currentIndexChanged but not activated, which Qt keeps
        // for a choice made by the user. The signal is emitted by hand to stand for that choice;
        // index 1 is the order with id 16.
        Q_EMIT orders->activated(1);
        QTRY_COMPARE(m_fixture.selection->getOrderSelect()->id, 16);
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionUncheck")));
        m_fixture.window->saveShot(QStringLiteral("dialog_order_option_vi"));
        m_fixture.click(QStringLiteral("orderOptionUncheck"));
        QTRY_VERIFY(!m_fixture.selection->getOrderSelect());
        // Unchecking clears the selection but leaves the options open, so another order can be
        // picked straight away.
        QCOMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));
        QTRY_VERIFY(m_fixture.find<QLabel>(QStringLiteral("orderOptionNoCurrent")));
    }

    // The list of the waiter's orders opens clear of its title and of the dialog's, with several orders in view.
    void theOrderListShowsItsTitleAndSeveralOrders_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << QStringLiteral("vi");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void theOrderListShowsItsTitleAndSeveralOrders() {
        QFETCH(QString, language);
        // init() has already built a window in the default language, so it is taken down and built
        // again in the row's language. This also renews the selection, which is why the current
        // order is set again below.
        m_fixture.cleanup();
        m_fixture.init(language);
        Json tables = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        Json& orders = tables["data"]["user_using"];
        // Adds four copies of the first listed order under new ids and names: 17 becomes "Bàn 3"
        // and 20 becomes "Bàn 6". With the two in the fixture the picker holds six.
        for (int id = 17; id <= 20; ++id) {
            Json order = orders[0];
            order["id"] = id;
            order["name"] = "Bàn " + std::to_string(id - 14);
            orders.push_back(order);
        }
        // Routed before the options open, since opening them is what loads the orders.
        m_fixture.backend().route("GET", kOrdersPath, FakeReply::json(QByteArray::fromStdString(tables.dump())));
        // The current order is the last one listed.
        m_fixture.selection->changeOrderSelect(sampleOrder(20, QStringLiteral("Bàn 6")));
        openOptions();
        auto* picker = m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"));
        QTRY_COMPARE(picker->count(), 6);
        QTRY_COMPARE(picker->currentText(), QStringLiteral("Bàn 6"));
        picker->showPopup();
        // The popup list is a top-level window of its own, so its place can be compared with the
        // titles in the dialog only in screen coordinates.
        QWidget* list = picker->view()->window();
        QTRY_VERIFY(list->isVisible());
        m_fixture.window->saveShot(QStringLiteral("dialog_order_picker_") + language);
        const auto onScreen = [](const QWidget* widget) {
            return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        };
        for (const char* title : {"orderOptionTitle", "orderOptionOrdersTitle"}) {
            const QWidget* shown = m_fixture.find(QString::fromLatin1(title));
            QVERIFY2(shown && shown->isVisible(), title);
            QVERIFY2(!onScreen(list).intersects(onScreen(shown)), title);
        }
        // The rows whose whole height is in view.
        int rows = 0;
        // visualRect() answers in the viewport's coordinates, so the viewport's own rect is the
        // frame to compare with. Both edges are tested, because a row cut off at the top or bottom
        // would still intersect the view.
        const QRect inView = picker->view()->viewport()->rect();
        for (int row = 0; row < picker->count(); ++row) {
            const QRect shown = picker->view()->visualRect(picker->model()->index(row, 0));
            rows += shown.isValid() && shown.top() >= inView.top() && shown.bottom() <= inView.bottom() ? 1 : 0;
        }
        QVERIFY2(rows >= 3, qPrintable(QString::number(rows)));
        picker->hidePopup();
    }

    // The list of the waiter's open orders shows each of them whole, the newest (listed last) among them, whether an
    // order is current or none.
    void theOrderListShowsEveryOrderItHolds_data() {
        QTest::addColumn<int>("orders");
        QTest::addColumn<bool>("current");
        // Each count gives two rows, eight in all. The first order gets id 15 in the test, so
        // selecting sampleOrder() makes exactly that one current.
        for (const int orders : {1, 2, 5, 8}) {
            QTest::addRow("%d open, none current", orders) << orders << false;
            QTest::addRow("%d open, the first current", orders) << orders << true;
        }
    }
    void theOrderListShowsEveryOrderItHolds() {
        QFETCH(int, orders);
        QFETCH(bool, current);
        Json tables = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        Json& listed = tables["data"]["user_using"];
        // The copy is taken before the list is emptied: listed refers into tables, so the first
        // order would be lost with the rest.
        const Json first = listed[0];
        listed = Json::array();
        // Ids run from 15 and names from "Bàn 1", so with 8 orders the last is id 22, "Bàn 8".
        for (int index = 0; index < orders; ++index) {
            Json order = first;
            order["id"] = 15 + index;
            order["name"] = "Bàn " + std::to_string(index + 1);
            listed.push_back(order);
        }
        m_fixture.backend().route("GET", kOrdersPath, FakeReply::json(QByteArray::fromStdString(tables.dump())));
        m_fixture.selection->changeOrderSelect(current ? std::optional(sampleOrder()) : std::nullopt);
        openOptions();
        auto* picker = m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"));
        QTRY_COMPARE(picker->count(), orders);
        picker->showPopup();
        QTRY_VERIFY(picker->view()->window()->isVisible());
        // The rows whose whole height is in view, once the list has opened.
        const auto wholeRows = [picker] {
            const QRect inView = picker->view()->viewport()->rect();
            QStringList shown;
            for (int row = 0; row < picker->count(); ++row) {
                const QRect place = picker->view()->visualRect(picker->model()->index(row, 0));
                if (place.isValid() && place.top() >= inView.top() && place.bottom() <= inView.bottom())
                    shown << picker->itemText(row);
            }
            return shown;
        };
        // Retried because the list may still be growing or scrolling just after it becomes
        // visible. The count has to equal the number of orders, so a single clipped row fails the
        // test.
        QTRY_COMPARE(wholeRows().size(), orders);
        QVERIFY(wholeRows().contains(QStringLiteral("Bàn %1").arg(orders)));
        m_fixture.window->saveShot(
            QStringLiteral("dialog_order_picker_%1%2").arg(orders).arg(current ? "_current" : ""));
        picker->hidePopup();
        // Waits for the popup window to go, so that it is not still open when the fixture is taken
        // down.
        QTRY_VERIFY(!picker->view()->window()->isVisible());
    }

    // The picker is made anew at each load of the orders: made there, a picker is a list from its construction on, so
    // that a list built before the picker is first shown (as some desktops do) has a list's rows and no menu's
    // scrollers over them, which hid a row.
    void aPickerMadeInTheOptionsIsAListFromTheStart() {
        openOptions();
        auto* picker = m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"));
        // Shares the picker's parent, so it gets the styling that applies at that place in the
        // dialog, but it is never shown and the hint is therefore the one in force from
        // construction.
        auto* made = new QComboBox(picker->parentWidget());
        QStyleOptionComboBox option;
        option.initFrom(made);
        // SH_ComboBox_Popup is nonzero when the style opens a combo box as a menu laid over it,
        // and 0 when it opens a plain drop-down list.
        QCOMPARE(made->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, made), 0);
        delete made;
    }

    // The options take the height of what they hold once the orders have loaded: nothing to scroll.
    void theOptionsShowWithoutScrolling() {
        openOptions();
        auto* scroll = m_fixture.window->topDialog()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // Two conditions are needed: the viewport is at least as tall as the content wants to be,
        // and the scroll bar has really gone. Both are retried, as the dialog resizes only after
        // the orders have loaded.
        QTRY_VERIFY(scroll->viewport()->height() >= scroll->widget()->sizeHint().height());
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // Cancelling sends the order without tables; the reservation note shows only for an order with one.
    void cancelTheCurrentOrder_data() {
        QTest::addColumn<bool>("withReservation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("cancelled") << false << QByteArray(R"({"status":200,"order_id":15})") << 200;
        QTest::newRow("with reservation") << true << QByteArray(R"({"status":200,"order_id":15})") << 200;
        QTest::newRow("refused") << false << QByteArray(R"({"message":"Đơn đang thanh toán"})") << 423;
    }
    void cancelTheCurrentOrder() {
        QFETCH(bool, withReservation);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        OrderModel order = sampleOrder();
        // Only the presence of a reservation id matters here; the question is expected to carry
        // the extra note for any order that has one.
        if (withReservation)
            order.reservationCrmId = JsonValue(Json(501));
        // A held reply, so the state while the request runs can be seen.
        m_fixture.backend().route("POST", kCreatePath, FakeReply{.status = status, .body = reply, .held = true});
        openOptions();
        // After the orders reload, which re-selects the order as the back end lists it.
        m_fixture.selection->changeOrderSelect(order);
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionCancelOrder")));
        m_fixture.click(QStringLiteral("orderOptionCancelOrder"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        const QString question = m_fixture.text(QStringLiteral("confirmActionMessage"));
        // Compares against the flag, so the one line checks both that the note shows with a
        // reservation and that it is absent without one.
        QCOMPARE(question.contains(S::current().noti_delete_order_with_reservation()), withReservation);
        QVERIFY(question.startsWith(S::current().messageCancelOrder()));
        m_fixture.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));
        // While the reply is held the options stay open with the button disabled, so a second
        // press cannot send the cancellation twice.
        QTRY_VERIFY(!m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionCancelOrder"))->isEnabled());
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        const Json body = lastOrderBody(m_fixture.backend(), kCreatePath);
        // table_id is sent as a string that contains a JSON array, not as an array, so no tables
        // reads as the two characters "[]".
        QCOMPARE(QString::fromStdString(body["table_id"].get<std::string>()), QStringLiteral("[]"));
        QCOMPARE(body["order_id"].get<qint64>(), 15);
        m_fixture.backend().releaseHeldReplies();
        // The refused row ends here: an error shows and the order stays selected. The rows below
        // it succeed, which closes the options as well and leaves the navigator at depth 1.
        if (status != 200) {
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("errorDialog"));
            QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
            return;
        }
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QVERIFY(!m_fixture.selection->getOrderSelect());
        QCOMPARE(m_fixture.snackBar(), S::current().cancelOrderSuccess());
    }

    // The guest paid: the cancellation is declined before anything is sent, as a notice that names the payment,
    // without the error's title and its ticket button; the order stays selected.
    void aPaidOrderDeclinesTheCancellationWithANotice() {
        const ReportedPaymentModel payment{
            .orderId = 15, .amount = JsonNumber(qint64(195400)), .reportedAt = DateTime::local(2026, 3, 5, 11, 5)};
        // Kept before the button is pressed: the recorded payment for order 15 is what makes the
        // cancellation decline.
        kept_payment::keep(payment);
        cancelSampleOrder();
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        // The dialog has to show the refusal word for word. Had the refusal been empty, the
        // expected text would be empty too and would not match a message that names the payment,
        // as the next check demands.
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), paid_order::refusal(15).value_or(QString()));
        QVERIFY(m_fixture.text(QStringLiteral("messageDialogMessage")).contains(paid_order::paymentText(payment)));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogTitle")), S::current().notification());
        QVERIFY(!m_fixture.window->topDialog()->findChild<QWidget*>(QStringLiteral("errorTicketButton")));
        // No order request went out at all, so the decision was made from the recorded payment and
        // not from a reply of the back end.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
        m_fixture.window->topDialog()->reject();
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));
        QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
    }

    // A cancellation whose reply was lost, found carried out after the guest paid: the payment stays recorded and the
    // cashier is told of it before the options close.
    void aCancellationFoundAfterThePaymentTellsOfIt() {
        // A 500 does not tell whether the change was carried out, so the attempt ends with an
        // unknown outcome, not with a refusal. The route stays in place for the whole test.
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Lỗi máy chủ"})", 500);
        const std::shared_ptr<OrderChanges> changes = m_fixture.window->container().read(orderChangesProvider);
        m_fixture.selection->changeOrderSelect(sampleOrder());
        // This first attempt goes straight to the window's OrderChanges, with an empty table list
        // for a cancellation. The clock is moved in steps of the settle window, so the waits
        // between its read-backs take no real time.
        const auto cancelled = settleMovingClock(changes->updateOrder({}, true), *m_fixture.clock, SettleWindow().step);
        QVERIFY(cancelled.value && cancelled.value->outcomeUnknown);
        // The guest pays meanwhile; then the back end lists the order without its table.
        const ReportedPaymentModel payment{
            .orderId = 15, .amount = JsonNumber(qint64(195400)), .reportedAt = DateTime::local(2026, 3, 5, 11, 5)};
        // Has to come after the first attempt: with the payment already recorded, the cancellation
        // would be declined before sending, as in the test above.
        kept_payment::keep(payment);
        Json orders = parseJson(fixture(QStringLiteral("restaurant/list_table_using.json")));
        // An empty table_id on order 15 is how the back end shows the cancellation as done. The
        // second press reads this list and finds the earlier attempt carried out.
        for (Json& order : orders["data"]["user_using"])
            if (order["id"].get<qint64>() == 15)
                order["table_id"] = "";
        m_fixture.backend().route("GET", kOrdersPath, FakeReply::json(QByteArray::fromStdString(orders.dump())));

        cancelSampleOrder();
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")),
                 S::current().paidOrderCancelledKept(paid_order::paymentText(payment)));
        m_fixture.window->topDialog()->reject();
        QTRY_COMPARE(m_fixture.window->navigator()->depth(), 1);
        QVERIFY(!m_fixture.selection->getOrderSelect());
        // Still the one request from the first attempt: the second press settled that one by
        // reading back and sent nothing new.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QCOMPARE(kept_payment::find(15), std::optional(payment));
    }

    // A cancellation the back end refuses leaves the order open: still selected and still offered in the picker,
    // also once the dialog is opened again.
    void aRefusedCancellationKeepsTheOrderInThePicker() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"status":400,"message":"Chưa chọn bàn"})", 400);
        openOptions();
        m_fixture.selection->changeOrderSelect(sampleOrder());
        // Looks the picker up at each call instead of keeping a pointer, because a reload of the
        // orders replaces the widget. While there is no picker the list is empty, which makes a
        // retried comparison wait.
        const auto offered = [this] {
            QStringList names;
            if (auto* orders = m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"))) {
                for (int i = 0; i < orders->count(); ++i)
                    names << orders->itemText(i);
            }
            return names;
        };
        QTRY_COMPARE(offered(), (QStringList{QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2")}));
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionCancelOrder")));
        m_fixture.click(QStringLiteral("orderOptionCancelOrder"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        m_fixture.click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("errorDialog"));
        QVERIFY(m_fixture.window->inDialog<QLabel>(QStringLiteral("errorDialogMessage"))
                    ->text()
                    .contains(QStringLiteral("Chưa chọn bàn")));
        m_fixture.click(QStringLiteral("errorDialogClose"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));
        QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
        // Retried because the orders may be loading again after the refusal. The names and the
        // shown text are checked apart, as an order could still be listed without being the one
        // shown as current.
        QTRY_COMPARE(offered(), (QStringList{QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2")}));
        QTRY_COMPARE(m_fixture.find<QComboBox>(QStringLiteral("orderOptionOrders"))->currentText(),
                     QStringLiteral("Bàn 1"));
        m_fixture.window->topDialog()->reject();
        // topName() is empty once no dialog is open, so the options opened next are a new dialog
        // with a fresh load.
        QTRY_COMPARE(m_fixture.topName(), QString());
        openOptions();
        QTRY_COMPARE(offered(), (QStringList{QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2")}));
        QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
    }

    // A cancellation pressed while a move of the order is pending: the question names the move on record, not the
    // button pressed, the answer settles the move only, and the waiter is told the cancellation was not sent.
    void aCancellationWhileAMoveIsPendingAsksAboutTheMove() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Lỗi máy chủ"})", 500);
        const std::shared_ptr<OrderChanges> changes = m_fixture.window->container().read(orderChangesProvider);
        TableModel three;
        three.id = 3;
        three.name = QStringLiteral("Bàn 3");
        const auto moved =
            settleMovingClock(changes->updateOrder({3}, false, {three}), *m_fixture.clock, SettleWindow().step);
        QVERIFY(moved.value && moved.value->outcomeUnknown);
        const S& s = S::current();
        // The expected description is built from the same translated parts: the move to "Bàn 3", a
        // separator and the order's view name. It is used twice, for the question and for the
        // closing message.
        const QString what =
            s.pending_move_to_tables(QStringLiteral("Bàn 3")) + QStringLiteral(" · ") + sampleOrder().getNameView();

        cancelSampleOrder();
        // The move is read back first; each wait between its reads passes at once.
        while (m_fixture.topName() != QStringLiteral("pendingChangeDialog")) {
            QTRY_VERIFY(m_fixture.clock->hasWaits() || m_fixture.topName() == QStringLiteral("pendingChangeDialog"));
            if (m_fixture.clock->hasWaits())
                m_fixture.clock->advance(std::chrono::microseconds(SettleWindow().step).count());
        }
        const QString asked = m_fixture.text(QStringLiteral("pendingChangeText"));
        QVERIFY2(asked.startsWith(what), qPrintable(asked));
        // The cancel button was the one pressed, so its label must not appear: an answer given to
        // the wrong question would settle the wrong change.
        QVERIFY2(!asked.contains(s.cancelOrder()), qPrintable(asked));

        // Saying that the move did not arrive is not accepted on the click alone; a code has to be
        // confirmed before the pending change is dropped.
        m_fixture.click(QStringLiteral("pendingChangeNotArrived"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmCodeDialog"));
        m_fixture.window->inDialog<TextFieldSimpleWidget>(QStringLiteral("ctrlCode"))->setText(QStringLiteral("1234"));
        m_fixture.click(QStringLiteral("confirmCodeConfirm"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), s.earlier_change_answered(what));
        m_fixture.window->topDialog()->reject();
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("orderOptionDialog"));

        // The single request is the move itself. Neither the read-back, nor the answer, nor the
        // cancellation that was pressed sent another one.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        QVERIFY(!changes->pendingChangeOf(sampleOrder()));
        QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
    }

    void actionsNeedACurrentOrder() {
        m_fixture.selection->changeOrderSelect(std::nullopt);
        openOptions();
        // openOptions() has already waited for the picker, so the dialog is filled and the missing
        // button is due to there being no current order.
        QVERIFY(!m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionTransfer")));
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 0);
    }

    // Opening: the order's tables are chosen and its own waiter receives it without being listed.
    void transferToAnotherWaiterAndTable() {
        openTransfer();
        QTRY_COMPARE(chosenChips(), QStringList{QStringLiteral("Bàn 1")});
        QTRY_COMPARE(m_fixture.text(QStringLiteral("transferOrderWaiterTitle")),
                     QStringLiteral("Phục vụ tiếp nhận: Lan"));
        // The order's own waiter, Lan, is named in the title as the receiver and left out of the
        // list, so only the other waiter can be picked.
        QCOMPARE(waiters(), QStringList{QStringLiteral("Minh")});
        // Order matters little to the outcome, but both taps are needed: the first unticks the
        // present table, the second ticks the new one. Without the first, the order would keep
        // both tables.
        tapChip(QStringLiteral("Bàn 1"));
        tapChip(QStringLiteral("Bàn 3"));
        chooseWaiter(QStringLiteral("Minh"));
        QTRY_COMPARE(waiters(), QStringList{QStringLiteral("Minh*")});
        QTRY_COMPARE(m_fixture.text(QStringLiteral("transferOrderTablesTitle")),
                     QStringLiteral("Bàn [Bàn 1] -> [Bàn 3]"));
        m_fixture.window->saveShot(QStringLiteral("dialog_transfer_order_vi"));
        m_fixture.click(QStringLiteral("transferOrderConfirm"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
        // Compared exactly, including the line break and the spaces at the end of the message, so
        // a change in the translated text's layout fails here too.
        QCOMPARE(m_fixture.text(QStringLiteral("confirmActionMessage")),
                 QStringLiteral("Chuyển từ bàn [Bàn 1] sang [Bàn 3]\nPhục vụ tiếp nhận: Minh\n              "));
        m_fixture.click(QStringLiteral("confirmActionButton"));
        QTRY_VERIFY(m_closed);
        const Json body = lastOrderBody(m_fixture.backend(), kCreatePath);
        QCOMPARE(QString::fromStdString(body["table_id"].get<std::string>()), QStringLiteral("[3]"));
        // 32 is Minh, the waiter chosen above; the order's own waiter is 31.
        QCOMPARE(body["waiter_id_transfer"].get<qint64>(), 32);
        QCOMPARE(body["order_id"].get<qint64>(), 15);
        // The order now belongs to another waiter, so it does not stay the current one here.
        QVERIFY(!m_fixture.selection->getOrderSelect());
        QCOMPARE(m_fixture.snackBar(), S::current().transferOrderSuccess());
    }

    // The first two rows are stopped by the dialog's own checks and send nothing, although their
    // status is 200. Waiter 99 is in nobody's list, so no receiver is known. Only the third row
    // reaches the back end and shows the message from its reply.
    void transferChecksAndFailures_data() {
        QTest::addColumn<bool>("dropTables");
        QTest::addColumn<qint64>("orderWaiter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no table") << true << qint64(31) << 200 << S::current().notTableSelected();
        QTest::newRow("unknown waiter") << false << qint64(99) << 200 << S::current().notWaiterSelected();
        QTest::newRow("refused") << false << qint64(31) << 400 << QStringLiteral("Không chuyển được đơn");
    }
    void transferChecksAndFailures() {
        QFETCH(bool, dropTables);
        QFETCH(qint64, orderWaiter);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Replaces the order selected in init(), and has to happen before the dialog opens, as the
        // dialog takes its receiver from the order's waiter.
        m_fixture.selection->changeOrderSelect(sampleOrder(15, QStringLiteral("Bàn 1"), orderWaiter));
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Không chuyển được đơn"})", status);
        openTransfer();
        if (dropTables) {
            tapChip(QStringLiteral("Bàn 1"));
            QTRY_VERIFY(chosenChips().isEmpty());
        }
        // With a waiter who is not in the list, both Lan and Minh are offered and neither is
        // ticked; with 31, Lan would be left out.
        if (orderWaiter != 31)
            QTRY_COMPARE(waiters(), (QStringList{QStringLiteral("Lan"), QStringLiteral("Minh")}));
        m_fixture.click(QStringLiteral("transferOrderConfirm"));
        // The confirmation comes only after the checks on tables and waiter have passed, so only
        // the refused row has one to accept.
        if (status != 200) {
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
            m_fixture.click(QStringLiteral("confirmActionButton"));
        }
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("messageDialog"));
        QCOMPARE(m_fixture.text(QStringLiteral("messageDialogMessage")), message);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), status != 200 ? 1 : 0);
        QCOMPARE(m_fixture.selection->getOrderSelect()->id, 15);
        QVERIFY(!m_closed);
    }

    // An order named like markup shows as typed in the titles of both dialogs.
    void orderNamesShowAsTyped() {
        const QByteArray markup = markupNameAsJson();
        QByteArray tables = fixture(QStringLiteral("restaurant/list_table_using.json"));
        // Replaces the name in the raw JSON text. The following "capacity" key is part of the
        // pattern, so only the table's own name field matches, not other places where "Bàn 1"
        // occurs.
        tables.replace(QByteArrayLiteral("\"Bàn 1\", \"capacity\""), markup + QByteArrayLiteral(", \"capacity\""));
        // Guards the replacement: if the fixture's wording or spacing changed, replace() would do
        // nothing and the test would run on an ordinary name.
        QVERIFY(tables.contains(markup));
        m_fixture.backend().route("GET", kOrdersPath, FakeReply::json(tables));
        m_fixture.selection->changeOrderSelect(sampleOrder(15, kMarkupName));
        openTransfer();
        QTRY_VERIFY(m_fixture.text(QStringLiteral("transferOrderTablesTitle")).contains(kMarkupName));
        QCOMPARE(notShownAsTyped(m_fixture.window->topDialog(), kMarkupName), QStringList());
        m_fixture.window->topDialog()->reject();
        // The transfer dialog has to be finished before openUpdate() reuses m_run and resets
        // m_closed, otherwise its late end could mark the new dialog as closed.
        QTRY_VERIFY(m_closed);
        openUpdate();
        QTRY_VERIFY(m_fixture.text(QStringLiteral("updateOrderSummary")).contains(kMarkupName));
        QCOMPARE(notShownAsTyped(m_fixture.window->topDialog(), kMarkupName), QStringList());
    }

    // Unticking the ticked chip leaves every chip where it was, so the next click lands on the table under it.
    void chipsStayInPlaceWhenOneIsUnticked_data() {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("update") << false;
        QTest::newRow("transfer") << true;
    }
    void chipsStayInPlaceWhenOneIsUnticked() {
        QFETCH(bool, transfer);
        if (transfer)
            openTransfer();
        else
            openUpdate();
        QTRY_COMPARE(chosenChips(), QStringList{QStringLiteral("Bàn 1")});
        // Layout requests still in the queue are delivered now, so the recorded places are the
        // final ones and not those of a layout about to change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QMap<QString, QRect> places = chipPlaces();
        // With a single chip there would be no neighbour to shift and the comparison would prove
        // nothing.
        QVERIFY(places.size() > 1);
        tapChip(QStringLiteral("Bàn 1"));
        QTRY_VERIFY(chosenChips().isEmpty());
        // Compares table names and rectangles together, so a chip that moved, changed its size or
        // vanished is caught, including the unticked one.
        QTRY_COMPARE(chipPlaces(), places);
    }

    void updateMovesTheOrder() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"status":200,"order_id":15})");
        openUpdate();
        QCOMPARE(m_fixture.text(QStringLiteral("updateOrderSummary")), QStringLiteral("Đơn bàn hiện tại [Bàn 1]"));
        // The wording follows the ticks: with "Bàn 1" still ticked, adding "Bàn 3" reads as
        // joining a table. Once "Bàn 1" is unticked, the same choice reads as a move from one to
        // the other.
        tapChip(QStringLiteral("Bàn 3"));
        QTRY_COMPARE(m_fixture.text(QStringLiteral("updateOrderSummary")),
                     QStringLiteral("Đơn bàn hiện tại [Bàn 1] gộp thêm bàn [Bàn 3]"));
        tapChip(QStringLiteral("Bàn 1"));
        QTRY_COMPARE(m_fixture.text(QStringLiteral("updateOrderSummary")),
                     QStringLiteral("Đơn bàn hiện tại [Bàn 1] được chuyển thành [Bàn 3]"));
        m_fixture.window->saveShot(QStringLiteral("dialog_update_order_vi"));
        m_fixture.click(QStringLiteral("updateOrderConfirm"));
        QTRY_VERIFY(m_closed);
        // The dialog returns the order id named in the reply, 15 here.
        QCOMPARE(m_result, std::optional<qint64>(15));
        QCOMPARE(QString::fromStdString(lastOrderBody(m_fixture.backend(), kCreatePath)["table_id"].get<std::string>()),
                 QStringLiteral("[3]"));
        QCOMPARE(m_fixture.snackBar(), S::current().updateSuccess());
    }

    void updateFailuresKeepTheDialog_data() {
        QTest::addColumn<bool>("dropAll");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("no table") << true << QStringLiteral("messageDialog");
        QTest::newRow("refused") << false << QStringLiteral("errorDialog");
    }
    void updateFailuresKeepTheDialog() {
        QFETCH(bool, dropAll);
        QFETCH(QString, dialog);
        // A 500 would leave the change unknown and read it back; a 400 refuses it.
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"message":"Bàn đang được sử dụng"})", 400);
        openUpdate();
        // Without this tap the order is confirmed with its tables unchanged, which still sends a
        // request and so reaches the refusal.
        if (dropAll)
            tapChip(QStringLiteral("Bàn 1"));
        m_fixture.click(QStringLiteral("updateOrderConfirm"));
        QTRY_COMPARE(m_fixture.topName(), dialog);
        // An empty choice is stopped before sending and shows a notice; the refused change was
        // sent once and shows an error. In both cases the update dialog stays open below.
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), dropAll ? 0 : 1);
        QVERIFY(!m_closed);
    }

    void cancelAndEscapeWaitForTheRequest_data() {
        QTest::addColumn<bool>("transfer");
        QTest::newRow("update") << false;
        QTest::newRow("transfer") << true;
    }
    void cancelAndEscapeWaitForTheRequest() {
        QFETCH(bool, transfer);
        // The delay of 400 ms keeps the request running while the checks below are made, and lets
        // the reply arrive by itself afterwards.
        m_fixture.backend().route("POST", kCreatePath,
                                  FakeReply{.body = R"({"status":200,"order_id":15})", .delayMs = 400});
        const QString prefix = transfer ? QStringLiteral("transferOrder") : QStringLiteral("updateOrder");
        if (transfer) {
            openTransfer();
            tapChip(QStringLiteral("Bàn 3"));
            chooseWaiter(QStringLiteral("Minh"));
            m_fixture.click(QStringLiteral("transferOrderConfirm"));
            QTRY_COMPARE(m_fixture.topName(), QStringLiteral("confirmActionDialog"));
            m_fixture.click(QStringLiteral("confirmActionButton"));
        } else {
            openUpdate();
            tapChip(QStringLiteral("Bàn 3"));
            m_fixture.click(QStringLiteral("updateOrderConfirm"));
        }
        QTRY_COMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
        // For the transfer this waits until the confirmation has gone, so that the Escape key
        // reaches the dialog under test and not the question above it.
        QTRY_COMPARE(m_fixture.topName(), prefix + QStringLiteral("Dialog"));
        QVERIFY(!m_fixture.find(prefix + QStringLiteral("Cancel"))->isEnabled());
        m_fixture.click(prefix + QStringLiteral("Cancel"));
        QTest::keyClick(m_fixture.window->topDialog(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        // The pending events are processed first, so a close set off by the click or by Escape
        // would already have shown. The retried check after this one then sees the dialog close on
        // the reply.
        QVERIFY(!m_closed);
        QTRY_VERIFY(m_closed);
        QCOMPARE(m_fixture.backend().requestsTo(kCreatePath).size(), 1);
    }

    // A reply without an order id is a success that names no order: nothing is selected again.
    void updateWithoutOrderIdClosesWithNothing() {
        m_fixture.backend().routeJson("POST", kCreatePath, R"({"status":200})");
        openUpdate();
        m_fixture.click(QStringLiteral("updateOrderConfirm"));
        QTRY_VERIFY(m_closed);
        // m_closed was seen first, so the empty result is what the dialog returned and not the
        // value openUpdate() started with.
        QCOMPARE(m_result, std::nullopt);
    }

    void screenshotsInEnglish() {
        // Builds the window again in English; the order has to be selected again because the one
        // chosen in init() belonged to the previous setup.
        m_fixture.cleanup();
        m_fixture.init(QStringLiteral("en"));
        m_fixture.selection->changeOrderSelect(sampleOrder());
        openOptions();
        QTRY_VERIFY(m_fixture.find<QAbstractButton>(QStringLiteral("orderOptionUncheck")));
        m_fixture.window->saveShot(QStringLiteral("dialog_order_option_en"));
        // Opens the transfer through the button in the options, not through openTransfer(), so
        // this also shows that the button leads there. m_closed is not used on this path.
        m_fixture.click(QStringLiteral("orderOptionTransfer"));
        QTRY_COMPARE(m_fixture.topName(), QStringLiteral("transferOrderDialog"));
        QTRY_COMPARE(chosenChips(), QStringList{QStringLiteral("Bàn 1")});
        m_fixture.window->saveShot(QStringLiteral("dialog_transfer_order_en"));
    }
};

ZANTHOR_GUI_TEST(OrderChangeDialogsTest)
#include "tst_order_change_dialogs.moc"
