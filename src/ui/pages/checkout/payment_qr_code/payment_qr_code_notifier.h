#pragma once

#include "base/async/single_run.h"
#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "core/network/repositories/restaurant_repository.h"
#include "core/network/rest_client.h"
#include "models/restaurant_model.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CheckoutNotifier;
class OrderSelection;

// A dynamic QR code: the back end's message, the QR text and its "status" as it came; or the failure text.
// requestedTotal is the bill total the request asked for; outcomeUnknown tells a request that got no reply.
struct QrDynamicPaymentResult {
    std::optional<QString> error;
    std::optional<QString> qrData;
    std::optional<JsonValue> statusCode;
    double requestedTotal = 0.0;
    bool outcomeUnknown = false;
};

// A gateway address: the back end's message, its "status" and the address; or the failure text.
// requestedTotal is the bill total the request asked for; outcomeUnknown tells a request that got no reply.
struct PaymentGatewayUrlResult {
    std::optional<QString> error;
    std::optional<qint64> statusCode;
    std::optional<QString> url;
    double requestedTotal = 0.0;
    bool outcomeUnknown = false;
};

// A company found by its tax code, or the failure text.
struct TaxCodeSearchResult {
    std::optional<MInvoiceInfo> info;
    std::optional<QString> error;
};

// The payment dialog of the order being checked out: the checkout's bill as it changes, e-invoice data, payment
// methods and bank accounts, the dynamic QR code and gateway address, and the release of the order's payment
// lock. No operation lets a failure escape.
class PaymentQRCodeNotifier : public Notifier<PaymentQRCodeState> {
public:
    // The restaurant of the stored login, read at each use.
    using RestaurantSource = std::function<std::optional<RestaurantModel>()>;

    // Records of closed payment slips go to report.
    PaymentQRCodeNotifier(std::shared_ptr<OrderSelection> selection, std::shared_ptr<CheckoutNotifier> checkout,
                          RestaurantSource restaurant, std::shared_ptr<RestaurantRepository> restaurantRepository,
                          std::shared_ptr<OrderRepository> orderRepository, FailureReport report);

    void dispose() override;

    // Has the checkout load its bill again (applying the offers first when they changed); the dialog follows it.
    QCoro::Task<> initialize();
    QCoro::Task<> loadOrderInvoice();
    QCoro::Task<> loadPaymentMethod();
    // Loads the accounts of the checkout's method that fit its e-invoice flag; the only one is chosen.
    QCoro::Task<> loadBanksInfo();
    // Chooses the account, or clears the choice when it is the chosen one or none.
    void changeBankSelect(std::optional<UserBankModel> bank);
    void resetPaymentAndBank();
    // Marks a choice of the payment method as running; none while one runs, so a second tap starts nothing.
    std::optional<SingleRun::Hold> startMethodChoice() { return m_choosingMethod.tryStart(); }
    std::optional<UserBankModel> getBankSelect() const { return state().bankSelect; }
    // None while the dialog shows the checkout's current bill; else starts its reload and returns the text
    // that asks to wait for it. Once the payment server reported the payment only what is shown counts.
    std::optional<QString> refuseStaleBill();
    // The two payment-server requests are refused, without a request, once the order's payment was reported, while
    // the bill shown is stale and while a change of the order's bill is unsettled.
    QCoro::Task<QrDynamicPaymentResult> getQrDynamicPayment();
    QCoro::Task<PaymentGatewayUrlResult> getPaymentGateway();
    // Whether a payment request of the order got no reply, whatever bill, method or account it asked for: a new one
    // is asked only after the cashier's answer (forgetUnknownPaymentRequest).
    bool paymentRequestUnknown() const;
    // The cashier answered that the guest has not paid through the request that got no reply; it is logged.
    void forgetUnknownPaymentRequest();
    // Releases the order's payment lock; true when released. A release that got no reply is read back. Without
    // tellFailure a failure only closes the progress.
    QCoro::Task<bool> unlockOrder(bool tellFailure = true);
    // Reports the closing of the dialog when isClose; otherwise nothing.
    void sendLogPaymentSlip(bool isClose = false);
    QCoro::Task<bool> onUpdateOrderInvoice(OrderInvoice invoice, bool isUpdate);
    QCoro::Task<TaxCodeSearchResult> searchTaxCodeInfo(QString taxCode);
    void changeTabInfoOrderSelect(qint64 index);
    QString getMessageError() const { return state().messageError; }

    CheckoutNotifier& checkout() const { return *m_checkout; }
    std::optional<RestaurantModel> restaurant() const;

private:
    void updateEvent(PaymentQRCodeEvent event);
    void getOrderFromHome();
    // Shows the checkout's bill: its load state, its whole bill once loaded, its failure text.
    void followBill();
    ApiBankParam bankParam() const;
    qint64 paymentMethodKey() const;

    std::shared_ptr<OrderSelection> m_selection;
    std::shared_ptr<CheckoutNotifier> m_checkout;
    RestaurantSource m_restaurant;
    std::shared_ptr<RestaurantRepository> m_restaurantRepository;
    std::shared_ptr<OrderRepository> m_orderRepository;
    FailureReport m_report;
    Subscription m_homeOrder;
    Subscription m_checkoutBill;
    SingleRun m_choosingMethod;
    // The bill total, method and account of the payment request that got no reply.
    struct PaymentRequestKey {
        double total = 0.0;
        qint64 method = -1;
        QString account;
        bool operator==(const PaymentRequestKey&) const = default;
    };
    PaymentRequestKey paymentRequestKey() const;
    // The end of a payment link request: one without a reply is kept with its order, in the pending-record store
    // (it outlives the dialog and the app), until a request of the same bill gets a reply or the cashier answers.
    void endPaymentRequest(const PaymentRequestKey& key, bool outcomeUnknown);
};

// A fresh notifier for every opening of the payment dialog, disposed with it.
extern const Provider<std::shared_ptr<PaymentQRCodeNotifier>> paymentQrCodeProvider;
