#pragma once

#include "base/state/provider.h"
#include "models/responses/product_response.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The products of the menu. Fails only with AppException.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;
    // The products of one category; every product of the menu without one.
    virtual QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64> categoryId = std::nullopt) = 0;
};

extern const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider;
