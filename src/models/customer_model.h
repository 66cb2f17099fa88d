#pragma once

#include "base/records/record.h"

// A loyalty customer. Its JSON keys are camelCase.
struct CustomerModel {
    JsonValue id;
    QString name;
    QString phoneNumber;
    std::optional<QString> dob;
    std::optional<qint64> point;
    std::optional<QString> level;
    std::optional<qint64> exchange;
    std::optional<QString> gender;
    double accumulatedMoney = 0;
    std::optional<DateTime> levelApprove;

    static constexpr const char* kName = "CustomerModel";
    static constexpr auto fields() {
        return std::tuple{field("id", &CustomerModel::id),
                          field("name", &CustomerModel::name).required(),
                          field("phoneNumber", &CustomerModel::phoneNumber).required(),
                          field("dob", &CustomerModel::dob),
                          field("point", &CustomerModel::point),
                          field("level", &CustomerModel::level),
                          field("exchange", &CustomerModel::exchange),
                          field("gender", &CustomerModel::gender),
                          field("accumulatedMoney", &CustomerModel::accumulatedMoney),
                          field("levelApprove", &CustomerModel::levelApprove)};
    }
    bool operator==(const CustomerModel&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerModel)

// A customer portrait (guest profile group) that staff can choose at checkout.
struct CustomerPortrait {
    QString key;
    QString value;

    static constexpr const char* kName = "CustomerPortrait";
    static constexpr auto fields() {
        return std::tuple{field("key", &CustomerPortrait::key), field("value", &CustomerPortrait::value)};
    }
    bool operator==(const CustomerPortrait&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerPortrait)

// A suggestion for the comment field when a rating has this many stars.
struct CustomerRatingHint {
    qint64 star = 0;
    QString content;

    static constexpr const char* kName = "CustomerRatingHint";
    static constexpr auto fields() {
        return std::tuple{field("star", &CustomerRatingHint::star), field("content", &CustomerRatingHint::content)};
    }
    bool operator==(const CustomerRatingHint&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerRatingHint)

// A rating question and, once answered, its stars and comment.
struct CustomerRating {
    qint64 key = -1;
    QString name;
    qint64 maxStar = 0;
    qint64 star = 0;
    QString note;
    QString nameEn;
    QList<CustomerRatingHint> hints;
    JsonMap language;

    static constexpr const char* kName = "CustomerRating";
    static constexpr auto fields() {
        return std::tuple{field("key", &CustomerRating::key),
                          field("name", &CustomerRating::name),
                          field("maxStar", "max_star", &CustomerRating::maxStar),
                          field("star", &CustomerRating::star),
                          field("note", &CustomerRating::note),
                          field("nameEn", "name_en", &CustomerRating::nameEn),
                          field("hints", &CustomerRating::hints),
                          field("language", &CustomerRating::language)};
    }
    bool operator==(const CustomerRating&) const = default;

    // The question in the current language, else name.
    QString getNameView() const;
    // A real question with stars or a comment: only such ratings are sent.
    bool isAnswered() const { return key != -1 && (star != 0 || !note.isEmpty()); }
};
ZANTHOR_RECORD_HASH(CustomerRating)

// The ratings of one order, an entry of the stored list "customer_rating_by_order".
struct CustomerRatingSaveLocal {
    qint64 orderId = 0;
    QList<CustomerRating> customerRating;

    static constexpr const char* kName = "CustomerRatingSaveLocal";
    static constexpr auto fields() {
        return std::tuple{
            field("orderId", "order_id", &CustomerRatingSaveLocal::orderId).required(),
            field("customerRating", "customer_rating", &CustomerRatingSaveLocal::customerRating).required()};
    }
    bool operator==(const CustomerRatingSaveLocal&) const = default;
};
ZANTHOR_RECORD_HASH(CustomerRatingSaveLocal)
