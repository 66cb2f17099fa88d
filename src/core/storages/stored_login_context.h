#pragma once

#include "core/network/login_context.h"

// The login context kept in the settings store, read anew at each call; the language is the message
// catalogue's. Token, device id and order type are read in that order: a read that fails keeps the value of
// the earlier call for it and the ones after it. An address that cannot be read is none.
class StoredLoginContext {
public:
    LoginContext operator()();

private:
    LoginContext m_last;
};
