/*
 * Formats with zero decimals, so 1234.6 is rounded and written as "1.235 ₫".
 */
#include "base/config/currency_format.h"

QString CurrencyFormat::format(double amount) const {
    return m_locale.toCurrencyString(amount, symbol(), 0);
}
