#pragma once

#include "base/records/record.h"
#include "models/category_model.h"
#include "models/chat_message_model.h"
#include "models/o2o_order_model.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "models/table_model.h"
#include "ui/session/home_event.h"
#include "ui/session/page_common_state.h"

#include <QList>
#include <QString>

#include <optional>

// The category a new home state starts with: id -1, "TẤT CẢ", no children.
CategoryModel catchAllCategory();

// The state of the waiter's home screen, shared by the menu, the cart, the checkout and the order dialogs.
// A change is a copy with the changed fields (`update([&](HomeState& next) { next.event = ...; })`).
struct HomeState {
    // The order of a table that the waiter is serving.
    std::optional<OrderModel> orderSelect;
    std::optional<CategoryModel> categorySelect = catchAllCategory();
    std::optional<SubCategoryModel> subCategorySelect;
    // Emptied together with the selection; the selection itself lives in the settings store.
    QList<ProductModel> productsSelecting;
    HomeEvent event = HomeEvent::normal;
    // Shown for the event errorInfo.
    QString messageError;
    // Waiting online requests of this waiter's orders.
    qint64 o2oRequest = 0;
    // This waiter's orders with online requests.
    QList<O2OOrderModel> o2oDatas;
    QList<ChatMessageModel> chatMessages;
    QString messageErrorChatMessage;
    PageCommonState getChatMessageState = PageCommonState::loading;
    // The tables of the selected order.
    QList<TableModel> tableSelect;
    // All tables of the last orders load: those in use, then the free ones.
    QList<TableModel> tables;

    // Every field under its snake_case key; the state has no reader.
    Json toJson() const;
    QString toString() const;

    static constexpr const char* kName = "HomeState";
    static constexpr auto fields() {
        using T = HomeState;
        return std::tuple{field("orderSelect", "order_select", &T::orderSelect),
                          field("categorySelect", "category_select", &T::categorySelect),
                          field("subCategorySelect", "sub_category_select", &T::subCategorySelect),
                          field("productsSelecting", "products_selecting", &T::productsSelecting),
                          field("event", &T::event),
                          field("messageError", "message_error", &T::messageError),
                          field("o2oRequest", "o2o_request", &T::o2oRequest),
                          field("o2oDatas", "o2o_datas", &T::o2oDatas),
                          field("chatMessages", "chat_messages", &T::chatMessages),
                          field("messageErrorChatMessage", "message_error_chat_message", &T::messageErrorChatMessage),
                          field("getChatMessageState", "get_chat_message_state", &T::getChatMessageState),
                          field("tableSelect", "table_select", &T::tableSelect),
                          field("tables", &T::tables)};
    }
    bool operator==(const HomeState&) const = default;
};
ZANTHOR_RECORD_HASH(HomeState)
