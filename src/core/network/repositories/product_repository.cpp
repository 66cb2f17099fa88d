#include "core/network/repositories/product_repository.h"

#include "core/network/repositories/product_repository_impl.h"

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{
    QStringLiteral("productRepositoryProvider"), [](Ref&) -> std::shared_ptr<ProductRepository> {
        return std::make_shared<ProductRepositoryImpl>();
    }};
