#include "core/changes/pending_record.h"

#include "core/storages/settings.h"
#include "core/storages/stored_login.h"

#include <QCryptographicHash>

namespace {

constexpr qsizetype kScopeLength = 12;

QString legacyKeyOf(const QString& kind, const QString& subject, const PendingLegacyKey& legacyKey) {
    return legacyKey ? legacyKey(subject) : settings::pendingChangeOf(kind, subject);
}

QString scopedKeyOf(const QString& kind, const QString& subject) {
    return settings::pendingChangeIn(pendingChangeScope(), kind, subject);
}

} // namespace

QString pendingChangeScope() {
    QString server;
    try {
        server = LocalStorage::getApiUrl();
    } catch (...) {
        // An address that cannot be read is a scope of its own.
    }
    const QString account = QString::number(storedUserId().value_or(-1));
    const QByteArray digest =
        QCryptographicHash::hash((server + QLatin1Char('\n') + account).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(kScopeLength));
}

std::optional<PendingRecordText> readPendingRecord(const QString& kind, const QString& subject,
                                                   const PendingLegacyKey& legacyKey) {
    std::optional<QByteArray> text = LocalStorage::pendingChangeText(scopedKeyOf(kind, subject));
    if (!text)
        text = LocalStorage::pendingChangeText(legacyKeyOf(kind, subject, legacyKey));
    if (!text)
        return std::nullopt;
    Json stored = parseJson(*text);
    // Earlier versions kept the record alone, sent and not yet settled.
    if (!stored.is_object() || !stored.contains("change"))
        return PendingRecordText{.change = std::move(stored), .arrived = false};
    const auto arrived = stored.find("arrived");
    return PendingRecordText{.change = stored["change"],
                             .arrived = arrived != stored.end() && arrived->is_boolean() && arrived->get<bool>()};
}

PendingWrite pendingRecordWrite(const QString& kind, const QString& subject, const Json& change, bool arrived) {
    const Json stored = {{"arrived", arrived}, {"change", change}};
    return {scopedKeyOf(kind, subject),
            QByteArray::fromStdString(stored.dump(-1, ' ', false, Json::error_handler_t::replace))};
}

QList<PendingWrite> pendingRecordRemoval(const QString& kind, const QString& subject,
                                         const PendingLegacyKey& legacyKey) {
    return {{scopedKeyOf(kind, subject), std::nullopt}, {legacyKeyOf(kind, subject, legacyKey), std::nullopt}};
}

void writePendingRecords(const QList<PendingWrite>& writes) {
    LocalStorage::writePendingChanges(writes);
}
