/*
 * Declares the REST-backed ProductRepository, whose single query runs on a client shared with its
 * other owners, so the repository adds no connection of its own.
 */
#pragma once

#include "core/network/repositories/product_repository.h"
#include "core/network/rest_client.h"

#include <memory>

// The menu products over the back end's REST interface.
class ProductRepositoryImpl : public ProductRepository {
public:
    explicit ProductRepositoryImpl(std::shared_ptr<RestClient> client) : m_client(std::move(client)) {}

    QCoro::Task<ProductResponse> getProductByCategory(std::optional<qint64> categoryId = std::nullopt) override;

private:
    std::shared_ptr<RestClient> m_client;
};
