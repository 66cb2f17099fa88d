#pragma once

#include "base/state/subscription.h"
#include "models/order_history.h"
#include "models/product_checkout_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;

// One ordered line of an order: name, unit price, latest request and quantity; in cancel mode a quantity to
// cancel, and the device-local check mark of the dish. A tap on the line opens its request history.
class ProductCheckoutLineWidget : public QWidget {
    Q_OBJECT
public:
    // Called with the quantity to cancel and whether it replaces the one marked so far.
    using QuantityChange = std::function<void(qint64 count, bool replace)>;

    ProductCheckoutLineWidget(ProviderContainer& container, ProductCheckoutModel line, bool cancelMode,
                              QuantityChange onQuantity, bool checkTappable, bool showCheck, QWidget* parent = nullptr);

    const ProductCheckoutModel& line() const { return m_line; }
    // The units shown as "Qty": the quantity less the units granted by promotions.
    qint64 remaining() const { return m_line.quantity - m_line.quantityPromotion; }

    // The newest request of the line as one text: its time, call or cancel with the quantity, the notes.
    static QString requestText(const ProductHistory& entry);
    // A typed cancel quantity: a whole number of at least 0; none for anything else.
    static std::optional<qint64> parseCancelQuantity(const QString& text);

    // What the cards show.
    QString latestRequest() const;
    bool isChecked() const { return m_checked; }
    QString checkLabel() const;
    // Whether a tap on the check card toggles the mark.
    bool checkReacts() const;

private:
    QWidget* buildLineCard();
    QWidget* buildCheckCard();
    void showLatestRequest();
    void showCheck();
    void openDetail();
    void onCheckFood();
    QCoro::Task<> onChangeQuantity();

    ProviderContainer& m_container;
    ProductCheckoutModel m_line;
    bool m_cancelMode;
    QuantityChange m_onQuantity;
    bool m_checkTappable;
    bool m_useKds = false;
    bool m_checked = false;
    QLabel* m_request = nullptr;
    QWidget* m_checkCard = nullptr;
    QWidget* m_checkIcon = nullptr;
    QLabel* m_checkText = nullptr;
    Subscription m_history;
    Subscription m_mark;
};

// The request history of one ordered line in a dialog, with a way to the dish's own detail.
void showDetailProductCheckoutWidget(QWidget* context, ProviderContainer& container, ProductCheckoutModel line);
