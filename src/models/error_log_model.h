/*
 * Describes the error report as a record, so one field table drives how it is read and written.
 * The codec carries the action across JSON as text: write takes it from actionToName, and read,
 * defined in the source file, searches for the same text. Changing an action's written name
 * therefore makes reports stored under the old name unreadable.
 */
#pragma once

#include "base/config/enums.h"
#include "base/records/record.h"
#include "models/order_model.h"
#include "models/user_model.h"

// An action is written as "PC-" and its display name.
template <>
struct ValueCodec<AppLogAction> {
    static constexpr const char* kType = "AppLogAction";
    static AppLogAction read(const Json& json, const char* key);
    // JSON gets the name from actionToName, the one read compares with, whereas text() below uses
    // enumText; the two aren't interchangeable.
    static Json write(AppLogAction value) { return actionToName(value).toStdString(); }
    static QString text(AppLogAction value) { return enumText(value); }
    // Hashes the position in the enum, which is enough because equal actions share one index.
    static size_t hash(AppLogAction value, size_t seed) { return qHash(enumIndex(value), seed); }
};

// The record of one call to the back end (or one reported step), sent as an error report.
struct ErrorLogModel {
    // This default serves records built in code; when reading, the action key is required.
    AppLogAction action = AppLogAction::general;
    std::optional<UserModel> waiter;
    std::optional<QString> ipConfig;
    std::optional<QString> ipNetwork;
    std::optional<QString> wifiName;
    std::optional<QString> errorMessage;
    std::optional<DateTime> createAt;
    std::optional<OrderModel> order;
    // The complete address of the call.
    std::optional<QString> api;
    // Kept as raw JSON, since its shape depends on the call being reported.
    JsonValue request;
    // [status code, reply text].
    JsonValue response;
    // A sketch of the expected reply.
    std::optional<QString> modelInterface;
    std::optional<QString> appVersion;
    std::optional<QString> deviceId;
    std::optional<qint64> waiterId;
    std::optional<QString> makeDeviceId;

    static constexpr const char* kName = "ErrorLogModel";
    static constexpr auto fields() {
        using T = ErrorLogModel;
        // Where two names are given, the second is the snake_case JSON key. A new member needs an
        // entry here as well, or it won't travel with the report.
        return std::tuple{field("action", &T::action).required(),
                          field("waiter", &T::waiter),
                          field("ipConfig", "ip_config", &T::ipConfig),
                          field("ipNetwork", "ip_network", &T::ipNetwork),
                          field("wifiName", "wifi_name", &T::wifiName),
                          field("errorMessage", "error_message", &T::errorMessage),
                          field("createAt", "create_at", &T::createAt),
                          field("order", &T::order),
                          field("api", &T::api),
                          field("request", &T::request),
                          field("response", &T::response),
                          field("modelInterface", "model_interface", &T::modelInterface),
                          field("appVersion", "app_version", &T::appVersion),
                          field("deviceId", "device_id", &T::deviceId),
                          field("waiterId", "waiter_id", &T::waiterId),
                          field("makeDeviceId", "make_device_id", &T::makeDeviceId)};
    }
    bool operator==(const ErrorLogModel&) const = default;
};
ZANTHOR_RECORD_HASH(ErrorLogModel)
