#pragma once

#include "base/records/record.h"

#include <QColor>

// How the restaurant decided an online request; its code is 1 accepted, 2 cancelled, any other waiting.
enum class RequestStatus { waiting, accepted, cancelled };

// The code of a decision as the back end takes and gives it: 1 accepted, 2 cancelled, 0 waiting.
int requestStatusCode(RequestStatus status);

// Filter and display states of an online request.
enum class RequestProcessingStatus { all, waiting, accept, cancel };

struct RequestProcessingStatusEx {
    static QString title(RequestProcessingStatus status);
    static QColor color(RequestProcessingStatus status);
};

// A dish requested by guests. Only the two keys sent back to the server are written.
struct RequestOrderItemModel {
    JsonValue id{Json("")};
    QString codeProduct;
    qint64 quantity = 0;
    // The guest's note.
    QString note;
    QString image;
    QString name;
    // The cashier's note.
    QString noteRestaurant;

    static constexpr const char* kName = "RequestOrderItemModel";
    static constexpr auto fields() {
        return std::tuple{readOnly("id", "id", &RequestOrderItemModel::id),
                          field("codeProduct", "code_product", &RequestOrderItemModel::codeProduct),
                          readOnly("quantity", "quantity", &RequestOrderItemModel::quantity),
                          readOnly("note", "note", &RequestOrderItemModel::note),
                          readOnly("image", "image", &RequestOrderItemModel::image),
                          readOnly("name", "name", &RequestOrderItemModel::name),
                          field("noteRestaurant", "note_restaurant", &RequestOrderItemModel::noteRestaurant)};
    }
    bool operator==(const RequestOrderItemModel&) const = default;
};
ZANTHOR_RECORD_HASH(RequestOrderItemModel)

// One ordering turn of the guests of an online order.
struct RequestOrderModel {
    JsonValue id{Json(-1)};
    // The code of requestStatus(), as the back end gives it.
    qint64 status = 0;
    QList<RequestOrderItemModel> listItem;
    std::optional<DateTime> timeOrder;
    QString sender;
    QString notes;
    qint64 orderTimes = 1;

    static constexpr const char* kName = "RequestOrderModel";
    static constexpr auto fields() {
        return std::tuple{field("id", &RequestOrderModel::id),
                          field("status", &RequestOrderModel::status),
                          field("listItem", "list_item", &RequestOrderModel::listItem),
                          field("timeOrder", "time_order", &RequestOrderModel::timeOrder),
                          field("sender", &RequestOrderModel::sender),
                          field("notes", &RequestOrderModel::notes),
                          field("orderTimes", "order_times", &RequestOrderModel::orderTimes)};
    }
    bool operator==(const RequestOrderModel&) const = default;

    RequestStatus requestStatus() const;
    RequestProcessingStatus processingStatus() const;
    bool isProcessed() const { return processingStatus() != RequestProcessingStatus::waiting; }
    bool isCanceled() const { return processingStatus() == RequestProcessingStatus::cancel; }
    // The trimmed sender; "Khách hàng" for none or "user".
    QString userSender() const;

    static QString getModelInterface();
};
ZANTHOR_RECORD_HASH(RequestOrderModel)

// An order of a table with requests from guests.
struct O2OOrderModel {
    qint64 orderId = -1;
    QList<QString> qrOrderO2o;
    qint64 restaurantId = -1;
    QString tableName;
    QList<RequestOrderModel> items;
    QString orderCode;
    // The waiter the order belongs to.
    qint64 userId = -1;

    static constexpr const char* kName = "O2OOrderModel";
    static constexpr auto fields() {
        return std::tuple{field("orderId", "order_id", &O2OOrderModel::orderId),
                          field("qrOrderO2o", "qr_order_o2o", &O2OOrderModel::qrOrderO2o),
                          field("restaurantId", "restaurant_id", &O2OOrderModel::restaurantId),
                          field("tableName", "table_name", &O2OOrderModel::tableName),
                          field("items", &O2OOrderModel::items),
                          field("orderCode", "order_code", &O2OOrderModel::orderCode),
                          field("userId", "user_id", &O2OOrderModel::userId)};
    }
    bool operator==(const O2OOrderModel&) const = default;

    static QString getModelInterface();
};
ZANTHOR_RECORD_HASH(O2OOrderModel)
