/*
 * Compares a bill as charged with the bill as read back, dish by dish, and decides whether the
 * reported payment can be posted. billLinesOf and roundsText reduce an order to texts kept with
 * the payment. Later, unitsAddedSince and compareUnits set those texts against the fresh order,
 * and settle turns the difference and the amount into a verdict. Unit maps are sorted by dish id
 * and hold no entry below one, so equal bills give equal maps and equal texts.
 */
#include "core/rules/reported_payment_rules.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace reported_payment_rules {

namespace {

// Only dishes of one unit or more stay.
DishUnits withoutEmpty(DishUnits units) {
    units.removeIf([](const DishUnits::iterator& dish) { return dish.value() < 1; });
    return units;
}

} // namespace

DishUnits billedUnits(const QList<ProductCheckoutModel>& lines) {
    DishUnits units;
    // Lines of the same dish are summed before the filter runs: 3 ordered with 1 cancelled plus a
    // second line of 2 gives 4. A quantityCancel of -2 takes nothing off.
    for (const ProductCheckoutModel& line : lines)
        units[line.id] += line.quantity - std::max<qint64>(line.quantityCancel, 0);
    return withoutEmpty(units);
}

QString unitsText(const DishUnits& units) {
    QStringList texts;
    // The map iterates by ascending id, so 2 units of dish 7 and 1 of dish 12 always read
    // "7x2;12x1".
    for (auto dish = units.cbegin(); dish != units.cend(); ++dish)
        texts << QStringLiteral("%1x%2").arg(dish.key()).arg(dish.value());
    return texts.join(QLatin1Char(';'));
}

DishUnits unitsOfText(const QString& text) {
    DishUnits units;
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype times = piece.indexOf(QLatin1Char('x'));
        if (times <= 0)
            continue;
        // An earlier version wrote the promotion units after a dash; they are not the bill's.
        const qsizetype dash = piece.indexOf(QLatin1Char('-'), times + 1);
        // In "12x3-1" the x is at 2 and the dash at 4, so one character is taken from position 3:
        // "3".
        const qsizetype end = dash < 0 ? piece.size() : dash;
        // Pieces repeating a dish add up. A quantity that does not parse counts as 0.
        units[piece.left(times).toLongLong()] += piece.mid(times + 1, end - times - 1).toLongLong();
    }
    return withoutEmpty(units);
}

QString billLinesOf(const QList<ProductCheckoutModel>& lines) {
    return unitsText(billedUnits(lines));
}

DishUnits cancelledUnits(const QList<ProductCheckoutModel>& cancelled) {
    DishUnits units;
    for (const ProductCheckoutModel& line : cancelled)
        units[line.id] += std::abs(line.quantityCancel);
    return withoutEmpty(units);
}

DishUnits sumUnits(DishUnits units, const DishUnits& more) {
    for (auto dish = more.cbegin(); dish != more.cend(); ++dish)
        units[dish.key()] += dish.value();
    return withoutEmpty(units);
}

QString roundsText(const QList<OrderHistory>& rounds) {
    QStringList ids;
    for (const OrderHistory& round : rounds)
        ids << QString::number(round.id);
    return ids.join(QLatin1Char(';'));
}

std::optional<DishUnits> unitsAddedSince(const QString& chargedRounds, const QList<OrderHistory>& rounds) {
    if (chargedRounds.isEmpty() || rounds.isEmpty())
        return std::nullopt;
    const QStringList charged = chargedRounds.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    DishUnits added;
    for (const OrderHistory& round : rounds) {
        // Whole ids are compared, so a kept round 12 does not hide a new round 1.
        if (charged.contains(QString::number(round.id)))
            continue;
        for (const ProductHistory& line : round.products) {
            // Cancelled lines are skipped rather than subtracted, because compareUnits takes
            // cancellations off separately through `cancelledThrough`; subtracting here would
            // count them twice.
            if (!line.cancel && line.quantity > 0)
                added[line.itemId] += line.quantity;
        }
    }
    return added;
}

BillUnits compareUnits(const std::optional<QString>& chargedLines, const QString& cancelledThrough,
                       const QList<ProductCheckoutModel>& lines, const std::optional<DishUnits>& addedSince) {
    BillUnits compared;
    if (!chargedLines)
        return compared;
    const DishUnits charged = unitsOfText(*chargedLines);
    const DishUnits now = billedUnits(lines);
    const DishUnits through = unitsOfText(cancelledThrough);
    // Both key lists are needed to see dishes that left the bill as well as new ones. The sort
    // must come first, since unique only drops neighbouring duplicates.
    QList<qint64> ids = charged.keys() + now.keys();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (const qint64 id : ids) {
        const qint64 before = charged.value(id);
        const qint64 after = now.value(id);
        if (before == after)
            continue;
        compared.changes << LineChange{.id = id, .charged = before, .now = after};
        // A dish that lost units gets 0 here, so it shows up in `changes` but in neither of the
        // two maps.
        const qint64 added = std::max<qint64>(after - before, 0);
        // What the rounds since would leave on the bill once every cancellation let through has applied.
        const qint64 leftAfterThrough =
            addedSince ? std::max<qint64>(addedSince->value(id) - through.value(id), 0) : qint64(0);
        // Example: 2 charged, 5 now, 4 sent since and 2 let through. Then 3 were added and 2
        // should remain, so landing is min(2, 3 - 2) = 1 and 2 are left to cancel. Without the
        // rounds nothing is known to remain, so landing is min(2, 3) = 2 and 1 is left to cancel.
        const qint64 landing = std::min(through.value(id), std::max<qint64>(added - leftAfterThrough, 0));
        if (landing > 0)
            compared.landing[id] = landing;
        if (added > landing)
            compared.toCancel[id] = added - landing;
    }
    return compared;
}

QList<LineChange> lineChanges(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines) {
    return compareUnits(chargedLines, {}, lines).changes;
}

bool cancelsOnlyAdded(const std::optional<QString>& chargedLines, const QString& cancelledThrough,
                      const QList<ProductCheckoutModel>& lines, const QList<ProductCheckoutModel>& cancelled,
                      const std::optional<DishUnits>& addedSince) {
    const DishUnits toCancel = compareUnits(chargedLines, cancelledThrough, lines, addedSince).toCancel;
    // The maps must match in dishes and units. The empty check keeps an empty cancellation from
    // matching a bill with nothing to cancel.
    return !toCancel.isEmpty() && cancelledUnits(cancelled) == toCancel;
}

Settlement settle(const Charge& charge, double chargedTotal, double billTotal, const BillUnits& units) {
    // The units are checked before the amount, so even a sufficient or confirmed payment does not
    // post a bill that still shows added dishes.
    if (!units.toCancel.isEmpty())
        return {.verdict = Verdict::dishesAdded};
    if (!units.landing.isEmpty())
        return {.verdict = Verdict::cancellationLanding};
    // Either total is enough. With 100 charged, 90 taken posts once the bill has fallen to 80, and
    // 100 taken posts even if the bill now reads 120.
    if (charge.amount && (*charge.amount >= billTotal || *charge.amount >= chargedTotal))
        return {.verdict = Verdict::post, .amount = *charge.amount};
    // A confirmed short amount is posted as it was taken; the charged total stands in only when no
    // amount could be read.
    if (charge.confirmed)
        return {.verdict = Verdict::post, .amount = charge.amount.value_or(chargedTotal)};
    return {.verdict = Verdict::notCovered};
}

bool coversBill(std::optional<double> amount, double billTotal) {
    // With equal totals, no units and no confirmation, settle comes down to amount >= billTotal; a
    // missing amount does not cover the bill.
    return settle({.amount = amount}, billTotal, billTotal).verdict == Verdict::post;
}

} // namespace reported_payment_rules
