/*
 * Keeps the cancelling side of the checkout: the cancel mode, the cancel count of each line and
 * the recall of a cancel request. The first two change a copy of the state and publish it with
 * setState.
 */
#include "features/pages/checkout/checkout_notifier.h"

#include "core/async/exception_text.h"

#include <algorithm>

// Leaving the mode resets the counts to 0; entering it leaves them as they are.
void CheckoutNotifier::changeCancelDish() {
    auto next = state();
    if (next.isCancelDish) {
        for (ProductCheckoutModel& line : next.products)
            line.quantityCancel = 0;
    }
    next.isCancelDish = !next.isCancelDish;
    setState(std::move(next));
}

// Cancel counts run downwards: from -1, a quantity of 2 gives -3, or -2 with replace. A line that
// is not in the state changes nothing.
void CheckoutNotifier::removeDish(const ProductCheckoutModel& line, qint64 quantity, bool replace) {
    auto next = state();
    const auto found = std::find(next.products.begin(), next.products.end(), line);
    if (found == next.products.end())
        return;
    found->quantityCancel = replace ? -quantity : found->quantityCancel - quantity;
    setState(std::move(next));
}

QCoro::Task<std::optional<QString>> CheckoutNotifier::recallCancel(ProductCancelModel cancelRequest) {
    // Taken before the wait, because the notifier may be disposed during it and must then publish
    // no further event.
    const auto flag = disposalFlag();
    updateEvent(CheckoutEvent::recallCancel);
    std::optional<QString> failure;
    try {
        auto recalling = m_orderRepository->confirmRecallCancel(cancelRequest.id);
        co_await std::move(recalling);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!flag.isDisposed())
        updateEvent(CheckoutEvent::normal);
    co_return failure;
}
