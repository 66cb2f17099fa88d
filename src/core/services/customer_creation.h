#pragma once

#include "base/async/clock.h"
#include "base/state/provider.h"
#include "core/network/reconciled.h"
#include "core/network/repositories/customer_repository.h"
#include "models/order_model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The creation of a loyalty customer, carried out once per intention by the change engine. Before it goes it is
// recorded in the settings store under the phone number; it is settled only by evidence: its reply, or a look-up of the
// number that finds the customer (the back end keeps one customer per number), or look-ups that find none once the
// window's bound has passed since it was first sent (it is then forgotten, and the next press sends it again). While a
// creation for the number is pending, nothing is sent: the press looks the number up.
class CustomerCreation {
public:
    CustomerCreation(std::shared_ptr<CustomerRepository> repository, std::shared_ptr<Clock> clock,
                     SettleWindow window = {});

    // Creates the customer, or settles the creation pending for the phone. Ends when the customer is known
    // created; otherwise fails with the AppException to show: refused, not found (outcome not sent) or still
    // unknown, beside the back end's message. `onChecking` is told when the look-up starts.
    QCoro::Task<void> create(OrderModel order, QString phone, QString firstName, QString lastName, QString birthday,
                             QString gender, std::function<void()> onChecking);
    // Whether a creation for the phone is pending (also when its record cannot be read).
    static bool hasPending(const QString& phone);

private:
    std::shared_ptr<CustomerRepository> m_repository;
    std::shared_ptr<Clock> m_clock;
    SettleWindow m_window;
};

// The customer creation over the customer repository and the app's clock.
extern const Provider<std::shared_ptr<CustomerCreation>> customerCreationProvider;
