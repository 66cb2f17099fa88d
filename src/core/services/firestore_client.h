#pragma once

#include "base/config/deployment_settings.h"
#include "base/records/json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkRequest;

// A failure of a Firestore call; text form "[cloud_firestore/<code>] <message>".
class FirestoreException : public std::runtime_error {
public:
    FirestoreException(const QString& code, const QString& message);
};

// Where and how the Firebase app reaches Firestore.
struct FirestoreSettings {
    QString baseUrl = QStringLiteral("https://firestore.googleapis.com");
    // How often a followed document or query is read again.
    std::chrono::milliseconds reloadInterval = std::chrono::minutes(5);
    // A request without an answer for this long fails.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
};

// A document as Firestore gave it: its full name and its fields as plain JSON.
struct FirestoreDocument {
    QString name;
    Json fields = Json::object();
    bool operator==(const FirestoreDocument&) const = default;
};

// The Firestore database of a Firebase app, over its REST interface. Paths are relative to the database's
// documents ("app/update", "configs"). Every call fails with FirestoreException.
class FirestoreClient {
public:
    // Fails when the options name no usable project or the address is no web address.
    static void checkOptions(const DeploymentSettings::FirebaseOptions& options, const FirestoreSettings& settings);
    // The app of the options; fails as checkOptions does.
    FirestoreClient(DeploymentSettings::FirebaseOptions options, FirestoreSettings settings = {});
    ~FirestoreClient();
    FirestoreClient(const FirestoreClient&) = delete;
    FirestoreClient& operator=(const FirestoreClient&) = delete;

    const FirestoreSettings& settings() const { return m_settings; }

    // The document's fields; none when it does not exist.
    QCoro::Task<std::optional<Json>> getDocument(QString path);
    // The documents of a collection whose field equals the value, in the order Firestore gives.
    QCoro::Task<QList<FirestoreDocument>> queryEqual(QString collection, QString field, Json value);
    // Adds a document with a generated id; `fields` are in Firestore's value form. Gives its name.
    QCoro::Task<QString> addDocument(QString collection, Json fields);

private:
    QUrl documentsUrl(const QString& suffix) const;
    QNetworkRequest request(const QUrl& url) const;
    QCoro::Task<std::optional<Json>> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                          bool missingIsNone);

    std::unique_ptr<QNetworkAccessManager> m_network;
    DeploymentSettings::FirebaseOptions m_options;
    FirestoreSettings m_settings;
};
