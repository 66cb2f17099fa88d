/*
 * Turns a session event into its name and into what the home page does about it. Events that wait
 * on a change sent to the server get their text from waitingForServer, which adds up the time
 * limits of the steps; the others use a plain text or none. Neither switch has a default, so a new
 * event needs a case in both, or it falls through to the empty result at the end.
 */
#include "ui/session/home_event.h"

#include "base/l10n/l10n.h"
#include "core/network/reconciled.h"
#include "core/network/rest_client.h"

#include <chrono>

QString waitingForServer(const QString& what, int readsBefore, bool afterEarlier) {
    // The read-back of an earlier change, the reads before the send, the send, then the read-back of an outcome the
    // send did not tell.
    const SettleWindow window;
    // Only the total is cut to whole seconds: two parts of 1.6 s give 3, where cutting each first
    // would give 2. With afterEarlier the read-back limit counts twice, once for the earlier
    // change and once for this one.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(
                           (afterEarlier ? window.readBackLimit() : std::chrono::milliseconds::zero()) +
                           RestClient::kTimeout + readsBefore * window.beforeSendLimit + window.readBackLimit())
                           .count();
    return S::current().waiting_server_reply(what, QString::number(limit));
}

QString homeEventName(HomeEvent event) {
    switch (event) {
    case HomeEvent::normal:
        return QStringLiteral("normal");
    case HomeEvent::createNewOrder:
        return QStringLiteral("createNewOrder");
    // A change of an existing order may first settle an earlier one of the order, then send its own.
    case HomeEvent::updateOrder:
        return QStringLiteral("updateOrder");
    case HomeEvent::cancelOrder:
        return QStringLiteral("cancelOrder");
    case HomeEvent::loadingChangeOrderCurrent:
        return QStringLiteral("loadingChangeOrderCurrent");
    case HomeEvent::transferOrder:
        return QStringLiteral("transferOrder");
    case HomeEvent::processOrder:
        return QStringLiteral("processOrder");
    case HomeEvent::errorInfo:
        return QStringLiteral("errorInfo");
    case HomeEvent::switchAccount:
        return QStringLiteral("switchAccount");
    case HomeEvent::switchAccountSuccess:
        return QStringLiteral("switchAccountSuccess");
    case HomeEvent::onLogout:
        return QStringLiteral("onLogout");
    case HomeEvent::logoutSuccess:
        return QStringLiteral("logoutSuccess");
    case HomeEvent::addCustomerToOrder:
        return QStringLiteral("addCustomerToOrder");
    case HomeEvent::checkingWithServer:
        return QStringLiteral("checkingWithServer");
    }
    // Reached only by a value outside the enum, which gets an empty name.
    return {};
}

HomeEventReaction homeEventReaction(HomeEvent event) {
    using Kind = HomeEventReaction::Kind;
    // Taken anew on each call, so the texts follow the language current at that moment.
    const S& s = S::current();
    const auto progress = [](QString text) {
        return HomeEventReaction{Kind::showProgress, std::move(text)};
    };
    switch (event) {
    case HomeEvent::normal:
        return {Kind::closeProgress, {}};
    case HomeEvent::createNewOrder:
        return progress(waitingForServer(s.creating_a_new_order()));
    case HomeEvent::updateOrder:
        // The limit here is the request's timeout plus two read-backs; createNewOrder, with no
        // earlier change to settle, counts one.
        return progress(waitingForServer(s.updating_order(), 0, true));
    case HomeEvent::cancelOrder:
        return progress(waitingForServer(s.cancel_order(), 0, true));
    case HomeEvent::loadingChangeOrderCurrent:
        return progress(s.updating_order_panel());
    case HomeEvent::transferOrder:
        return progress(waitingForServer(s.orders_are_being_delivered(), 0, true));
    case HomeEvent::processOrder:
        // The printers' look-up and the read of the sends before it.
        return progress(waitingForServer(s.pending_kitchen_send(), 2));
    case HomeEvent::errorInfo:
        // No text goes along, because the message to show lies in the state.
        return {Kind::showError, {}};
    case HomeEvent::switchAccount:
        return progress(QStringLiteral("Đang chuyển đổi tài khoản"));
    case HomeEvent::switchAccountSuccess:
        return {Kind::showSwitchSuccess, {}};
    case HomeEvent::onLogout:
        return progress(QStringLiteral("Đang đăng xuất tài khoản"));
    case HomeEvent::logoutSuccess:
        return {Kind::openLogin, {}};
    case HomeEvent::addCustomerToOrder:
        return progress(s.saving_customer_info());
    case HomeEvent::checkingWithServer:
        return progress(s.checking_with_server());
    }
    // A default reaction is closeProgress with an empty text, so an unexpected value takes the
    // progress away instead of leaving it open.
    return {};
}
