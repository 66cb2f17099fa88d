/*
 * Serves the payment dialog with payment methods, bank accounts, QR text, gateway address and
 * tax-code lookup. The plain queries go through getRecordAt, which builds the address, sends the
 * GET, tests the status and reads the typed record. The tax lookup and the QR request run their
 * own frame, the first because it also tests the content, the second because it posts a JSON body.
 * The restaurant id comes from the stored data each time a request needs it, so a changed login
 * shows in the next call.
 */
#include "core/network/repositories/restaurant_repository_impl.h"

#include "base/config/api_config.h"
#include "base/l10n/l10n.h"
#include "core/network/api_url.h"
#include "core/network/repositories/fixed_failure_impl.h"
#include "core/network/repository_frame.h"
#include "models/responses/bank_payment_response.h"
#include "models/responses/info_by_tax_code_response.h"
#include "models/responses/payment_method_response.h"

#include <functional>

namespace {

// Without a restaurant id the query carries the word null and the item is not left out. The QR
// body differs: there the missing id is a real JSON null.
QString restaurantIdText(const StoredDataSource& stored) {
    const auto id = stored.restaurantId();
    return id ? QString::number(*id) : QStringLiteral("null");
}

// Seventeen significant digits are enough to read back exactly the same double. A total of 150000
// gives "150000", while 0.1 gives "0.10000000000000001"; the default of six digits would turn
// 1234567 into "1.23457e+06".
QString numberText(double value) {
    return QString::number(value, 'g', 17);
}

// The bill's order, table and total as query items.
QueryItems billItems(const StoredDataSource& stored, const ApiBankParam& param) {
    return {{QStringLiteral("restaurant_id"), restaurantIdText(stored)},
            {QStringLiteral("order_id"), QString::number(param.order.id)},
            {QStringLiteral("table_name"), param.order.tableName},
            {QStringLiteral("total_bill"), numberText(param.totalBill)}};
}

ErrorLogModel restaurantErrorRecord(AppLogAction action) {
    return ErrorLogModel{.action = action};
}

// GET of the address that url() builds inside the frame, status test, the reply read as T.
template <RecordType T>
QCoro::Task<T> getRecordAt(std::shared_ptr<RestClient> client, AppLogAction action, std::function<QUrl()> url) {
    return RepositoryFrame::run(std::move(client), restaurantErrorRecord(action),
                                [url](RepositoryFrame& frame) -> QCoro::Task<T> {
                                    auto fetching = frame.get(url());
                                    const RestReply reply = co_await std::move(fetching);
                                    RepositoryFrame::expectOk(reply);
                                    co_return RepositoryFrame::readRecord<T>(reply);
                                });
}

} // namespace

QCoro::Task<QList<PaymentMethod>> RestaurantRepositoryImpl::getPaymentMethod(qint64 orderId) {
    // The lambda holds its own share of the stored data and a copy of the order id, so it does not
    // reach back into this repository.
    auto task =
        getRecordAt<PaymentMethodResponse>(m_client, AppLogAction::getPaymentMethod, [orderId, stored = m_stored] {
            return urlWithQuery(ApiConfig::getPaymentMethod, {{QStringLiteral("order_id"), QString::number(orderId)},
                                                              {QStringLiteral("device_id"), stored->makeDeviceId()}});
        });
    // Awaits the full reply record and passes on only its list; failures of the request come out
    // of this await as exceptions.
    const auto reply = co_await std::move(task);
    co_return reply.data;
}

QCoro::Task<QList<UserBankModel>> RestaurantRepositoryImpl::getBanks(ApiBankParam param) {
    // The bill is copied into the lambda, because the caller's param may no longer exist when the
    // address is built.
    auto task = getRecordAt<BankPaymentResponse>(m_client, AppLogAction::getBankPayment, [param, stored = m_stored] {
        return urlWithQuery(ApiConfig::getBankInformation, billItems(*stored, param));
    });
    const auto reply = co_await std::move(task);
    co_return reply.data;
}

// A successful HTTP reply is not enough here: the tax code in the answer decides whether a company
// was found.
QCoro::Task<MInvoiceInfo> RestaurantRepositoryImpl::getMInvoiceTaxInfo(QString taxCode) {
    const QUrl url = urlWithQuery(ApiConfig::getInformationTax, {{QStringLiteral("tax_code"), taxCode}});
    return RepositoryFrame::run(m_client, restaurantErrorRecord(AppLogAction::getInfoByTaxCode),
                                [url](RepositoryFrame& frame) -> QCoro::Task<MInvoiceInfo> {
                                    auto fetching = frame.get(url);
                                    const RestReply reply = co_await std::move(fetching);
                                    RepositoryFrame::expectOk(reply);
                                    const auto info = RepositoryFrame::readRecord<InfoByTaxCodeResponse>(reply);
                                    // An empty tax code in the reply means there is no match, so
                                    // the caller gets the "no data" failure and not a blank
                                    // invoice record to fill in.
                                    if (info.data.taxCode.isEmpty())
                                        throw fixedFailure(S::current().no_data());
                                    co_return info.data;
                                });
}

QCoro::Task<QrDynamicPaymentResponse> RestaurantRepositoryImpl::getQrDynamicPayment(ApiBankParam param, QString code,
                                                                                    qint64 paymentMethodKey) {
    return RepositoryFrame::run(
        m_client, restaurantErrorRecord(AppLogAction::getBankGenerateQrCode),
        [=, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<QrDynamicPaymentResponse> {
            const auto id = stored->restaurantId();
            // Unlike the query of billItems, the body keeps JSON types: the total is a number, and
            // a missing restaurant id is null.
            const Json body = {
                {"payment_method", paymentMethodKey}, {"restaurant_id", id ? Json(*id) : Json()},
                {"order_id", param.order.id},         {"table_name", param.order.tableName.toStdString()},
                {"total_bill", param.totalBill},      {"code", code.toStdString()}};
            const QString sent = dumpJson(body);
            auto posting = frame.post(QUrl(ApiConfig::generateQrCode), sent, Json(sent.toStdString()));
            const RestReply reply = co_await std::move(posting);
            RepositoryFrame::expectOk(reply);
            // The record is returned whatever its own "status" says, so the caller has to look at
            // status and qrData itself.
            co_return RepositoryFrame::readRecord<QrDynamicPaymentResponse>(reply);
        });
}

QCoro::Task<PaymentGatewayResponse> RestaurantRepositoryImpl::getPaymentGateway(ApiBankParam param,
                                                                                qint64 paymentMethodKey) {
    return getRecordAt<PaymentGatewayResponse>(
        m_client, AppLogAction::getPaymentGateway, [param, paymentMethodKey, stored = m_stored] {
            // The method key comes first and the four bill items follow, so a change in billItems
            // reaches both this address and the one of getBanks.
            QueryItems items{{QStringLiteral("payment_method"), QString::number(paymentMethodKey)}};
            items += billItems(*stored, param);
            return urlWithQuery(ApiConfig::getPaymentGateway, items);
        });
}
