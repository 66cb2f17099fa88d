#pragma once

#include "models/customer_model.h"

#include <QList>
#include <QString>

// What the survey page has to show next.
enum class PaymentRatingEvent { normal, sendRating, success, error };

struct PaymentRatingState {
    // The failure text of the last submission.
    QString message;
    PaymentRatingEvent event = PaymentRatingEvent::normal;
    // The questions with their current answers.
    QList<CustomerRating> customerRatings;

    bool operator==(const PaymentRatingState&) const = default;
};
