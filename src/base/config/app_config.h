/*
 * Holds the app's fixed names, choices and display formats as const members with initialisers, so
 * the shared instance can be read anywhere but not changed.
 */
#pragma once

#include "base/config/currency_format.h"
#include "base/config/sell_mode.h"
#include "base/text/date_time_utils.h"

#include <QString>
#include <QStringList>

// The app's constants. One shared instance, created at its first use (appConfig()).
class AppConfig {
public:
    const QString name = QStringLiteral("Zanthor Pos");
    const QString version = QStringLiteral("V3.0.2");
    const int versionCode = 89;
    const QStringList cancelReasons{QStringLiteral("Khách chọn nhầm"), QStringLiteral("Khách báo huỷ"),
                                    QStringLiteral("Hết món"), QStringLiteral("Món ra trễ")};
    // The enum values as plain integers, for code that compares or stores numbers.
    const int typeOrderOnline = int(SellMode::online);
    const int typeOrderAtRestaurant = int(SellMode::atRestaurant);
    const CurrencyFormat currencyFormat;
    // Year first, as in 2024-03-05; the view format below writes the same day as 05-03-2024.
    const DateFormat dateFormat{QStringLiteral("yyyy-MM-dd")};
    const DateFormat dateFormatView{QStringLiteral("dd-MM-yyyy")};
    // In these patterns MM is the month and mm the minutes, so the case of the letters matters.
    const DateFormat dateTimeFormatFull{QStringLiteral("HH:mm:ss | dd-MM-yyyy")};
    const DateFormat dateTimeFormat{QStringLiteral("dd-MM-yyyy HH:mm")};
    const DateFormat timeFormat{QStringLiteral("HH:mm:ss")};
    const QStringList genders{QStringLiteral("male"), QStringLiteral("female")};
};

const AppConfig& appConfig();
