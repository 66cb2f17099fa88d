/*
 * Answers questions about an offer from its stored fields: which label to show, whether the
 * discount is on the whole bill, how many items count per customer. The text getters ask for the
 * current language on each call, so a label follows a language change without the offer being
 * parsed again.
 */
#include "models/customer_policy_model.h"

#include "base/l10n/l10n.h"
#include "models/json_number.h"

#include <algorithm>

std::optional<CustomerModel> parseCustomerFromJsonData(const Json& value) {
    if (value.is_null() || value.is_array())
        return std::nullopt;
    if (!value.is_object())
        throwTypeError(value, "Map<String, dynamic>", "customer");
    return recordFromJson<CustomerModel>(value);
}

QString DiscountPolicy::getNamePromotion() const {
    const QString language = S::currentLanguageCode();
    const QString* chosen = &namePromotion;
    if (language == QLatin1String("en"))
        chosen = &nameEnPromotion;
    else if (language == QLatin1String("zh"))
        chosen = &nameZhPromotion;
    else if (language == QLatin1String("ja"))
        chosen = &nameJaPromotion;
    // A language without a branch above, "vi" included, still points at namePromotion; an empty
    // translation returns to it here.
    return chosen->isEmpty() ? namePromotion : *chosen;
}

namespace {

const QString& englishOutsideVietnamese(const QString& vietnamese, const QString& english) {
    // English made only of spaces counts as missing, but accepted English is returned untrimmed.
    if (S::currentLanguageCode() != QLatin1String("vi") && !english.trimmed().isEmpty())
        return english;
    return vietnamese;
}

} // namespace

double PromotionItem::getUnitPriceNum() const {
    return parseDecimal(unitPrice).value_or(0);
}

QString PromotionItem::getNameView() const {
    return englishOutsideVietnamese(name, nameEn);
}

QString PromotionItem::getNamePromotionView() const {
    return englishOutsideVietnamese(namePromotion, nameEnPromotion);
}

bool CustomerPolicyModel::isTotalBill() const {
    return std::all_of(discount.begin(), discount.end(), [](const DiscountPolicy& rule) { return !rule.name; });
}

qint64 CustomerPolicyModel::getDiscountItemsPerCustomer() const {
    const Json& conditions = conditionApply.json();
    if (conditions.is_object()) {
        const auto entry = conditions.find("discount_items_per_customer");
        // Only a JSON integer is taken: 3 gives 3, while 3.0, "3", 0 and -2 all end at 1.
        if (entry != conditions.end() && entry->is_number_integer()) {
            const qint64 value = entry->get<qint64>();
            if (value > 0)
                return value;
        }
    }
    return 1;
}
