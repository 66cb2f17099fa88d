#pragma once

#include "base/config/enums.h"
#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "models/reservation_model.h"
#include "models/table_model.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class ButtonCancelWidget;
class ButtonSimpleWidget;
class CreateNewOrderDialogNotifier;
class ProviderContainer;
class QVBoxLayout;

// The free tables as choice chips; a tap chooses or drops a table.
class TableSection : public QWidget {
    Q_OBJECT
public:
    TableSection(std::shared_ptr<CreateNewOrderDialogNotifier> notifier, QList<TableModel> tables,
                 QWidget* parent = nullptr);

    // As high as its rows of tables at its width: the dialog is no higher than its content needs.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<CreateNewOrderDialogNotifier> m_notifier;
    QList<TableModel> m_tables;
    Subscription m_subscription;
    QWidget* m_chips;
};

// "Reservation" with a refresh link over the reservation list of today; a chosen reservation chooses its
// free tables.
class ReservationSection : public QWidget {
    Q_OBJECT
public:
    ReservationSection(ProviderContainer& container, std::shared_ptr<CreateNewOrderDialogNotifier> notifier,
                       QList<TableModel> tables, QWidget* parent = nullptr);
};

// The dialog that opens a new table order on free tables, optionally bound to one of the day's reservations.
class CreateNewOrderDialog : public AppDialog {
    Q_OBJECT
public:
    CreateNewOrderDialog(ProviderContainer& container, QSize window, QWidget* parent = nullptr);

    // Holds the created order's id once the dialog has closed with one; it outlives the dialog.
    std::shared_ptr<std::optional<qint64>> createdOrderId() const { return m_createdOrderId; }

private:
    void showTables(const AsyncValue<QList<TableModel>>& tables);
    void listenNotifyReservation(bool notify);
    QCoro::Task<> showHoldingWarning();
    QCoro::Task<> confirm();
    QCoro::Task<> addCustomerToOrder(qint64 orderId, std::optional<QString> message, ReservationModel reservation,
                                     FindCustomerStatus status);
    // The confirm button: live unless a creation runs or the orders are being read, and labelled to check again
    // when a new order for the chosen tables is pending.
    void updateConfirm();

    ProviderContainer& m_container;
    Subscription m_notifierHold;
    std::shared_ptr<CreateNewOrderDialogNotifier> m_notifier;
    std::vector<Subscription> m_subscriptions;
    Subscription m_ordersReload;
    QVBoxLayout* m_content = nullptr;
    ButtonSimpleWidget* m_confirm = nullptr;
    ButtonCancelWidget* m_cancel = nullptr;
    bool m_warningOpen = false;
    bool m_creating = false;
    bool m_waitingForOrders = false;
    std::shared_ptr<std::optional<qint64>> m_createdOrderId = std::make_shared<std::optional<qint64>>();
};

// Shows the dialog; completes with the created order's id, or none when the waiter cancelled.
QCoro::Task<std::optional<qint64>> showCreateNewOrderDialog(QWidget* context);

// Shown when the back end created nothing it names: the order may exist, so the orders are loaded again.
QString createWithoutOrderIdText();
