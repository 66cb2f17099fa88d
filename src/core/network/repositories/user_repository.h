/*
 * Declares the interface through which callers log staff in and check waiter codes, and the
 * provider that supplies it, so that they depend on neither the REST class nor its client.
 */
#pragma once

#include "base/state/provider.h"
#include "models/responses/check_code_response.h"
#include "models/responses/login_response.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

// Staff log-in and the waiter-code check. Fails only with AppException.
class UserRepository {
public:
    virtual ~UserRepository() = default;
    virtual QCoro::Task<LoginResponse> login(QString email, QString password) = 0;
    virtual QCoro::Task<CheckCodeResponse> checkCode(QString code) = 0;
};

extern const Provider<std::shared_ptr<UserRepository>> userRepositoryProvider;
