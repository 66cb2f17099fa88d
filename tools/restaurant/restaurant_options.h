#pragma once

#include <QList>

#include <optional>

namespace restaurant {

// The changes of an order's bill that a back end may apply a while after it has answered them.
enum class Change { kitchenSend, cancellation, recall, decision };

// What a back end may do either way; the defaults are the demo restaurant's.
struct Options {
    // A line whose units were all cancelled: still listed at quantity 0, or left out of the order's lines.
    enum class CancelledLine { keptAtZero, removed };
    // Cancelled units: taken off a line's "quantity", or told in its "quantity_cancel" beside the units ordered.
    enum class CancelledUnits { lowered, toldApart };
    // Where a cancellation shows: as a cancel request of the order ("item_cancels"), or as a round of cancelled lines
    // in its history. Either way a recall names it by its id.
    enum class CancellationRecord { request, round };
    // An order sent without tables: cancelled and gone, or still listed without tables, taking changes.
    enum class CancelledOrder { gone, keptWithoutTables };
    // An order whose bill was posted: gone, or its lines and bill still read (it takes no change).
    enum class PostedOrder { gone, stillRead };
    // The waiter of an order changed without a transfer: kept, or the waiter who sent the change.
    enum class WaiterOnChange { kept, sender };

    // The reply is given at once and the change held back: applied by Restaurant::applyLate(), or, with afterReads,
    // before the read of the order that follows that many reads of it (0: the next read shows it).
    struct Late {
        QList<Change> changes;
        std::optional<int> afterReads;

        bool operator==(const Late&) const = default;
    };

    CancelledLine cancelledLine = CancelledLine::keptAtZero;
    CancelledUnits cancelledUnits = CancelledUnits::lowered;
    CancellationRecord cancellationRecord = CancellationRecord::request;
    CancelledOrder cancelledOrder = CancelledOrder::gone;
    PostedOrder postedOrder = PostedOrder::gone;
    WaiterOnChange waiterOnChange = WaiterOnChange::kept;
    Late late;

    bool operator==(const Options&) const = default;
};

} // namespace restaurant
