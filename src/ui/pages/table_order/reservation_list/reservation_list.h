#pragma once

#include "base/state/async_value.h"
#include "base/state/subscription.h"
#include "models/order_model.h"
#include "ui/pages/table_order/reservation_list/reservation_section_notifier.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProviderContainer;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// What the reservation dialog closes with.
struct ReservationDialogResult {
    bool cancel = false;
    std::optional<ReservationModel> initReservation;
    std::optional<ReservationModel> reservation;
};

// The searchable list of one day's reservations, inside the create-order dialog or as the reservation
// dialog of an order (with its buttons).
class ReservationList : public QWidget {
    Q_OBJECT
public:
    // Answers whether the list may close with the choice: given the choice, the order's reservation at
    // opening and the list.
    using ConfirmCheck = std::function<QCoro::Task<std::optional<bool>>(
        std::optional<ReservationModel> item, std::optional<ReservationModel> itemInit, QWidget* context)>;

    struct Params {
        ReservationSelectCallback onSelect;
        // Shows Cancel and Confirm; they end the list through onClose.
        bool showActions = false;
        std::function<void(const QList<ReservationModel>&)> onFiltered;
        std::optional<OrderModel> order;
        ConfirmCheck onConfirm;
        std::function<void(const ReservationDialogResult&)> onClose;
    };

    ReservationList(ProviderContainer& container, Params params, QWidget* parent = nullptr);

    const std::shared_ptr<ReservationSectionNotifier>& notifier() const { return m_notifier; }
    QDate day() const { return m_day; }
    // Loads the day again.
    void refresh();

private:
    void rebuild();
    void showLoaded(const QList<ReservationModel>& reservations);
    // After a build: the order's reservation and the choice follow the loaded day, then onFiltered.
    void sync();
    void closeWith(bool cancel);
    QCoro::Task<> confirm();

    ProviderContainer& m_container;
    Params m_params;
    QDate m_day;
    Subscription m_notifierHold;
    std::shared_ptr<ReservationSectionNotifier> m_notifier;
    Subscription m_stateSubscription;
    Subscription m_reservations;
    AsyncValue<QList<ReservationModel>> m_value;
    QList<ReservationModel> m_open;
    bool m_syncQueued = false;
    bool m_confirming = false;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

// The reservation dialog of an order: the list with its buttons, 70 % of the window wide; a tap outside
// closes it with none.
QCoro::Task<std::optional<ReservationDialogResult>> showReservationDialog(QWidget* context, OrderModel order,
                                                                          ReservationList::ConfirmCheck onConfirm);
