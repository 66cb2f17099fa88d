#include "core/network/repositories/user_repository.h"

#include "core/network/repositories/user_repository_impl.h"

const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{
    QStringLiteral("userRepositoryProvider"), [](Ref&) -> std::shared_ptr<UserRepository> {
        return std::make_shared<UserRepositoryImpl>();
    }};
