#pragma once

#include "core/rules/menu_catalog.h"
#include "models/category_model.h"
#include "models/product_model.h"

#include <memory>

// What the menu shows of its lists: all of them, or without the internal-use entries while the lock is on.
struct ShownMenu {
    QList<CategoryModel> categories;
    QList<ProductModel> products;
    std::shared_ptr<const MenuCatalog> catalog;
};

// The shown lists and their catalog, the names in the language of that map key.
ShownMenu shownMenu(const QList<CategoryModel>& rawCategories, const QList<ProductModel>& rawProducts, bool unlocked,
                    const QString& languageKey);

// One load of the menu worked out from its replies, whole and unchanged once made. It reads nothing of the
// UI thread, so it is made on a worker thread and handed back.
struct MenuBuild {
    // The categories with their internal-use flags, and the products of the reply.
    QList<CategoryModel> rawCategories;
    QList<ProductModel> rawProducts;
    // Every sub-category in reply order.
    QList<SubCategoryModel> subCategories;
    // The section shown first: the first category's, or its first sub-category's.
    qint64 firstSection = -1;
    // Under the lock as it was when the build started.
    bool unlocked = false;
    ShownMenu shown;
};

// The categories and products must not be empty.
MenuBuild buildMenu(QList<CategoryModel> categories, QList<ProductModel> products, bool unlocked,
                    const QString& languageKey);
