/*
 * Finds, creates and removes the customer of the order on the checkout page. Finding by phone,
 * creating and removing are refused while the bill is frozen; the O2O lookup is not. Finding by
 * phone and removing change the customer in the page state, while creation and the O2O lookup only
 * move the event and return their result. Exceptions from the awaited calls are turned into a text
 * or a status, and the event goes back to normal if the page is still open.
 */
#include "ui/pages/checkout/checkout_notifier.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/network/reconciled.h"

#include <stdexcept>

namespace {

// Shown when a lookup fails with something other than an AppException, which carries its own
// message.
const QString kUnexpectedReply = QStringLiteral("Có lỗi xảy ra, vui lòng thử lại!");

} // namespace

// The shape of the reply decides the result: a list means not found, an object is the customer,
// and anything else is treated as an error.
QCoro::Task<FindCustomerStatus> CheckoutNotifier::findCustomer(QString phone) {
    if (std::optional<QString> frozen = refuseFrozenBill()) {
        update([&](CheckoutState& refused) { refused.messageError = *frozen; });
        co_return FindCustomerStatus::error;
    }
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::findingCustomer);
    QString failure;
    try {
        auto finding = m_customerRepository->findCustomer(state().order, phone);
        const CustomerResponse reply = co_await std::move(finding);
        if (flag.isDisposed())
            co_return FindCustomerStatus::error;
        updateEvent(CheckoutEvent::normal);
        const Json& customer = reply.data.customer.json();
        // The back end answers a list when no customer has the number.
        if (customer.is_array()) {
            update([&](CheckoutState& next) {
                next.messageError =
                    S::current().find_customer_not_found() + QStringLiteral(" (") + phone + QLatin1Char(')');
            });
            co_return FindCustomerStatus::notFound;
        }
        // This throw lands in the catch-all below, so the user sees kUnexpectedReply and not this
        // text.
        if (!customer.is_object())
            throw std::runtime_error("The customer is neither a list nor an object");
        update([&](CheckoutState& next) {
            next.customer = recordFromJson<CustomerModel>(customer);
            // A reply without policies stores an empty list, so those of a previously found
            // customer do not remain.
            next.customerPolicies = reply.data.data.value_or(QList<CustomerPolicyModel>());
        });
        co_return FindCustomerStatus::success;
    } catch (const AppException& error) {
        failure = error.messageError;
    } catch (...) {
        failure = kUnexpectedReply;
    }
    if (flag.isDisposed())
        co_return FindCustomerStatus::error;
    // The event is set again because the failure may have come before the reset inside the try
    // block.
    update([&](CheckoutState& failed) {
        failed.event = CheckoutEvent::normal;
        failed.messageError = failure;
    });
    co_return FindCustomerStatus::error;
}

// The result carries either the customer or an error text. Nothing but the event changes in the
// page state, so using the customer is up to the caller.
QCoro::Task<O2OCustomerResult> CheckoutNotifier::findCustomerO2O() {
    const auto flag = disposalFlag();
    O2OCustomerResult result;
    const auto cover = coverWith(CheckoutEvent::findingCustomerO2O);
    try {
        auto finding = m_orderRepository->getO2OCustomerInfo(state().order.id);
        result.customer = co_await std::move(finding);
    } catch (...) {
        result.error = exceptionText(std::current_exception());
    }
    if (!flag.isDisposed())
        updateEvent(CheckoutEvent::normal);
    co_return result;
}

// An empty result means the customer was created; a text says why not. The new customer is not
// placed in the page state here.
QCoro::Task<std::optional<QString>> CheckoutNotifier::createCustomer(QString phone, QString firstName, QString lastName,
                                                                     QString gender, QString birthday,
                                                                     bool unknownBirthday) {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return frozen;
    // Taken before the event is touched, so a second call during a creation returns its text
    // without disturbing the event of the first.
    const auto hold = m_creatingCustomer.tryStart();
    if (!hold)
        co_return S::current().creatingCustomer();
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::createCustomer);
    // Gender may be empty. An empty birthday passes only with unknownBirthday set: phone and both
    // names filled, no birthday and the flag true is complete, while the same with the flag false
    // is not.
    const bool complete =
        !phone.isEmpty() && !firstName.isEmpty() && !lastName.isEmpty() && (unknownBirthday || !birthday.isEmpty());
    if (!complete) {
        updateEvent(CheckoutEvent::normal);
        co_return S::current().miss_information();
    }
    std::optional<QString> failure;
    try {
        // May be called while the creation is being awaited, when the page can already be closed,
        // hence its own check of the flag.
        const auto checking = [this, flag] {
            if (!flag.isDisposed())
                updateEvent(CheckoutEvent::checkingWithServer);
        };
        auto creating =
            m_customerCreation->create(state().order, phone, firstName, lastName, birthday, gender, checking);
        co_await std::move(creating);
    } catch (...) {
        // A creation that may have arrived is not said to have failed: it asks to look the customer up.
        const std::exception_ptr error = std::current_exception();
        failure = isUnknownOutcome(error) ? withBackEndMessage(S::current().customer_creation_outcome_unknown(), error)
                                          : S::current().customer_not_created(exceptionText(error));
    }
    if (!flag.isDisposed())
        updateEvent(CheckoutEvent::normal);
    co_return failure;
}

// Removes the customer from the page state only after the order's lock status could be read. A
// returned text means the customer is still there.
QCoro::Task<std::optional<QString>> CheckoutNotifier::resetCustomer() {
    if (std::optional<QString> frozen = refuseFrozenBill())
        co_return frozen;
    const auto flag = disposalFlag();
    const auto cover = coverWith(CheckoutEvent::removeCustomer);
    try {
        // The reply itself is not looked at; only an exception stops the removal.
        auto checking = m_orderRepository->getStatusLockOrder(state().order.id);
        co_await std::move(checking);
    } catch (...) {
        const QString text =
            S::current().customer_not_removed() + QLatin1Char('\n') + exceptionText(std::current_exception());
        if (!flag.isDisposed())
            updateEvent(CheckoutEvent::normal);
        co_return text;
    }
    if (flag.isDisposed())
        co_return std::nullopt;
    // Policies, selected policies, discount and points go in the same update as the customer, so
    // no state shows a discount or points without the customer they came with.
    update([&](CheckoutState& next) {
        next.event = CheckoutEvent::normal;
        next.customer.reset();
        next.customerPolicies.clear();
        next.customerPolicySelects.clear();
        next.totalDiscount = 0.0;
        next.pointUse = 0;
    });
    co_return std::nullopt;
}
