/*
 * Works in two passes: the products are folded into one boolean per category id, then the
 * categories are copied with their flags looked up in that map. Sub-categories are looked up the
 * same way as childless categories. A parent takes its flag from its children alone, so products
 * assigned directly to it have no effect on it.
 */
#include "core/rules/menu_internal_use.h"

#include <QHash>

#include <algorithm>

QList<CategoryModel> withInternalUseFlags(const QList<CategoryModel>& categories, const QList<ProductModel>& products) {
    // Per category id: whether every product assigned to it is for internal use. Absent: no products, or no
    // product of the menu is for internal use.
    QHash<qint64, bool> allInternal;
    const auto internalProduct = [](const ProductModel& product) {
        return product.internalUse;
    };
    if (std::any_of(products.cbegin(), products.cend(), internalProduct)) {
        for (const ProductModel& product : products) {
            auto entry = allInternal.find(product.categoryId);
            // The first product of a category creates the entry and later ones can only clear it:
            // true, false, true ends as false.
            if (entry == allInternal.end())
                allInternal.insert(product.categoryId, product.internalUse);
            else
                *entry = *entry && product.internalUse;
        }
    }
    const auto internal = [&](qint64 id) {
        return allInternal.value(id, false);
    };

    QList<CategoryModel> flagged;
    flagged.reserve(categories.size());
    for (CategoryModel category : categories) {
        if (category.children.isEmpty()) {
            category.appInternalUse = internal(category.id);
        } else {
            for (SubCategoryModel& child : category.children)
                child.appInternalUse = internal(child.id);
            // Must follow the loop above, whose results it reads. The list is not empty in this
            // branch, so all_of cannot be true for want of children.
            category.appInternalUse = std::all_of(category.children.cbegin(), category.children.cend(),
                                                  [](const SubCategoryModel& child) { return child.appInternalUse; });
        }
        flagged.append(std::move(category));
    }
    return flagged;
}
