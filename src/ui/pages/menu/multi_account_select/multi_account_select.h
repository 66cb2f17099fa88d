#pragma once

#include "base/state/subscription.h"
#include "models/waiter_model.h"
#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class ProviderContainer;
class QVBoxLayout;

// The staff accounts of the restaurant, the signed-in one marked. Choosing another account asks for its
// password and hands the account with that password to `onChosen`; the signed-in account, a cancelled or
// a blank password keep the list open.
class MultiAccountSelectWidget : public QWidget {
    Q_OBJECT
public:
    MultiAccountSelectWidget(ProviderContainer& container, std::function<void(WaiterModel)> onChosen,
                             QWidget* parent = nullptr);

private:
    void showAccounts();
    QWidget* accountLine(const WaiterModel& waiter, bool current, QWidget* parent);

    ProviderContainer& m_container;
    std::function<void(WaiterModel)> m_onChosen;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// The account switch dialog; a tap beside it closes it without a choice.
class MultiAccountSelectDialog : public AppDialog {
    Q_OBJECT
public:
    // `onChosen` gets the chosen account before the dialog closes.
    MultiAccountSelectDialog(ProviderContainer& container, std::function<void(WaiterModel)> onChosen,
                             QWidget* parent = nullptr);
};

// Completes with the chosen account carrying the typed password, or none when the dialog was closed without
// a choice. It sends nothing: the caller signs the account in.
QCoro::Task<std::optional<WaiterModel>> showMultiAccountSelect(QWidget* context, ProviderContainer& container);
