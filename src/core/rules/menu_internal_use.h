#pragma once

#include "models/category_model.h"
#include "models/product_model.h"

// The categories with their internal-use flags computed from the products, never taken from the reply:
// a childless category or a sub-category is for internal use when it has products and all of them are;
// a category with sub-categories when every one of them is.
QList<CategoryModel> withInternalUseFlags(const QList<CategoryModel>& categories, const QList<ProductModel>& products);
