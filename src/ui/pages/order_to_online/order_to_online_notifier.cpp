/*
 * Loads the online orders, settles which one is selected and gathers the ticked dishes of one
 * request at a time. init() wraps getOrderToOnline() in loading, success and error events; the
 * reload stores the list and the selection first, because the lock check, the notices and the chat
 * that follow work on the selected order. changeOrder() runs the same follow-up for an order
 * picked by hand. After an await the coroutines ask a disposal flag before they touch the state,
 * since the page may have closed meanwhile. The ticks kept in orderItems and requestOrderId are
 * what a later decision works on.
 */
#include "ui/pages/order_to_online/order_to_online_notifier.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/printing/app_printer_utils.h"
#include "core/storages/local_storage.h"
#include "core/storages/stored_login.h"
#include "ui/pages/order_to_online/order_to_online_rules.h"

#include <algorithm>

namespace {

// The dish with the cashier's note emptied.
RequestOrderItemModel withoutCashierNote(RequestOrderItemModel item) {
    // The parameter is a copy, so the caller's dish keeps its note.
    item.noteRestaurant.clear();
    return item;
}

} // namespace

const Provider<std::shared_ptr<OrderToOnlinePageNotifier>> orderToOnlinePageNotifier{
    QStringLiteral("orderToOnlinePageNotifier"),
    [](Ref& ref) {
        return std::make_shared<OrderToOnlinePageNotifier>(ref.container(), ref.read(orderRepositoryProvider),
                                                           AppPrinterUtils::instance());
    },
    ProviderLifetime::autoDispose};

// The container and the printer are held by reference and must outlive the notifier; the
// repository is shared.
OrderToOnlinePageNotifier::OrderToOnlinePageNotifier(ProviderContainer& container,
                                                     std::shared_ptr<OrderRepository> orderRepository,
                                                     const AppPrinterUtils& printer)
    : m_container(container), m_orderRepository(std::move(orderRepository)), m_printer(printer) {}

// Replaces the previous outcome in one update: a printer or an undecided request offered with the
// last error is withdrawn as soon as the next event is raised. failDecision() sets these fields
// itself because this would clear undecided.
void OrderToOnlinePageNotifier::updateEvent(OrderToOnlineEvent event, QString message) {
    update([&](OrderToOnlineState& next) {
        next.message = std::move(message);
        next.unreachablePrinter.reset();
        next.undecided.reset();
        next.event = event;
    });
}

QCoro::Task<> OrderToOnlinePageNotifier::init(std::optional<qint64> orderId) {
    updateEvent(OrderToOnlineEvent::loading, S::current().loading_request_list());
    // A local of the coroutine taken before the await, so it can be asked afterwards without
    // reaching into the notifier.
    const auto flag = disposalFlag();
    try {
        auto loading = getOrderToOnline(orderId, true);
        co_await std::move(loading);
        if (flag.isDisposed())
            co_return;
        updateEvent(OrderToOnlineEvent::success, QString());
    } catch (...) {
        if (flag.isDisposed())
            co_return;
        updateEvent(OrderToOnlineEvent::error, exceptionText(std::current_exception()));
    }
}

QCoro::Task<> OrderToOnlinePageNotifier::getOrderToOnline(std::optional<qint64> orderId, bool refreshChatMessage) {
    const auto flag = disposalFlag();
    QList<O2OOrderModel> reply;
    try {
        auto fetching = m_orderRepository->getOrderToOnline();
        reply = co_await std::move(fetching);
    } catch (...) {
        if (!flag.isDisposed())
            update([&](OrderToOnlineState& failed) { failed.showErrorRefreshO2O = true; });
        // Passed on so that the caller chooses how it shows: init() raises the error event,
        // changeStatusOrder() logs it.
        throw;
    }
    if (flag.isDisposed())
        co_return;

    const OrderCountMap orders = pendingCounts(reply, storedUserId());
    std::optional<OrderModel> candidate = state().selectedOrder;
    // An id that is not listed leaves the current selection as the candidate. With 7 selected and
    // 9 asked for, a list of 5, 7 and 9 gives 9, a list of 5 and 7 keeps 7, and a list of 5 and 8
    // falls to its first key.
    if (orderId) {
        if (const auto found = orders.find(*orderId))
            candidate = found;
    }
    std::optional<OrderModel> selection;
    if (!orders.isEmpty()) {
        // Looked up again by id so that the selection is the order as just listed, not the copy
        // from before the reload.
        const auto kept = candidate ? orders.find(candidate->id) : std::nullopt;
        selection = kept ? kept : orders.keys().first();
    }
    update([&](OrderToOnlineState& next) {
        next.datas = reply;
        next.selectedOrder = selection;
        next.orders = orders;
    });
    update([&](OrderToOnlineState& refreshed) { refreshed.showErrorRefreshO2O = false; });

    if (selection) {
        try {
            auto checking = checkStatusLock(selection->id);
            const bool locked = co_await std::move(checking);
            if (flag.isDisposed())
                co_return;
            // Another order may have been picked during the check, and its flag must not be
            // overwritten with this answer.
            if (state().selectedOrder && state().selectedOrder->id == selection->id)
                update([&](OrderToOnlineState& lockedState) { lockedState.beingLocked = locked; });
        } catch (...) {
            if (flag.isDisposed())
                co_return;
            logFailure(lcUi, QStringLiteral("The lock state of the order was not read"), std::current_exception());
        }
    }
    getNotifications();
    // Not awaited, so a slow chat server does not hold back the end of the reload.
    if (refreshChatMessage)
        startDetached(getChatMessages());
}

QCoro::Task<> OrderToOnlinePageNotifier::changeOrder(OrderModel order) {
    update([&](OrderToOnlineState& next) {
        next.selectedOrder = order;
        next.chatMessages.clear();
        next.messageErrorChatMessage.clear();
        next.getChatMessageState = PageCommonState::sucess;
    });
    // A second update, because checkBeingPaidOrder() reads the selection from the state and must
    // see the new order.
    update([&](OrderToOnlineState& paid) { paid.beingPaid = checkBeingPaidOrder(); });

    const auto flag = disposalFlag();
    // Stays false when the check fails, so the order then shows as not locked; decide() asks the
    // back end again before it sends.
    bool locked = false;
    try {
        auto checking = checkStatusLock(order.id);
        locked = co_await std::move(checking);
    } catch (...) {
        if (!flag.isDisposed())
            logFailure(lcUi, QStringLiteral("The lock state of the order was not read"), std::current_exception());
    }
    if (flag.isDisposed())
        co_return;
    if (state().selectedOrder == order)
        update([&](OrderToOnlineState& lockedState) { lockedState.beingLocked = locked; });
    getNotifications();
    startDetached(getChatMessages());
}

void OrderToOnlinePageNotifier::onSelectRequestOrderItem(const RequestOrderModel& request,
                                                         const RequestOrderItemModel& item) {
    auto next = state();
    if (next.requestOrderId == request.id) {
        // A dish is recognised by id and product code together; the note is left out, as it may
        // differ between the ticked copy and the listed one.
        const auto same = [&item](const RequestOrderItemModel& ticked) {
            return ticked.id == item.id && ticked.codeProduct == item.codeProduct;
        };
        if (std::none_of(next.orderItems.begin(), next.orderItems.end(), same)) {
            next.orderItems.append(withoutCashierNote(item));
        } else {
            next.orderItems.removeIf(same);
            // Unticking the last dish also lets go of the request, so no request stays chosen
            // without dishes.
            if (next.orderItems.isEmpty())
                next.requestOrderId.reset();
        }
    } else {
        next.requestOrderId = request.id;
        next.orderItems = {item};
    }
    setState(std::move(next));
}

void OrderToOnlinePageNotifier::selectAll(const RequestOrderModel& request, bool select) {
    auto next = state();
    if (next.requestOrderId == request.id) {
        if (!select) {
            next.orderItems.clear();
            next.requestOrderId.reset();
        } else {
            // Ticked dishes are compared without their notes but keep them in the state. With A
            // ticked under a note and a request listing A, B and B, plain holds A, added becomes a
            // single B, and the ticks end as A with its note, then B.
            QList<RequestOrderItemModel> plain;
            for (const RequestOrderItemModel& ticked : next.orderItems)
                plain << withoutCashierNote(ticked);
            QList<RequestOrderItemModel> added;
            for (const RequestOrderItemModel& item : request.listItem) {
                const RequestOrderItemModel candidate = withoutCashierNote(item);
                if (!plain.contains(candidate) && !added.contains(candidate))
                    added << candidate;
            }
            next.orderItems << added;
        }
    } else {
        next.requestOrderId = request.id;
        next.orderItems.clear();
        for (const RequestOrderItemModel& item : request.listItem)
            next.orderItems << withoutCashierNote(item);
    }
    setState(std::move(next));
}

void OrderToOnlinePageNotifier::changeFilterStatus(RequestProcessingStatus status) {
    update([&](OrderToOnlineState& next) { next.filterStatus = status; });
}

void OrderToOnlinePageNotifier::changeSortByOrderTime() {
    update([&](OrderToOnlineState& next) { next.sortByOrderTime = !next.sortByOrderTime; });
}

void OrderToOnlinePageNotifier::onChangeShowChat() {
    auto next = state();
    next.showChat = !next.showChat;
    const bool shown = next.showChat;
    setState(std::move(next));
    if (shown)
        startDetached(getChatMessages());
}
