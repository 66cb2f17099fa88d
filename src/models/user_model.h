/*
 * Holds the account details that LoginResponse carries as its user. Only id is required; the other
 * members are optional, which keeps a missing detail apart from an empty text or a zero.
 */
#pragma once

#include "base/records/record.h"

// The staff account that logged in.
struct UserModel {
    // The default 0 also stands for an account that has not been filled in.
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> username;
    std::optional<QString> image;
    std::optional<QString> address;
    std::optional<qint64> status;
    std::optional<qint64> applied;
    std::optional<QString> myrole;
    std::optional<QString> mystatus;

    static constexpr const char* kName = "UserModel";
    static constexpr auto fields() {
        return std::tuple{field("id", &UserModel::id).required(),  field("name", &UserModel::name),
                          field("email", &UserModel::email),       field("phone", &UserModel::phone),
                          field("username", &UserModel::username), field("image", &UserModel::image),
                          field("address", &UserModel::address),   field("status", &UserModel::status),
                          field("applied", &UserModel::applied),   field("myrole", &UserModel::myrole),
                          field("mystatus", &UserModel::mystatus)};
    }
    // Compares the whole record, so a changed phone or image makes the same account unequal.
    bool operator==(const UserModel&) const = default;
};
ZANTHOR_RECORD_HASH(UserModel)
