#include "models/info_policy_checkout_model.h"

namespace {

bool isNoneOrEmpty(const std::optional<QList<CustomerPolicyModel>>& list) {
    return !list || list->isEmpty();
}

// Collections and texts hold elements; null holds none; a number or truth value counts as one element.
bool holdsNoElement(const Json& value) {
    if (value.is_null())
        return true;
    if (value.is_array() || value.is_object())
        return value.empty();
    if (value.is_string())
        return value.get_ref<const std::string&>().empty();
    return false;
}

} // namespace

bool InfoPolicyCheckoutModel::isEmpty() const {
    return !customer && isNoneOrEmpty(customerPolicies) && isNoneOrEmpty(customerPolicySelects) &&
           isNoneOrEmpty(coupons) && holdsNoElement(createVouchers.json());
}
