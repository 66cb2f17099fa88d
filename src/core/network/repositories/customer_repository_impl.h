#pragma once

#include "core/network/repositories/customer_repository.h"

// Customers, policies and the Zalo Official Account link over the back end's REST interface.
class CustomerRepositoryImpl : public CustomerRepository {
public:
    QCoro::Task<CustomerResponse> findCustomer(OrderModel order, QString phone) override;
    QCoro::Task<bool> createCustomer(OrderModel order, QString phone, QString firstName, QString lastName,
                                     QString birthday, QString gender) override;
    QCoro::Task<ApplyPolicyResponse> applyPolicy(ApplyPolicyParam param) override;
    QCoro::Task<QString> getLinkZaloOA() override;
};
