#include "core/network/repositories/category_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider{
    QStringLiteral("categoryRepositoryProvider"), [](Ref&) -> std::shared_ptr<CategoryRepository> {
        throw MissingRepositoryError(QStringLiteral("CategoryRepository"));
    }};
