#pragma once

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
    void record(const QString& subject, const R& change) const {
        const std::string text = recordToJson(change).dump(-1, ' ', false, Json::error_handler_t::replace);
        LocalStorage::recordPendingChange(m_kind, subject, QByteArray::fromStdString(text));
    }
    void forget(const QString& subject) const { LocalStorage::forgetPendingChange(m_kind, subject); }

private:
    QString m_kind;
};
