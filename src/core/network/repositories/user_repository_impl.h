#pragma once

#include "core/network/repositories/user_repository.h"
#include "core/network/rest_client.h"

#include <memory>

// Log-in and waiter-code check over the back end's REST interface.
class UserRepositoryImpl : public UserRepository {
public:
    explicit UserRepositoryImpl(std::shared_ptr<RestClient> client) : m_client(std::move(client)) {}

    QCoro::Task<LoginResponse> login(QString email, QString password) override;
    QCoro::Task<CheckCodeResponse> checkCode(QString code) override;

private:
    std::shared_ptr<RestClient> m_client;
};
