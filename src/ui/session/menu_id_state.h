#pragma once

#include "base/l10n/local_text.h"
#include "core/rules/menu_catalog.h"
#include "models/category_model.h"
#include "models/product_model.h"
#include "models/tag_product_model.h"

#include <QString>

#include <memory>
#include <optional>

// Where the menu page stands.
enum class MenuIdPageState { loading, normal, errorLoading };

// "MenuIdPageState." followed by the value's name.
QString menuIdPageStateText(MenuIdPageState state);

// The menu of the waiter's screens: what the last successful load gave, what the lock lets through, the
// section at the top of the list and the three filters, of which at most one is on.
struct MenuIdState {
    // Every category of the last load, with the internal-use flag computed for it and its sub-categories.
    QList<CategoryModel> rawCategories;
    QList<ProductModel> rawProducts;
    // What the menu shows: the raw lists, or without the internal-use entries while the lock is on.
    QList<CategoryModel> categories;
    // Every sub-category of the reply in reply order, never filtered.
    QList<SubCategoryModel> subCategories;
    QList<ProductModel> products;
    // The search keys, tags and sections of the shown lists, made with them; none before the first load.
    std::shared_ptr<const MenuCatalog> catalog;
    std::optional<qint64> categoryIdView;
    MenuIdPageState pageState = MenuIdPageState::loading;
    QString keywordSearch;
    // The waiter-code lock is off: internal-use entries show and the code question is skipped.
    bool ignoreCheckCodeWaiter = false;
    QList<TagProductModel> tags;
    std::optional<TagProductModel> tagSelect;
    bool onlyDishOrderCurrent = false;
    // The failure of the last load, read in the language shown.
    LocalText errorMessage = QStringLiteral("Error");
    // The menu is reloaded when the application next returns to the foreground.
    bool checkReloadWhenHiddenApp = false;

    // "MenuIdState(rawCategories: [...], ..., checkReloadWhenHiddenApp: false)".
    QString toString() const;
    bool operator==(const MenuIdState&) const = default;
};
