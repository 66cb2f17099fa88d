#pragma once

#include "models/order_history.h"
#include "models/product_checkout_model.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Whether a payment the payment server reported settles a bill: one rule for the wait page's "paid" and for the
// post of the bill, and one count of the units a bill holds, for every comparison of the bill charged with the order
// read back.
namespace reported_payment_rules {

// What the guest paid, as reported and recorded.
struct Charge {
    // The amount taken; none when it could not be read.
    std::optional<double> amount;
    // The cashier confirmed the payment: a short or unreadable amount, or one declared by hand.
    bool confirmed = false;
};

// The units billed for each dish, by dish id; a dish without a unit has no entry.
using DishUnits = QMap<qint64, qint64>;

// The units each dish of `lines` is billed for: the units ordered, less those the back end tells cancelled in a
// positive quantityCancel (a negative one marks units for a cancellation not sent yet). A dish below one unit is no
// line of the bill. Promotion units count: the back end grants them anew at each application.
DishUnits billedUnits(const QList<ProductCheckoutModel>& lines);
// The units as the text kept with a payment, and back. The lines texts of earlier versions
// ("<id>x<quantity>-<promotion>;…") read as the units they ordered.
QString unitsText(const DishUnits& units);
DishUnits unitsOfText(const QString& text);
// The bill's lines when it is paid, as kept with the payment: the billed units as a text.
QString billLinesOf(const QList<ProductCheckoutModel>& lines);
// The units a cancellation takes off each dish: each line's quantityCancel, of either sign.
DishUnits cancelledUnits(const QList<ProductCheckoutModel>& cancelled);
// The units of both, dish by dish.
DishUnits sumUnits(DishUnits units, const DishUnits& more);
// The order's rounds when it was paid, as the text kept with the payment: their ids; empty when the back end told
// none.
QString roundsText(const QList<OrderHistory>& rounds);
// The units per dish sent in the rounds of `rounds` that are not among those kept (roundsText): the units added since
// the report, whatever was cancelled since. None when the rounds were not kept or `rounds` holds none: the back end
// does not tell them.
std::optional<DishUnits> unitsAddedSince(const QString& chargedRounds, const QList<OrderHistory>& rounds);

// A dish whose units on the bill differ from those charged.
struct LineChange {
    qint64 id = -1;
    qint64 charged = 0;
    qint64 now = 0;
    bool operator==(const LineChange&) const = default;
};

// The bill read back against the one charged, in billed units.
struct BillUnits {
    // The dishes whose units differ from those charged, by dish id.
    QList<LineChange> changes;
    // Per dish, the units added since the report that no cancellation let through the freeze took off yet.
    DishUnits toCancel;
    // Per dish, the units added since the report that a cancellation let through the freeze took off, which the bill
    // read back still shows (the back end has not applied it yet).
    DishUnits landing;
    bool operator==(const BillUnits&) const = default;
};
// `lines` against the lines charged (billLinesOf), with `cancelledThrough` (unitsText) the units cancellations let
// through the freeze took off since the report, and `addedSince` the units the rounds since the report sent
// (unitsAddedSince). A unit above the charge is still landing only where the bill holds more than the rounds since
// left after every cancellation let through, and never more than those: without the rounds, every unit let through
// may still be landing. Nothing differs when the lines charged were not kept (records of earlier versions); an empty
// text is a bill charged without a line: every dish of `lines` was added since.
BillUnits compareUnits(const std::optional<QString>& chargedLines, const QString& cancelledThrough,
                       const QList<ProductCheckoutModel>& lines,
                       const std::optional<DishUnits>& addedSince = std::nullopt);
// The dishes whose units differ between the lines charged and `lines` (compareUnits).
QList<LineChange> lineChanges(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines);
// Whether the cancellation (each line's units as a negative quantityCancel) takes off exactly the units added since
// the charge that no cancellation took off yet, and nothing else; never when the lines charged were not kept. Dishes
// that went from the bill since do not stop it: the added units go first.
bool cancelsOnlyAdded(const std::optional<QString>& chargedLines, const QString& cancelledThrough,
                      const QList<ProductCheckoutModel>& lines, const QList<ProductCheckoutModel>& cancelled,
                      const std::optional<DishUnits>& addedSince = std::nullopt);

enum class Verdict {
    // The bill is posted with `amount`.
    post,
    // Units were added to the bill after the report: they are cancelled before the bill goes.
    dishesAdded,
    // The units added after the report were cancelled, but the bill read back still shows them: it is read again in a
    // moment.
    cancellationLanding,
    // The amount is below the bill and what was charged, or unreadable, and the cashier did not confirm it.
    notCovered,
};

struct Settlement {
    Verdict verdict = Verdict::notCovered;
    // What the post records as taken: the amount taken, or what was charged where the cashier confirmed an unreadable
    // one.
    double amount = 0.0;
    bool operator==(const Settlement&) const = default;
};

// The bill `billTotal` with `units` against the bill charged when it was `chargedTotal`. Added units go first; a bill
// that holds none is posted with the amount taken once that covers it or what was charged, or the cashier confirmed
// it: a bill that fell below the amount after the report posts with the amount.
Settlement settle(const Charge& charge, double chargedTotal, double billTotal, const BillUnits& units = {});
// Whether a payment just reported for the bill settles it without the cashier.
bool coversBill(std::optional<double> amount, double billTotal);

} // namespace reported_payment_rules
