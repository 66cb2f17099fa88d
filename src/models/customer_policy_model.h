#pragma once

#include "base/records/record.h"
#include "models/customer_model.h"
#include "models/payment_method_model.h"

// An offer's customer: null and any array give none; anything else must be a customer object.
std::optional<CustomerModel> parseCustomerFromJsonData(const Json& value);

// One discount rule of an offer: on the whole bill (no name) or on one dish.
struct DiscountPolicy {
    // The dish's menu item id as decimal text.
    std::optional<QString> id;
    std::optional<QString> name;
    // 1: amount is a percentage; otherwise money.
    qint64 type = 0;
    qint64 amount = 0;
    qint64 maxNumber = 0;
    QString namePromotion;
    QString nameEnPromotion;
    QString nameZhPromotion;
    QString nameJaPromotion;
    qint64 numberSelect = 0;

    static constexpr const char* kName = "DiscountPolicy";
    static constexpr auto fields() {
        return std::tuple{field("id", &DiscountPolicy::id),
                          field("name", &DiscountPolicy::name),
                          field("type", &DiscountPolicy::type).required(),
                          field("amount", &DiscountPolicy::amount).required(),
                          field("maxNumber", "max_number", &DiscountPolicy::maxNumber),
                          field("namePromotion", "name_promotion", &DiscountPolicy::namePromotion),
                          field("nameEnPromotion", "name_en_promotion", &DiscountPolicy::nameEnPromotion),
                          field("nameZhPromotion", "name_zh_promotion", &DiscountPolicy::nameZhPromotion),
                          field("nameJaPromotion", "name_ja_promotion", &DiscountPolicy::nameJaPromotion),
                          field("numberSelect", "number_select", &DiscountPolicy::numberSelect)};
    }
    bool operator==(const DiscountPolicy&) const = default;

    // The promotion label in the current language, the Vietnamese one when that is empty.
    QString getNamePromotion() const;
};
ZANTHOR_RECORD_HASH(DiscountPolicy)

// A dish granted by a promotion.
struct PromotionItem {
    qint64 menuItemId = 0;
    qint64 quantity = 0;
    QString idPolicy;
    QString unitPrice = QStringLiteral("0");
    QString name;
    QString nameEn;
    QString namePromotion;
    QString nameEnPromotion;

    static constexpr const char* kName = "PromotionItem";
    static constexpr auto fields() {
        return std::tuple{field("menuItemId", "menu_item_id", &PromotionItem::menuItemId).required(),
                          field("quantity", &PromotionItem::quantity).required(),
                          field("idPolicy", "id_policy", &PromotionItem::idPolicy).required(),
                          field("unitPrice", "unit_price", &PromotionItem::unitPrice),
                          field("name", &PromotionItem::name),
                          field("nameEn", "name_en", &PromotionItem::nameEn),
                          field("namePromotion", "name_promotion", &PromotionItem::namePromotion),
                          field("nameEnPromotion", "name_en_promotion", &PromotionItem::nameEnPromotion)};
    }
    bool operator==(const PromotionItem&) const = default;

    // unitPrice as a number; 0 when it is not a decimal number.
    double getUnitPriceNum() const;
    // English outside Vietnamese when there is any, else Vietnamese.
    QString getNameView() const;
    QString getNamePromotionView() const;
};
ZANTHOR_RECORD_HASH(PromotionItem)

// An offer: a coupon entered by its code or a policy of the customer.
struct CustomerPolicyModel {
    QString id;
    QString name;
    std::optional<qint64> type;
    bool only = false;
    // 1: the discount also applies to the dishes inside sets and combos.
    qint64 isCombo = 0;
    QList<DiscountPolicy> discount;
    JsonValue conditionApply;
    QList<QString> conditionApplyMessage;
    std::optional<CustomerModel> customer;
    QList<PaymentMethod> paymentNotAllowed;
    QString programName;
    // 5: a promotion granting dishes; 6: discounted dishes capped by the number of guests.
    std::optional<qint64> isType;
    qint64 maxNumberSelected = 0;
    QList<PromotionItem> promotionItems;

    static constexpr const char* kName = "CustomerPolicyModel";
    static constexpr auto fields() {
        return std::tuple{
            field("id", &CustomerPolicyModel::id).required(),
            field("name", &CustomerPolicyModel::name).required(),
            field("type", &CustomerPolicyModel::type),
            field("only", &CustomerPolicyModel::only),
            field("isCombo", "is_combo", &CustomerPolicyModel::isCombo),
            field("discount", &CustomerPolicyModel::discount).required(),
            field("conditionApply", "condition_apply", &CustomerPolicyModel::conditionApply),
            field("conditionApplyMessage", "condition_apply_message", &CustomerPolicyModel::conditionApplyMessage),
            field("customer", &CustomerPolicyModel::customer).lenient(parseCustomerFromJsonData),
            field("paymentNotAllowed", "payment_not_allowed", &CustomerPolicyModel::paymentNotAllowed),
            field("programName", "program_name", &CustomerPolicyModel::programName),
            field("isType", "is_type", &CustomerPolicyModel::isType),
            field("maxNumberSelected", "max_number_selected", &CustomerPolicyModel::maxNumberSelected),
            field("promotionItems", "promotion_items", &CustomerPolicyModel::promotionItems)};
    }
    bool operator==(const CustomerPolicyModel&) const = default;

    bool isPromotion() const { return isType == 5; }
    // Every rule is on the whole bill (true for no rules).
    bool isTotalBill() const;
    // The positive whole "discount_items_per_customer" of the conditions, else 1.
    qint64 getDiscountItemsPerCustomer() const;
};
ZANTHOR_RECORD_HASH(CustomerPolicyModel)

// An offer as applied by the back end, with the discount it computed.
struct PolicyResultModel {
    QString name;
    double total = 0;
    std::optional<qint64> isType;
    QList<PromotionItem> promotionItems;

    static constexpr const char* kName = "PolicyResultModel";
    static constexpr auto fields() {
        return std::tuple{field("name", &PolicyResultModel::name).required(),
                          field("total", &PolicyResultModel::total).required(),
                          field("isType", "is_type", &PolicyResultModel::isType),
                          field("promotionItems", "promotion_items", &PolicyResultModel::promotionItems)};
    }
    bool operator==(const PolicyResultModel&) const = default;

    bool isPromotion() const { return isType == 5; }
};
ZANTHOR_RECORD_HASH(PolicyResultModel)
