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
class ProviderContainer;
class QLabel;
class QVBoxLayout;

// Changes the tables of the selected order: adds free tables, drops some of its own, or moves it.
class UpdateOrderDialog : public AppDialog {
    Q_OBJECT
public:
    UpdateOrderDialog(ProviderContainer& container, QSize window, QWidget* parent = nullptr);

    // Holds the changed order's id once the dialog has closed with one; it outlives the dialog.
    std::shared_ptr<std::optional<qint64>> updatedOrderId() const { return m_updatedOrderId; }

private:
    void showData(const AsyncValue<OrderTableChoices>& data);
    void showChoice();
    void toggle(const TableModel& table);
    QCoro::Task<> confirm();

    ProviderContainer& m_container;
    std::shared_ptr<OrderChanges> m_changes;
    Subscription m_tables;
    std::optional<OrderModel> m_order;
    OrderTableChoices m_choices;
    QList<TableModel> m_chosen;
    bool m_filled = false;
    bool m_sending = false;
    QVBoxLayout* m_content = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_chips = nullptr;
    ButtonSimpleWidget* m_confirm = nullptr;
    ButtonCancelWidget* m_cancel = nullptr;
    std::shared_ptr<std::optional<qint64>> m_updatedOrderId = std::make_shared<std::optional<qint64>>();
};

// Shows the dialog; completes with the id of the changed order, or none.
QCoro::Task<std::optional<qint64>> showUpdateOrderDialog(QWidget* context);
