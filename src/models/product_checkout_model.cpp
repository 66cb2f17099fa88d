/*
 * Resolves the checkout line's name from its language map, else uses name.
 */
#include "models/product_checkout_model.h"

#include "base/text/language.h"

QString ProductCheckoutModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
