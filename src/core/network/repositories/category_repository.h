#pragma once

#include "base/state/provider.h"
#include "models/responses/category_response.h"

#include <QCoro/QCoroTask>

#include <memory>

// The menu categories and tags. Fails only with AppException.
class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;
    virtual QCoro::Task<CategoryResponse> getCategory() = 0;
};

extern const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider;
