#include "support/test_registry.h"
#include "ui/session/home_event.h"

#include "base/l10n/l10n.h"

namespace {

using Kind = HomeEventReaction::Kind;

} // namespace

// The home page's reaction to each event of the session.
class HomeEventTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePageReactsToEachEvent_data() {
        QTest::addColumn<HomeEvent>("event");
        QTest::addColumn<HomeEventReaction>("reaction");
        const S& s = S::current();
        const auto progress = [](const QString& text) {
            return HomeEventReaction{Kind::showProgress, text};
        };
        // A change's cover says what it waits on, and for how long at most.
        const auto waiting = [&s](const QString& what) {
            return HomeEventReaction{Kind::showProgress, s.waiting_server_reply(what, QStringLiteral("121"))};
        };
        QTest::newRow("normal") << HomeEvent::normal << HomeEventReaction{Kind::closeProgress, {}};
        // A change of an existing order may first read back an earlier change of the order, then send its own.
        const auto waitingAfterEarlier = [&s](const QString& what) {
            return HomeEventReaction{Kind::showProgress, s.waiting_server_reply(what, QStringLiteral("142"))};
        };
        QTest::newRow("createNewOrder") << HomeEvent::createNewOrder << waiting(s.creating_a_new_order());
        QTest::newRow("updateOrder") << HomeEvent::updateOrder << waitingAfterEarlier(s.updating_order());
        QTest::newRow("cancelOrder") << HomeEvent::cancelOrder << waitingAfterEarlier(s.cancel_order());
        QTest::newRow("loadingChangeOrderCurrent")
            << HomeEvent::loadingChangeOrderCurrent << progress(s.updating_order_panel());
        QTest::newRow("transferOrder") << HomeEvent::transferOrder
                                       << waitingAfterEarlier(s.orders_are_being_delivered());
        // The kitchen send's own limit and those of the two reads before it (its printers, its baseline).
        QTest::newRow("processOrder") << HomeEvent::processOrder
                                      << HomeEventReaction{
                                             Kind::showProgress,
                                             s.waiting_server_reply(s.pending_kitchen_send(), QStringLiteral("161"))};
        QTest::newRow("errorInfo") << HomeEvent::errorInfo << HomeEventReaction{Kind::showError, {}};
        QTest::newRow("switchAccount") << HomeEvent::switchAccount << progress("Đang chuyển đổi tài khoản");
        QTest::newRow("switchAccountSuccess")
            << HomeEvent::switchAccountSuccess << HomeEventReaction{Kind::showSwitchSuccess, {}};
        QTest::newRow("onLogout") << HomeEvent::onLogout << progress("Đang đăng xuất tài khoản");
        QTest::newRow("logoutSuccess") << HomeEvent::logoutSuccess << HomeEventReaction{Kind::openLogin, {}};
        QTest::newRow("addCustomerToOrder") << HomeEvent::addCustomerToOrder << progress(s.saving_customer_info());
        QTest::newRow("checkingWithServer") << HomeEvent::checkingWithServer << progress(s.checking_with_server());
    }
    void thePageReactsToEachEvent() {
        QFETCH(HomeEvent, event);
        QFETCH(HomeEventReaction, reaction);
        QCOMPARE(homeEventReaction(event), reaction);
        QCOMPARE(homeEventName(event), QString::fromLatin1(QTest::currentDataTag()));
    }
};

ZANTHOR_TEST(HomeEventTest)
#include "tst_home_event.moc"
