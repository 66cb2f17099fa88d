#pragma once

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "core/storages/local_storage.h"

#include <QString>

#include <optional>

// A change of one kind sent to the back end whose outcome is not settled yet, kept in the settings store under
// its subject (the order, the tables, the request) so that it outlives the screen and the app: recorded before
// it is sent, with the first baseline its read-backs compare against, and forgotten only once evidence settles
// it. R is the record of what was sent.
template <class R>
class PendingChanges {
public:
    explicit PendingChanges(QString kind) : m_kind(std::move(kind)) {}

    // The change pending for the subject; none when there is none. Fails when it cannot be read, which
    // callers take as pending.
    std::optional<R> find(const QString& subject) const {
        const std::optional<QByteArray> text = LocalStorage::pendingChange(m_kind, subject);
        if (!text)
            return std::nullopt;
        return recordFromJson<R>(parseJson(*text));
    }
    // Whether a change is pending for the subject; one whose record cannot be read counts as pending, so that
    // the screen offers to check again rather than to send.
    bool isPending(const QString& subject) const {
        try {
            return find(subject).has_value();
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A pending %1 was not read").arg(m_kind), std::current_exception());
            return true;
        }
    }
    void record(const QString& subject, const R& change) const {
        const std::string text = recordToJson(change).dump(-1, ' ', false, Json::error_handler_t::replace);
        LocalStorage::recordPendingChange(m_kind, subject, QByteArray::fromStdString(text));
    }
    void forget(const QString& subject) const { LocalStorage::forgetPendingChange(m_kind, subject); }
    // Forgets a change that evidence settled; a store that refuses leaves it pending, and its next press reads
    // it back and sends nothing.
    void forgetSettled(const QString& subject) const {
        try {
            forget(subject);
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A settled %1 was not forgotten").arg(m_kind), std::current_exception());
        }
    }

private:
    QString m_kind;
};
