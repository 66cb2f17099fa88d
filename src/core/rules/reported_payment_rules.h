#pragma once

#include "models/product_checkout_model.h"

#include <QList>
#include <QString>

#include <optional>

// Whether a payment the payment server reported settles a bill: one rule for the wait page's "paid" and for the
// post of the bill.
namespace reported_payment_rules {

// What the guest paid, as reported and recorded.
struct Charge {
    // The amount taken; none when it could not be read.
    std::optional<double> amount;
    // The cashier confirmed the payment: a short or unreadable amount, or one declared by hand.
    bool confirmed = false;
};

enum class Verdict {
    // The bill is posted with `amount`.
    post,
    // The bill's lines or inputs changed after the report: it is not the bill that was charged.
    billChanged,
    // The amount is below the bill, or unreadable, and the cashier did not confirm it.
    notCovered,
};

struct Settlement {
    Verdict verdict = Verdict::notCovered;
    // What the post records as taken: the amount taken, or the bill where the cashier confirmed an unreadable one.
    double amount = 0.0;
    bool operator==(const Settlement&) const = default;
};

// The bill `billTotal`, charged when it was `chargedTotal`; `changedSince` when its lines or inputs changed after the
// report. An unchanged bill that the amount covers, or whose amount the cashier confirmed, is posted with the amount
// taken.
Settlement settle(const Charge& charge, double chargedTotal, double billTotal, bool changedSince);
// The lines of a bill as one text, to tell whether they changed after the payment: each dish with its quantities.
QString billLinesOf(const QList<ProductCheckoutModel>& lines);
// A dish whose units on the bill differ from those charged.
struct LineChange {
    qint64 id = -1;
    qint64 charged = 0;
    qint64 now = 0;
    bool operator==(const LineChange&) const = default;
};
// The dishes whose ordered units differ between the charged lines (billLinesOf) and `lines`, by dish id; none when
// the lines charged were not kept (records of earlier versions). An empty text is a bill charged without a line:
// every dish of `lines` was added since.
QList<LineChange> lineChanges(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines);
// Whether the cancellation (each line's units as a negative quantityCancel) takes off exactly the units added since
// the charge, and nothing else, so that the bill is the charged one again; never when the lines charged were not
// kept.
bool cancelsOnlyAdded(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines,
                      const QList<ProductCheckoutModel>& cancelled);
// Whether a payment just reported for the bill settles it without the cashier.
bool coversBill(std::optional<double> amount, double billTotal);

} // namespace reported_payment_rules
