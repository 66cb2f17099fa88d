#pragma once

#include "base/config/deployment_settings.h"
#include "base/records/date_time.h"
#include "base/records/json_value.h"
#include "base/state/provider.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"
#include "core/platform/wifi_info.h"
#include "models/error_log_model.h"
#include "models/responses/login_response.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Sends error records as Markdown reports to the restaurant's topic of the chat group (Telegram's
// "sendMessage"). Keeps what every report shows beside the record. The bot token, chat id, default topic,
// the service address and the host of the topic file come from the deployment settings; without a bot
// token nothing is sent. Secrets are taken out of the request and response blocks before anything leaves
// the device.
class TelegramNotiService {
public:
    // A report post that has not ended by then is abandoned.
    static constexpr std::chrono::milliseconds kPostTimeout = std::chrono::seconds(30);

    // The deployment settings, read at each report.
    using SettingsSource = std::function<DeploymentSettings()>;
    using TimeSource = std::function<DateTime()>;

    // The login data and the make-device id come from the stored data (the settings store's when none is given).
    TelegramNotiService(SettingsSource settings, TimeSource now, std::shared_ptr<StoredDataSource> stored = {});
    // Sends each record to the service without waiting; the service is held until the report is sent.
    static FailureReport reportsTo(std::shared_ptr<TelegramNotiService> service);

    // Fills what is not yet known: login data, machine id, make-device id; then Wi-Fi address and name and the
    // topic id, always anew. Stops silently at the first failure, keeping what it has.
    QCoro::Task<void> init(std::shared_ptr<WifiInfo> wifi = WifiInfo::createPlatform());
    // Sends one report; every failure is swallowed and the report lost.
    QCoro::Task<void> sendLogs(ErrorLogModel record);

    // The report of a record, line by line, with the values of the cache.
    QString reportText(const ErrorLogModel& record) const;
    // A value's text form (empty for none), cut to 1200 characters followed by "...".
    static QString safe(const JsonValue& value);

    // Changes the time limit of a report post (tests).
    void setPostTimeout(std::chrono::milliseconds limit) { m_postTimeout = limit; }

private:
    struct Cache {
        std::optional<LoginResponse> login;
        std::optional<QString> deviceId;
        std::optional<QString> makeDeviceId;
        std::optional<QString> wifiIP;
        std::optional<QString> wifiName;
        std::optional<qint64> topicId;
        // The restaurant whose topic topicId is.
        std::optional<qint64> topicRestaurantId;
    };
    // The login data of the settings store, so that a login, account switch or logout shows in the next report.
    void refreshLoginData();
    // Once the cache holds a topic: after a login to another restaurant, that restaurant's topic is fetched
    // and used; until it is known, the default topic.
    QCoro::Task<void> followRestaurantTopic();
    std::optional<qint64> topicFromStored(const QString& stored) const;

    SettingsSource m_settings;
    TimeSource m_now;
    std::shared_ptr<StoredDataSource> m_stored;
    std::chrono::milliseconds m_postTimeout = kPostTimeout;
    Cache m_cache;
};

// The report service of the container: its deployment settings and the clock.
extern const Provider<std::shared_ptr<TelegramNotiService>> telegramNotiServiceProvider;
