/*
 * Shows the text that getNameComplex() finds in `language`, or `name` when it is empty.
 */
#include "models/combo_item_model.h"

#include "base/text/language.h"

QString ComboItemModel::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
