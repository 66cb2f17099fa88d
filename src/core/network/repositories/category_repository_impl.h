#pragma once

#include "core/network/repositories/category_repository.h"
#include "core/network/rest_client.h"

#include <memory>

// The menu categories over the back end's REST interface.
class CategoryRepositoryImpl : public CategoryRepository {
public:
    explicit CategoryRepositoryImpl(std::shared_ptr<RestClient> client) : m_client(std::move(client)) {}

    QCoro::Task<CategoryResponse> getCategory() override;

private:
    std::shared_ptr<RestClient> m_client;
};
