#pragma once

#include "base/state/provider.h"
#include "models/api_bank_param.h"
#include "models/order_invoice_model.h"
#include "models/payment_method_model.h"
#include "models/user_bank_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The reply of the dynamic QR request: the QR text under "data", whatever its "status".
struct QrDynamicPaymentResponse {
    std::optional<QString> message;
    std::optional<QString> qrData;
    JsonValue status;

    static constexpr const char* kName = "QrDynamicPaymentResponse";
    static constexpr auto fields() {
        using T = QrDynamicPaymentResponse;
        return std::tuple{field("message", &T::message), field("qrData", "data", &T::qrData),
                          field("status", &T::status)};
    }
    bool operator==(const QrDynamicPaymentResponse&) const = default;
};

// The reply of the payment-gateway request: the address to open under "data", whatever its "status".
struct PaymentGatewayResponse {
    std::optional<QString> message;
    std::optional<qint64> status;
    std::optional<QString> url;

    static constexpr const char* kName = "PaymentGatewayResponse";
    static constexpr auto fields() {
        using T = PaymentGatewayResponse;
        return std::tuple{field("message", &T::message), field("status", &T::status), field("url", "data", &T::url)};
    }
    bool operator==(const PaymentGatewayResponse&) const = default;
};

// Payment methods, bank accounts, dynamic QR, payment gateway and tax-code lookup for the payment dialog.
// Fails only with AppException.
class RestaurantRepository {
public:
    virtual ~RestaurantRepository() = default;
    virtual QCoro::Task<QList<PaymentMethod>> getPaymentMethod(qint64 orderId) = 0;
    virtual QCoro::Task<QList<UserBankModel>> getBanks(ApiBankParam param) = 0;
    virtual QCoro::Task<MInvoiceInfo> getMInvoiceTaxInfo(QString taxCode) = 0;
    virtual QCoro::Task<QrDynamicPaymentResponse> getQrDynamicPayment(ApiBankParam param, QString code,
                                                                      qint64 paymentMethodKey) = 0;
    virtual QCoro::Task<PaymentGatewayResponse> getPaymentGateway(ApiBankParam param, qint64 paymentMethodKey) = 0;
};

extern const Provider<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider;
