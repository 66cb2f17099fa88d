/*
 * Creates a customer through the change engine, with the phone number as the key of the pending
 * record. The rule built in create records the entered details, sends them from that record and,
 * for the read-back, searches for the number with findCreatedCustomer. The engine's end then
 * decides whether create returns or throws. hasPending asks the same store under the same key, so
 * its answer matches what the next press for that number will meet.
 */
#include "core/services/customer_creation.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/change_engine.h"
#include "core/network/app_exception.h"
#include "core/network/settle_reads.h"
#include "models/pending_customer_creation.h"

namespace {

// Built on first use and shared by create and the static hasPending, which has no instance to take
// a store from.
const PendingChanges<PendingCustomerCreation>& pendingCreations() {
    static const PendingChanges<PendingCustomerCreation> creations(QStringLiteral("customer creation"));
    return creations;
}

// Arrived once the number finds a customer; the back end answers a list when none has it.
QCoro::Task<Evidence<bool>> findCreatedCustomer(std::shared_ptr<CustomerRepository> repository, OrderModel order,
                                                QString phone) {
    auto finding = repository->findCustomer(order, phone);
    const CustomerResponse found = co_await std::move(finding);
    // Only a JSON object counts as a customer: {"id": 5} gives arrived, while [] or null gives
    // notArrived.
    const bool created = found.data.customer.json().is_object();
    // The found value is set only beside arrived; a look-up without a customer leaves it empty.
    co_return Evidence<bool>{.verdict = created ? Reconciled::arrived : Reconciled::notArrived,
                             .found = created ? std::optional(true) : std::nullopt};
}

} // namespace

CustomerCreation::CustomerCreation(std::shared_ptr<CustomerRepository> repository, std::shared_ptr<Clock> clock,
                                   SettleWindow window)
    : m_repository(std::move(repository)), m_clock(std::move(clock)), m_window(window) {}

bool CustomerCreation::hasPending(const QString& phone) {
    // The number is used exactly as given, here and as the subject in create. Nothing in this
    // class trims or reformats it, so a caller has to pass the same spelling to both.
    return pendingCreations().isPending(phone);
}

// The order is not part of the subject, so a creation pending for a number is met again from
// another order too. The order given to this call still serves the requests, while the phone and
// personal details come from the recorded change.
QCoro::Task<void> CustomerCreation::create(OrderModel order, QString phone, QString firstName, QString lastName,
                                           QString birthday, QString gender, std::function<void()> onChecking) {
    // Copied so that the steps hold the repository and the clock themselves and need no access to
    // this while the task is suspended.
    const std::shared_ptr<CustomerRepository> repository = m_repository;
    const std::shared_ptr<Clock> clock = m_clock;
    ChangeRule<PendingCustomerCreation, bool> rule{.store = pendingCreations(),
                                                   .subject = phone,
                                                   .intend = [order, phone, firstName, lastName, birthday, gender,
                                                              clock]() -> QCoro::Task<PendingCustomerCreation> {
                                                       // Keeps everything the send step needs apart from
                                                       // the order, because that step reads its values from
                                                       // the change and not from the arguments of create.
                                                       co_return PendingCustomerCreation{.orderId = order.id,
                                                                                         .phone = phone,
                                                                                         .firstName = firstName,
                                                                                         .lastName = lastName,
                                                                                         .birthday = birthday,
                                                                                         .gender = gender,
                                                                                         .sentAt = clock->now()};
                                                   },
                                                   .send =
                                                       [repository, order](PendingCustomerCreation change) {
                                                           // Taking the values from the change keeps what is
                                                           // sent equal to what the engine hands over as the
                                                           // intention.
                                                           return repository->createCustomer(
                                                               order, change.phone, change.firstName, change.lastName,
                                                               change.birthday, change.gender);
                                                       },
                                                   .readBack =
                                                       [repository, order](PendingCustomerCreation change) {
                                                           // Searches for the number of the change, so the
                                                           // look-up and the creation it settles concern the
                                                           // same customer.
                                                           return findCreatedCustomer(repository, order, change.phone);
                                                       },
                                                   .lateReply = {},
                                                   .arrived = {},
                                                   .onChecking = std::move(onChecking)};
    // The rule is moved into the engine and must not be used below; onChecking has gone with it.
    auto running = runChange(std::move(rule), m_window, m_clock);
    const ChangeResult<PendingCustomerCreation, bool> result = co_await std::move(running);
    // A creation confirmed by its reply and one confirmed by the look-up both end as arrived, and
    // the caller cannot tell them apart. The other ends throw, carrying the failure the engine
    // returned.
    if (result.end != ChangeEnd::arrived)
        throwChangeEnd(result.end, result.failure, S::current().request_unknown_press_again());
}

const Provider<std::shared_ptr<CustomerCreation>> customerCreationProvider{
    QStringLiteral("customerCreationProvider"), [](Ref& ref) {
        // The window is left to the constructor's default.
        return std::make_shared<CustomerCreation>(ref.read(customerRepositoryProvider), ref.read(clockProvider));
    }};
