#pragma once

#include "base/records/json_value.h"

#include <QString>

// Takes the secrets out of what an error report shows: the values of passwords, tokens, secrets, the
// "Authorization" header and codes (waiter codes, coupon codes), at any depth, also inside texts that hold
// JSON (a request body, a reply text), and any "Bearer" credential in plain text. Other content stays as is.
JsonValue redactSecrets(const JsonValue& value);

// What a redacted value reads as.
inline const QString kRedacted = QStringLiteral("***");
