#pragma once

#include "base/state/subscription.h"
#include "models/notification_model.h"
#include "models/order_model.h"
#include "models/pending_online_decision.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class OrderToOnlinePageNotifier;
class ProviderContainer;
class QStackedWidget;
class ShowQRO2OFab;

// The waiter's online orders, shown in a sheet as high as the window: the orders with their pending requests
// beside the selected order's requests, filters, notices, chat and QR code. It turns the notifier's events
// into dialogs and reloads when the online requests report new requests or order changes.
class OrderToOnlinePage : public QDialog {
    Q_OBJECT
public:
    OrderToOnlinePage(ProviderContainer& container, std::optional<qint64> orderId, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    std::shared_ptr<OrderToOnlinePageNotifier> notifier() const { return m_notifier; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* appBar();
    QWidget* content();
    void followOrders();
    void listenEvent();
    void onRequestOrder(const LocalNotificationModel& event);
    QCoro::Task<> reloadAfterRequest();
    // A decision whose outcome the back end could not tell: check again, or the waiter's answer.
    QCoro::Task<> askAboutPendingDecision(PendingOnlineDecision pending, QString detail);
    void placeFab();

    ProviderContainer& m_container;
    std::optional<qint64> m_orderId;
    Subscription m_notifierHold;
    std::shared_ptr<OrderToOnlinePageNotifier> m_notifier;
    QStackedWidget* m_body;
    QWidget* m_content = nullptr;
    ShowQRO2OFab* m_fab;
    ProcessingDialogHandle m_progress;
    Subscription m_eventFollow;
    Subscription m_ordersFollow;
    Subscription m_requestOrders;
};

// The question for a guest's request decided but not confirmed: accepted or refused, for which order (by its number
// when it is not listed), since when.
PendingChangeQuestion onlineDecisionQuestion(const PendingOnlineDecision& pending,
                                             const std::optional<OrderModel>& order);

// Opens the page in a sheet over the window, selecting the order of that id first when it is listed.
void showOrderToOnlinePage(QWidget* context, ProviderContainer& container, std::optional<qint64> orderId);
