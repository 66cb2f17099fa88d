#pragma once

#include "core/network/call_outcome.h"
#include "core/network/rest_reply.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// The one failure that leaves the back-end client: the text a screen shows, in Vietnamese, taken from the
// server's "message", from the text of an HTTP status, or from the patterns of connection failures. It also
// says how the call ended for the back end (`outcome`): an operation that changes data and meets
// CallOutcome::unknown must read the server's state back before it offers the action again.
class AppException : public std::exception {
public:
    // With a message: the text its patterns give; else with a status: that status's text; else the default.
    // A status of 401 makes the outcome CallOutcome::loginExpired.
    explicit AppException(std::optional<QString> message = std::nullopt, std::optional<int> statusCode = std::nullopt);

    // The reply's non-empty JSON "message" unchanged, else the text of its status; the outcome as its status
    // says (CallOutcome::loginExpired for 401).
    static AppException fromHttpResponse(const RestReply& reply);
    static AppException fromStatusCode(int statusCode);

    QString messageError;
    // The back end's own "message" of the reply, when it carried one.
    std::optional<QString> backEndMessage;
    // Refused unless the status, the repository frame or the caller knows better.
    CallOutcome outcome = CallOutcome::refused;
    // With an unknown outcome after the time limit: the change's reply, which may still come and settle it.
    std::shared_ptr<LateReply> lateReply;

    bool outcomeUnknown() const { return outcome == CallOutcome::unknown; }

    QString toString() const { return messageError; }
    const char* what() const noexcept override;

    // The text of an HTTP status.
    static QString statusText(int statusCode);
    // The outcome of a call that the back end answered with this status.
    static CallOutcome statusOutcome(int statusCode);
    // The user text for a failure's text form: the first pattern that the lower-cased message holds.
    static QString getErrorFromMessage(const QString& message);
    // A failure text without its technical prefixes, addresses and extra white space, at most 100 characters.
    static QString sanitize(const QString& message);

private:
    mutable std::string m_what;
};

// Whether the failure is an AppException whose outcome is unknown.
bool isUnknownOutcome(const std::exception_ptr& failure);
// Whether the failure is an AppException declined on the device (CallOutcome::declined): a notice, not an error.
bool isDeclined(const std::exception_ptr& failure);
// The late reply that the failure, an AppException, carries; none for any other.
std::shared_ptr<LateReply> lateReplyOf(const std::exception_ptr& failure);
