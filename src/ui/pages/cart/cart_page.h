#pragma once

#include "base/state/subscription.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class CartNotifier;
class ProductSelectingWidget;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class TabCustomWidget;
class ButtonMainWidget;

// The cart of the selected order: the dishes being selected and those already ordered in two tabs, and a side
// panel with the totals and "Process order", which sends the selection to the kitchen.
class CartPage : public QWidget {
    Q_OBJECT
public:
    explicit CartPage(ProviderContainer& container, QWidget* parent = nullptr);

    const std::shared_ptr<CartNotifier>& notifier() const { return m_cart; }
    TabCustomWidget* tabHeader(int index) const;
    // Whether "Process order" is offered.
    bool processShown() const;
    // Whether a send started here is under way.
    bool isProcessing() const { return m_processing; }

    // Asks for a note and sends the products shown to the kitchen; refused while a send runs.
    QCoro::Task<> processOrder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTab(int index);
    void refreshSelection();
    void refreshOrderedCount();
    void refreshProcessButton();
    // Whether the shade or Escape closes the sheet that shows the page.
    void setSheetDismissible(bool dismissible);
    // The send of the order whose outcome is not known: checked again, or settled by the waiter's answer.
    QCoro::Task<> askAboutPendingSend(QString detail);

    ProviderContainer& m_container;
    Subscription m_cartHold;
    std::shared_ptr<CartNotifier> m_cart;
    QLabel* m_title;
    TabCustomWidget* m_selectingHeader;
    TabCustomWidget* m_selectedHeader;
    QStackedWidget* m_tabs;
    ProductSelectingWidget* m_selecting;
    ButtonMainWidget* m_process;
    // The selection as last shown: what "Process order" sends.
    QList<ProductModel> m_shownProducts;
    bool m_processing = false;
    // The note of a send that did not go through; the next send's note starts with it.
    std::optional<QString> m_unsentNote;
    // The last send was proven not to have arrived: the button offers to send again.
    bool m_notFound = false;
    Subscription m_tab;
    Subscription m_selection;
    Subscription m_ordered;
};

// The question for the order's kitchen send whose outcome is not known, sent at `since`.
PendingChangeQuestion kitchenSendQuestion(const OrderModel& order, std::optional<DateTime> since);

// Opens the cart of the selected order in a bottom sheet 92 % of the window high.
void showCartPage(QWidget* context, ProviderContainer& container);
