/*
 * Resolves the cancelled dish's name from its language map, else uses name.
 */
#include "models/product_cancel_model.h"

#include "base/text/language.h"

QString ProductCancelModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
