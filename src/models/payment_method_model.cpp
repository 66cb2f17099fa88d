/*
 * Picks the payment method's name by the current language; an English name of spaces counts as
 * missing.
 */
#include "models/payment_method_model.h"

#include "base/l10n/l10n.h"

QString PaymentMethod::getNameView() const {
    if (S::currentLanguageCode() == QLatin1String("vi") || nameEn.trimmed().isEmpty())
        return name;
    return nameEn;
}
