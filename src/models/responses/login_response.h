/*
 * Holds what a login brings back: the account, its token, its restaurant and the rating and
 * portrait lists used later. fields() ties each member to its key, and optional members keep an
 * absent value apart from zero or empty text.
 */
#pragma once

#include "base/records/record.h"
#include "models/customer_model.h"
#include "models/restaurant_model.h"
#include "models/user_model.h"

// The reply of the login call; stored, the login data.
struct LoginResponse {
    std::optional<qint64> status;
    std::optional<QString> message;
    std::optional<UserModel> user;
    // The access token: kept in memory, never in the text form.
    std::optional<QString> token;
    std::optional<RestaurantModel> restaurant;
    std::optional<qint64> waiterId;
    QList<CustomerRating> questionRatings;
    QList<CustomerPortrait> customerPortraits;
    // Starts at 6379, the standard Redis port.
    qint64 redisPort = 6379;

    static constexpr const char* kName = "LoginResponse";
    // Two keys differ in more than spelling: user is tied to "data" and customerPortraits to
    // "portraits".
    static constexpr auto fields() {
        return std::tuple{field("status", &LoginResponse::status),
                          field("message", &LoginResponse::message),
                          field("user", "data", &LoginResponse::user),
                          field("token", &LoginResponse::token).hiddenInText(),
                          field("restaurant", &LoginResponse::restaurant),
                          field("waiterId", "waiter_id", &LoginResponse::waiterId),
                          field("questionRatings", "question_ratings", &LoginResponse::questionRatings),
                          field("customerPortraits", "portraits", &LoginResponse::customerPortraits),
                          field("redisPort", "redis_port", &LoginResponse::redisPort)};
    }
    // Compares the token too, although the text form hides it.
    bool operator==(const LoginResponse&) const = default;
};
ZANTHOR_RECORD_HASH(LoginResponse)
