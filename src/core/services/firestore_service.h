#pragma once

#include "base/records/date_time.h"
#include "base/records/json.h"
#include "base/state/subscription.h"
#include "core/services/firestore_client.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// The client of the refs below; a call through a null one fails as Firestore does without an app ("no-app").
using FirestoreClientHandle = std::shared_ptr<FirestoreClient>;

// A Firestore document, by its path ("app/update").
class FirestoreDocumentRef {
public:
    FirestoreDocumentRef(FirestoreClientHandle client, QString path)
        : m_client(std::move(client)), m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The document's fields; none when it does not exist.
    QCoro::Task<std::optional<Json>> get() const;
    // Follows the document (see FirestoreWatch): its fields, or none while it does not exist.
    Subscription snapshots(std::function<void(const std::optional<Json>&)> onSnapshot,
                           std::function<void(std::exception_ptr)> onError) const;

private:
    FirestoreClientHandle m_client;
    QString m_path;
};

// The documents of a collection whose field equals a value.
class FirestoreQuery {
public:
    FirestoreQuery(FirestoreClientHandle client, QString collection, QString field, Json value)
        : m_client(std::move(client)), m_collection(std::move(collection)), m_field(std::move(field)),
          m_value(std::move(value)) {}

    QCoro::Task<QList<FirestoreDocument>> get() const;
    // Follows the query (see FirestoreWatch): the matching documents at each change.
    Subscription snapshots(std::function<void(const QList<FirestoreDocument>&)> onSnapshot,
                           std::function<void(std::exception_ptr)> onError) const;

private:
    FirestoreClientHandle m_client;
    QString m_collection;
    QString m_field;
    Json m_value;
};

// A Firestore collection, by its id ("configs").
class FirestoreCollectionRef {
public:
    FirestoreCollectionRef(FirestoreClientHandle client, QString id)
        : m_client(std::move(client)), m_id(std::move(id)) {}
    const QString& id() const { return m_id; }

    FirestoreQuery where(const QString& field, Json isEqualTo) const {
        return {m_client, m_id, field, std::move(isEqualTo)};
    }
    // Adds a document with a generated id; `fields` are in Firestore's value form. Gives its name.
    QCoro::Task<QString> add(Json fields) const;

private:
    FirestoreClientHandle m_client;
    QString m_id;
};

// The app's Firestore documents and collections, through the client it is given.
class FirestoreService {
public:
    explicit FirestoreService(FirestoreClientHandle client) : m_client(std::move(client)) {}

    // The update record: the document "update" of the collection "app".
    FirestoreDocumentRef getAppUpdateRef() const { return {m_client, QStringLiteral("app/update")}; }
    // The restaurant configurations, one document each.
    FirestoreCollectionRef getRestaurantConfigsRef() const { return {m_client, QStringLiteral("configs")}; }

    // When Firebase is in use and this device's record for the running version is not yet written, adds it to
    // the collection "devices_update", stamped `now`, and then marks the version as written. Never fails. The
    // service may go once the call has started.
    QCoro::Task<void> checkDeviceAppUpdate(bool useFirebase, DateTime now) const;

private:
    FirestoreClientHandle m_client;
};
