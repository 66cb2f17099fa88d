#pragma once

#include "base/state/future_provider.h"
#include "base/state/subscription.h"
#include "models/customer_policy_model.h"
#include "models/responses/data_bill_response.h"

#include <QWidget>

#include <optional>

class ProviderContainer;
class QLabel;
class QVBoxLayout;

// One list line: the label in bold at the left, the amount in the app's currency format at the right, in the
// given colour. With the minus flag an amount above 0 is preceded by "-".
class LinePaymentResultWidget : public QWidget {
    Q_OBJECT
public:
    LinePaymentResultWidget(const QString& label, double amount, std::optional<QColor> color = std::nullopt,
                            bool minus = false, QWidget* parent = nullptr);

    static QString amountText(double amount, bool minus);
    QString amount() const;

private:
    QLabel* m_amount;
};

// The four amount lines of a bill: total (of the selected dishes when the flag is on), discount, tax and the
// amount to pay.
class PriceDataBillPreviewWidget : public QWidget {
    Q_OBJECT
public:
    PriceDataBillPreviewWidget(const PriceDataBill& price, bool selectedDishes, QWidget* parent = nullptr);
};

// The bill amounts of the selected order, from the bill data that the table-orders screens supply: a loading
// view while it loads and during every reload, an error with a retry when it fails.
class TotalAmountPaymentPreviewWidget : public QWidget {
    Q_OBJECT
public:
    TotalAmountPaymentPreviewWidget(bool selectedDishes, const FutureProvider<DataBillResponseData>& bill,
                                    ProviderContainer& container, QWidget* parent = nullptr);

    enum class Shown { loading, error, data };
    Shown shown() const { return m_shown; }

private:
    void showValue();

    bool m_selectedDishes;
    const FutureProvider<DataBillResponseData>& m_bill;
    ProviderContainer& m_container;
    Subscription m_subscription;
    QVBoxLayout* m_column;
    Shown m_shown = Shown::loading;
};

// The dishes that promotions grant to the order, one row each; nothing at all for an empty list.
class PromotionItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit PromotionItemWidget(const QList<PromotionItem>& items, QWidget* parent = nullptr);

    // The name line of an item: its name, and the promotion's name in brackets when there is one.
    static QString titleOf(const PromotionItem& item);
};
