/*
 * Makes the catch-all category and writes the home state as JSON or text through its field list.
 */
#include "ui/session/home_state.h"

CategoryModel catchAllCategory() {
    CategoryModel category;
    category.id = -1;
    category.title = QStringLiteral("TẤT CẢ");
    return category;
}

Json HomeState::toJson() const {
    return recordToJson(*this);
}

QString HomeState::toString() const {
    return recordToString(*this);
}
