#pragma once

#include "core/network/repositories/customer_repository.h"

// Customers, policies and the Zalo Official Account link over the back end's REST interface.
class CustomerRepositoryImpl : public CustomerRepository {
public:
    QCoro::Task<CustomerResponse> findCustomer(OrderModel order, QString phone) override;
    QCoro::Task<bool> createCustomer(OrderModel order, QString phone, QString firstName, QString lastName,
                                     QString birthday, QString gender) override;
    QCoro::Task<ApplyPolicyResponse> applyPolicy(OrderModel order, QList<ProductCheckoutModel> products,
                                                 QList<CustomerPolicyModel> coupons,
                                                 QList<CustomerPolicyModel> customerPolicies,
                                                 std::optional<CustomerModel> customer, qint64 pointsAmount,
                                                 qint64 numberOfAdults, double total) override;
    QCoro::Task<QString> getLinkZaloOA() override;
};
