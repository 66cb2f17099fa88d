/*
 * Declares the REST-backed RestaurantRepository. Each call is independent of the others and can be
 * made in any order, as the class keeps no result between calls. It shares the client and the
 * stored data with their other users.
 */
#pragma once

#include "core/network/repositories/restaurant_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"

#include <memory>

// Payment methods, banks, dynamic QR, gateway and tax-code look-up over the back end's REST interface.
class RestaurantRepositoryImpl : public RestaurantRepository {
public:
    RestaurantRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored)
        : m_client(std::move(client)), m_stored(std::move(stored)) {}

    QCoro::Task<QList<PaymentMethod>> getPaymentMethod(qint64 orderId) override;
    // The param supplies the order and the total only; the restaurant id is taken from the stored
    // data.
    QCoro::Task<QList<UserBankModel>> getBanks(ApiBankParam param) override;
    QCoro::Task<MInvoiceInfo> getMInvoiceTaxInfo(QString taxCode) override;
    QCoro::Task<QrDynamicPaymentResponse> getQrDynamicPayment(ApiBankParam param, QString code,
                                                              qint64 paymentMethodKey) override;
    QCoro::Task<PaymentGatewayResponse> getPaymentGateway(ApiBankParam param, qint64 paymentMethodKey) override;

private:
    std::shared_ptr<RestClient> m_client;
    // Read anew for each request that needs an id, so no id is cached in this class.
    std::shared_ptr<StoredDataSource> m_stored;
};
