/*
 * Defines the provider that builds the product repository on the shared REST client and hands it
 * out under its interface type.
 */
#include "core/network/repositories/product_repository.h"

#include "core/network/repositories/product_repository_impl.h"
#include "core/network/rest_client_provider.h"

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{
    QStringLiteral("productRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ProductRepository> {
        return std::make_shared<ProductRepositoryImpl>(ref.read(restClientProvider));
    }};
