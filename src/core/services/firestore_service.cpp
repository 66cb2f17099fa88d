/*
 * Carries out the reads, additions and follows that the Firestore refs describe. get() and add()
 * check for a client through appOf() and pass the call on to it; snapshots() wraps get() in a
 * FirestoreWatch, packing the result as Json on the way in and unpacking it on the way out.
 * checkDeviceAppUpdate() uses the same add() to write a device record for a new app version,
 * guarded by the file-wide deviceRecordRunning flag.
 */
#include "core/services/firestore_service.h"

#include "base/config/app_config.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/services/firestore_value.h"
#include "core/services/firestore_watch.h"
#include "core/storages/local_storage.h"

namespace {

// A null client still gets an interval, so that snapshots() can start and its first read can
// report "no-app" to onError.
std::chrono::milliseconds reloadInterval(const FirestoreClientHandle& client) {
    return client ? client->settings().reloadInterval : FirestoreSettings{}.reloadInterval;
}

const FirestoreClientHandle& appOf(const FirestoreClientHandle& client) {
    if (!client)
        throw FirestoreException(QStringLiteral("no-app"),
                                 QStringLiteral("No Firebase App '[DEFAULT]' has been created."));
    return client;
}

// FirestoreWatch compares results as Json, so the documents are packed into a list it can compare;
// documentsOfJson() reverses this.
Json documentsJson(const QList<FirestoreDocument>& documents) {
    Json list = Json::array();
    for (const FirestoreDocument& document : documents)
        list.push_back({{"name", document.name.toStdString()}, {"fields", document.fields}});
    return list;
}

QList<FirestoreDocument> documentsOfJson(const Json& list) {
    QList<FirestoreDocument> documents;
    for (const Json& document : list)
        documents.append({toQString(document.at("name").get<std::string>()), document.at("fields")});
    return documents;
}

// Set while a device record is being written, so overlapping calls write one.
bool deviceRecordRunning = false;

} // namespace

QCoro::Task<std::optional<Json>> FirestoreDocumentRef::get() const {
    // The copy keeps the client alive while the read is suspended, even if the ref has gone by
    // then.
    const FirestoreClientHandle client = appOf(m_client);
    auto reading = client->getDocument(m_path);
    co_return co_await std::move(reading);
}

Subscription FirestoreDocumentRef::snapshots(std::function<void(const std::optional<Json>&)> onSnapshot,
                                             std::function<void(std::exception_ptr)> onError) const {
    // The load runs at every interval, long after a temporary ref has gone, so it works on a copy.
    const FirestoreDocumentRef self = *this;
    return FirestoreWatch::follow(
        [self]() -> QCoro::Task<Json> {
            auto reading = self.get();
            // A missing document travels as JSON null, which the snapshot callback turns back into
            // nullopt.
            co_return (co_await std::move(reading)).value_or(Json());
        },
        [onSnapshot = std::move(onSnapshot)](const Json& fields) {
            onSnapshot(fields.is_null() ? std::nullopt : std::optional<Json>(fields));
        },
        std::move(onError), reloadInterval(m_client));
}

QCoro::Task<QList<FirestoreDocument>> FirestoreQuery::get() const {
    const FirestoreClientHandle client = appOf(m_client);
    auto reading = client->queryEqual(m_collection, m_field, m_value);
    co_return co_await std::move(reading);
}

Subscription FirestoreQuery::snapshots(std::function<void(const QList<FirestoreDocument>&)> onSnapshot,
                                       std::function<void(std::exception_ptr)> onError) const {
    const FirestoreQuery self = *this;
    return FirestoreWatch::follow(
        [self]() -> QCoro::Task<Json> {
            auto reading = self.get();
            co_return documentsJson(co_await std::move(reading));
        },
        [onSnapshot = std::move(onSnapshot)](const Json& list) { onSnapshot(documentsOfJson(list)); },
        std::move(onError), reloadInterval(m_client));
}

QCoro::Task<QString> FirestoreCollectionRef::add(Json fields) const {
    const FirestoreClientHandle client = appOf(m_client);
    auto adding = client->addDocument(m_id, std::move(fields));
    co_return co_await std::move(adding);
}

QCoro::Task<void> FirestoreService::checkDeviceAppUpdate(bool useFirebase, DateTime now) const {
    const FirestoreClientHandle client = m_client;
    if (!useFirebase || deviceRecordRunning)
        co_return;
    const QString version = appConfig().version;
    if (LocalStorage::getDeviceAppUpdate() == version)
        co_return;
    // Set before the await and cleared after both paths below; nothing in between may return
    // early, or no later call would write.
    deviceRecordRunning = true;
    try {
        const std::optional<qint64> deviceId = LocalStorage::getDeviceId();
        Json fields = firestoreFieldsFromJson({{"version", version.toStdString()},
                                               {"make_device_id", LocalStorage::getMakeDeviceId().toStdString()},
                                               {"device_id", deviceId ? Json(*deviceId) : Json()},
                                               {"time", nullptr},
                                               {"restaurant_id", LocalStorage::getKeepRestaurantId()}});
        // Set after the conversion, which would otherwise wrap {"timestampValue": ...} as a
        // mapValue; the null above only reserves the field.
        fields["time"] = firestoreTimestampValue(now);
        const FirestoreCollectionRef devices(client, QStringLiteral("devices_update"));
        auto adding = devices.add(std::move(fields));
        co_await std::move(adding);
        // Reached only once the document is added, so a failed try leaves the version unmarked.
        LocalStorage::setDeviceAppUpdate();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The device update is not recorded; the next start tries again"),
                   std::current_exception());
    }
    deviceRecordRunning = false;
}
