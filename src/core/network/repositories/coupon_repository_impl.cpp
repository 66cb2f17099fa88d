/*
 * Looks up and releases coupons with one POST each. Both methods hand RepositoryFrame::run an
 * error record and a coroutine that builds the body, posts it, and lets expectOk judge the reply
 * before a result is returned. Failures leave as exceptions, not as result values.
 */
#include "core/network/repositories/coupon_repository_impl.h"

#include "base/config/api_config.h"
#include "core/network/repository_frame.h"

QCoro::Task<CouponResponse> CouponRepositoryImpl::getCouponByCode(QString code, OrderModel order, qint64 numberOfAdults,
                                                                  double total) {
    // The lambda takes its own shared_ptr to the stored data instead of reaching it through this,
    // and copies the arguments, because the body runs as a coroutine that can suspend.
    return RepositoryFrame::run(m_client,
                                ErrorLogModel{.action = AppLogAction::getCouponByCode,
                                              .order = order,
                                              .modelInterface = CouponResponse::getModelInterface()},
                                [=, stored = m_stored](RepositoryFrame& frame) -> QCoro::Task<CouponResponse> {
                                    const auto restaurantId = stored->restaurantId();
                                    // Without a stored restaurant id the "restaurant" key is still
                                    // sent, with null as its value.
                                    const Json body = {{"code", code.toStdString()},
                                                       {"restaurant", restaurantId ? Json(*restaurantId) : Json()},
                                                       {"order_id", order.id},
                                                       {"total_order", total},
                                                       {"numberOfAdults", numberOfAdults}};
                                    // Serialised once, so the posted text and the JSON string
                                    // passed beside it are the same; that third argument is a
                                    // string value, not a parsed object.
                                    const QString sent = dumpJson(body);
                                    auto posting =
                                        frame.post(QUrl(ApiConfig::mockApiCoupon), sent, Json(sent.toStdString()));
                                    const RestReply reply = co_await std::move(posting);
                                    // Has to come before readRecord, so that a refused reply is
                                    // not read as a coupon.
                                    RepositoryFrame::expectOk(reply);
                                    co_return RepositoryFrame::readRecord<CouponResponse>(reply);
                                });
}

QCoro::Task<bool> CouponRepositoryImpl::unblockCouponCode(QString couponId, OrderModel order) {
    return RepositoryFrame::run(m_client,
                                ErrorLogModel{.action = AppLogAction::unblockCouponCode,
                                              .order = order,
                                              .modelInterface = QStringLiteral("bool")},
                                [couponId, order](RepositoryFrame& frame) -> QCoro::Task<bool> {
                                    const Json body = {{"id", couponId.toStdString()}, {"order_id", order.id}};
                                    const QString sent = dumpJson(body);
                                    auto posting =
                                        frame.post(QUrl(ApiConfig::mockApiBlockCoupon), sent, Json(sent.toStdString()));
                                    // No record is read from the reply: once expectOk returns, the
                                    // coupon counts as released, and a refusal throws past the
                                    // co_return.
                                    RepositoryFrame::expectOk(co_await std::move(posting));
                                    co_return true;
                                });
}
