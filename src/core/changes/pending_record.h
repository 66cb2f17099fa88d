#pragma once

#include "base/records/date_time.h"
#include "base/records/json.h"
#include "core/storages/local_storage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where earlier versions kept a change of one kind, by its subject; none reads the shared key of every kind.
using PendingLegacyKey = std::function<QString(const QString& subject)>;

// A pending record as stored: what was sent, and whether it is known to have arrived.
struct PendingRecordText {
    Json change;
    bool arrived = false;
};

// Whose the records of a kind are: the person's on the server (a change they sent) or the server's (what every
// account on it must see, as a reported payment).
using PendingScope = LocalStorage::KeptScope;

// The server and account that changes made now belong to: a record of another one is not theirs.
QString pendingChangeScope();
// The subject's record of that kind in its scope (or where an earlier version kept it); none when there is none.
// A record of a server's kind that an earlier version kept under this person is moved to the server, in one
// transaction. Fails when it cannot be read.
std::optional<PendingRecordText> readPendingRecord(const QString& kind, const QString& subject,
                                                   const PendingLegacyKey& legacyKey,
                                                   PendingScope scope = PendingScope::person);
// A change recorded on this server and account (or where an earlier version kept it, for any), as its record
// names it.
struct PendingChangeEntry {
    QString kind;
    QString subject;
    // When it was sent; none when the record does not say.
    std::optional<DateTime> since;
    // It arrived and only its follow-up (a ticket, the paid clean-up) is due.
    bool arrived = false;
    // What was sent, as its record holds it; null when the record does not read.
    Json change;
    // Whose it is, by the key it was found under: this account's, or the server's (also one of the server's kinds
    // that an earlier version kept under this account, which goes to the server when it is read or the login
    // changes); none for an earlier version's key of no server nor account, which every account finds.
    std::optional<PendingScope> scope;
};
// Every change still recorded for this server and account, and every record of this server's, oldest first. A
// record that does not read is listed with what its key says. Fails when the store cannot be read.
QList<PendingChangeEntry> pendingChangesHere();
// The subjects beginning with `prefix` that records of the kind are kept under in its scope (for a server's kind also
// under this person) or under the shared key of earlier versions. Fails when the store cannot be read.
QStringList pendingSubjectsOf(const QString& kind, const QString& prefix, PendingScope scope = PendingScope::person);
PendingWrite pendingRecordWrite(const QString& kind, const QString& subject, const Json& change, bool arrived,
                                PendingScope scope = PendingScope::person);
// The writes that forget the subject's record of that kind: in its scope, where an earlier version kept it, and
// for a server's kind also under this person.
QList<PendingWrite> pendingRecordRemoval(const QString& kind, const QString& subject, const PendingLegacyKey& legacyKey,
                                         PendingScope scope = PendingScope::person);
// Writes the records in one transaction.
void writePendingRecords(const QList<PendingWrite>& writes);
