/*
 * Decides whether money may be asked for an order, by looking for a change of its bill that still
 * awaits its outcome. changeOf() picks one pending change, and both refusal functions pass it to a
 * shared helper that logs it and builds the text. They differ only in how they treat a pending
 * bill.
 */
#include "core/changes/unsettled_bill.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "core/changes/order_change_rules.h"
#include "core/services/bill_post.h"
#include "core/services/dish_cancellation.h"
#include "core/services/kitchen_send.h"

namespace {

QLatin1String changeLogName(unsettled_bill::Change change) {
    using unsettled_bill::Change;
    switch (change) {
    case Change::kitchenSend:
        return QLatin1String("kitchen send");
    case Change::dishCancellation:
        return QLatin1String("dish cancellation");
    case Change::requestAccepted:
        return QLatin1String("acceptance of a guest's request");
    case Change::bill:
        return QLatin1String("bill");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is not handled.
    return QLatin1String("change");
}

std::optional<QString> refused(const OrderModel& order, std::optional<unsettled_bill::Change> change) {
    if (!change)
        return std::nullopt;
    qCInfo(lcCore).noquote() << "No money is asked for order" << order.id << "while its" << changeLogName(*change)
                             << "is pending";
    return unsettled_bill::refusalText(*change, order);
}

} // namespace

namespace unsettled_bill {

// The order of the checks matters: the bill comes last because refusalBeforePost() ignores it.
// With a kitchen send and a bill both pending this gives kitchenSend, so the post is still
// refused; were the bill tested first, it would hide the kitchen send.
std::optional<Change> changeOf(qint64 orderId) {
    if (KitchenSend::awaitsOutcome(orderId))
        return Change::kitchenSend;
    if (DishCancellation::awaitsOutcome(orderId))
        return Change::dishCancellation;
    if (acceptancePending(orderId))
        return Change::requestAccepted;
    if (BillPost::hasPending(orderId))
        return Change::bill;
    return std::nullopt;
}

QString refusalText(Change change, const OrderModel& order) {
    const S& s = S::current();
    QString what;
    QString way;
    // Each case pairs the name of the change with the way to settle it, worded with the labels of
    // the controls involved. A new enumerator needs a case here, or both parts stay empty.
    switch (change) {
    case Change::kitchenSend:
        what = s.pending_kitchen_send();
        way = s.unsettledWayCart(s.check_again(), s.cart());
        break;
    case Change::dishCancellation:
        what = s.pending_dish_cancellation();
        way = s.unsettledWayCancelDish(s.cancelDish(), s.confirmCancelDish());
        break;
    case Change::requestAccepted:
        what = s.pending_decision_accept();
        way = s.unsettledWayRequest(s.confirm(), s.order_to_online());
        break;
    case Change::bill:
        what = s.pending_bill();
        way = s.unsettledWayBill(s.complete_payment());
        break;
    }
    return s.unsettledBillChange(what, order.getNameView(), way);
}

std::optional<QString> refusal(const OrderModel& order) {
    return refused(order, changeOf(order.id));
}

std::optional<QString> refusalBeforePost(const OrderModel& order) {
    std::optional<Change> change = changeOf(order.id);
    // An empty optional never equals Change::bill, so this clears only a pending bill.
    if (change == Change::bill)
        change.reset();
    return refused(order, change);
}

} // namespace unsettled_bill
