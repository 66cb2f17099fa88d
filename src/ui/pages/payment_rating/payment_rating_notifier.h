#pragma once

#include "base/state/notifier.h"
#include "base/state/provider.h"
#include "core/network/repositories/order_repository.h"
#include "ui/pages/payment_rating/payment_rating_state.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The guest's answers to the restaurant's rating questions and their submission.
class PaymentRatingNotifier : public Notifier<PaymentRatingState> {
public:
    explicit PaymentRatingNotifier(std::shared_ptr<OrderRepository> repository);

    // Takes the questions of the stored login (none without one) and returns them.
    QList<CustomerRating> initialize();
    // Gives the first question with the key the star and note that are given.
    void changeDataCustomerRating(qint64 key, std::optional<QString> note = std::nullopt,
                                  std::optional<qint64> star = std::nullopt);
    // Sends the answered questions; never fails: a failure becomes the error event with its text.
    QCoro::Task<void> submitReview(qint64 orderId);

private:
    void fail(const QString& message);

    std::shared_ptr<OrderRepository> m_repository;
};

// Auto-disposed: every opening of the survey starts from the stored questions.
extern const Provider<std::shared_ptr<PaymentRatingNotifier>> paymentRatingPageProvider;
