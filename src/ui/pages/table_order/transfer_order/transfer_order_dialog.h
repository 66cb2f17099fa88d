#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "ui/kit/app_dialog.h"
#include "ui/session/home_providers.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class ButtonCancelWidget;
class ButtonSimpleWidget;
class OrderChanges;
class OrderSelection;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class TransferOrderNotifier;

// Moves the selected order to other tables and hands it to a waiter in one step.
class TransferOrderDialog : public AppDialog {
    Q_OBJECT
public:
    TransferOrderDialog(ProviderContainer& container, QSize window, QWidget* parent = nullptr);

private:
    void showData(const AsyncValue<OrderTableChoices>& data);
    void fillFromOrder();
    void showChoice();
    std::optional<WaiterModel> currentWaiter() const;
    QCoro::Task<> confirm();

    ProviderContainer& m_container;
    std::shared_ptr<OrderChanges> m_changes;
    std::shared_ptr<OrderSelection> m_selection;
    Subscription m_notifierHold;
    std::shared_ptr<TransferOrderNotifier> m_notifier;
    std::vector<Subscription> m_subscriptions;
    std::optional<OrderModel> m_order;
    OrderTableChoices m_choices;
    bool m_hasData = false;
    bool m_sending = false;
    QVBoxLayout* m_content = nullptr;
    QLabel* m_tablesTitle = nullptr;
    QLabel* m_waiterTitle = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_waiters = nullptr;
    ButtonSimpleWidget* m_confirm = nullptr;
    ButtonCancelWidget* m_cancel = nullptr;
};

// Shows the dialog over the order option dialog and completes when it has closed.
QCoro::Task<> showTransferOrderDialog(QWidget* context);
