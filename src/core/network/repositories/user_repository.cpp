#include "core/network/repositories/user_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{
    QStringLiteral("userRepositoryProvider"), [](Ref&) -> std::shared_ptr<UserRepository> {
        throw MissingRepositoryError(QStringLiteral("UserRepository"));
    }};
