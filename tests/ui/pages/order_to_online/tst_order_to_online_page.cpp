/*
 * Drives the online-orders page through real mouse and key events, then compares the visible
 * widgets, the page's state and the requests recorded by the fake back end. Before a test runs,
 * init routes the sample orders and chats. The test may replace those routes and then calls open,
 * which builds the window and stores the page in m_page for the helpers to read. Time is moved by
 * hand through the fixture's clock, and realtime events are emitted straight into the page's event
 * stream, so reload delays can be checked without real waiting. Two tests at the end check an age
 * label and a badge text without opening a window.
 */
#include "order_to_online_fixture.h"
#include "support/fake_printer.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/order_to_online/list_orders_o2o.h"
#include "ui/pages/order_to_online/order_to_online_page.h"
#include "ui/pages/order_to_online/qr_o2o_dialogs.h"
#include "ui/pages/order_to_online/request_order_record.h"
#include "ui/pages/order_to_online/request_order_tab.h"
#include "ui/pages/order_to_online/request_status_widgets.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/payment_cancel/payment_cancel_dialog.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace zanthor::test;

namespace {

// The clock advances in microseconds, so this is 1500 ms, the delay between a request event and
// the reload it causes.
constexpr qint64 kRequestWait = 1'500'000;

// Order 15 with a waiting request of two dishes, a later waiting one, an accepted and a cancelled one;
// order 16 with one waiting request.
Json sampleOrders() {
    // The second argument is the status: 0 is waiting, 1 accepted, 2 cancelled. The times matter
    // as much, because the expected lists are sorted by them: rc 17:55, r0 18:00, r1 18:10, r2
    // 18:26.
    Json first = request(QStringLiteral("r1"), 0, Json::array({dish(1, "101", "Ít hành"), dish(2, "102")}),
                         "2026-12-14 18:10:00");
    first["sender"] = "Anh Tuấn";
    // The number shown after the turn label, so r1 reads "#1" and r2 reads "#2". The cancelled
    // request does not set it here, and the tests expect it to read "#1" as well.
    first["order_times"] = 1;
    Json second = request(QStringLiteral("r2"), 0, Json::array({dish(3, "103")}), "2026-12-14 18:26:00");
    second["order_times"] = 2;
    Json accepted = request(QStringLiteral("r0"), 1, Json::array({dish(4, "104")}), "2026-12-14 18:00:00");
    // This note and the one on the cancelled request are the two reason texts counted when all
    // requests are listed.
    accepted["notes"] = "Đã lên món";
    accepted["order_times"] = 0;
    Json cancelled = request(QStringLiteral("rc"), 2, Json::array({dish(5, "105")}), "2026-12-14 17:55:00");
    cancelled["notes"] = "Hết món";
    return Json::array({onlineOrder(15, kWaiter, Json::array({first, second, accepted, cancelled})),
                        onlineOrder(16, kWaiter, waiting(1))});
}

} // namespace

// The online-orders page offscreen over the fake back end: what it shows, its filters and decisions, the
// online requests' realtime events arriving, and the QR slip printed on a fake printer.
class OrderToOnlinePageTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window so that it is destroyed after it: the window's providers point at
    // the fixture's clock and notification box.
    OrderToOnlineFixture m_backendFixture;
    std::unique_ptr<WindowFixture> m_window;
    // Set by open and cleared by cleanup. The helpers below dereference it without a check, so
    // they may be called only after open has found the page.
    OrderToOnlinePage* m_page = nullptr;

    // Builds the window with the fixture's providers and opens the page by way of the menu's
    // links. Routes that the first load should see must be set before this call. The language is
    // set both in local storage and in the provider.
    void open(std::optional<qint64> orderId = 15, const QString& language = QStringLiteral("vi")) {
        LocalStorage::setLanguageLocal(language);
        auto overrides = m_backendFixture.overrides();
        // The page gets the same clock object the tests advance, so moving it forward is what
        // makes a delayed reload due.
        overrides.push_back(clockAt(m_backendFixture.clock));
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        // A null notifier stands for the realtime connection; events come from homeEvent instead.
        overrides.push_back(
            override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); }));
        // The aliasing constructor with an empty owner gives a shared_ptr that points at the
        // fixture's box without owning it. The box is therefore never deleted through this pointer
        // and must outlive the window.
        overrides.push_back(override(notificationBoxProvider, [this](Ref&) {
            return std::shared_ptr<NotificationBox>(std::shared_ptr<NotificationBox>(), &m_backendFixture.box());
        }));
        m_window = std::make_unique<WindowFixture>(std::move(overrides));
        m_window->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
        // As the menu's bell opens it once the waiter code is confirmed.
        m_window->container().read(menuHomeLinksProvider)->openOnlineOrders(m_window->navigator(), orderId);
        // The assignment is part of the retried condition: the cast is repeated until the top
        // widget is the page, and m_page keeps the last result.
        QTRY_VERIFY((m_page = qobject_cast<OrderToOnlinePage*>(m_window->top())));
    }
    // Reads the notifier anew at each call, which lets the QTRY macros see changes when they
    // evaluate the expression again.
    const OrderToOnlineState& state() const { return m_page->notifier()->state(); }
    // Finds the page's descendants by object name and drops the hidden ones. isVisibleTo judges
    // visibility relative to the page, so a dialog covering it or an unexposed window does not
    // change the result. Search again after a change of state instead of keeping the pointers,
    // since the widgets may have been rebuilt.
    template <typename T = QWidget>
    QList<T*> shown(const QString& name) const {
        QList<T*> found;
        for (T* widget : m_page->findChildren<T*>(name)) {
            if (widget->isVisibleTo(m_page))
                found << widget;
        }
        return found;
    }
    // The turn labels in the order findChildren returns them, which the tests take as the order of
    // the list on screen.
    QStringList turns() const {
        QStringList texts;
        for (QLabel* label : shown<QLabel>(QStringLiteral("requestTurn")))
            texts << label->text();
        return texts;
    }
    // Waits for a successful load with at least one visible request, then until nothing but the
    // page itself is on top, so that the next click reaches the page. A test whose list is empty
    // cannot use this and waits for the success event alone.
    void waitForRequests() {
        QTRY_VERIFY(state().event == OrderToOnlineEvent::success &&
                    !shown(QStringLiteral("requestOrderRecord")).isEmpty());
        QTRY_VERIFY(!m_window->topDialog() || m_window->topDialog() == m_page);
    }
    // Emits the stream's signal directly, as if the event had just arrived. Whatever it schedules
    // still waits for the clock.
    void homeEvent(LocalNotificationModel event) {
        Q_EMIT m_window->container().read(onlineRequestsProvider)->requestOrderStream()->pushed(event);
    }
    // Counts all fetches of the online orders since the start of the test, including the one made
    // on opening. Tests note the count first and compare the difference.
    qsizetype onlineFetches() { return m_backendFixture.backend().requestsTo(kOnlinePath).size(); }

private Q_SLOTS:
    // Default routes for every test. A test that needs other data calls serveOnline or routeJson
    // again, and the later route is the one served.
    void init() {
        m_backendFixture.init();
        m_backendFixture.notifier.reset();
        m_backendFixture.serveOnline(sampleOrders());
        m_backendFixture.serveChat(15);
        m_backendFixture.serveChat(16);
    }
    // The order matters: the page pointer is dropped first, then the window with its providers,
    // and last the fixture those providers refer to.
    void cleanup() {
        m_page = nullptr;
        m_window.reset();
        m_backendFixture.cleanup();
    }

    void showsTheOrdersAndTheWaitingRequests_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    // Walks through the page in one go: the default waiting list, ticking a dish, the other
    // filters and the sort toggle, and finally the dialog with the order's notices. It runs once
    // per language because the expected texts come from the current translation.
    void showsTheOrdersAndTheWaitingRequests() {
        QFETCH(QString, language);
        m_backendFixture.box().open();
        // Filed under order 15 and dated two minutes before the fake clock's time. The notices
        // dialog at the end of the test must show this body.
        m_backendFixture.box().add(NotificationModel{.title = "Yêu cầu thanh toán",
                                                     .body = "Bàn 15 yêu cầu thanh toán",
                                                     .datetime = m_backendFixture.clock->now().addSeconds(-120),
                                                     .orderId = 15,
                                                     .requestPayment = true});
        open(15, language);
        waitForRequests();
        // Taken after open, which sets the language the expected texts are compared in.
        const S& s = S::current();
        QCOMPARE(shown(QStringLiteral("o2oOrderRow")).size(), 2);
        QCOMPARE(shown(QStringLiteral("o2oOrderRow")).first()->property("orderId").toLongLong(), 15);
        QVERIFY(shown(QStringLiteral("o2oOrderRow")).first()->property("selected").toBool());
        // Order 15 has four requests, but the badge counts only the waiting ones, r1 and r2.
        QCOMPARE(shown<QLabel>(QStringLiteral("o2oOrderBadge")).first()->text(), QStringLiteral("2"));
        // Waiting requests, newest first, with Confirm and Cancel.
        QCOMPARE(turns(), (QStringList{s.turn() + " #2", s.turn() + " #1"}));
        QCOMPARE(shown(QStringLiteral("requestConfirmButton")).size(), 1);
        // One box for two waiting requests: it belongs to r1, which has two dishes. Later tests
        // rely on this when they click it and expect exactly two ticks.
        QCOMPARE(shown(QStringLiteral("requestSelectAll")).size(), 1);
        QCOMPARE(shown(QStringLiteral("showQRO2OFab")).size(), 1);
        // With the newest first, the last record is r1, the older of the two waiting requests.
        QCOMPARE(shown<QLabel>(QStringLiteral("requestSender")).last()->text(), QStringLiteral("Anh Tuấn"));
        // Ticking a dish shows it ticked.
        QTest::mouseClick(shown(QStringLiteral("requestOrderItem")).last(), Qt::LeftButton, {}, QPoint(300, 20));
        // orderItems holds the ticked dishes. Waiting for it before looking at the widget shows
        // that the click reached the state and not only the row.
        QTRY_COMPARE(state().orderItems.size(), 1);
        QTRY_VERIFY(qobject_cast<RequestOrderItem*>(shown(QStringLiteral("requestOrderItem")).last())->isSelected());
        m_window->saveShot(QStringLiteral("order_to_online_page_") + language);

        // All requests, oldest first, without the decision buttons under "Accepted".
        QTest::mouseClick(shown(QStringLiteral("o2oFilter_all")).first(), Qt::LeftButton);
        QTest::mouseClick(shown(QStringLiteral("o2oSortToggle")).first(), Qt::LeftButton);
        // By time, oldest first: rc 17:55 is "#1", r0 18:00 is "#0", r1 18:10 is "#1" and r2 18:26
        // is "#2". The turn number plays no part in the sorting.
        QTRY_COMPARE(turns(), (QStringList{s.turn() + " #1", s.turn() + " #0", s.turn() + " #1", s.turn() + " #2"}));
        QCOMPARE(shown<QLabel>(QStringLiteral("reasonCancelText")).size(), 2);
        QTest::mouseClick(shown(QStringLiteral("o2oFilter_accept")).first(), Qt::LeftButton);
        QTRY_COMPARE(turns(), QStringList{s.turn() + " #0"});
        // An accepted request is already decided, so neither the button nor the tick boxes are
        // offered.
        QCOMPARE(shown(QStringLiteral("requestConfirmButton")).size(), 0);
        QCOMPARE(shown(QStringLiteral("customCheckbox")).size(), 0);

        // The notices of the order.
        QTest::mouseClick(shown(QStringLiteral("btnNotificationByOrderId")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<O2ONotificationByOrderIdDialog>());
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("o2oNotificationTitle"))->text(),
                 s.list_request_o2o() + " (" + s.table() + " 15)");
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("o2oNoticeBody"))->text(),
                 QStringLiteral("Bàn 15 yêu cầu thanh toán"));
        m_window->click(QStringLiteral("o2oNotificationClose"));
        QTRY_COMPARE(m_window->top(), m_page);
    }

    // Takes both waiting requests through their decisions, r1 accepted with a note and r2
    // cancelled with a reason, and reads what was posted each time.
    void confirmAndCancelTheTickedDishes() {
        open();
        waitForRequests();
        QTest::mouseClick(shown(QStringLiteral("requestSelectAll")).first(), Qt::LeftButton);
        QTRY_COMPARE(state().orderItems.size(), 2);
        QTest::mouseClick(shown(QStringLiteral("requestConfirmButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<ConfirmInputDialog>());
        m_window->topAs<ConfirmInputDialog>()->ctrlInput()->setText(QStringLiteral("Lên món nhanh"));
        m_window->click(QStringLiteral("confirmInputAction"));
        QTRY_COMPARE(m_backendFixture.backend().requestsTo(kDecisionPath).size(), 1);
        const Json accepted =
            parseJson(QString::fromUtf8(m_backendFixture.backend().requestsTo(kDecisionPath).first().body));
        // The decision uses the same codes as a request's status: 1 accepts here and 2 cancels
        // further down.
        QCOMPARE(accepted["status"], Json(1));
        QCOMPARE(accepted["item_order_id"], Json("r1"));
        QCOMPARE(accepted["notes"], Json("Lên món nhanh"));
        // The ticks must be cleared and the dialog closed before the second half starts, or the
        // dishes of r1 would be mixed with the tick for r2.
        QTRY_VERIFY(state().orderItems.isEmpty() && m_window->top() == m_page);

        // Cancelling the other request asks for the reason; the first one unless another is chosen.
        QTRY_COMPARE(turns(), QStringList{S::current().turn() + " #2"});
        QTest::mouseClick(shown(QStringLiteral("requestOrderItem")).first(), Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_COMPARE(state().orderItems.size(), 1);
        QTest::mouseClick(shown(QStringLiteral("requestCancelButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<PaymentCancelDialog>());
        // The first reason is preselected; the test then picks the third, index 2, and expects its
        // text in the notes.
        QCOMPARE(m_window->topAs<PaymentCancelDialog>()->reason(), QStringLiteral("Khách chọn nhầm"));
        const auto reasons =
            m_window->topAs<PaymentCancelDialog>()->findChildren<QRadioButton*>(QStringLiteral("paymentCancelReason"));
        QTest::mouseClick(reasons.at(2), Qt::LeftButton);
        m_window->click(QStringLiteral("paymentCancelConfirm"));
        // Both decisions go to the same path, so the count must reach 2 before last() is sure to
        // be the cancellation.
        QTRY_COMPARE(m_backendFixture.backend().requestsTo(kDecisionPath).size(), 2);
        const Json cancelled =
            parseJson(QString::fromUtf8(m_backendFixture.backend().requestsTo(kDecisionPath).last().body));
        QCOMPARE(cancelled["status"], Json(2));
        QCOMPARE(cancelled["item_order_id"], Json("r2"));
        QCOMPARE(cancelled["notes"], Json("Hết món"));
    }

    // Enter on the reason of a refusal answers with the dialog's cancel button: the guest is not refused, and the
    // reason chosen afterwards is the one sent.
    void enterOnTheRefusalReasonRefusesNothing() {
        open();
        waitForRequests();
        QTest::mouseClick(shown(QStringLiteral("requestOrderItem")).first(), Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_COMPARE(state().orderItems.size(), 1);
        QTest::mouseClick(shown(QStringLiteral("requestCancelButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<PaymentCancelDialog>());
        // The key press below names no widget and goes to whatever has the focus. Without this
        // wait, Enter could land on the page instead of the dialog.
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->topDialog()->windowHandle());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_COMPARE(m_window->top(), m_page);
        // The tick survives the dismissed dialog, so the same dish can be refused again without
        // choosing it anew.
        QCOMPARE(state().orderItems.size(), 1);
        QTest::mouseClick(shown(QStringLiteral("requestCancelButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<PaymentCancelDialog>());
        const auto reasons =
            m_window->topAs<PaymentCancelDialog>()->findChildren<QRadioButton*>(QStringLiteral("paymentCancelReason"));
        QTest::mouseClick(reasons.at(2), Qt::LeftButton);
        m_window->click(QStringLiteral("paymentCancelConfirm"));
        QTRY_VERIFY(state().orderItems.isEmpty());
        const QList<RecordedRequest> sent = m_backendFixture.backend().requestsTo(kDecisionPath);
        // A single decision after two dialogs proves that Enter sent nothing.
        QCOMPARE(sent.size(), 1);
        // The radio buttons follow the order of the configured reasons, so index 2 names the same
        // reason in both.
        QCOMPARE(parseJson(QString::fromUtf8(sent.first().body))["notes"],
                 Json(appConfig().cancelReasons.at(2).toStdString()));
    }

    // Confirming a request with dishes left unticked names them on the question and tells what becomes of them;
    // with every dish ticked the question is the plain one. Nothing is sent before the waiter agrees.
    void theConfirmationNamesTheUntickedDishes_data() {
        QTest::addColumn<bool>("tickAll");
        // The dish expected on the question, or empty when the plain question is expected.
        QTest::addColumn<QString>("unticked");
        // The test ticks the last dish row, which is dish 102 of r1, so 101 is the one left over.
        QTest::newRow("one of two dishes ticked") << false << QStringLiteral("Món 101");
        QTest::newRow("every dish ticked") << true << QString();
    }
    void theConfirmationNamesTheUntickedDishes() {
        QFETCH(bool, tickAll);
        QFETCH(QString, unticked);
        open();
        waitForRequests();
        // The oldest request, shown last, holds dishes 101 and 102.
        if (tickAll)
            QTest::mouseClick(shown(QStringLiteral("requestSelectAll")).first(), Qt::LeftButton);
        else
            QTest::mouseClick(shown(QStringLiteral("requestOrderItem")).last(), Qt::LeftButton, {}, QPoint(300, 20));
        QTRY_COMPARE(state().orderItems.size(), tickAll ? 2 : 1);
        QTest::mouseClick(shown(QStringLiteral("requestConfirmButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<ConfirmInputDialog>());
        const S& s = S::current();
        // The unticked dishes are added as a paragraph of their own, after a blank line below the
        // usual question.
        const QString question =
            unticked.isEmpty() ? s.orderConfirm()
                               : s.orderConfirm() + QStringLiteral("\n\n") + s.unticked_dishes_not_served(unticked);
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("confirmInputMessage"))->text(), question);
        // The notes field below the named dishes shows its whole height.
        QWidget* notes = m_window->topAs<ConfirmInputDialog>()->ctrlInput();
        // visibleRegion leaves out what a parent clips, so a field squeezed by the longer message
        // would give a smaller height here.
        QCOMPARE(notes->visibleRegion().boundingRect().height(), notes->height());
        if (!tickAll)
            m_window->saveShot(QStringLiteral("order_to_online_confirm_with_unticked_dishes"));
        m_window->click(QStringLiteral("confirmInputCancel"));
        QTRY_COMPARE(m_window->top(), m_page);
        // The question was answered with Cancel, so no decision may have been posted.
        QVERIFY(m_backendFixture.backend().requestsTo(kDecisionPath).isEmpty());
    }

    // An accepted request leaves the waiting list, its order's badge and the session's count at once, without
    // waiting for a reload, and shows under "Accepted".
    void anAcceptedRequestLeavesTheWaitingListAtOnce() {
        open();
        waitForRequests();
        const S& s = S::current();
        const auto requests = m_window->container().read(onlineRequestsProvider);
        // Seeds the session's own copy of the orders, which is separate from the page's state. The
        // count of 3 is two waiting requests of order 15 plus one of order 16; accepting r1 must
        // bring it to 2.
        requests->update([&](OnlineRequestsState& next) {
            next.o2oDatas = state().datas;
            next.o2oRequest = 3;
        });
        QCOMPARE(turns(), (QStringList{s.turn() + " #2", s.turn() + " #1"}));
        // Noted before the decision. The equal count afterwards proves that the list, the badge
        // and the session's count changed without a new fetch.
        const qsizetype fetched = onlineFetches();
        QTest::mouseClick(shown(QStringLiteral("requestSelectAll")).first(), Qt::LeftButton);
        QTRY_COMPARE(state().orderItems.size(), 2);
        QTest::mouseClick(shown(QStringLiteral("requestConfirmButton")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<ConfirmInputDialog>());
        m_window->click(QStringLiteral("confirmInputAction"));
        QTRY_COMPARE(m_backendFixture.backend().requestsTo(kDecisionPath).size(), 1);

        QTRY_COMPARE(turns(), QStringList{s.turn() + " #2"});
        // Was 2 before r1 was accepted; only r2 is still waiting.
        QCOMPARE(shown<QLabel>(QStringLiteral("o2oOrderBadge")).first()->text(), QStringLiteral("1"));
        QCOMPARE(requests->state().o2oRequest, 2);
        QCOMPARE(onlineFetches(), fetched);
        m_window->saveShot(QStringLiteral("order_to_online_page_after_accept"));
        QTest::mouseClick(shown(QStringLiteral("o2oFilter_accept")).first(), Qt::LeftButton);
        // Newest first again, so r1 of 18:10, accepted just now, stands above r0 of 18:00.
        QTRY_COMPARE(turns(), (QStringList{s.turn() + " #1", s.turn() + " #0"}));
    }

    // Checks the delayed reloads first, then how the payment and lock banners take turns. The
    // second part depends on the first, because it is the reloads that discover the lock.
    void realtimeEventsReloadAndFollowThePayment() {
        open();
        waitForRequests();
        const qsizetype fetched = onlineFetches();
        // Routed only after the first load, so the page opens unlocked and learns of the 423
        // answer when it reloads.
        m_backendFixture.backend().routeJson("GET", kLockPath, QByteArray("{}"), 423);

        // Two request events: a reload 1500 ms after each.
        homeEvent({.isRequestOrder = true});
        // Half the delay, 750 ms. The first event is due at 1500 ms and the second, sent at 750
        // ms, at 2250 ms, so the three half steps tell two separate reloads from one that is
        // merged or restarted.
        m_backendFixture.clock->advance(kRequestWait / 2);
        QCoreApplication::processEvents();
        homeEvent({.changeOrder = ChangeOrderModel{.orderId = 15, .status = 16}, .isRequestOrder = true});
        // Gives pending work a chance to run, so that a reload coming too early would show up in
        // the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(onlineFetches(), fetched);
        m_backendFixture.clock->advance(kRequestWait / 2);
        QTRY_COMPARE(onlineFetches(), fetched + 1);
        m_backendFixture.clock->advance(kRequestWait / 2);
        QTRY_COMPARE(onlineFetches(), fetched + 2);
        // The request event carried an order change, which is not handled.
        QVERIFY(!state().beingPaid);

        // The reloads found the order locked. Being paid: the banner, no QR button; the lock banner waits until
        // the payment is over.
        QTRY_COMPARE(shown(QStringLiteral("o2oRecheckLock")).size(), 1);
        // The same order change as before, but without the request flag; this time it is handled
        // and marks the order as being paid.
        homeEvent({.changeOrder = ChangeOrderModel{.orderId = 15, .status = 16}});
        QTRY_VERIFY(state().beingPaid);
        QTRY_COMPARE(shown(QStringLiteral("showQRO2OFab")).size(), 0);
        QCOMPARE(shown<QLabel>(QStringLiteral("o2oStatusText")).first()->text(),
                 S::current().table_waiting_for_payment());
        // The order is still locked, but the payment banner takes precedence and hides the recheck
        // button.
        QCOMPARE(shown(QStringLiteral("o2oRecheckLock")).size(), 0);
        m_window->saveShot(QStringLiteral("order_to_online_page_paying"));
        // Status 1 ends the payment: the QR button returns, and the lock found earlier is shown
        // again.
        homeEvent({.changeOrder = ChangeOrderModel{.orderId = 15, .status = 1}});
        QTRY_COMPARE(shown(QStringLiteral("showQRO2OFab")).size(), 1);
        QCOMPARE(shown<QLabel>(QStringLiteral("o2oStatusText")).first()->text(),
                 S::current().temporarily_locked_order());
    }

    // A reload that fails after a good first load must report it inside the page and offer a
    // retry, without a dialog on top.
    void aFailedReloadShowsTheBannerAndTheRetry() {
        open();
        waitForRequests();
        m_backendFixture.backend().routeJson("GET", kOnlinePath, QByteArray("{\"message\":\"Mất kết nối\"}"), 500);
        homeEvent({.isRequestOrder = true});
        m_backendFixture.clock->advance(kRequestWait);
        QTRY_COMPARE(shown(QStringLiteral("o2oRefreshError")).size(), 1);
        QCOMPARE(m_window->top(), m_page);
        // The good route is restored before the click, since the retry fetches the same path
        // again.
        m_backendFixture.serveOnline(sampleOrders());
        QTest::mouseClick(shown(QStringLiteral("o2oRefreshErrorRetry")).first(), Qt::LeftButton);
        QTRY_COMPARE(shown(QStringLiteral("o2oRefreshError")).size(), 0);
    }

    // Opens without an order id while the back end has no orders, then refreshes once there are
    // some.
    void withoutOrdersThePageIsEmpty() {
        m_backendFixture.serveOnline(Json::array());
        open(std::nullopt);
        QTRY_VERIFY(state().event == OrderToOnlineEvent::success);
        QTRY_COMPARE(shown<QLabel>(QStringLiteral("o2oNoOrdersText")).size(), 1);
        QCOMPARE(shown(QStringLiteral("requestOrderTab")).size(), 0);
        m_backendFixture.serveOnline(sampleOrders());
        QTest::mouseClick(shown(QStringLiteral("o2oRefresh")).first(), Qt::LeftButton);
        QTRY_COMPARE(shown(QStringLiteral("o2oOrderRow")).size(), 2);
        // No order was asked for, so the page selects the first of the list, 15.
        QCOMPARE(state().selectedOrder->id, 15);
    }

    void theQrDialogPrintsOnTheChosenPrinter_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
    }
    // Prints the slip of order 16 twice: first on a printer that cannot be reached, then on the
    // fake one, checking the dialog each outcome leads to.
    void theQrDialogPrintsOnTheChosenPrinter() {
        QFETCH(QString, language);
        FakePrinter printer;
        // Only the printer list of the stored reply is replaced; the rest of it stays as the
        // fixture has it.
        Json reply = parseJson(QString::fromUtf8(fixture(QStringLiteral("restaurant/list_table_using.json"))));
        const IpOrderModel bar = printer.printer(QStringLiteral("Quầy bar"));
        // The first entry has a port nobody listens on, so connecting fails at once. The second
        // uses the address and port of the fake printer.
        reply["data"]["ip_order"] =
            Json::array({{{"ip", "127.0.0.1"}, {"port", closedPort()}, {"type", 1}, {"name", "Thu ngân"}},
                         {{"ip", bar.ip.toStdString()}, {"port", bar.port}, {"type", 3}, {"name", "Quầy bar"}}});
        m_backendFixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(reply.dump()));
        open(16, language);
        waitForRequests();

        QTest::mouseClick(shown(QStringLiteral("showQRO2OFab")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<QRO2ODialog>());
        QCOMPARE(m_window->inDialog<QLabel>(QStringLiteral("qrO2OOrderCode"))->text(),
                 S::current().order().toUpper() + " HK-0016");
        m_window->saveShot(QStringLiteral("order_to_online_qr_dialog_") + language);
        m_window->click(QStringLiteral("qrO2OPrint"));
        QTRY_VERIFY(m_window->topAs<PrinterContentDialog>());
        m_window->saveShot(QStringLiteral("order_to_online_printer_chooser_") + language);
        // The first printer of the list is preselected, so printing without a choice goes to the
        // unreachable one.
        QCOMPARE(state().printerSelect->name, QStringLiteral("Thu ngân"));

        // The first printer cannot be reached: the printer-failure dialog.
        m_window->click(QStringLiteral("printerChooserPrint"));
        QTRY_VERIFY(m_window->topAs<PrinterConnectFailDialog>());
        QVERIFY(m_window->inDialog<QLabel>(QStringLiteral("printerPowerStep"))
                    ->text()
                    .startsWith(QStringLiteral("2. THU NGÂN, ")));
        m_window->topDialog()->reject();
        // The page itself must be on top again: neither the chooser nor the QR dialog may be left
        // behind the failure message.
        QTRY_COMPARE(m_window->top(), m_page);

        // Again on the bar's printer: the slip arrives and the success is reported.
        QTest::mouseClick(shown(QStringLiteral("showQRO2OFab")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<QRO2ODialog>());
        m_window->click(QStringLiteral("qrO2OPrint"));
        QTRY_VERIFY(m_window->topAs<PrinterContentDialog>());
        // The last row is the second entry of the list, the fake printer.
        QTest::mouseClick(m_window->topDialog()->findChildren<QWidget*>(QStringLiteral("printerRow")).last(),
                          Qt::LeftButton);
        QTRY_COMPARE(state().printerSelect->name, QStringLiteral("Quầy bar"));
        m_window->click(QStringLiteral("printerChooserPrint"));
        QTRY_VERIFY(m_window->topAs<MessageDialog>());
        QTRY_COMPARE(printer.closedReceipts().size(), 1);
        // The QR content ends in the order id, 16, and is looked for in the raw bytes the printer
        // received.
        QVERIFY(printer.closedReceipts().first().contains("https://order.example/qr/16"));
        // section with index 1 drops the first line of the message and keeps the rest, which must
        // name the printer used.
        QCOMPARE(state().message.section(QLatin1Char('\n'), 1), S::current().at_the_printer() + ": Quầy bar");
    }

    // With an empty printer list, Print leads to a message instead of a chooser with nothing to
    // choose from.
    void theChooserOpensOnlyAfterThePrintersLoaded() {
        Json reply = parseJson(QString::fromUtf8(fixture(QStringLiteral("restaurant/list_table_using.json"))));
        reply["data"]["ip_order"] = Json::array();
        m_backendFixture.backend().routeJson("GET", kOrdersPath, QByteArray::fromStdString(reply.dump()));
        open(16);
        waitForRequests();
        QTest::mouseClick(shown(QStringLiteral("showQRO2OFab")).first(), Qt::LeftButton);
        QTRY_VERIFY(m_window->topAs<QRO2ODialog>());
        m_window->click(QStringLiteral("qrO2OPrint"));
        QTRY_VERIFY(m_window->topAs<MessageDialog>());
        QVERIFY(m_window->inDialog<QLabel>(QStringLiteral("messageDialogMessage"))
                    ->text()
                    .startsWith(QStringLiteral("Không nhận diện được thông tin máy in")));
        // The QR dialog must be gone while the message is still open. Both the page and the window
        // are searched, so the check holds whichever of them is its parent.
        QTRY_VERIFY(!m_page->findChild<QRO2ODialog*>() && !m_window->window()->findChild<QRO2ODialog*>());
        m_window->click(QStringLiteral("messageDialogButton"));
        QTRY_COMPARE(m_window->top(), m_page);
    }

    void theEmptyTextOfEachFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        const S& s = S::current();
        QTest::newRow("waiting") << "waiting" << s.no_orders_to_confirm();
        QTest::newRow("cancelled") << "cancel" << s.no_orders_have_been_cancelled();
        // An empty text means that no notice is expected and one request is listed instead.
        QTest::newRow("all lists the accepted request") << "all"
                                                        << "";
    }
    // The order holds an accepted request with one dish and a waiting one with none. A request
    // without dishes is not listed, so the waiting filter shows its empty text and "all" shows one
    // record.
    void theEmptyTextOfEachFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        m_backendFixture.serveOnline(
            Json::array({onlineOrder(15, kWaiter,
                                     Json::array({request(QStringLiteral("a"), 1, Json::array({dish(1, "101")})),
                                                  request(QStringLiteral("e"), 0, Json::array())}))}));
        open();
        QTRY_VERIFY(state().event == OrderToOnlineEvent::success);
        QTest::mouseClick(shown(QStringLiteral("o2oFilter_") + filter).first(), Qt::LeftButton);
        // Compares two booleans: the "all" row waits here until the filter has been applied, while
        // the other rows only check that it is not "all".
        QTRY_COMPARE(state().filterStatus == RequestProcessingStatus::all, filter == QLatin1String("all"));
        QTRY_COMPARE(shown<QLabel>(QStringLiteral("requestEmptyText")).size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QCOMPARE(shown<QLabel>(QStringLiteral("requestEmptyText")).first()->text(), text);
        QCOMPARE(shown(QStringLiteral("requestOrderRecord")).size(), text.isEmpty() ? 1 : 0);
    }

    // The two rows sit on either side of the limit: 900 seconds, or 15 minutes, already counts as
    // late.
    void theAgeOfAWaitingRequest_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("late");
        QTest::newRow("899 s waits") << 899 << int(RequestProcessingStatus::waiting) << false;
        QTest::newRow("900 s is late") << 900 << int(RequestProcessingStatus::waiting) << true;
    }
    void theAgeOfAWaitingRequest() {
        QFETCH(int, seconds);
        QFETCH(int, status);
        QFETCH(bool, late);
        const DateTime now = m_backendFixture.clock->now();
        // Built on its own, without open. The clock is not advanced, so the age is exactly the
        // given number of seconds.
        RequestTimeWidget age(now.addSeconds(-seconds), RequestProcessingStatus(status), m_backendFixture.clock);
        QCOMPARE(age.isLate(), late);
        QCOMPARE(age.ageText(), DateTimeUtils::calcElapsedTime(now.addSeconds(-seconds), now));
    }

    // Zero gives no text at all, 99 is the last count written out, and from 100 on the text stays
    // at "99+".
    void theBadgeText_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
    }
    void theBadgeText() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(pendingBadgeText(count), text);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
ZANTHOR_GUI_TEST(OrderToOnlinePageTest)
#include "tst_order_to_online_page.moc"
