#pragma once

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/records/json.h"
#include "base/records/record.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"

#include <QString>

#include <optional>

// A change found in the store: what was sent, and whether it is known to have arrived with its follow-up (the
// ticket, the paid clean-up) still due.
template <class R>
struct Pending {
    R change;
    bool arrived = false;

    bool operator==(const Pending&) const = default;
};

// The changes of one kind sent to the back end whose outcome is not settled yet, kept in the settings store under
// the server, the account and the subject (the order, the tables, the request), so that they outlive the screen
// and the app and never act on another restaurant's or waiter's order: recorded before they are sent, with the
// first baseline their read-backs compare against, and forgotten only once evidence or the person settles them.
// R is the record of what was sent. A kind that every account on the server must see (a reported payment, a bill, a
// payment request without a reply) is kept under the server alone.
template <class R>
class PendingChanges {
public:
    explicit PendingChanges(QString kind, PendingLegacyKey legacyKey = {}, PendingScope scope = PendingScope::person)
        : m_kind(std::move(kind)), m_legacyKey(std::move(legacyKey)), m_scope(scope) {}

    const QString& kind() const { return m_kind; }
    PendingScope scope() const { return m_scope; }

    // The change pending for the subject; none when there is none. Fails when it cannot be read, which callers
    // take as pending.
    std::optional<Pending<R>> findPending(const QString& subject) const {
        const std::optional<PendingRecordText> text = readPendingRecord(m_kind, subject, m_legacyKey, m_scope);
        if (!text)
            return std::nullopt;
        return Pending<R>{recordFromJson<R>(text->change), text->arrived};
    }
    // What was sent for the subject, whatever its state; none when nothing is pending.
    std::optional<R> find(const QString& subject) const {
        const std::optional<Pending<R>> pending = findPending(subject);
        return pending ? std::optional<R>(pending->change) : std::nullopt;
    }
    // Whether a change is pending for the subject; one whose record cannot be read counts as pending, so that the
    // screen offers to check again or to answer rather than to send.
    bool isPending(const QString& subject) const {
        try {
            return findPending(subject).has_value();
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A pending %1 was not read").arg(m_kind), std::current_exception());
            return true;
        }
    }
    // Whether the subject's change is pending with its outcome not known: not known to have arrived. One whose record
    // cannot be read counts.
    bool awaitsOutcome(const QString& subject) const {
        try {
            const std::optional<Pending<R>> pending = findPending(subject);
            return pending && !pending->arrived;
        } catch (...) {
            logFailure(lcCore, QStringLiteral("A pending %1 was not read").arg(m_kind), std::current_exception());
            return true;
        }
    }
    // The subjects beginning with `prefix` that changes of this kind are recorded under, also by earlier versions
    // under the key of the kind and subject alone. Fails when the store cannot be read.
    QStringList subjectsStartingWith(const QString& prefix) const { return pendingSubjectsOf(m_kind, prefix, m_scope); }
    void record(const QString& subject, const R& change) const { writePendingRecords({write(subject, change)}); }
    // The write that records the change as sent, or as arrived with its follow-up due, for a caller's transaction.
    PendingWrite write(const QString& subject, const R& change, bool arrived = false) const {
        return pendingRecordWrite(m_kind, subject, recordToJson(change), arrived, m_scope);
    }
    void forget(const QString& subject) const { writePendingRecords(removal(subject)); }
    // The writes that forget the subject's change, for a caller's transaction.
    QList<PendingWrite> removal(const QString& subject) const {
        return pendingRecordRemoval(m_kind, subject, m_legacyKey, m_scope);
    }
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
    PendingLegacyKey m_legacyKey;
    PendingScope m_scope;
};
