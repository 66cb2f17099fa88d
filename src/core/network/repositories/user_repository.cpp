/*
 * Defines the provider of the log-in repository: reading it builds the REST implementation over
 * the shared client taken from restClientProvider.
 */
#include "core/network/repositories/user_repository.h"

#include "core/network/repositories/user_repository_impl.h"
#include "core/network/rest_client_provider.h"

const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{
    QStringLiteral("userRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<UserRepository> {
        return std::make_shared<UserRepositoryImpl>(ref.read(restClientProvider));
    }};
