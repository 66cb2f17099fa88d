#pragma once

#include "base/state/subscription.h"
#include "models/order_model.h"
#include "models/reported_payment_model.h"
#include "ui/pages/checkout/checkout_event.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/processing_dialog/progress_cover_dialog.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <vector>

class AppTopBar;
class ButtonMainWidget;
class CheckoutNotifier;
class ProviderContainer;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class TabCustomWidget;

// The checkout of the order selected on the home screen: its ordered lines, cancel requests and cancel-dish
// mode at the left, the "Invoice" and "Endow" tabs at the right. Every operation of the checkout shows its
// progress dialog here. The page closes with the paid order after a payment, with nothing otherwise.
class CheckoutPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckoutPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~CheckoutPage() override;

    // What the tab controller does for a tab index: "Endow" only after the waiter code.
    void moveToTab(int index);
    // A back request: asks first while the order is loading.
    void requestBack();
    // "Confirm cancel dish": asks the reason, then cancels the marked quantities.
    void onPressedPaymentCancel();
    // The retry dialogue after a failed policy application.
    QCoro::Task<> onRetryApplyPolicy();
    QCoro::Task<> onRefreshProductCheckout();

    AppTopBar* topBar() const { return m_topBar; }
    // Whether the progress dialog of the operations under way is open.
    bool progressShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildColumns();
    void showPage();
    void showLines();
    // The cancel-dish box: off and disabled, with the reason, once the bill is frozen.
    void showCancelBox();
    // Asks whether the payment an earlier version kept for an order of this id is this order's.
    QCoro::Task<> askAboutUnscopedPayment(ReportedPaymentModel payment);
    // Asks what the guest paid when the order's kept payment does not read, once per load of the bill.
    QCoro::Task<> askAboutUnreadable();
    void showTab();
    void onEvent(CheckoutEvent event);
    // Shows the text of the latest cover of the operations under way, or closes the progress when none is held.
    void refreshProgress();
    void closePaid(const OrderModel& order);
    QCoro::Task<> showMessageApplyPolicyError();

    ProviderContainer& m_container;
    Subscription m_hold;
    std::shared_ptr<CheckoutNotifier> m_checkout;
    Subscription m_menuHold;
    std::vector<Subscription> m_fields;
    ProgressCoverDialog m_progress;

    AppTopBar* m_topBar;
    QStackedWidget* m_pages;
    QWidget* m_loading;
    QWidget* m_error = nullptr;
    QWidget* m_empty;
    QWidget* m_columns;
    QLabel* m_linesTitle = nullptr;
    QCheckBox* m_cancelCheck = nullptr;
    QLabel* m_frozenNote = nullptr;
    QWidget* m_viewSwitch = nullptr;
    QVBoxLayout* m_lines = nullptr;
    ButtonMainWidget* m_confirmCancel = nullptr;
    TabCustomWidget* m_invoiceTab = nullptr;
    TabCustomWidget* m_endowTab = nullptr;
    QVBoxLayout* m_tabContent = nullptr;
    // The question about a kept payment that does not read is open.
    bool m_askingUnreadable = false;
};

// The question for the order's dish cancellation whose outcome is not known, sent at `since`.
PendingChangeQuestion dishCancellationQuestion(const OrderModel& order, std::optional<DateTime> since);
