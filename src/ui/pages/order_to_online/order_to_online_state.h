#pragma once

#include "base/records/record.h"
#include "models/chat_message_model.h"
#include "models/ip_order_model.h"
#include "models/notification_model.h"
#include "models/o2o_order_model.h"
#include "models/order_model.h"
#include "models/pending_online_decision.h"
#include "ui/session/page_common_state.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The one-shot event the online-orders page reacts to: a progress dialog for loading, its close for
// success, its close and the message for error.
enum class OrderToOnlineEvent { normal, loading, success, error };

// The page's tab; only the requests are shown.
enum class OrderToOnlineTab { requestService };

QString orderToOnlineEventName(OrderToOnlineEvent event);
QString requestProcessingStatusName(RequestProcessingStatus status);

template <>
struct ValueCodec<OrderToOnlineEvent> {
    static constexpr const char* kType = "OrderToOnlineEvent";
    static QString text(OrderToOnlineEvent value) {
        return QStringLiteral("OrderToOnlineEvent.") + orderToOnlineEventName(value);
    }
    static size_t hash(OrderToOnlineEvent value, size_t seed) { return qHash(int(value), seed); }
};

template <>
struct ValueCodec<OrderToOnlineTab> {
    static constexpr const char* kType = "OrderToOnlineTab";
    static QString text(OrderToOnlineTab) { return QStringLiteral("OrderToOnlineTab.requestService"); }
    static size_t hash(OrderToOnlineTab value, size_t seed) { return qHash(int(value), seed); }
};

template <>
struct ValueCodec<RequestProcessingStatus> {
    static constexpr const char* kType = "RequestProcessingStatus";
    static QString text(RequestProcessingStatus value) {
        return QStringLiteral("RequestProcessingStatus.") + requestProcessingStatusName(value);
    }
    static size_t hash(RequestProcessingStatus value, size_t seed) { return qHash(int(value), seed); }
};

// The waiter's online orders, each with its count of pending requests, in display order. Entries compare in
// order; an order appears once.
class OrderCountMap {
public:
    using Entry = std::pair<OrderModel, qint64>;

    OrderCountMap() = default;
    explicit OrderCountMap(QList<Entry> entries) : m_entries(std::move(entries)) {}

    const QList<Entry>& entries() const { return m_entries; }
    QList<OrderModel> keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // The order with that id; none when it is not listed.
    std::optional<OrderModel> find(qint64 orderId) const;
    // A copy without the orders of that id.
    OrderCountMap without(qint64 orderId) const;

    bool operator==(const OrderCountMap&) const = default;

private:
    QList<Entry> m_entries;
};

// Written as a map: "{OrderModel(...): 2, ...}".
template <>
struct ValueCodec<OrderCountMap> {
    static constexpr const char* kType = "Map<OrderModel, int>";
    static QString text(const OrderCountMap& value);
    static size_t hash(const OrderCountMap& value, size_t seed);
};

// Everything the online-orders page shows. A change is a copy with the changed fields
// (`update([&](OrderToOnlineState& next) { ... })`); assigning std::nullopt to an optional field clears it.
struct OrderToOnlineState {
    // The text of the event: the loading text, the error text or the print result.
    QString message;
    OrderToOnlineEvent event = OrderToOnlineEvent::normal;
    OrderToOnlineTab selectedTab = OrderToOnlineTab::requestService;
    // Every online order of the restaurant as the back end last listed it, of every waiter.
    QList<O2OOrderModel> datas;
    std::optional<OrderModel> selectedOrder;
    // The logged-in waiter's online orders with their pending requests, most first.
    OrderCountMap orders;
    // Never set.
    std::optional<RequestOrderModel> requestOrderChange;
    // The ticked dishes, all of the request requestOrderId.
    QList<RequestOrderItemModel> orderItems;
    std::optional<JsonValue> requestOrderId;
    RequestProcessingStatus filterStatus = RequestProcessingStatus::waiting;
    // Newest requests first.
    bool sortByOrderTime = true;
    // Orders the realtime feed reported as being paid.
    QList<OrderModel> beingPaidOrders;
    // The selected order is being paid.
    bool beingPaid = false;
    QList<IpOrderModel> printers;
    std::optional<IpOrderModel> printerSelect;
    // With the error event: the printer that did not answer, shown instead of the message.
    std::optional<IpOrderModel> unreachablePrinter;
    // With the error event: the decision whose outcome the back end could not tell, for the waiter to check again
    // or answer.
    std::optional<PendingOnlineDecision> undecided;
    // Never set.
    QList<qint64> lockedOrderIds;
    // The selected order's payment slip is open on some device.
    bool beingLocked = false;
    // The selected order's stored notices, newest first.
    QList<NotificationModel> notifications;
    QList<ChatMessageModel> chatMessages;
    QString messageErrorChatMessage;
    PageCommonState getChatMessageState = PageCommonState::sucess;
    bool showChat = true;
    // The last reload of the order list failed.
    bool showErrorRefreshO2O = false;

    QString toString() const;

    static constexpr const char* kName = "OrderToOnlineState";
    static constexpr auto fields() {
        using T = OrderToOnlineState;
        return std::tuple{field("message", &T::message),
                          field("event", &T::event),
                          field("selectedTab", &T::selectedTab),
                          field("datas", &T::datas),
                          field("selectedOrder", &T::selectedOrder),
                          field("orders", &T::orders),
                          field("requestOrderChange", &T::requestOrderChange),
                          field("orderItems", &T::orderItems),
                          field("requestOrderId", &T::requestOrderId),
                          field("filterStatus", &T::filterStatus),
                          field("sortByOrderTime", &T::sortByOrderTime),
                          field("beingPaidOrders", &T::beingPaidOrders),
                          field("beingPaid", &T::beingPaid),
                          field("printers", &T::printers),
                          field("printerSelect", &T::printerSelect),
                          field("unreachablePrinter", &T::unreachablePrinter),
                          field("undecided", &T::undecided),
                          field("lockedOrderIds", &T::lockedOrderIds),
                          field("beingLocked", &T::beingLocked),
                          field("notifications", &T::notifications),
                          field("chatMessages", &T::chatMessages),
                          field("messageErrorChatMessage", &T::messageErrorChatMessage),
                          field("getChatMessageState", &T::getChatMessageState),
                          field("showChat", &T::showChat),
                          field("showErrorRefreshO2O", &T::showErrorRefreshO2O)};
    }
    bool operator==(const OrderToOnlineState&) const = default;
};
ZANTHOR_RECORD_HASH(OrderToOnlineState)
