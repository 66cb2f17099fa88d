#include "core/rules/reported_payment_rules.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace reported_payment_rules {

Settlement settle(const Charge& charge, double chargedTotal, double billTotal, bool changedSince) {
    if (changedSince || chargedTotal != billTotal)
        return {.verdict = Verdict::billChanged};
    if (charge.amount && *charge.amount >= billTotal)
        return {.verdict = Verdict::post, .amount = *charge.amount};
    if (charge.confirmed)
        return {.verdict = Verdict::post, .amount = charge.amount.value_or(billTotal)};
    return {.verdict = Verdict::notCovered};
}

QString billLinesOf(const QList<ProductCheckoutModel>& lines) {
    QStringList texts;
    for (const ProductCheckoutModel& line : lines)
        texts << QStringLiteral("%1x%2-%3").arg(line.id).arg(line.quantity).arg(line.quantityPromotion);
    texts.sort();
    return texts.join(QLatin1Char(';'));
}

namespace {

// The ordered units of each dish of a bill's lines text; the promotion units are left out (the back end grants them
// anew at each application).
QMap<qint64, qint64> chargedUnits(const QString& chargedLines) {
    QMap<qint64, qint64> units;
    for (const QString& text : chargedLines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype times = text.indexOf(QLatin1Char('x'));
        const qsizetype dash = text.indexOf(QLatin1Char('-'), times + 1);
        if (times <= 0 || dash <= times)
            continue;
        units[text.left(times).toLongLong()] += text.mid(times + 1, dash - times - 1).toLongLong();
    }
    return units;
}

QMap<qint64, qint64> unitsOf(const QList<ProductCheckoutModel>& lines) {
    QMap<qint64, qint64> units;
    for (const ProductCheckoutModel& line : lines)
        units[line.id] += line.quantity;
    return units;
}

} // namespace

QList<LineChange> lineChanges(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines) {
    QList<LineChange> changes;
    if (!chargedLines)
        return changes;
    const QMap<qint64, qint64> charged = chargedUnits(*chargedLines);
    const QMap<qint64, qint64> now = unitsOf(lines);
    QList<qint64> ids = charged.keys() + now.keys();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (const qint64 id : ids) {
        if (charged.value(id) != now.value(id))
            changes << LineChange{.id = id, .charged = charged.value(id), .now = now.value(id)};
    }
    return changes;
}

bool cancelsOnlyAdded(const std::optional<QString>& chargedLines, const QList<ProductCheckoutModel>& lines,
                      const QList<ProductCheckoutModel>& cancelled) {
    QMap<qint64, qint64> added;
    for (const LineChange& change : lineChanges(chargedLines, lines)) {
        if (change.now < change.charged)
            return false;
        added[change.id] = change.now - change.charged;
    }
    QMap<qint64, qint64> taken;
    for (const ProductCheckoutModel& line : cancelled) {
        if (line.quantityCancel != 0)
            taken[line.id] -= line.quantityCancel;
    }
    return !added.isEmpty() && taken == added;
}

bool coversBill(std::optional<double> amount, double billTotal) {
    return settle({.amount = amount}, billTotal, billTotal, false).verdict == Verdict::post;
}

} // namespace reported_payment_rules
