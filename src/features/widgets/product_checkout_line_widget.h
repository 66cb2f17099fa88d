#pragma once

#include "models/product_checkout_model.h"

#include <QWidget>

#include <functional>

class ProviderContainer;

// One ordered line of an order: name, unit price, latest request and quantity; in cancel mode a quantity to
// cancel, and the device-local check mark of the dish.
class ProductCheckoutLineWidget : public QWidget {
    Q_OBJECT
public:
    // Called with the quantity to cancel and whether it replaces the one marked so far.
    using QuantityChange = std::function<void(qint64 count, bool replace)>;

    ProductCheckoutLineWidget(ProviderContainer& container, ProductCheckoutModel line, bool cancelMode,
                              QuantityChange onQuantity, bool checkTappable, bool showCheck, QWidget* parent = nullptr);
};
