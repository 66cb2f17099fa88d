#include "core/network/repositories/product_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{
    QStringLiteral("productRepositoryProvider"), [](Ref&) -> std::shared_ptr<ProductRepository> {
        throw MissingRepositoryError(QStringLiteral("ProductRepository"));
    }};
