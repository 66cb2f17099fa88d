#pragma once

#include <QString>
#include <QStringList>

// Values that differ per deployment rather than per restaurant: the maker's service addresses and keys.
// They are read from "zanthor-deployment.ini", taken from the folder of the executable or, when there is
// none, from the app config folder; deploymentSettingsProvider reads them once per run. A missing file or
// key keeps the default below. Nothing secret has a default: without a bot token no error report is sent,
// and without an access code manual server entry stays locked.
//
//   [help]      document_url
//   [config]    access_code
//   [telegram]  api_url, bot_token, chat_id, default_topic_id
//   [web]       static_json_host
//   [update]    installer_signer
//   [firebase]  api_key, app_id, messaging_sender_id, project_id, auth_domain, database_url,
//               storage_bucket, measurement_id, firestore_url
//   [branding]  rights_holder
class DeploymentSettings {
public:
    struct FirebaseOptions {
        QString apiKey;
        QString appId;
        QString messagingSenderId;
        QString projectId;
        QString authDomain;
        QString databaseUrl;
        QString storageBucket;
        QString measurementId;
        bool operator==(const FirebaseOptions&) const = default;
    };

    QString helpDocumentUrl = QStringLiteral("https://zanthor.vn/huong-dan-su-dung");
    // The six-digit code that unlocks manual server entry; empty when not configured.
    QString configAccessCode;
    QString telegramApiUrl = QStringLiteral("https://api.telegram.org");
    // Empty when not configured: error reports are then not sent.
    QString telegramBotToken;
    QString telegramChatId;
    qint64 telegramDefaultTopicId = -1;
    QString staticJsonHost = QStringLiteral("https://zanthor.vn");
    // The publisher whose signature a downloaded installer must carry; empty: no installer is run.
    QString installerSigner;
    FirebaseOptions firebase;
    // The Firestore REST service; a demo or a test points it at a local server.
    QString firestoreUrl = QStringLiteral("https://firestore.googleapis.com");
    QString rightsHolder = QStringLiteral("Zanthor");

    static QString fileName() { return QStringLiteral("zanthor-deployment.ini"); }
    // Where the file is looked for, first match wins.
    static QStringList searchPaths();
    // The settings of the first file of searchPaths(), or the defaults when there is none.
    static DeploymentSettings load();
    // The settings of one file; missing keys keep their defaults.
    static DeploymentSettings fromFile(const QString& path);

    // True when an access code is configured and the typed text is exactly that code.
    bool isConfigAccessCode(const QString& typed) const;

    bool operator==(const DeploymentSettings&) const = default;
};
