#include "models/product_checkout_model.h"

#include "utils/language.h"

QString ProductCheckoutModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
