/*
 * Loads the rating questions of the stored login into the state, records stars and notes against
 * them, and turns a submission into a run of events for the page. initialize has to come first,
 * because later answers are matched by key to the questions it loaded. A submission ends in
 * success or error unless the notifier is disposed while the request runs.
 */
#include "ui/pages/payment_rating/payment_rating_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/storages/local_storage.h"

#include <algorithm>

const Provider<std::shared_ptr<PaymentRatingNotifier>> paymentRatingPageProvider{
    QStringLiteral("paymentRatingPageProvider"),
    [](Ref& ref) { return std::make_shared<PaymentRatingNotifier>(ref.read(orderRepositoryProvider)); },
    ProviderLifetime::autoDispose};

PaymentRatingNotifier::PaymentRatingNotifier(std::shared_ptr<OrderRepository> repository)
    : m_repository(std::move(repository)) {}

QList<CustomerRating> PaymentRatingNotifier::initialize() {
    const std::optional<LoginResponse> login = LocalStorage::getDataLogin();
    auto next = state();
    next.customerRatings = login ? login->questionRatings : QList<CustomerRating>();
    setState(next);
    return next.customerRatings;
}

void PaymentRatingNotifier::changeDataCustomerRating(qint64 key, std::optional<QString> note,
                                                     std::optional<qint64> star) {
    auto next = state();
    const auto found = std::find_if(next.customerRatings.begin(), next.customerRatings.end(),
                                    [key](const CustomerRating& rating) { return rating.key == key; });
    if (found == next.customerRatings.end())
        return;
    // A missing argument leaves that answer alone: a tap on star 4 passes no note, so a note typed
    // before stays.
    if (note)
        found->note = *note;
    if (star)
        found->star = *star;
    setState(next);
}

QCoro::Task<void> PaymentRatingNotifier::submitReview(qint64 orderId) {
    const DisposalFlag flag = disposalFlag();
    auto sending = state();
    // Going through normal first makes sendRating a change of the event even if an earlier
    // submission left it there.
    sending.event = PaymentRatingEvent::normal;
    setState(sending);
    sending.event = PaymentRatingEvent::sendRating;
    setState(sending);
    const QList<CustomerRating> ratings = sending.customerRatings;
    if (std::none_of(ratings.cbegin(), ratings.cend(),
                     [](const CustomerRating& rating) { return rating.isAnswered(); })) {
        fail(S::current().review_is_empty());
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto sendingRating = m_repository->sendPaymentRating(ratings, orderId);
        co_await std::move(sendingRating);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // The flag lives in the coroutine's own frame, so it can be checked after the wait without
    // touching a disposed notifier.
    if (flag.isDisposed())
        co_return;
    if (failure) {
        fail(*failure);
        co_return;
    }
    update([&](PaymentRatingState& next) { next.event = PaymentRatingEvent::success; });
}

void PaymentRatingNotifier::fail(const QString& message) {
    update([&](PaymentRatingState& next) {
        // Text and event go out in one update, so a listener woken by error already finds its
        // message.
        next.message = message;
        next.event = PaymentRatingEvent::error;
    });
}
