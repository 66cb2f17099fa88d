/*
 * Builds a one-line text of the menu state, with the fields in the order of their declaration.
 * toString sends the fields through the codec of their type, except the page state, which has its
 * own function, and the search text and error message, which are texts already.
 */
#include "ui/session/menu_id_state.h"

QString menuIdPageStateText(MenuIdPageState state) {
    switch (state) {
    case MenuIdPageState::loading:
        return QStringLiteral("MenuIdPageState.loading");
    case MenuIdPageState::normal:
        return QStringLiteral("MenuIdPageState.normal");
    case MenuIdPageState::errorLoading:
        return QStringLiteral("MenuIdPageState.errorLoading");
    }
    // Reached only with a value outside the enum. The switch has no default, so compilers can warn
    // when a new value lacks its case.
    return {};
}

namespace {

template <typename T>
QString text(const T& value) {
    return ValueCodec<T>::text(value);
}

} // namespace

QString MenuIdState::toString() const {
    // The catalog has no part here; a new field must be added by hand.
    const QStringList parts{
        QStringLiteral("rawCategories: ") + text(rawCategories),
        QStringLiteral("rawProducts: ") + text(rawProducts),
        QStringLiteral("categories: ") + text(categories),
        QStringLiteral("subCategories: ") + text(subCategories),
        QStringLiteral("products: ") + text(products),
        QStringLiteral("categoryIdView: ") + text(categoryIdView),
        QStringLiteral("pageState: ") + menuIdPageStateText(pageState),
        QStringLiteral("keywordSearch: ") + keywordSearch,
        QStringLiteral("ignoreCheckCodeWaiter: ") + text(ignoreCheckCodeWaiter),
        QStringLiteral("tags: ") + text(tags),
        QStringLiteral("tagSelect: ") + text(tagSelect),
        QStringLiteral("onlyDishOrderCurrent: ") + text(onlyDishOrderCurrent),
        QStringLiteral("errorMessage: ") + errorMessage.text(),
        QStringLiteral("checkReloadWhenHiddenApp: ") + text(checkReloadWhenHiddenApp),
    };
    return QStringLiteral("MenuIdState(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}
