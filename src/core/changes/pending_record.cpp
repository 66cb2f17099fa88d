/*
 * Stores pending changes as JSON text under keys built from a scope, a kind and a subject, and
 * finds them again under the older key forms. Reads try the current key first and then fall back,
 * so removal has to clear each place a read would look in. Writes and removals are built as
 * PendingWrite values, which take effect only when passed to writePendingRecords() or a caller's
 * transaction. The listing for the person gathers the same records by walking the keys, and
 * tolerates records that do not parse.
 */
#include "core/changes/pending_record.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/kept_payment.h"
#include "core/storages/settings.h"

#include <algorithm>
#include <utility>

namespace {

// An empty std::function tests false, which selects the shared key.
QString legacyKeyOf(const QString& kind, const QString& subject, const PendingLegacyKey& legacyKey) {
    return legacyKey ? legacyKey(subject) : settings::pendingChangeOf(kind, subject);
}

QString scopedKeyOf(const QString& kind, const QString& subject, PendingScope scope) {
    return settings::pendingChangeIn(LocalStorage::keptScope(scope), kind, subject);
}

// Accepts two shapes: the envelope {"arrived": true, "change": {...}} and the bare change. An
// "arrived" that is missing or not a boolean reads as false, so the change still counts as
// unsettled.
PendingRecordText recordFrom(const QByteArray& text) {
    Json stored = parseJson(text);
    // Earlier versions kept the record alone, sent and not yet settled.
    if (!stored.is_object() || !stored.contains("change"))
        return PendingRecordText{.change = std::move(stored), .arrived = false};
    const auto arrived = stored.find("arrived");
    return PendingRecordText{.change = stored["change"],
                             .arrived = arrived != stored.end() && arrived->is_boolean() && arrived->get<bool>()};
}

// The kind and subject a key names after its prefix: "<kind>.<subject>".
std::optional<PendingChangeEntry> entryNamed(const QString& name) {
    // Splits at the first dot, so a subject may hold dots itself: "a.b.c" gives kind "a" and
    // subject "b.c". A name with no dot, or with nothing before it, is rejected.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    return PendingChangeEntry{.kind = name.left(dot), .subject = name.mid(dot + 1)};
}

// Fills in what the record tells and never throws, so one damaged record cannot hide the others
// from the list. The kind and subject set from the key stay as they are.
void readInto(PendingChangeEntry& entry, const QString& key) {
    try {
        const std::optional<QByteArray> text = LocalStorage::pendingChangeText(key);
        if (!text)
            return;
        const PendingRecordText record = recordFrom(*text);
        entry.arrived = record.arrived;
        if (!record.change.is_object())
            return;
        entry.change = record.change;
        // A kept payment names the time it was reported.
        for (const char* name : {"sent_at", "reported_at"}) {
            const auto sent = record.change.find(name);
            // A time that does not parse leaves `since` empty, and the entry is still listed.
            if (sent != record.change.end() && sent->is_string())
                entry.since = DateTime::tryParse(QString::fromStdString(sent->get<std::string>()));
        }
    } catch (...) {
        // Listed with what its key says.
    }
}

} // namespace

QString pendingChangeScope() {
    return LocalStorage::pendingChangeScope();
}

// Looks under the scoped key, then for a server's kind under the person's key, then under the
// legacy key. The first text found wins, so a person's copy never replaces a record the server
// scope already has. Text found under the legacy key is returned without being moved.
std::optional<PendingRecordText> readPendingRecord(const QString& kind, const QString& subject,
                                                   const PendingLegacyKey& legacyKey, PendingScope scope) {
    const QString key = scopedKeyOf(kind, subject, scope);
    std::optional<QByteArray> text = LocalStorage::pendingChangeText(key);
    if (!text && scope == PendingScope::server) {
        // Kept under the person by an earlier version: it is the server's from now on. Moved here and at a change of
        // login (LocalStorage): this read finds the signed-in account's record before its login changes, the change
        // of login moves one its account never read, which afterwards only that account's scope names.
        const QString personal = scopedKeyOf(kind, subject, PendingScope::person);
        text = LocalStorage::pendingChangeText(personal);
        if (text) {
            try {
                // The copy and the deletion go in one call so that the record is not lost between
                // them. If the store refuses, the text already read is still returned, and the
                // next read tries the move again.
                LocalStorage::writePendingChanges({{key, *text}, {personal, std::nullopt}});
            } catch (...) {
                logFailure(lcCore, QStringLiteral("A %1 kept under the person was not moved to the server").arg(kind),
                           std::current_exception());
            }
        }
    }
    if (!text)
        text = LocalStorage::pendingChangeText(legacyKeyOf(kind, subject, legacyKey));
    if (!text)
        return std::nullopt;
    return recordFrom(*text);
}

QList<PendingChangeEntry> pendingChangesHere() {
    const QString scoped = settings::pendingChangePrefix + pendingChangeScope() + QLatin1Char('/');
    const QString server =
        settings::pendingChangePrefix + LocalStorage::keptScope(PendingScope::server) + QLatin1Char('/');
    QList<PendingChangeEntry> entries;
    // Sorts each key by its form: this account's scope, the server's scope, or no scope at all. A
    // key that has a slash but matches neither prefix belongs to another scope and is skipped.
    for (const QString& key : LocalStorage::pendingChangeKeys(settings::pendingChangePrefix)) {
        std::optional<PendingChangeEntry> entry;
        if (key.startsWith(scoped)) {
            entry = entryNamed(key.mid(scoped.size()));
            // A server's kind found under the account's key is reported as the server's, matching
            // where readPendingRecord() would move it.
            if (entry)
                entry->scope =
                    settings::serverKeptKinds.contains(entry->kind) ? PendingScope::server : PendingScope::person;
        } else if (key.startsWith(server)) {
            entry = entryNamed(key.mid(server.size()));
            if (entry)
                entry->scope = PendingScope::server;
        } else if (!key.contains(QLatin1Char('/'))) {
            // The scope stays unset here, as the key names none.
            entry = entryNamed(key.mid(settings::pendingChangePrefix.size()));
        }
        if (!entry)
            continue;
        readInto(*entry, key);
        entries.append(*entry);
    }
    // Earlier versions kept these for any server and account.
    const std::pair<QString, QString> unscoped[] = {
        {settings::pendingKitchenSendPrefix, settings::pendingKitchenSendKind},
        {settings::reportedPaymentPrefix, settings::reportedPaymentKind},
    };
    // These keys do not name their kind, so it comes from the table, and all that follows the
    // prefix is the subject.
    for (const auto& [prefix, kind] : unscoped) {
        for (const QString& key : LocalStorage::pendingChangeKeys(prefix)) {
            PendingChangeEntry entry{.kind = kind, .subject = key.mid(prefix.size())};
            readInto(entry, key);
            entries.append(entry);
        }
    }
    // A payment the store refused to keep is still the guest's.
    for (const ReportedPaymentModel& payment : kept_payment::unkept()) {
        const QString subject = QString::number(payment.orderId);
        // Compares kind and subject but not scope, so a payment already listed from any key is not
        // added a second time.
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const PendingChangeEntry& entry) {
            return entry.kind == kept_payment::kind() && entry.subject == subject;
        });
        if (!listed)
            entries.append({.kind = kept_payment::kind(),
                            .subject = subject,
                            .since = payment.reportedAt,
                            .change = recordToJson(payment),
                            .scope = PendingScope::server});
    }
    // Entries without a time compare as a default DateTime, and the stable sort keeps equal ones
    // in the order they were gathered.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PendingChangeEntry& left, const PendingChangeEntry& right) {
                         return left.since.value_or(DateTime()) < right.since.value_or(DateTime());
                     });
    return entries;
}

QStringList pendingSubjectsOf(const QString& kind, const QString& prefix, PendingScope scope) {
    // An empty subject gives the part of the key that all subjects of the kind share. Cutting off
    // just that part leaves the subject whole, including `prefix`.
    QStringList bases{scopedKeyOf(kind, QString(), scope), settings::pendingChangeOf(kind, QString())};
    if (scope == PendingScope::server)
        bases << scopedKeyOf(kind, QString(), PendingScope::person);
    QStringList subjects;
    for (const QString& base : bases) {
        // The match is on text, not on numbers: the prefix "12" finds the subjects "12" and "128".
        // A subject kept under several bases is returned once.
        for (const QString& key : LocalStorage::pendingChangeKeys(base + prefix)) {
            const QString subject = key.mid(base.size());
            if (!subjects.contains(subject))
                subjects << subject;
        }
    }
    return subjects;
}

PendingWrite pendingRecordWrite(const QString& kind, const QString& subject, const Json& change, bool arrived,
                                PendingScope scope) {
    // The replace handler swaps invalid UTF-8 for the replacement character, where the default
    // handler would throw and the change could not be recorded.
    const Json stored = {{"arrived", arrived}, {"change", change}};
    return {scopedKeyOf(kind, subject, scope),
            QByteArray::fromStdString(stored.dump(-1, ' ', false, Json::error_handler_t::replace))};
}

QList<PendingWrite> pendingRecordRemoval(const QString& kind, const QString& subject, const PendingLegacyKey& legacyKey,
                                         PendingScope scope) {
    // A nullopt value deletes the key. All the places go together, because a copy left under an
    // older key would be found by the next readPendingRecord() and the settled change would look
    // pending again.
    QList<PendingWrite> removal{{scopedKeyOf(kind, subject, scope), std::nullopt},
                                {legacyKeyOf(kind, subject, legacyKey), std::nullopt}};
    if (scope == PendingScope::server)
        removal.append({scopedKeyOf(kind, subject, PendingScope::person), std::nullopt});
    return removal;
}

void writePendingRecords(const QList<PendingWrite>& writes) {
    LocalStorage::writePendingChanges(writes);
}
