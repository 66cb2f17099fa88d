#pragma once

#include "core/network/repositories/category_repository.h"

// The menu categories over the back end's REST interface.
class CategoryRepositoryImpl : public CategoryRepository {
public:
    QCoro::Task<CategoryResponse> getCategory() override;
};
