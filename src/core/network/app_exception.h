#pragma once

#include "core/network/rest_reply.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The one failure that leaves the back-end client: the text a screen shows, in Vietnamese, taken from the
// server's "message", from the text of an HTTP status, or from the patterns of connection failures.
class AppException : public std::exception {
public:
    // With a message: the text its patterns give; else with a status: that status's text; else the default.
    explicit AppException(std::optional<QString> message = std::nullopt, std::optional<int> statusCode = std::nullopt);

    // The reply's non-empty JSON "message" unchanged, else the text of its status.
    static AppException fromHttpResponse(const RestReply& reply);
    static AppException fromStatusCode(int statusCode);

    QString messageError;

    QString toString() const { return messageError; }
    const char* what() const noexcept override;

    // The text of an HTTP status.
    static QString statusText(int statusCode);
    // The user text for a failure's text form: the first pattern that the lower-cased message holds.
    static QString getErrorFromMessage(const QString& message);
    // A failure text without its technical prefixes, addresses and extra white space, at most 100 characters.
    static QString sanitize(const QString& message);

private:
    mutable std::string m_what;
};
