#include "core/network/repositories/order_repository.h"

#include "core/network/repositories/missing_repository_error.h"

const Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider{
    QStringLiteral("orderRepositoryProvider"), [](Ref&) -> std::shared_ptr<OrderRepository> {
        throw MissingRepositoryError(QStringLiteral("OrderRepository"));
    }};
