#include "core/rules/reported_payment_rules.h"

#include <QStringList>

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

bool coversBill(std::optional<double> amount, double billTotal) {
    return settle({.amount = amount}, billTotal, billTotal, false).verdict == Verdict::post;
}

} // namespace reported_payment_rules
