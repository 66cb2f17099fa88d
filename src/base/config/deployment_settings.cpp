/*
 * Finds the deployment INI file and reads it into a settings object whose members start out with
 * their defaults. load() walks the search paths in order and passes the first existing file to
 * fromFile(), which overwrites the members whose keys are present. Files are not merged: a key
 * missing from the chosen file gets its default, even if a later file has it.
 */
#include "base/config/deployment_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// An INI value with a comma reads as a list; the settings here are single texts.
QString readText(const QSettings& ini, const QString& key, const QString& fallback) {
    const QVariant value = ini.value(key);
    // Only a missing key falls back; a key present with an empty value replaces the default with
    // empty text.
    if (!value.isValid())
        return fallback;
    // For example, an unquoted a,b arrives as two elements and is joined to "a,b" again.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

} // namespace

QStringList DeploymentSettings::searchPaths() {
    QStringList paths;
    // Qt can tell the executable's folder only once the application object exists; without one,
    // only the config folder is searched.
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
    // This folder depends on the application and organisation names, so the profile must be
    // applied before the search.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!configFolder.isEmpty())
        paths << QDir(configFolder).filePath(fileName());
    return paths;
}

DeploymentSettings DeploymentSettings::load() {
    for (const QString& path : searchPaths()) {
        if (QFileInfo(path).isFile())
            return fromFile(path);
    }
    return {};
}

DeploymentSettings DeploymentSettings::fromFile(const QString& path) {
    DeploymentSettings settings;
    const QSettings ini(path, QSettings::IniFormat);
    auto read = [&ini](const char* key, QString& target) {
        // The member's current value serves as the fallback, which is how the defaults in the
        // class survive a missing key.
        target = readText(ini, QLatin1String(key), target);
    };
    read("help/document_url", settings.helpDocumentUrl);
    read("config/access_code", settings.configAccessCode);
    read("telegram/api_url", settings.telegramApiUrl);
    read("telegram/bot_token", settings.telegramBotToken);
    read("telegram/chat_id", settings.telegramChatId);
    read("web/static_json_host", settings.staticJsonHost);
    read("update/installer_signer", settings.installerSigner);
    read("firebase/api_key", settings.firebase.apiKey);
    read("firebase/app_id", settings.firebase.appId);
    read("firebase/messaging_sender_id", settings.firebase.messagingSenderId);
    read("firebase/project_id", settings.firebase.projectId);
    read("firebase/auth_domain", settings.firebase.authDomain);
    read("firebase/database_url", settings.firebase.databaseUrl);
    read("firebase/storage_bucket", settings.firebase.storageBucket);
    read("firebase/measurement_id", settings.firebase.measurementId);
    read("firebase/firestore_url", settings.firestoreUrl);
    read("branding/rights_holder", settings.rightsHolder);

    bool ok = false;
    // A missing key gives empty text, which is no number, so ok is false and the default of -1
    // stays; so does text such as "12x".
    const qint64 topic = readText(ini, QStringLiteral("telegram/default_topic_id"), {}).toLongLong(&ok);
    if (ok)
        settings.telegramDefaultTopicId = topic;
    return settings;
}

bool DeploymentSettings::isConfigAccessCode(const QString& typed) const {
    // The first test keeps empty input from matching a code that was not configured. The typed
    // text is compared as it is, without trimming.
    return !configAccessCode.isEmpty() && typed == configAccessCode;
}
