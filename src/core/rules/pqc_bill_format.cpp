/*
 * Turns bill figures into display text; an amount that cannot be read counts as 0.
 */
#include "core/rules/pqc_bill_format.h"

#include <QLocale>

#include <cmath>

double billAmountValue(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double number = toQString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0;
    }
    return 0;
}

QString formatBillTotal(const Json& value) {
    static const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    // The non-breaking space keeps the amount and its sign on one line.
    return vietnamese.toString(billAmountValue(value), 'f', 0) + QChar(0x00A0) + QStringLiteral("đ");
}

QString formatTaxPercent(double rate) {
    return QString::number(qint64(std::trunc(rate))) + QLatin1Char('%');
}
