#include "core/network/repositories/category_repository.h"

#include "core/network/repositories/category_repository_impl.h"

const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider{
    QStringLiteral("categoryRepositoryProvider"), [](Ref&) -> std::shared_ptr<CategoryRepository> {
        return std::make_shared<CategoryRepositoryImpl>();
    }};
