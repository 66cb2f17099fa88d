#pragma once

#include "base/records/value_codec.h"

#include <QString>

// The last event of an operation of the waiter's session; the home page reacts to each change.
enum class HomeEvent {
    normal,
    createNewOrder,
    updateOrder,
    cancelOrder,
    loadingChangeOrderCurrent,
    transferOrder,
    processOrder,
    errorInfo,
    switchAccount,
    switchAccountSuccess,
    onLogout,
    logoutSuccess,
    addCustomerToOrder,
    // An operation whose outcome is unknown reads the server's state back.
    checkingWithServer,
};

// A change's progress text, with what it waits on and for how long at most: its request, after the reads it makes
// before it is sent (each within its own limit) and the read-back of an outcome it did not tell. A press that may
// first read back an earlier change of its subject, and then send its own (`afterEarlier`), waits for that too.
QString waitingForServer(const QString& what, int readsBefore = 0, bool afterEarlier = false);
// The value's name, as in "loadingChangeOrderCurrent".
QString homeEventName(HomeEvent event);

// What the home page does when the event is set.
struct HomeEventReaction {
    enum class Kind {
        // Closes the progress dialog.
        closeProgress,
        // Shows the progress dialog with progressText.
        showProgress,
        // Closes the progress dialog and shows the state's error message.
        showError,
        // Closes the progress dialog and tells that the account was switched.
        showSwitchSuccess,
        // Closes the progress dialog and replaces the home page by the login page.
        openLogin,
    };
    Kind kind = Kind::closeProgress;
    QString progressText;

    bool operator==(const HomeEventReaction&) const = default;
};

// The reaction of the home page to the event, its progress text in the current language.
HomeEventReaction homeEventReaction(HomeEvent event);

template <>
struct ValueCodec<HomeEvent> {
    static constexpr const char* kType = "HomeEvent";
    static Json write(HomeEvent value) { return homeEventName(value).toStdString(); }
    static QString text(HomeEvent value) { return QStringLiteral("HomeEvent.") + homeEventName(value); }
    static size_t hash(HomeEvent value, size_t seed) { return qHash(int(value), seed); }
};
