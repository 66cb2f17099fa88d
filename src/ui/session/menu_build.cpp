/*
 * Turns the menu's raw lists into what the screen shows. buildMenu flags and keeps the raw lists,
 * then passes them to shownMenu, which filters them by the lock and can run again on the same raw
 * lists when the lock changes.
 */
#include "ui/session/menu_build.h"

#include "core/rules/menu_internal_use.h"

#include <algorithm>
#include <iterator>

ShownMenu shownMenu(const QList<CategoryModel>& rawCategories, const QList<ProductModel>& rawProducts, bool unlocked,
                    const QString& languageKey) {
    ShownMenu shown;
    if (unlocked) {
        shown.categories = rawCategories;
        shown.products = rawProducts;
    } else {
        for (const CategoryModel& category : rawCategories) {
            if (category.appInternalUse)
                continue;
            CategoryModel kept = category;
            // Only the children are filtered here: a category left without any still stays in the
            // menu.
            kept.children.removeIf([](const SubCategoryModel& child) { return child.appInternalUse; });
            shown.categories.append(std::move(kept));
        }
        const auto internal = [](const ProductModel& product) {
            return product.internalUse;
        };
        // Without internal-use dishes the list is shared, not copied.
        const qsizetype internalCount = std::count_if(rawProducts.cbegin(), rawProducts.cend(), internal);
        if (internalCount == 0) {
            shown.products = rawProducts;
        } else {
            shown.products.reserve(rawProducts.size() - internalCount);
            std::remove_copy_if(rawProducts.cbegin(), rawProducts.cend(), std::back_inserter(shown.products), internal);
        }
    }
    // Made from the filtered lists, so under the lock the catalog is not given the internal-use
    // entries.
    shown.catalog = std::make_shared<const MenuCatalog>(shown.categories, shown.products, languageKey);
    return shown;
}

MenuBuild buildMenu(QList<CategoryModel> categories, QList<ProductModel> products, bool unlocked,
                    const QString& languageKey) {
    MenuBuild build;
    // Collected whatever the lock says, so internal-use sub-categories are in this list too.
    for (const CategoryModel& category : std::as_const(categories))
        build.subCategories.append(category.children);
    // Must run before the products are moved away below, as the flags are worked out from them.
    build.rawCategories = withInternalUseFlags(categories, products);
    const CategoryModel& first = build.rawCategories.first();
    // A first category 3 with children 31 and 32 gives 31; without children it gives 3.
    build.firstSection = first.children.isEmpty() ? first.id : first.children.first().id;
    build.rawProducts = std::move(products);
    build.unlocked = unlocked;
    build.shown = shownMenu(build.rawCategories, build.rawProducts, unlocked, languageKey);
    return build;
}
