#pragma once

#include "core/network/repositories/product_repository.h"

// The menu products over the back end's REST interface.
class ProductRepositoryImpl : public ProductRepository {
public:
    QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64> categoryId = std::nullopt) override;
};
