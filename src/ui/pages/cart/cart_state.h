#pragma once

#include "base/config/enums.h"
#include "base/records/record.h"
#include "ui/pages/checkout/checkout_event.h"

// The cart page: the tab shown (0 the dishes being selected, 1 those already ordered) and how the ordered tab
// shows the order.
struct CartState {
    int tabCartSelect = 0;
    ViewProductSelected viewProductSelected = ViewProductSelected::normal;

    QString toString() const;

    static constexpr const char* kName = "CartState";
    static constexpr auto fields() {
        using T = CartState;
        return std::tuple{field("tabCartSelect", &T::tabCartSelect),
                          field("viewProductSelected", &T::viewProductSelected)};
    }
    bool operator==(const CartState&) const = default;
};
ZANTHOR_RECORD_HASH(CartState)
