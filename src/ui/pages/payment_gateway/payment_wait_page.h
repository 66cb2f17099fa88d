#pragma once

#include "ui/pages/payment_gateway/payment_gateway_result.h"
#include "ui/pages/payment_gateway/payment_result_message.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AppDialog;
class PaymentResultListener;
class QLabel;
class QStackedLayout;

// The texts of a wait page's close confirmation.
struct PaymentWaitCloseTexts {
    QString firstLine;
    QString secondLine;
};

// What the two payment-result wait pages share: the title bar with its close button, the subscription to
// the order's payment-result channel with its status cards, the hand-close confirmation, and closing once
// with a PaymentGatewayResult. A reported amount below the bill's total, or not a number, is shown to the
// cashier to confirm instead of closing the page; a confirmed one closes with the amount and the confirmation (an
// unreadable one without an amount, as a payment declared by hand). The back action does nothing.
class PaymentWaitPage : public QWidget {
    Q_OBJECT
public:
    ~PaymentWaitPage() override;

    PaymentResultListener* listener() const { return m_listener; }
    // Closes with the result unless already closed; a confirmation still open is closed first. Under another
    // route, the page closes once that route has gone.
    void finish(PaymentGatewayResult result);

protected:
    PaymentWaitPage(const QString& title, PaymentWaitCloseTexts closeTexts, qint64 orderId, double billTotal,
                    QWidget* parent);
    // Puts the page's own view under the status cards; it shows once the result channel first listens.
    void setBody(QWidget* body);
    // Called after each successful connection.
    virtual void onConnected() {}

    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> closeByHand();
    QCoro::Task<> confirmLowAmount(PaymentReceived received);
    void onPayment(const PaymentReceived& received);
    void updateCard();
    // Whether a confirmation of this page is on screen.
    bool dialogOpen() const;
    void closeOpenDialog();
    // Asks about a short or unreadable payment that came while another confirmation was open.
    void askPendingPayment();
    // Pops the page with its result when it is the top route.
    bool leaveIfOnTop();

    PaymentWaitCloseTexts m_closeTexts;
    double m_billTotal;
    PaymentResultListener* m_listener;
    QWidget* m_bodyArea;
    QWidget* m_body = nullptr;
    QWidget* m_connectingCard;
    QWidget* m_failedCard;
    QLabel* m_failedText;
    QLabel* m_gapNotice;
    QPointer<AppDialog> m_openDialog;
    bool m_started = false;
    // The result channel's subscription was confirmed once.
    bool m_listened = false;
    bool m_finished = false;
    bool m_isPaid = false;
    std::optional<PaymentReceived> m_pendingPayment;
    std::optional<PaymentGatewayResult> m_result;
};

// Pushes the wait page so that the back action cannot close it; completes with its result, none when it was
// removed some other way.
QCoro::Task<std::optional<PaymentGatewayResult>> pushPaymentWaitPage(QWidget* context, PaymentWaitPage* page);
