#pragma once

#include "base/state/future_provider.h"
#include "base/state/provider.h"
#include "core/network/app_exception.h"
#include "models/customer_model.h"
#include "models/customer_policy_model.h"
#include "models/order_model.h"
#include "models/product_checkout_model.h"
#include "models/responses/apply_policy_response.h"
#include "models/responses/customer_response.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// A refusal of a policy application that the back end asks not to retry (its reply names "retry"); the text is
// the back end's message.
class FinalPolicyRefusal : public AppException {
public:
    explicit FinalPolicyRefusal(QString text);
};

// Whether the failure is a FinalPolicyRefusal.
bool isFinalPolicyRefusal(const std::exception_ptr& failure);

// What a policy apply sends for an order.
struct ApplyPolicyParam {
    QList<CustomerPolicyModel> coupons;
    // The order's customer; none takes the customer of the first coupon that carries one.
    std::optional<CustomerModel> customer;
    QList<CustomerPolicyModel> customerPolicies;
    qint64 numberOfAdults = 0;
    OrderModel order;
    qint64 pointsAmount = 0;
    QList<ProductCheckoutModel> products;
    double totalOrder = 0;
};

// Customers of an order, customer policies and the Zalo Official Account link. Fails only with AppException.
class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;
    virtual QCoro::Task<CustomerResponse> findCustomer(OrderModel order, QString phone) = 0;
    virtual QCoro::Task<bool> createCustomer(OrderModel order, QString phone, QString firstName, QString lastName,
                                             QString birthday, QString gender) = 0;
    // A refusal that must not be retried fails with FinalPolicyRefusal.
    virtual QCoro::Task<ApplyPolicyResponse> applyPolicy(ApplyPolicyParam param) = 0;
    virtual QCoro::Task<QString> getLinkZaloOA() = 0;
};

extern const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;

// The registration link of the restaurant's Zalo Official Account; fetched again after its last reader went.
extern const FutureProvider<QString> getLinkZaloOAProvider;
