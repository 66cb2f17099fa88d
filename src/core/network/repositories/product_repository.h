#pragma once

#include "core/network/responses/product_response.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

// Every product of the menu. Fails only with AppException.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;
    virtual QCoro::Task<ProductResponse> getProductByCategory() = 0;
};

extern const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider;
