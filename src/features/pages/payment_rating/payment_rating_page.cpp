/*
 * Returns a task that finishes at once and uses neither argument.
 */
#include "features/pages/payment_rating/payment_rating_page.h"

QCoro::Task<void> showPaymentRating(QWidget*, OrderModel) {
    co_return;
}
