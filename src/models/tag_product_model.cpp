/*
 * Chooses the tag's display name, falling back to name when the language lookup is empty.
 */
#include "models/tag_product_model.h"

#include "base/text/language.h"

QString TagProductModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameNormal(language);
    return view.isEmpty() ? name : view;
}
