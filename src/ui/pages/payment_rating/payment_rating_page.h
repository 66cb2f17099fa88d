#pragma once

#include "base/state/subscription.h"
#include "models/order_model.h"
#include "ui/kit/app_dialog.h"
#include "ui/pages/payment_rating/payment_rating_state.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QCoro/QCoroTask>

#include <memory>

class PaymentRatingNotifier;
class ProviderContainer;
class QVBoxLayout;

// The guest's survey of a paid order: one card per rating question, "Submit a review" and "Skip review".
// It closes its dialog at once when the restaurant has no questions.
class PaymentRatingPage : public QWidget {
    Q_OBJECT
public:
    PaymentRatingPage(ProviderContainer& container, OrderModel order, QWidget* parent = nullptr);

private:
    void initialize();
    void closeRating();
    QCoro::Task<> submit();
    QCoro::Task<> skip();
    QCoro::Task<> onEvent(PaymentRatingEvent event);

    OrderModel m_order;
    Subscription m_notifierHold;
    std::shared_ptr<PaymentRatingNotifier> m_notifier;
    Subscription m_eventSubscription;
    QVBoxLayout* m_questions;
    ProcessingDialogHandle m_progress;
};

// The dialog around the survey; neither the back action nor a tap outside closes it.
class PaymentRatingDialog : public AppDialog {
    Q_OBJECT
public:
    PaymentRatingDialog(ProviderContainer& container, const OrderModel& order, QSize windowSize,
                        QWidget* parent = nullptr);
};

// The guest's survey after a paid order, in a dialog on the nearest navigator; completes when the dialog has
// closed.
QCoro::Task<void> showPaymentRating(QWidget* context, OrderModel order);
