/*
 * Resolves the name of a history line from its language map, falling back to name when the map
 * yields an empty text.
 */
#include "models/order_history.h"

#include "base/text/language.h"

QString ProductHistory::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
