/*
 * Defines the provider that creates the REST implementation of the category repository on the
 * client read from restClientProvider.
 */
#include "core/network/repositories/category_repository.h"

#include "core/network/repositories/category_repository_impl.h"
#include "core/network/rest_client_provider.h"

const Provider<std::shared_ptr<CategoryRepository>> categoryRepositoryProvider{
    QStringLiteral("categoryRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<CategoryRepository> {
        return std::make_shared<CategoryRepositoryImpl>(ref.read(restClientProvider));
    }};
