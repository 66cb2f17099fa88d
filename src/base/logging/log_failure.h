#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The text with its secrets taken out: the value of an Authorization header, bearer credentials, the values
// of password, token and secret fields (key=value, key: value or "key": "value") and of "code" fields, the
// credentials of an address (scheme://user:password@host) and a bot token in a path (/bot<id>:<token>).
QString withoutSecrets(const QString& text);

// Logs, as a warning of the category, a failure the code goes on without: what was being done, then the
// failure's text without its secrets.
void logFailure(QMessageLogger::CategoryFunction category, const QString& what, const std::exception_ptr& failure);
