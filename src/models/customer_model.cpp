/*
 * Shows the text found in `language`, or `name` when that is empty.
 */
#include "models/customer_model.h"

#include "base/text/language.h"

QString CustomerRating::getNameView() const {
    const QString localised = AppLanguageUtils::getNameNormal(language);
    return localised.isEmpty() ? name : localised;
}
