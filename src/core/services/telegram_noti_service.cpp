/*
 * Sends error records as messages to a Telegram chat through the Bot API. The callback from
 * reportsTo() starts a detached sendLogs(), which reads the login again, follows a change of
 * restaurant to its topic, builds the text and posts it as a form. m_cache holds the login,
 * device, network and topic details shared by these steps. init() fills the device and network
 * part, so a report sent before it shows "null" there. Exceptions inside these coroutines are
 * caught, so a failed report does not reach the code that reported.
 */
#include "core/services/telegram_noti_service.h"

#include "base/async/clock_provider.h"
#include "base/async/signal_within.h"
#include "base/async/start_detached.h"
#include "base/config/api_config.h"
#include "base/config/app_config.h"
#include "base/config/deployment_settings_provider.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/network/report_redaction.h"
#include "core/services/local_network_service.h"
#include "core/services/zanthor_web_service.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings_stored_data.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <QCoro/QCoroNetworkReply>

namespace {

// Applies to the request and the response separately; with the three dots each takes at most 1203
// characters of the message.
constexpr qsizetype kSafeLength = 1200;
const QString kNull = QStringLiteral("null");
const QString kCodeFence = QStringLiteral("```");

QString orNull(const std::optional<QString>& value) {
    return value ? *value : kNull;
}

QString orNull(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : kNull;
}

// Telegram's Markdown: "_", "*", "`" and "[" outside an entity are written with a backslash.
QString escapeMarkdown(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // "a_b*" becomes "a\_b\*". An unescaped, unpaired mark would make Telegram refuse the
        // whole message.
        if (c == QLatin1Char('_') || c == QLatin1Char('*') || c == QLatin1Char('`') || c == QLatin1Char('['))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// The Bot API address takes the token as part of its path; only a token of the usual form is used.
bool isBotToken(const QString& token) {
    // "123:Ab_c" passes, while "123" and "abc:1" do not. The pattern is static so that it is built
    // once.
    static const QRegularExpression form(QStringLiteral("^[0-9]+:[A-Za-z0-9_-]+$"));
    return form.match(token).hasMatch();
}

QByteArray formField(const char* name, const QString& value) {
    // Encoding keeps "&", "=" and line breaks in the value from being read as form syntax: "a&b"
    // becomes "a%26b". The name is written as it is, so it has to be plain.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// The service is taken by value, so the coroutine's frame owns a share of it and sendLogs() can
// use its members until it ends, even when the last other owner is gone.
QCoro::Task<void> sendHeld(std::shared_ptr<TelegramNotiService> service, ErrorLogModel record) {
    auto sending = service->sendLogs(std::move(record));
    co_await sending;
}

} // namespace

TelegramNotiService::TelegramNotiService(SettingsSource settings, TimeSource now,
                                         std::shared_ptr<StoredDataSource> stored)
    : m_settings(std::move(settings)), m_now(std::move(now)),
      m_stored(stored ? std::move(stored) : std::make_shared<SettingsStoredData>()) {}

FailureReport TelegramNotiService::reportsTo(std::shared_ptr<TelegramNotiService> service) {
    // The callback owns a share of the service and returns without waiting for the report to be
    // sent.
    return [service = std::move(service)](ErrorLogModel record) {
        startDetached(sendHeld(service, std::move(record)));
    };
}

std::optional<qint64> TelegramNotiService::topicFromStored(const QString& stored) const {
    bool ok = false;
    // The text is "restaurant,topic": "7,42" gives 42, and a text without a comma is read whole.
    // split() gives at least one part, so constLast() is valid. A part that is not a number leads
    // to the default topic.
    const qint64 topic = stored.split(QLatin1Char(',')).constLast().toLongLong(&ok);
    if (ok)
        return topic;
    return m_settings().telegramDefaultTopicId;
}

void TelegramNotiService::refreshLoginData() {
    try {
        // The assignment happens only after dataLogin() has returned, so an exception leaves the
        // earlier login in place.
        m_cache.login = m_stored->dataLogin();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The login data is not read again; the cached one stays"),
                   std::current_exception());
    }
}

QCoro::Task<void> TelegramNotiService::init(std::shared_ptr<WifiInfo> wifi) {
    // Each value is stored as soon as it is known, so a failure midway keeps those before it. The
    // login and the two device ids are asked for only while missing; the network and topic values
    // are read again on each call.
    Cache& values = m_cache;
    try {
        if (!values.login)
            values.login = m_stored->dataLogin();
        if (!values.deviceId) {
            auto askingId = LocalNetworkService::getDevicePayloadId();
            values.deviceId = co_await std::move(askingId);
        }
        if (!values.makeDeviceId)
            values.makeDeviceId = m_stored->makeDeviceId();
        auto askingIp = wifi->getWifiIP();
        values.wifiIP = co_await std::move(askingIp);
        auto askingName = wifi->getWifiName();
        values.wifiName = co_await std::move(askingName);
        values.topicId = topicFromStored(LocalStorage::getTelegramTopic());
        // Remembers which restaurant the topic was taken for; followRestaurantTopic() compares
        // against it.
        values.topicRestaurantId = LocalStorage::getKeepRestaurantId();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The report details are filled in part"), std::current_exception());
    }
}

QCoro::Task<void> TelegramNotiService::followRestaurantTopic() {
    Cache& values = m_cache;
    try {
        const qint64 kept = LocalStorage::getKeepRestaurantId();
        // Nothing is fetched while init() has not set a topic or while the restaurant is still the
        // same, so most of the time a report costs no extra request.
        if (!values.topicId || values.topicRestaurantId == kept)
            co_return;
        ZanthorWebService web(m_settings().staticJsonHost);
        auto fetching = web.ensureTelegramTopic();
        co_await fetching;
        // The topic is read from local storage after the fetch, not taken from the awaited call.
        const QString stored = LocalStorage::getTelegramTopic();
        // With 7 kept, "7,42" is accepted and gives topic 42. The restaurant id was read before
        // the wait, so a switch during it is noticed at the next report.
        if (stored.section(QLatin1Char(','), 0, 0) == QString::number(kept)) {
            values.topicId = topicFromStored(stored);
            values.topicRestaurantId = kept;
        } else {
            // topicRestaurantId is left alone here, so the next report tries the fetch again
            // instead of settling on the default.
            values.topicId = m_settings().telegramDefaultTopicId;
        }
    } catch (...) {
        // The topic stays as it was.
    }
}

QString TelegramNotiService::safe(const JsonValue& value) {
    // A null value gives an empty text between the code fences, not the word "null" used for the
    // other fields.
    if (value.isNull())
        return {};
    const QString text = value.toText();
    if (text.size() > kSafeLength)
        return text.left(kSafeLength) + QStringLiteral("...");
    return text;
}

QString TelegramNotiService::reportText(const ErrorLogModel& record) const {
    const Cache& values = m_cache;
    const std::optional<RestaurantModel> restaurant = values.login ? values.login->restaurant : std::nullopt;
    // A waiter named in the record goes before the logged-in user; the id on the same line comes
    // from the login in both cases.
    const std::optional<UserModel> waiter = record.waiter  ? record.waiter
                                            : values.login ? values.login->user
                                                           : std::nullopt;
    const QString waiterId = values.login ? orNull(values.login->waiterId) : kNull;
    // "an_b" is shown as "an..b", so no underscore is left for escapeMarkdown() to mark.
    const QString userName = waiter ? orNull(waiter->username).replace(QLatin1Char('_'), QStringLiteral("..")) : kNull;
    const QString orderLine =
        record.order ? orNull(record.order->getOrderMisc()) + QStringLiteral(" | ") + record.order->getNameView()
                     : kNull + QStringLiteral(" | ") + kNull;

    // Values outside the code fences pass through escapeMarkdown(); the request and response stand
    // inside fences, where backslashes would show. Both are redacted while still whole JSON values
    // and only then cut, because a cut text could no longer be searched by its fields.
    const QStringList lines{
        QStringLiteral("*🐛 ") + escapeMarkdown(appLogActionDisplayName(record.action)) + QStringLiteral("* - ") +
            appConfig().dateTimeFormat.format(m_now().toLocal()),
        QStringLiteral("*- RES: * ") +
            escapeMarkdown(orNull(restaurant ? restaurant->name : std::nullopt) + QStringLiteral(" - ") +
                           orNull(restaurant ? restaurant->address : std::nullopt)),
        QStringLiteral("*- Order: * ") + escapeMarkdown(orderLine),
        QStringLiteral("*- Error: * ") + escapeMarkdown(orNull(record.errorMessage)),
        QStringLiteral("*- API: * ") + escapeMarkdown(orNull(record.api)),
        QStringLiteral("*- IP Config: * ") + escapeMarkdown(ApiConfig::baseUrl),
        QStringLiteral("*- Info Network: * ") +
            escapeMarkdown(orNull(values.wifiName) + QStringLiteral(" (") + orNull(values.wifiIP) + QLatin1Char(')')),
        QStringLiteral("*- Device Id: * ") + escapeMarkdown(orNull(values.deviceId)),
        QStringLiteral("*- Make device id: * ") + escapeMarkdown(orNull(values.makeDeviceId)),
        QStringLiteral("*- App Version: * ") + escapeMarkdown(appConfig().version),
        QStringLiteral("*- Phục vụ: * ") +
            escapeMarkdown(waiterId + QStringLiteral(" | ") + userName + QStringLiteral(" | ") +
                           orNull(waiter ? waiter->name : std::nullopt)),
        QStringLiteral("*- Request: *"),
        kCodeFence,
        safe(redactSecrets(record.request)),
        kCodeFence,
        QStringLiteral("*- Response: *"),
        kCodeFence,
        safe(redactSecrets(record.response)),
        kCodeFence,
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QCoro::Task<void> TelegramNotiService::sendLogs(ErrorLogModel record) {
    try {
        // One copy serves the whole call, so token, chat and address belong together although the
        // coroutine is suspended in between.
        const DeploymentSettings settings = m_settings();
        // Without a token of the right form the report is dropped before any lookup or network
        // use, and nothing is logged.
        if (!isBotToken(settings.telegramBotToken))
            co_return;
        // The login is refreshed before the text is built, so the report names the restaurant and
        // user of now and not those from init().
        refreshLoginData();
        auto following = followRestaurantTopic();
        co_await following;
        // Read only after the topic has been followed; an unknown topic is sent as the text
        // "null".
        const std::optional<qint64> topic = m_cache.topicId;
        const QByteArray form = formField("chat_id", settings.telegramChatId) + '&' +
                                formField("message_thread_id", topic ? QString::number(*topic) : kNull) + '&' +
                                formField("text", reportText(record)) + '&' +
                                formField("parse_mode", QStringLiteral("Markdown"));
        QNetworkRequest request(
            QUrl(settings.telegramApiUrl + QStringLiteral("/bot") + settings.telegramBotToken + "/sendMessage"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // The manager is declared before the reply, so the reply is destroyed first. In the other
        // order the manager would delete its child reply and the unique_ptr would delete it again.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.post(request, form));
        SignalWithin finishing(reply.get(), &QNetworkReply::finished, m_postTimeout);
        // A reply that has already finished will not signal again, so that is checked before
        // waiting. When the wait gives false, the request is aborted.
        if (!reply->isFinished() && !co_await finishing)
            reply->abort();
    } catch (...) {
        logFailure(lcCore, QStringLiteral("An error report is lost"), std::current_exception());
    }
}

const Provider<std::shared_ptr<TelegramNotiService>> telegramNotiServiceProvider{
    QStringLiteral("telegramNotiServiceProvider"), [](Ref& ref) {
        const DeploymentSettings settings = ref.watch(deploymentSettingsProvider);
        // The settings are captured as a copy and stay the same for this instance, while the clock
        // is asked anew for each report.
        return std::make_shared<TelegramNotiService>([settings] { return settings; },
                                                     [clock = ref.read(clockProvider)] { return clock->now(); });
    }};
