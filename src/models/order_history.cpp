#include "models/order_history.h"

#include "utils/language.h"

QString ProductHistory::getNameView() const {
    const QString view = AppLanguageUtils::getNameComplex(language);
    return view.isEmpty() ? name : view;
}
