/*
 * Declares the REST customer repository, which shares ownership of its client and stored data.
 * Arguments are taken by value, so a suspended request does not depend on the caller's variables.
 */
#pragma once

#include "core/network/repositories/customer_repository.h"
#include "core/network/rest_client.h"
#include "core/network/stored_data_source.h"

#include <memory>

// Customers, policies and the Zalo Official Account link over the back end's REST interface.
class CustomerRepositoryImpl : public CustomerRepository {
public:
    CustomerRepositoryImpl(std::shared_ptr<RestClient> client, std::shared_ptr<StoredDataSource> stored)
        : m_client(std::move(client)), m_stored(std::move(stored)) {}

    QCoro::Task<CustomerResponse> findCustomer(OrderModel order, QString phone) override;
    QCoro::Task<bool> createCustomer(OrderModel order, QString phone, QString firstName, QString lastName,
                                     QString birthday, QString gender) override;
    // Unlike the other three, this one does its own error reporting and can fail with
    // FinalPolicyRefusal.
    QCoro::Task<ApplyPolicyResponse> applyPolicy(ApplyPolicyParam param) override;
    QCoro::Task<QString> getLinkZaloOA() override;

private:
    std::shared_ptr<RestClient> m_client;
    // Source of the restaurant id in findCustomer and applyPolicy.
    std::shared_ptr<StoredDataSource> m_stored;
};
