#pragma once

#include "core/records/date_time.h"
#include "core/records/json.h"
#include "core/services/firestore_client.h"
#include "core/state/subscription.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

// A Firestore document of the default app, by its path ("app/update").
class FirestoreDocumentRef {
public:
    explicit FirestoreDocumentRef(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The document's fields; none when it does not exist.
    QCoro::Task<std::optional<Json>> get() const;
    // Follows the document (see FirestoreWatch): its fields, or none while it does not exist.
    Subscription snapshots(std::function<void(const std::optional<Json>&)> onSnapshot,
                           std::function<void(std::exception_ptr)> onError) const;

private:
    QString m_path;
};

// The documents of a collection whose field equals a value.
class FirestoreQuery {
public:
    FirestoreQuery(QString collection, QString field, Json value)
        : m_collection(std::move(collection)), m_field(std::move(field)), m_value(std::move(value)) {}

    QCoro::Task<QList<FirestoreDocument>> get() const;
    // Follows the query (see FirestoreWatch): the matching documents at each change.
    Subscription snapshots(std::function<void(const QList<FirestoreDocument>&)> onSnapshot,
                           std::function<void(std::exception_ptr)> onError) const;

private:
    QString m_collection;
    QString m_field;
    Json m_value;
};

// A Firestore collection of the default app, by its id ("configs").
class FirestoreCollectionRef {
public:
    explicit FirestoreCollectionRef(QString id) : m_id(std::move(id)) {}
    const QString& id() const { return m_id; }

    FirestoreQuery where(const QString& field, Json isEqualTo) const { return {m_id, field, std::move(isEqualTo)}; }
    // Adds a document with a generated id; `fields` are in Firestore's value form. Gives its name.
    QCoro::Task<QString> add(Json fields) const;

private:
    QString m_id;
};

// The app's Firestore documents and collections. Holds no state.
class FirestoreService {
public:
    // The update record: the document "update" of the collection "app".
    FirestoreDocumentRef getAppUpdateRef() const { return FirestoreDocumentRef(QStringLiteral("app/update")); }
    // The restaurant configurations, one document each.
    FirestoreCollectionRef getRestaurantConfigsRef() const { return FirestoreCollectionRef(QStringLiteral("configs")); }

    // When Firebase is in use and this device's record for the running version is not yet written, adds it to
    // the collection "devices_update", stamped `now`, and then marks the version as written. Never fails.
    QCoro::Task<void> checkDeviceAppUpdate(bool useFirebase, DateTime now) const;
};
