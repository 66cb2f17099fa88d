/*
 * Lets the waiter pick the current order and create, update, transfer, rebook or cancel one.
 * showOrders rebuilds the body for each state of the order list, and showCurrentOrder rebuilds the
 * lower part whenever the shared selection changes; the picker and the uncheck button write to
 * that selection and let its listener redraw. The actions are coroutines started detached, so they
 * watch the dialog through a QPointer and copy the shared objects they need after it has closed.
 * Creating, updating, transferring and changing a reservation close this dialog whatever their own
 * dialog returned, while cancelling closes it only once the order is cancelled.
 */
#include "ui/pages/table_order/order_option/order_option_dialog.h"

#include "base/async/exception_text.h"
#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "base/text/app_util.h"
#include "core/changes/paid_order.h"
#include "core/storages/local_storage.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/fitting_scroll_area.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/table_order/create_new_order/create_new_order_dialog.h"
#include "ui/pages/table_order/pending_order_change_question.h"
#include "ui/pages/table_order/reservation_list/reservation_list.h"
#include "ui/pages/table_order/reservation_list/reservations_provider.h"
#include "ui/pages/table_order/transfer_order/transfer_order_dialog.h"
#include "ui/pages/table_order/update_order/update_order_dialog.h"
#include "ui/session/home_providers.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_changes.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counts the first try too, so a failing request can be repeated twice.
constexpr int kCustomerAttempts = 3;
// The orders the picker's list shows before it scrolls.
constexpr int kVisibleOrders = 8;
const QColor kBlueGrey = QColor(0x60, 0x7D, 0x8B);

// A missing number is treated as empty text and outer blanks are dropped, so a missing and a blank
// number compare equal, as do " 555" and "555".
QString normalisedPhone(const std::optional<QString>& phone) {
    return AppUtils::convertPhone(phone.value_or(QString()).trimmed());
}

} // namespace

OrderOptionDialog::OrderOptionDialog(ProviderContainer& container, const QString& sellMode, QWidget* parent)
    : AppDialog(parent), m_container(container), m_selection(container.read(orderSelectionProvider)),
      m_changes(container.read(orderChangesProvider)), m_requests(container.read(onlineRequestsProvider)) {
    setObjectName(QStringLiteral("orderOptionDialog"));
    setBackClosable(true);
    setFitsContent(true);
    try {
        m_useReservation = restaurantUsesReservations();
    } catch (...) {
        // If the stored login cannot be read, the dialog still opens, without the reservation
        // button.
        m_useReservation = false;
    }
    auto* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();
    auto* title = new TitleDialogWithCloseWidget(S::current().order() + QLatin1Char(' ') + sellMode.toUpper(), frame);
    title->setObjectName(QStringLiteral("orderOptionTitle"));
    title->closeButton()->setObjectName(QStringLiteral("orderOptionClose"));
    column->addWidget(title);
    auto* content = new QWidget;
    // The order picker's list drops below it, whatever order is current, so that it never covers the titles above it.
    // Set above the picker, the rule holds from the picker's construction, when its list may already be made: set on
    // the picker, it came too late, and the list kept a menu's margins and scrollers, which hid a row.
    content->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 8, 0, 8);
    m_body->setSpacing(10);
    column->addWidget(new FittingScrollArea(content, frame), 1);

    // The listeners call showOrders and showCurrentOrder, which need m_body, so they are added
    // only after the layout exists.
    m_subscriptions.push_back(
        container.listen(ordersProvider, [this](const AsyncValue<QList<OrderModel>>& orders) { showOrders(orders); }));
    m_subscriptions.push_back(m_selection->listen(&OrderSelectionState::orderSelect,
                                                  [this](const std::optional<OrderModel>&) { showCurrentOrder(); }));
    // Keeps the customer of the current order loading for the reservation change.
    m_subscriptions.push_back(container.listen(customerOrderProvider, [](const auto&) {}));
    // The state returned by the refresh is drawn at once, so the body has content before the first
    // notification arrives.
    showOrders(container.refresh(ordersProvider));
}

void OrderOptionDialog::showOrders(const AsyncValue<QList<OrderModel>>& orders) {
    // The old picker and the area of the current order go with the layout's content, so both
    // pointers are reset at once. They stay null while an error or the loading sign is shown, and
    // code that runs at such a time has to test them.
    clearLayout(m_body);
    m_orders = nullptr;
    m_current = nullptr;
    QWidget* parent = m_body->parentWidget();
    // The error is tested before loading, so a state carrying both shows the error with its retry.
    if (orders.hasError()) {
        auto* error =
            new AppErrorSimpleWidget([this] { m_container.refresh(ordersProvider); },
                                     S::current().canNotLoadTables() + QLatin1Char('\n') + S::current().ex_problem() +
                                         QStringLiteral(": ") + orders.errorText(),
                                     std::nullopt, parent);
        error->setObjectName(QStringLiteral("orderOptionError"));
        m_body->addWidget(error);
        return;
    }
    if (orders.isLoading()) {
        m_body->addWidget(new AppSimpleLoadingWidget(S::current().loading_list(), parent));
        return;
    }
    // Kept as a member because the picker's items carry only an id; the handler below finds the
    // full order in this list.
    m_orderList = orders.value();
    auto* label = new QLabel(S::current().transferOrder() + QStringLiteral(": "), parent);
    label->setObjectName(QStringLiteral("orderOptionOrdersTitle"));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(CustomStyle::secondColor.name()));
    m_body->addWidget(label);
    m_orders = new QComboBox(parent);
    m_orders->setObjectName(QStringLiteral("orderOptionOrders"));
    m_orders->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 6px; padding: 6px; }")
                                .arg(CustomStyle::secondColor.name()));
    m_orders->setMaxVisibleItems(kVisibleOrders);
    for (const OrderModel& order : m_orderList)
        m_orders->addItem(order.getNameView(), QVariant::fromValue(order.id));
    m_orders->setPlaceholderText(m_orderList.isEmpty() ? S::current().noOrderYet() : S::current().selectOrder());
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex.
    // showCurrentOrder can therefore move the picker to the selected order without writing the
    // selection again.
    connect(m_orders, &QComboBox::activated, this, [this](int index) {
        const qint64 id = m_orders->itemData(index).value<qint64>();
        for (const OrderModel& order : m_orderList) {
            if (order.id == id) {
                m_selection->changeOrderSelect(order);
                return;
            }
        }
    });
    m_body->addWidget(m_orders);
    auto* create = new ButtonWithIconWidget({.onTap = [this] { startDetached(createOrder()); },
                                             .text = S::current().createNewOrder(),
                                             .background = CustomStyle::secondColor},
                                            parent);
    create->setObjectName(QStringLiteral("orderOptionCreate"));
    m_body->addWidget(create);
    auto* divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    m_body->addWidget(divider);
    m_current = new QWidget(parent);
    new QVBoxLayout(m_current);
    m_current->layout()->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_current);
    m_body->addStretch(1);
    // The selection may have been made long before this list arrived, so the fresh picker and the
    // empty area are filled from it now.
    showCurrentOrder();
}

void OrderOptionDialog::showCurrentOrder() {
    // The selection can change while the list is loading or has failed. Nothing is drawn then, as
    // showOrders calls this again once the orders are there.
    if (!m_current)
        return;
    const std::optional<OrderModel> order = m_selection->getOrderSelect();
    if (m_orders) {
        // Stays -1 when no order is selected or the selected one is not in the list, and the
        // picker then shows its placeholder. With the orders 5, 8, 9 in the list, a selected 8
        // gives index 1 and a selected 7 gives -1.
        int index = -1;
        for (int i = 0; order && i < m_orders->count(); ++i) {
            if (m_orders->itemData(i).value<qint64>() == order->id)
                index = i;
        }
        m_orders->setCurrentIndex(index);
    }
    auto* layout = static_cast<QVBoxLayout*>(m_current->layout());
    clearLayout(layout);
    if (!order) {
        auto* none = new QLabel(S::current().haven_t_chosen_a_table_to_manipulate(), m_current);
        none->setObjectName(QStringLiteral("orderOptionNoCurrent"));
        layout->addWidget(none);
        return;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S::current().manipulate_with_the_current_table(), m_current), 1);
    auto* uncheck = new QPushButton(S::current().uncheck(), m_current);
    uncheck->setObjectName(QStringLiteral("orderOptionUncheck"));
    uncheck->setFlat(true);
    uncheck->setStyleSheet(QStringLiteral("font-size: %1px;").arg(ScreenUtil::sp(13)));
    // Nothing is redrawn here: the listener on the selection calls showCurrentOrder, which
    // replaces the buttons with the hint.
    connect(uncheck, &QPushButton::clicked, this, [this] { m_selection->changeOrderSelect(std::nullopt); });
    row->addWidget(uncheck);
    layout->addLayout(row);
    const auto addAction = [this, layout](const QString& name, const QString& text, const QColor& color, AppIcon icon,
                                          std::function<QCoro::Task<>()> action) {
        auto* button = new ButtonWithIconWidget({.onTap =
                                                     [this, action] {
                                                         // Tested at the tap, not when the button is built:
                                                         // if the order list reloads during a cancellation,
                                                         // showOrders makes a new, enabled area, and only
                                                         // m_busy still holds the taps back.
                                                         if (!m_busy)
                                                             startDetached(action());
                                                     },
                                                 .text = text,
                                                 .background = color,
                                                 .icon = icon},
                                                m_current);
        button->setObjectName(name);
        layout->addWidget(button);
    };
    addAction(QStringLiteral("orderOptionUpdate"), S::current().updateOrderCurrent(), CustomStyle::secondColor,
              AppIcon::settingsSuggest, [this] { return updateTables(); });
    addAction(QStringLiteral("orderOptionTransfer"), S::current().transferOrderCurrent(), CustomStyle::secondColor,
              AppIcon::share, [this] { return transfer(); });
    if (m_useReservation)
        addAction(QStringLiteral("orderOptionReservation"), S::current().update_reservation(), kBlueGrey,
                  AppIcon::calendar, [this] { return changeReservation(); });
    addAction(QStringLiteral("orderOptionCancelOrder"), S::current().cancelOrderCurrent(), CustomStyle::redColor,
              AppIcon::deleteForever, [this] { return cancelOrder(); });
}

// Starts the message without waiting for it, so an action can return at once when this gives
// false.
bool OrderOptionDialog::hasCurrentOrder() {
    if (m_selection->getOrderSelect())
        return true;
    startDetached(showMessageDialog(this, S::current().pleaseSelectOrderFirst()));
    return false;
}

QCoro::Task<> OrderOptionDialog::createOrder() {
    const QPointer<OrderOptionDialog> self(this);
    // Copies of the shared pointers: after reject() the dialog may be destroyed, and the steps
    // below must not reach for its members.
    const auto selection = m_selection;
    const auto requests = m_requests;
    auto creating = showCreateNewOrderDialog(this);
    const std::optional<qint64> id = co_await std::move(creating);
    // Closes also when the waiter cancelled the creation; the id is looked at only afterwards.
    if (self)
        reject();
    if (!id)
        co_return;
    if (LocalStorage::getTypeOrderWaiter() == appConfig().typeOrderAtRestaurant) {
        // Runs detached, so noting and selecting the new order do not wait for this load.
        startDetached(requests->loadOrderToOnline());
        requests->addOrderToO2OData(*id);
    }
    // Only the id is known here, not the order itself, so the selection is left to find the order
    // by it.
    auto selecting = selection->loadingChangeOrderSelect(*id);
    co_await std::move(selecting);
}

QCoro::Task<> OrderOptionDialog::updateTables() {
    if (!hasCurrentOrder())
        co_return;
    const QPointer<OrderOptionDialog> self(this);
    // Copied for the same reason as in createOrder: the new selection is made after this dialog
    // has closed.
    const auto selection = m_selection;
    auto updating = showUpdateOrderDialog(this);
    const std::optional<qint64> id = co_await std::move(updating);
    if (self)
        reject();
    // Without an id the selection stays as it was.
    if (!id)
        co_return;
    auto selecting = selection->loadingChangeOrderSelect(*id);
    co_await std::move(selecting);
}

// The transfer dialog returns no result, so this one closes after it whether or not anything was
// transferred.
QCoro::Task<> OrderOptionDialog::transfer() {
    if (!hasCurrentOrder())
        co_return;
    const QPointer<OrderOptionDialog> self(this);
    auto transferring = showTransferOrderDialog(this);
    co_await std::move(transferring);
    if (self)
        reject();
}

// Runs in three stages: ask, send, then settle the answer. The order stays selected and the dialog
// open unless the cancellation succeeded or the waiter confirms that it arrived.
QCoro::Task<> OrderOptionDialog::cancelOrder() {
    if (!hasCurrentOrder())
        co_return;
    const QPointer<OrderOptionDialog> self(this);
    // A copy, because the selection is cleared on success while the order is still needed for the
    // payment message.
    const std::optional<OrderModel> order = m_selection->getOrderSelect();
    QString message = S::current().messageCancelOrder();
    if (!order->reservationCrmId.isNull())
        message += QStringLiteral("\n\n") + S::current().noti_delete_order_with_reservation();
    auto asking =
        showConfirmAction(this, message,
                          {.destructive = true,
                           .title = S::current().confirm() + QLatin1Char(' ') + S::current().cancelOrder().toUpper()});
    const std::optional<bool> agreed = co_await std::move(asking);
    // A question closed without an answer gives no value, which differs from true and so counts as
    // a no.
    if (!self || agreed != true)
        co_return;
    // Held until the answer is back, so that no second action on the same order starts meanwhile.
    m_busy = true;
    m_current->setEnabled(false);
    auto cancelling = m_changes->updateOrder({}, true);
    const UpdateOrderResult result = co_await std::move(cancelling);
    if (!self)
        co_return;
    m_busy = false;
    // The order list may have been reloaded during the wait, so m_current can be null or a
    // different widget than the one disabled above.
    if (m_current)
        m_current->setEnabled(true);
    if (result.outcomeUnknown) {
        // Relies on error being set whenever the outcome is unknown. Only the choice "arrived"
        // goes on to the success steps below; every other choice ends this run and leaves the
        // order selected.
        auto asking = askAboutPendingOrderChange(this, m_container, *order, *result.error, result.earlier);
        const PendingChangeChoice choice = co_await std::move(asking);
        if (!self || choice != PendingChangeChoice::arrived) {
            // Checked again: the same cancellation, read back rather than sent.
            if (self && choice == PendingChangeChoice::checkAgain)
                startDetached(cancelOrder());
            co_return;
        }
    } else if (result.error) {
        // A definite failure is shown and the dialog stays open, so the waiter can try again or
        // choose something else.
        auto telling = showFailure(this, *result.error, result.declined);
        co_await std::move(telling);
        co_return;
    }
    showDoneSnackBar(this, S::current().cancelOrderSuccess());
    // The listener redraws the lower part without action buttons, so from here on the order is
    // known only through the local copy.
    m_selection->changeOrderSelect(std::nullopt);
    // A payment the guest made for the order stays recorded: the cashier is told of it before the options close.
    if (const std::optional<QString> paid = paid_order::cancelledWithPayment(order->id)) {
        auto telling = showMessageDialog(this, *paid);
        co_await std::move(telling);
        if (!self)
            co_return;
    }
    reject();
}

QCoro::Task<> OrderOptionDialog::changeReservation() {
    if (!hasCurrentOrder())
        co_return;
    const QPointer<OrderOptionDialog> self(this);
    const OrderModel order = *m_selection->getOrderSelect();
    auto choosing = showReservationDialog(
        this, order,
        [self, order](std::optional<ReservationModel> item, std::optional<ReservationModel> itemInit,
                      QWidget* context) -> QCoro::Task<std::optional<bool>> {
            // Once the options are gone there is nobody to make the change, so the answer is a
            // finished task without a value. The inner lambda captures nothing, so its coroutine
            // does not depend on the temporary lambda object.
            if (!self)
                return []() -> QCoro::Task<std::optional<bool>> {
                    co_return std::nullopt;
                }();
            return self->confirmReservationChange(order, std::move(item), std::move(itemInit), context);
        });
    co_await std::move(choosing);
    if (self)
        reject();
}

// Returns true when the reservation is as wanted, even if nothing had to change or the customer
// was not attached afterwards. Returns false when the change was not made or its outcome stayed
// unknown. The dialog and the context can both disappear at each co_await, so they are watched
// separately and tested again after the waits.
QCoro::Task<std::optional<bool>> OrderOptionDialog::confirmReservationChange(OrderModel order,
                                                                             std::optional<ReservationModel> item,
                                                                             std::optional<ReservationModel> itemInit,
                                                                             QWidget* context) {
    const QPointer<OrderOptionDialog> self(this);
    const QPointer<QWidget> view(context);
    const auto selection = m_selection;
    const auto changes = m_changes;
    const auto idOf = [](const std::optional<ReservationModel>& one) {
        return one ? std::optional<JsonValue>(one->id) : std::nullopt;
    };
    // Two missing reservations are equal as well. With 12 before and 12 now, nothing is sent; with
    // 12 before and none now, the change goes on.
    if (idOf(item) == idOf(itemInit))
        co_return true;
    // The order is read again right before the change is written: a move or merge made meanwhile on another
    // device stays.
    std::optional<QString> unread;
    try {
        auto reloading = selection->reloadOrders();
        co_await std::move(reloading);
    } catch (...) {
        // Kept as text because co_await is not allowed inside a catch handler; the message is
        // shown further down.
        unread = exceptionText(std::current_exception());
    }
    if (!self)
        co_return false;
    const std::optional<OrderModel> current = selection->getOrderSelect();
    // The reload can leave no order or another one selected. Writing then would change the wrong
    // order, so the id must still be the one the waiter started from.
    if (!unread && (!current || current->id != order.id))
        unread = S::current().noOrderSelect();
    if (unread) {
        if (view) {
            auto telling = showMessageDialog(view, *unread);
            co_await std::move(telling);
        }
        co_return false;
    }
    // Taken from the reloaded order, not from the parameter, which may hold the tables from before
    // a move.
    const QList<qint64> tableIds = current->getTableIds();
    QList<TableModel> tables;
    // Ids without a table in the selection's state are left out, so this list can be shorter than
    // tableIds: ids 3, 4, 7 with only 3 and 7 known give two tables.
    for (const TableModel& table : selection->state().tables) {
        if (tableIds.contains(table.id))
            tables << table;
    }
    // The customer as loaded now, before the change is sent.
    std::optional<QString> orderPhone;
    const auto customer = m_container.read(customerOrderProvider);
    // A customer still loading or failed to load leaves the phone empty, so a reservation with a
    // number then leads to the question about the customer.
    if (customer.hasValue() && !customer.isLoading() && customer.value())
        orderPhone = customer.value()->phoneNumber;
    auto changing = changes->updateReservationOrder(tableIds, itemInit, item, tables);
    UpdateOrderResult changed = co_await std::move(changing);
    // Not known whether it arrived: checked again (read back, not sent) until settled, or the waiter's answer.
    while (changed.outcomeUnknown && view) {
        auto asking = askAboutPendingOrderChange(view, m_container, *current, *changed.error, changed.earlier);
        const PendingChangeChoice choice = co_await std::move(asking);
        // Closing the question and saying that the change did not arrive both end here as not
        // changed.
        if (!self || choice == PendingChangeChoice::close || choice == PendingChangeChoice::notArrived)
            co_return false;
        if (choice == PendingChangeChoice::arrived) {
            // The waiter vouches for the change, so only its follow-up is done, with the same
            // arguments as the request. The result is then replaced by one without an error, which
            // lets the code after the loop go on as after a normal success.
            changes->finishReservationChange(order.id, itemInit, item, tables);
            changed = UpdateOrderResult{std::nullopt, order.id};
            break;
        }
        // The arguments must stay the same as in the first call, since this is meant to settle
        // that change and not to start another.
        auto checking = changes->updateReservationOrder(tableIds, itemInit, item, tables);
        changed = co_await std::move(checking);
    }
    // Still unknown at this point means that the view went away, so nobody can be asked.
    if (changed.outcomeUnknown)
        co_return false;
    if (changed.error) {
        if (view) {
            auto telling = showMessageDialog(view, *changed.error);
            co_await std::move(telling);
        }
        co_return false;
    }
    // With the reservation taken off there is no guest whose details could be attached.
    if (!item)
        co_return true;
    const std::optional<QString> itemPhone =
        item->customer ? std::optional<QString>(item->customer->phoneNumber) : std::nullopt;
    // The question is asked only when the numbers differ after normalising; two missing numbers
    // count as equal. From here on every path returns true, because the reservation change itself
    // is already written.
    if (normalisedPhone(orderPhone) == normalisedPhone(itemPhone) || !view)
        co_return true;
    auto* body = new QLabel(S::current().confirm_update_customer_info());
    body->setObjectName(QStringLiteral("confirmAddCustomer"));
    body->setWordWrap(true);
    auto asking = showConfirmActionWithChild(
        view, body, {.actionTitle = S::current().confirm(), .destructive = true, .textCancel = S::current().close()});
    const std::optional<bool> attach = co_await std::move(asking);
    if (attach != true || !view)
        co_return true;
    auto attaching = attachReservationCustomer(order.id, itemPhone.value_or(QString()), view);
    co_await std::move(attaching);
    co_return true;
}

// The reservation change stands whatever happens here. The first and second failure offer another
// try, and the third shows a closing message that names other ways to set the customer. The phone
// is taken by value, so it stays valid across the waits of all attempts.
QCoro::Task<> OrderOptionDialog::attachReservationCustomer(qint64 orderId, QString phone, QWidget* context) {
    const QPointer<QWidget> view(context);
    const auto changes = m_changes;
    for (int attempt = 1; attempt <= kCustomerAttempts; ++attempt) {
        auto adding = changes->addCustomerToOrder(orderId, phone);
        const AddCustomerToOrderResult added = co_await std::move(adding);
        // Without a view neither a message nor the question can be shown, so a failure ends the
        // attempts too.
        if (!added.error || !view)
            co_return;
        // The guest paid: trying again is refused as well, and the refusal names the way on.
        if (paid_order::refusal(orderId)) {
            auto telling = showMessageDialog(view, *added.error);
            co_await std::move(telling);
            co_return;
        }
        const QString problem = QStringLiteral("\n") + S::current().ex_problem() + QStringLiteral(": ") + *added.error;
        if (attempt == kCustomerAttempts) {
            auto telling = showMessageDialog(view, S::current().error_change_customer_from_reservation(
                                                       S::current().paymentNow(), S::current().endow()) +
                                                       problem);
            co_await std::move(telling);
            co_return;
        }
        auto asking = showConfirmAction(
            view, S::current().error_change_customer_from_reservation_1() + problem,
            {.actionTitle = S::current().tryAgain(), .destructive = true, .textCancel = S::current().close()});
        const std::optional<bool> again = co_await std::move(asking);
        // Only an explicit yes repeats the request; closing the question ends the attempts.
        if (again != true || !view)
            co_return;
    }
}

// Returns at once, as the dialog runs detached and its result is not passed on. The sell mode is
// read at each opening and is used for the title only.
void showOrderOptionDialog(QWidget* context) {
    // A widget no longer attached has no navigator to open the dialog on, so nothing happens.
    if (!isContextAttached(context))
        return;
    const QString sellMode = sellModeName(LocalStorage::getSellMode());
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new OrderOptionDialog(navigator->container(), sellMode);
    startDetached(openAppDialog(navigator, dialog));
}
