#pragma once

#include "core/network/repositories/user_repository.h"

// Log-in and waiter-code check over the back end's REST interface.
class UserRepositoryImpl : public UserRepository {
public:
    QCoro::Task<LoginResponse> login(QString email, QString password) override;
    QCoro::Task<CheckCodeResponse> checkCode(QString code) override;
};
