#pragma once

#include "base/records/record.h"

// A release time: a Firestore timestamp ({"timestampValue": text}) or the ISO-8601 text form of the value.
// Anything that does not parse fails the read.
DateTime dateTimeFromDynamic(const Json& value);

// A list whose elements are kept whatever they are, null included.
QList<JsonValue> anyValueList(const Json& value);

// The published release of the app.
struct AppUpdateModel {
    QString version;
    QString note;
    QString apkLink;
    QString windowsLink;
    DateTime timeRelease;
    bool active = true;
    qint64 versionCode = 0;
    // Restaurant ids the release is limited to; empty: every restaurant.
    QList<JsonValue> only;
    bool isRequired = false;

    static constexpr const char* kName = "AppUpdateModel";
    static constexpr auto fields() {
        return std::tuple{
            field("version", &AppUpdateModel::version).required(),
            field("note", &AppUpdateModel::note),
            field("apkLink", "apk_link", &AppUpdateModel::apkLink),
            field("windowsLink", "windows_link", &AppUpdateModel::windowsLink),
            field("timeRelease", "time_release", &AppUpdateModel::timeRelease).required().lenient(dateTimeFromDynamic),
            field("active", &AppUpdateModel::active),
            field("versionCode", "version_code", &AppUpdateModel::versionCode),
            field("only", &AppUpdateModel::only).lenient(anyValueList),
            field("isRequired", "is_required", &AppUpdateModel::isRequired)};
    }
    bool operator==(const AppUpdateModel&) const = default;

    // Whether the release is offered to this installation, given its kept restaurant id (-1 without login).
    bool checkEnable(qint64 keepRestaurantId) const;
    // Offered and with a Windows installer.
    bool checkEnableWindows(qint64 keepRestaurantId) const;
};
ZANTHOR_RECORD_HASH(AppUpdateModel)

// Whether an update is offered and whether it is mandatory.
struct AppUpdateResult {
    bool isEnable = false;
    bool isRequired = false;

    QString toString() const;
};
