/*
 * Holds the logged-in restaurant's details and switches, with the payment Redis server nested
 * inside. The server record comes first because the restaurant holds it by value and not as an
 * optional; whether one is set up is therefore asked through its isEmpty().
 */
#pragma once

#include "base/records/record.h"

// The Redis server on which the payment pages wait for a payment result.
struct RedisGatewayPayment {
    QString host;
    // Defaults to the standard Redis port, so a filled port does not show that a server is set up.
    qint64 port = 6379;
    std::optional<QString> username;
    // A credential of the restaurant's server: kept in memory, never in the text form.
    std::optional<QString> password;

    static constexpr const char* kName = "RedisGatewayPayment";
    // Only the password is marked as hidden in the text form; host, port and username are not.
    static constexpr auto fields() {
        return std::tuple{field("host", &RedisGatewayPayment::host), field("port", &RedisGatewayPayment::port),
                          field("username", &RedisGatewayPayment::username),
                          field("password", &RedisGatewayPayment::password).hiddenInText()};
    }
    // The password takes part in the comparison, so two servers that differ only in it are
    // unequal.
    bool operator==(const RedisGatewayPayment&) const = default;

    // Looks at the host alone: a record with a username and port 6379 but no host still counts as
    // empty.
    bool isEmpty() const { return host.isEmpty(); }
};
ZANTHOR_RECORD_HASH(RedisGatewayPayment)

// The restaurant of the logged-in account, with its feature switches.
struct RestaurantModel {
    // Starts at 0, whereas TableModel starts its id at -1; code that tests for an unset id must
    // use the right one.
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> address;
    std::optional<qint64> tableStatus;
    std::optional<QString> currentStatus;
    std::optional<QString> image;
    std::optional<QString> logo;
    // Works with a kitchen display.
    bool posStatus = false;
    qint64 areaStatus = 0;
    // Online ordering by table QR code is on.
    bool o2oStatus = false;
    QString urlServerO2o;
    // A default-built value has no host, so isEmpty() is true for it.
    RedisGatewayPayment redisGatewayPayment;
    bool reservationStatus = false;
    bool invoiceStatus = false;

    static constexpr const char* kName = "RestaurantModel";
    // Only id is required. Most keys are the snake-case form of the member name, but
    // redisGatewayPayment is tied to "redis_production".
    static constexpr auto fields() {
        return std::tuple{field("id", &RestaurantModel::id).required(),
                          field("name", &RestaurantModel::name),
                          field("description", &RestaurantModel::description),
                          field("address", &RestaurantModel::address),
                          field("tableStatus", "table_status", &RestaurantModel::tableStatus),
                          field("currentStatus", "current_status", &RestaurantModel::currentStatus),
                          field("image", &RestaurantModel::image),
                          field("logo", &RestaurantModel::logo),
                          field("posStatus", "pos_status", &RestaurantModel::posStatus),
                          field("areaStatus", "area_status", &RestaurantModel::areaStatus),
                          field("o2oStatus", "o2o_status", &RestaurantModel::o2oStatus),
                          field("urlServerO2o", "url_server_o2o", &RestaurantModel::urlServerO2o),
                          field("redisGatewayPayment", "redis_production", &RestaurantModel::redisGatewayPayment),
                          field("reservationStatus", "reservation_status", &RestaurantModel::reservationStatus),
                          field("invoiceStatus", "invoice_status", &RestaurantModel::invoiceStatus)};
    }
    bool operator==(const RestaurantModel&) const = default;
};
ZANTHOR_RECORD_HASH(RestaurantModel)
