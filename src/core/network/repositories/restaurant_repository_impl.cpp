#include "core/network/repositories/restaurant_repository_impl.h"

#include "configs/api_config.h"
#include "core/network/api_url.h"
#include "core/network/repositories/fixed_failure_impl.h"
#include "core/network/repository_frame.h"
#include "core/network/responses/bank_payment_response.h"
#include "core/network/responses/info_by_tax_code_response.h"
#include "core/network/responses/payment_method_response.h"
#include "core/storages/local_storage.h"
#include "generated/l10n.h"

namespace {

std::optional<qint64> restaurantId() {
    const auto login = LocalStorage::getDataLogin();
    if (login && login->restaurant)
        return login->restaurant->id;
    return std::nullopt;
}

QString restaurantIdText() {
    const auto id = restaurantId();
    return id ? QString::number(*id) : QStringLiteral("null");
}

QString numberText(double value) {
    return QString::number(value, 'g', 17);
}

// The bill's order, table and total as query items.
QueryItems billItems(const ApiBankParam& param) {
    return {{QStringLiteral("restaurant_id"), restaurantIdText()},
            {QStringLiteral("order_id"), QString::number(param.order.id)},
            {QStringLiteral("table_name"), param.order.tableName},
            {QStringLiteral("total_bill"), numberText(param.totalBill)}};
}

ErrorLogModel errorRecord(AppLogAction action) {
    return ErrorLogModel{.action = action};
}

} // namespace

QCoro::Task<QList<PaymentMethod>> RestaurantRepositoryImpl::getPaymentMethod(qint64 orderId) {
    const QUrl url =
        urlWithQuery(ApiConfig::getPaymentMethod, {{QStringLiteral("order_id"), QString::number(orderId)},
                                                   {QStringLiteral("device_id"), LocalStorage::getMakeDeviceId()}});
    auto task = RepositoryFrame::getRecord<PaymentMethodResponse>(errorRecord(AppLogAction::getPaymentMethod), url);
    const auto reply = co_await std::move(task);
    co_return reply.data;
}

QCoro::Task<QList<UserBankModel>> RestaurantRepositoryImpl::getBanks(ApiBankParam param) {
    auto task = RepositoryFrame::getRecord<BankPaymentResponse>(
        errorRecord(AppLogAction::getBankPayment), urlWithQuery(ApiConfig::getBankInformation, billItems(param)));
    const auto reply = co_await std::move(task);
    co_return reply.data;
}

QCoro::Task<MInvoiceInfo> RestaurantRepositoryImpl::getMInvoiceTaxInfo(QString taxCode) {
    const QUrl url = urlWithQuery(ApiConfig::getInformationTax, {{QStringLiteral("tax_code"), taxCode}});
    return RepositoryFrame::run(
        errorRecord(AppLogAction::getInfoByTaxCode), [url](RepositoryFrame& frame) -> QCoro::Task<MInvoiceInfo> {
            const RestReply reply = co_await frame.get(url);
            RepositoryFrame::expectOk(reply);
            const auto info = recordFromJson<InfoByTaxCodeResponse>(RepositoryFrame::readJson(reply));
            if (info.data.taxCode.isEmpty())
                throw fixedFailure(S::current().no_data());
            co_return info.data;
        });
}

QCoro::Task<QrDynamicPaymentResponse> RestaurantRepositoryImpl::getQrDynamicPayment(ApiBankParam param, QString code,
                                                                                    qint64 paymentMethodKey) {
    const auto id = restaurantId();
    const Json body = {{"payment_method", paymentMethodKey}, {"restaurant_id", id ? Json(*id) : Json()},
                       {"order_id", param.order.id},         {"table_name", param.order.tableName.toStdString()},
                       {"total_bill", param.totalBill},      {"code", code.toStdString()}};
    const QString sent = dumpJson(body);
    return RepositoryFrame::postRecord<QrDynamicPaymentResponse>(errorRecord(AppLogAction::getBankGenerateQrCode),
                                                                 QUrl(ApiConfig::generateQrCode), sent,
                                                                 Json(sent.toStdString()));
}

QCoro::Task<PaymentGatewayResponse> RestaurantRepositoryImpl::getPaymentGateway(ApiBankParam param,
                                                                                qint64 paymentMethodKey) {
    QueryItems items{{QStringLiteral("payment_method"), QString::number(paymentMethodKey)}};
    items += billItems(param);
    return RepositoryFrame::getRecord<PaymentGatewayResponse>(errorRecord(AppLogAction::getPaymentGateway),
                                                              urlWithQuery(ApiConfig::getPaymentGateway, items));
}
