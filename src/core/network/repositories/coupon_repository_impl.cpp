#include "core/network/repositories/coupon_repository_impl.h"

#include "configs/api_config.h"
#include "core/network/repository_frame.h"
#include "core/storages/local_storage.h"

QCoro::Task<CouponResponse> CouponRepositoryImpl::getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                                  double total) {
    const auto login = LocalStorage::getDataLogin();
    const Json body = {{"code", code.toStdString()},
                       {"restaurant", login && login->restaurant ? Json(login->restaurant->id) : Json()},
                       {"order_id", order.id},
                       {"total_order", total},
                       {"numberOfAdults", numberOfAdults}};
    const QString sent = dumpJson(body);
    return RepositoryFrame::postRecord<CouponResponse>(
        ErrorLogModel{.action = AppLogAction::getCouponByCode,
                      .order = order,
                      .modelInterface = CouponResponse::getModelInterface()},
        QUrl(ApiConfig::mockApiCoupon), sent, Json(sent.toStdString()));
}

QCoro::Task<bool> CouponRepositoryImpl::unblockCouponCode(QString couponId, OrderModel order) {
    const Json body = {{"id", couponId.toStdString()}, {"order_id", order.id}};
    const QString sent = dumpJson(body);
    return RepositoryFrame::run(ErrorLogModel{.action = AppLogAction::unblockCouponCode,
                                              .order = order,
                                              .modelInterface = QStringLiteral("bool")},
                                [sent](RepositoryFrame& frame) -> QCoro::Task<bool> {
                                    RepositoryFrame::expectOk(co_await frame.post(QUrl(ApiConfig::mockApiBlockCoupon),
                                                                                  sent, Json(sent.toStdString())));
                                    co_return true;
                                });
}
