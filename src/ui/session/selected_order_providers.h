#pragma once

#include "base/state/provider.h"
#include "base/state/provider_family.h"
#include "models/order_model.h"
#include "models/product_selecting_model.h"

#include <optional>

// Stored values of the selected order.

// The selected order of the order selection.
extern const Provider<std::optional<OrderModel>> selectedOrderProvider;
// The selection of the selected order, or none; fails when the stored selection cannot be read.
extern const Provider<std::optional<ProductSelectingModel>> productsSelectingByOrderProvider;
// Whether a product of the selected order (order 0 when none is selected) carries a check mark.
extern const ProviderFamily<bool, qint64> checkFoodForProductByOrderId;
