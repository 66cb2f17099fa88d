/*
 * Holds the discount choices of one order's checkout, keyed by its order id, and can tell whether
 * there is anything in them. Most members are optional, so a part that was never set stays
 * distinct from one set to an empty list.
 */
#pragma once

#include "base/records/record.h"
#include "models/customer_policy_model.h"

// The discounts of one order's checkout; an entry of the stored list "policy_for_checkout".
struct InfoPolicyCheckoutModel {
    qint64 orderId = 0;
    std::optional<CustomerModel> customer;
    // An absent list and an empty one mean the same to isEmpty(), but operator== tells them apart.
    std::optional<QList<CustomerPolicyModel>> customerPolicies;
    std::optional<QList<CustomerPolicyModel>> customerPolicySelects;
    std::optional<QList<CustomerPolicyModel>> coupons;
    std::optional<QList<PolicyResultModel>> vouchers;
    JsonValue createVouchers;
    // Not looked at by isEmpty(), and neither are vouchers and pointUse: an entry with only
    // pointUse = 50 still counts as empty.
    std::optional<double> totalDiscount;
    std::optional<qint64> pointUse;

    static constexpr const char* kName = "InfoPolicyCheckoutModel";
    static constexpr auto fields() {
        return std::tuple{
            field("orderId", "order_id", &InfoPolicyCheckoutModel::orderId).required(),
            field("customer", &InfoPolicyCheckoutModel::customer),
            field("customerPolicies", "customer_policies", &InfoPolicyCheckoutModel::customerPolicies),
            field("customerPolicySelects", "customer_policy_selects", &InfoPolicyCheckoutModel::customerPolicySelects),
            field("coupons", &InfoPolicyCheckoutModel::coupons),
            field("vouchers", &InfoPolicyCheckoutModel::vouchers),
            field("createVouchers", "create_vouchers", &InfoPolicyCheckoutModel::createVouchers),
            field("totalDiscount", "total_discount", &InfoPolicyCheckoutModel::totalDiscount),
            field("pointUse", "point_use", &InfoPolicyCheckoutModel::pointUse)};
    }
    bool operator==(const InfoPolicyCheckoutModel&) const = default;

    // No customer, no policies, no coupons and no vouchers to create.
    bool isEmpty() const;
};
ZANTHOR_RECORD_HASH(InfoPolicyCheckoutModel)
