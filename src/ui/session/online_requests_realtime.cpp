/*
 * Connects the realtime client's signals to the notifier and turns messages into refreshes, stored
 * notices and pushed notices. A message enters through handleRedisEvent: one about the menu asks
 * for a reload, and the others go to handleLogicO2O, which parses the text, drops what is not for
 * this restaurant and then acts by channel. The fetches go through coalesced runs and are not
 * awaited. m_requestOrderStream is both the context of the connections and the way out for pushed
 * notices, so listening needs it alive.
 */
#include "ui/session/online_requests.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "ui/session/order_selection.h"

#include <stdexcept>

namespace {

// The menu channel is acted on without reading its message. The other channels share one message
// shape, and a channel not listed here leads to no action.
const QString kMenuChannel = QStringLiteral("misc-update-item-channel");
const QString kCreateChannel = QStringLiteral("user-create-order");
const QString kUpdateChannel = QStringLiteral("user-update-order");
const QString kPaymentChannel = QStringLiteral("payment-request-channel");
const QString kCallStaffChannel = QStringLiteral("call-staff-channel");
const QString kStatusChannel = QStringLiteral("order-change-status");

// Whether the value is the number id; a number sent as text is not.
bool isNumber(const Json& value, qint64 id) {
    if (isWholeNumber(value))
        return value.get<qint64>() == id;
    // For the id 12, the value 12.0 matches and 12.5 does not; a missing member arrives as null
    // and does not match.
    return value.is_number_float() && value.get<double>() == double(id);
}

// The member as an integer; anything else drops the message.
qint64 intMember(const Json& payload, const char* key) {
    const auto member = payload.find(key);
    // The throw ends in the catch of handleRedisEvent, which logs it.
    if (member == payload.end() || !isWholeNumber(*member))
        throw std::runtime_error(std::string("Not an integer: ") + key);
    return member->get<qint64>();
}

// The member as it reads inside a text: a text as it is, nothing as "null", anything else in its JSON form.
QString textOf(const Json& payload, const char* key) {
    const auto member = payload.find(key);
    if (member == payload.end() || member->is_null())
        return QStringLiteral("null");
    if (member->is_string())
        return toQString(member->get<std::string>());
    return dumpJson(*member);
}

// A guest's note is shown and stored up to this many characters.
constexpr qsizetype kMaxNoteLength = 1000;

// The note of a staff call, cut to its longest shown form.
QString noteOf(const Json& payload) {
    const QString note = textOf(payload, "note");
    if (note.size() <= kMaxNoteLength)
        return note;
    // A note of 1000 units is kept whole; one of 1001 becomes its first 1000 and an ellipsis.
    return note.left(kMaxNoteLength) + QChar(0x2026);
}

bool hasMember(const Json& payload, const char* key) {
    // A member that is null counts as missing, so textOf never puts the word "null" in place of a
    // note. An empty text counts as present.
    const auto member = payload.find(key);
    return member != payload.end() && !member->is_null();
}

const Json& objectMember(const Json& json, const char* key) {
    if (!json.is_object() || !json.contains(key) || !json[key].is_object())
        throw std::runtime_error(std::string("Not an object: ") + key);
    // The result refers into the argument, which the caller must keep alive while it uses it.
    return json[key];
}

} // namespace

void OnlineRequests::listenRedisChannel(RedisRealtimeNotifier* realtime) {
    // After dispose the stream is gone, and a late call connects nothing.
    if (!realtime || !m_requestOrderStream)
        return;
    // Dropping the earlier connections first keeps a second call from handling each message twice.
    QObject::disconnect(m_redisSubscription);
    QObject::disconnect(m_resubscription);
    m_redisSubscription = QObject::connect(realtime, &RedisRealtimeNotifier::eventReceived, m_requestOrderStream.get(),
                                           [this](const AppRedisEvent& event) { handleRedisEvent(event); });
    m_resubscription = QObject::connect(realtime, &RedisRealtimeNotifier::subscribed, m_requestOrderStream.get(),
                                        [this](bool firstOfRun) { rereadAfterGap(firstOfRun); });
}

void OnlineRequests::dispose() {
    // Destroying the stream, the context object of both connections, already stops their handlers;
    // the null pointer also tells push that there is nowhere to emit.
    m_requestOrderStream.reset();
    QObject::disconnect(m_redisSubscription);
    QObject::disconnect(m_resubscription);
    Notifier::dispose();
}

void OnlineRequests::rereadAfterGap(bool firstOfRun) {
    // Redis does not deliver later what was published while nobody was subscribed, so the data is
    // fetched whole instead. The chat is not part of this.
    m_onlineFetch.request();
    // A menu load started before the run's first subscription may have read the menu before it, whether it has ended
    // or not: what changed in between reached nobody. A load that starts after it reads everything.
    if (!firstOfRun || m_sources.menuLoadStarted())
        m_menuReload.request();
    m_sources.ordersStale();
}

QCoro::Task<> OnlineRequests::reselectOrder() {
    const auto& order = m_selection->state().orderSelect;
    if (!order)
        co_return;
    // The id is read before the wait. `order` refers into the selection's state, which may change
    // during it, so it must not be used afterwards.
    auto loading = m_selection->loadingChangeOrderSelect(order->id, OrderSelection::LoadCover::none);
    co_await std::move(loading);
}

void OnlineRequests::handleRedisEvent(const AppRedisEvent& event) {
    try {
        if (event.channel != kMenuChannel) {
            handleLogicO2O(event);
            return;
        }
        // The mark is set before the reload is asked for; neither this reload nor the reselection
        // below is waited for.
        m_sources.menuChanged();
        m_menuReload.request();
        if (m_selection->state().orderSelect)
            m_reselect.request();
    } catch (...) {
        // Qt does not support exceptions that leave a slot, so they end here. What was requested
        // before the throw still goes on.
        logFailure(lcUi, QStringLiteral("A realtime message was dropped"), std::current_exception());
    }
}

void OnlineRequests::handleLogicO2O(const AppRedisEvent& event) {
    const LoginResponse info = m_sources.userInfo();
    if (!info.restaurant || !info.restaurant->o2oStatus)
        return;
    const Json message = parseJson(event.message);
    // `outer` and `payload` refer into `message` and stay valid until this function returns.
    const Json& outer = objectMember(message, "data");
    const Json& payload = objectMember(outer, "data");
    // The stored login as the provider holds it, read once per login rather than once per message.
    if (!info.user)
        return;
    const qint64 userId = info.user->id;
    if (!isNumber(payload.value("restaurant_id", Json()), info.restaurant->id))
        return;
    // Only the payment and staff-call branch asks for this; the create and update branch goes by
    // the list of held orders instead.
    const bool forThisWaiter = isNumber(payload.value("waiter_id", Json()), userId);
    const bool atRestaurant = LocalStorage::getSellMode() == SellMode::atRestaurant;
    const S& s = S::current();
    const auto push = [this](LocalNotificationModel notice) {
        if (m_requestOrderStream)
            Q_EMIT m_requestOrderStream->pushed(notice);
    };

    if (event.channel == kCreateChannel || event.channel == kUpdateChannel) {
        if (!atRestaurant)
            return;
        const qint64 orderId = intMember(payload, "order_id");
        // An order created on this device passes before the next fetch if addOrderToO2OData has
        // added it.
        if (!checkWaiter(orderId))
            return;
        m_onlineFetch.request();
        LocalNotificationModel notice{.isRequestOrder = true};
        // Only a create message of type "created" gets a title and body; other ones push a notice
        // that just has isRequestOrder set.
        if (event.channel == kCreateChannel && outer.value("type", Json()) == Json("created")) {
            notice.title = s.new_order_request();
            notice.body = s.table() + QLatin1Char(' ') + textOf(payload, "table_name") + QLatin1Char(' ') +
                          s.has_a_new_order_request();
        }
        push(notice);
    } else if (event.channel == kPaymentChannel || event.channel == kCallStaffChannel) {
        if (!forThisWaiter)
            return;
        const bool payment = event.channel == kPaymentChannel;
        const bool withNote = !payment && hasMember(payload, "note");
        // A missing or non-integer order_id throws here, before anything is stored or pushed.
        NotificationModel stored{.datetime = m_clock->now().toLocal(),
                                 .read = false,
                                 .orderId = intMember(payload, "order_id"),
                                 .requestPayment = payment};
        if (payment) {
            stored.title = s.request_payment();
            stored.body = s.request_payment_1();
        } else {
            stored.title = s.request_service();
            stored.body = s.call_staff() + QLatin1Char(' ');
            if (withNote)
                stored.body += QLatin1Char('\n') + noteOf(payload);
        }
        // Stored before the sell mode is checked: in another mode the notice still lands in the
        // box but is not pushed.
        storeNotice(stored);
        if (!atRestaurant)
            return;
        const QString table = s.table() + QLatin1Char(' ') + textOf(payload, "table") + QLatin1Char(' ');
        LocalNotificationModel notice{.isRequestOrder = false};
        if (payment) {
            notice.title = s.request_payment();
            notice.body = table + s.request_payment_1().toLower();
        } else {
            notice.title = s.request_service();
            notice.body = table + s.call_staff().toLower() + QLatin1Char(' ');
            // The body was set just above, so it can be dereferenced.
            if (withNote)
                *notice.body += QLatin1Char('\n') + s.content() + QStringLiteral(": ") + noteOf(payload);
        }
        push(notice);
    } else if (event.channel == kStatusChannel) {
        if (!atRestaurant)
            return;
        // Requested before the members are read, so a message with a bad status still refreshes
        // the orders, though it pushes nothing.
        m_onlineFetch.request();
        const ChangeOrderModel change{.orderId = intMember(payload, "order_id"),
                                      .status = intMember(payload, "status")};
        // A missing or null table passes; a number such as 5 throws and no notice is pushed.
        if (hasMember(payload, "table") && !payload["table"].is_string())
            throw std::runtime_error("The table is not a text");
        push(LocalNotificationModel{.changeOrder = change, .isRequestOrder = false});
    }
}

void OnlineRequests::storeNotice(const NotificationModel& notice) {
    try {
        // If a failure here went further, the caller would skip the push that follows the storing.
        saveNotificationModel(notice);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The notice was not stored in the notification box"), std::current_exception());
    }
}

void OnlineRequests::saveNotificationModel(const NotificationModel& notice) {
    // The box is looked up at each call, and a failure reaches the caller; storeNotice is the form
    // that catches it.
    m_sources.notificationBox()->addWithinLimit(notice);
}
