/*
 * Lets the waiter pick tables, and a reservation where those are in use, and creates an order for
 * them. The sections write the choice into a shared notifier, whose changes redraw the table chips
 * and update the buttons. confirm takes a copy of that choice, sends it through the order changes
 * object and then handles the possible results: an order id, an error text, neither of them, or an
 * unknown outcome. A known id goes into a holder shared with showCreateNewOrderDialog, which reads
 * it once the dialog has closed.
 */
#include "ui/pages/table_order/create_new_order/create_new_order_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/table_order/create_new_order/create_new_order_notifier.h"
#include "ui/pages/table_order/pending_order_change_question.h"
#include "ui/pages/table_order/reservation_list/reservation_list.h"
#include "ui/pages/table_order/reservation_list/reservations_provider.h"
#include "ui/pages/table_order/update_order/order_tables_card.h"
#include "ui/session/home_providers.h"
#include "ui/session/order_changes.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/table_chip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kChipGap = 8;
// Before its first layout the table section counts its rows at this width.
constexpr int kChipRowWidthBeforeLayout = 400;
// The dialog never gets lower than this, so a short list still reads as a dialog.
constexpr int kMinimumHeight = 360;
const QColor kIdleChip = QColor(0xF5, 0xF5, 0xF5);
const QColor kLinkBlue = QColor(0x19, 0x76, 0xD2);

// The body of the holding warning: the notice and a row that ticks "ignore".
class HoldingWarningBody : public QWidget {
public:
    // The count goes into the text once, so an open warning does not follow later changes in the
    // number of held reservations.
    HoldingWarningBody(const std::shared_ptr<CreateNewOrderDialogNotifier>& notifier, int count)
        : m_notifier(notifier) {
        setObjectName(QStringLiteral("holdingWarning"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(S::current().noti_has_reservation(QString::number(count)), this);
        text->setObjectName(QStringLiteral("holdingWarningText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(12);
        m_box = new QCheckBox(S::current().ignore_reservation_notification(), this);
        m_box->setObjectName(QStringLiteral("holdingWarningIgnore"));
        m_box->setFont(styleConfig().textRegular.withSize(ScreenUtil::sp(13)).font());
        m_box->setChecked(notifier->state().ignoreReservationWarning);
        column->addWidget(m_box);
        // The box shows the state; a tap on it or on its row asks the notifier to flip it.
        connect(m_box, &QCheckBox::clicked, this, [this] {
            // Qt has already flipped the box when clicked arrives, so it is first put back to the
            // state. The notifier's flip then ticks it through the subscription, and setChecked
            // does not emit clicked, so this cannot loop.
            m_box->setChecked(m_notifier->state().ignoreReservationWarning);
            m_notifier->onChangeIgnoreReservationWarning();
        });
        m_subscription = notifier->listen(&CreateNewOrderDialogState::ignoreReservationWarning,
                                          [this](bool ignore) { m_box->setChecked(ignore); });
    }

private:
    std::shared_ptr<CreateNewOrderDialogNotifier> m_notifier;
    QCheckBox* m_box;
    // The callback captures the widget, so the subscription must end with it. As the last member
    // it is destroyed first, while the notifier is still held.
    Subscription m_subscription;
};

} // namespace

// The text confirm shows when a create returns neither an order id nor an error text.
QString createWithoutOrderIdText() {
    return S::current().orderCreatedWithoutId();
}

TableSection::TableSection(std::shared_ptr<CreateNewOrderDialogNotifier> notifier, QList<TableModel> tables,
                           QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_tables(std::move(tables)) {
    setObjectName(QStringLiteral("tableSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips = new QWidget;
    // The layout is not stored: rebuild and sizeHint get it back through m_chips->layout().
    new FlowLayout(kChipGap, kChipGap, m_chips);
    scroll->setWidget(m_chips);
    column->addWidget(scroll);
    m_subscription =
        m_notifier->listen(&CreateNewOrderDialogState::tableSelect, [this](const QList<TableModel>&) { rebuild(); });
    rebuild();
}

// The height is that of the wrapped chip rows, which the scroll area would not report by itself. A
// width of 640 is used as it is, while 100, Qt's default for a fresh child widget, is raised to
// 400.
QSize TableSection::sizeHint() const {
    const int rows = m_chips->layout()->heightForWidth(std::max(width(), kChipRowWidthBeforeLayout));
    return {QWidget::sizeHint().width(), rows};
}

void TableSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number of rows depends on the width, so the parent layout has to ask for the hint again
    // after a resize.
    updateGeometry();
}

// Replaces all chips on each change of the selection instead of updating them in place.
void TableSection::rebuild() {
    QLayout* flow = m_chips->layout();
    clearLayout(flow);
    const QList<TableModel>& chosen = m_notifier->state().tableSelect;
    for (const TableModel& table : m_tables) {
        // Tables are matched by id, so a chosen table is still recognised when its other fields
        // differ from those in this list.
        const bool selected =
            std::any_of(chosen.begin(), chosen.end(), [&table](const TableModel& one) { return one.id == table.id; });
        auto* chip =
            new TableChip(table.name.value_or(QString()), selected, CustomStyle::mainColor, kIdleChip, m_chips);
        // The chip asks for the opposite of what it was built to show. The captured value stays
        // right because a changed selection builds new chips.
        connect(chip, &QPushButton::clicked, this,
                [this, table, selected] { m_notifier->onChangeTableSelect(!selected, table); });
        flow->addWidget(chip);
    }
}

ReservationSection::ReservationSection(ProviderContainer& container,
                                       std::shared_ptr<CreateNewOrderDialogNotifier> notifier, QList<TableModel> tables,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reservationSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(S::current().reservation(), this);
    title->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(14)).font());
    header->addWidget(title, 1);
    auto* refresh = new QPushButton(S::current().refresh(), this);
    refresh->setObjectName(QStringLiteral("reservationRefresh"));
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-size: %2px; }")
                               .arg(kLinkBlue.name())
                               .arg(ScreenUtil::sp(13)));
    header->addWidget(refresh);
    column->addLayout(header);
    column->addSpacing(4);
    // The callbacks hold the notifier and the tables by value, so the section needs no members for
    // them. They keep working with the tables this section was built from; when the tables load
    // again, showTables builds a new section with the new ones.
    auto* list = new ReservationList(container,
                                     {.onSelect =
                                          [notifier, tables](const std::optional<ReservationModel>& reservation) {
                                              notifier->onChangeReservationSelect(reservation, tables);
                                          },
                                      .onFiltered =
                                          [notifier](const QList<ReservationModel>& open) {
                                              notifier->saveFilteredReservations(open);
                                          }},
                                     this);
    column->addWidget(list, 1);
    connect(refresh, &QPushButton::clicked, list, &ReservationList::refresh);
}

// Sets up the card, the subscriptions and the first load of the tables. The content, confirm and
// cancel members must be filled before the subscriptions are made, since their callbacks use them.
CreateNewOrderDialog::CreateNewOrderDialog(ProviderContainer& container, QSize window, QWidget* parent)
    : AppDialog(parent), m_container(container) {
    setObjectName(QStringLiteral("createNewOrderDialog"));
    // updateConfirm disables Cancel while an order is being created; a working back action would
    // be a second way out at that moment.
    setBackClosable(false);
    // Holds the provider with an empty listener before reading it, so the notifier read next stays
    // the provider's current one while the dialog is open.
    m_notifierHold = container.listen(createNewOrderDialogProvider, [](const auto&) {});
    m_notifier = container.read(createNewOrderDialogProvider);

    const QMargins shadow = dialogShadowMargins();
    auto* frame = addCard(int(window.width() * 0.8) + shadow.left() + shadow.right());
    setMinimumHeight(kMinimumHeight);
    // The upper limit never drops below the lower one: a window 800 high allows 740, while one 400
    // high would give 340 and gets 360 instead.
    setMaximumHeight(std::max(kMinimumHeight, window.height() - 60));
    setFitsContent(true);
    const OrderTablesCard card =
        fillOrderTablesCard(frame, S::current().selectTable() + QStringLiteral(" - ") + S::current().createNewOrder(),
                            {.onTap =
                                 [this] {
                                     reject();
                                 }},
                            {.onTap = [this] {
                                startDetached(confirm());
                            }});
    m_content = card.content;
    m_confirm = card.confirm;
    m_cancel = card.cancel;
    card.title->setObjectName(QStringLiteral("createNewOrderTitle"));
    card.cancel->setObjectName(QStringLiteral("createNewOrderCancel"));
    m_confirm->setObjectName(QStringLiteral("createNewOrderConfirm"));

    m_subscriptions.push_back(container.listen(
        tableAvailableProvider, [this](const AsyncValue<QList<TableModel>>& tables) { showTables(tables); }));
    m_subscriptions.push_back(m_notifier->listen(&CreateNewOrderDialogState::tableSelect,
                                                 [this](const QList<TableModel>&) { updateConfirm(); }));
    m_subscriptions.push_back(m_notifier->listen(&CreateNewOrderDialogState::notifyReservation,
                                                 [this](bool notify) { listenNotifyReservation(notify); }));
    // Asks for the tables anew on each opening and draws the value returned at once, usually the
    // loading state, without waiting for the listener.
    showTables(container.refresh(tableAvailableProvider));
}

// Rebuilds the whole content for the given load state. The order of the checks matters: an error
// wins even over a value that is still held, and a held value is shown even while a new load is
// running.
void CreateNewOrderDialog::showTables(const AsyncValue<QList<TableModel>>& tables) {
    clearLayout(m_content);
    QWidget* parent = m_content->parentWidget();
    if (tables.hasError()) {
        auto* error = new AppErrorSimpleWidget([this] { m_container.refresh(tableAvailableProvider); },
                                               S::current().canNotLoadTables() + QLatin1Char('\n') + tables.errorText(),
                                               std::nullopt, parent);
        error->setObjectName(QStringLiteral("createNewOrderError"));
        m_content->addWidget(error, 1);
        return;
    }
    if (!tables.hasValue()) {
        m_content->addWidget(new AppLoadingSimpleWidget(&S::loading_list, parent), 1);
        return;
    }
    if (tables.value().isEmpty()) {
        auto* off = new QLabel(S::current().tableOff(), parent);
        off->setObjectName(QStringLiteral("createNewOrderTableOff"));
        off->setAlignment(Qt::AlignCenter);
        m_content->addWidget(off, 1);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);
    // Read once per build, so a later change of this setting shows when the tables are drawn
    // again. With reservations the space is split one part to two in favour of the tables.
    if (m_notifier->state().useReservation) {
        row->addWidget(new ReservationSection(m_container, m_notifier, tables.value(), parent), 1);
        auto* divider = new QFrame(parent);
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
        row->addWidget(divider);
    }
    row->addWidget(new TableSection(m_notifier, tables.value(), parent), 2);
    m_content->addLayout(row, 1);
}

// Treats notifyReservation as a one-time signal. The warning opens if there are held reservations,
// no warning is open yet and the waiter has not chosen to ignore them.
void CreateNewOrderDialog::listenNotifyReservation(bool notify) {
    const CreateNewOrderDialogState& state = m_notifier->state();
    if (notify && !state.holdingReservations.isEmpty() && !m_warningOpen && !state.ignoreReservationWarning)
        startDetached(showHoldingWarning());
    // The signal is reset even when no warning was shown, because the next true must be a change
    // to reach this listener.
    if (state.notifyReservation)
        m_notifier->onChangeNotifyReservation(false);
}

QCoro::Task<> CreateNewOrderDialog::showHoldingWarning() {
    const QPointer<CreateNewOrderDialog> self(this);
    // Set before the first wait, so a signal arriving while the warning is open does not put a
    // second one on top.
    m_warningOpen = true;
    auto* body = new HoldingWarningBody(m_notifier, int(m_notifier->state().holdingReservations.size()));
    auto warning = showConfirmActionWithChild(
        this, body, {.actionTitle = S::current().got_it(), .notCancel = true, .title = S::current().notification()});
    co_await std::move(warning);
    if (self)
        m_warningOpen = false;
}

// Brings both buttons in line with the flags and the selection. Selection changes come here by
// subscription, but the flags are plain members, so whoever changes one has to call this
// afterwards.
void CreateNewOrderDialog::updateConfirm() {
    m_confirm->setEnabled(!m_creating && !m_waitingForOrders);
    QList<qint64> ids;
    for (const TableModel& table : m_notifier->state().tableSelect)
        ids << table.id;
    // Asks whether a create for just these tables is still unresolved, in which case the button
    // offers to check again. An empty selection is not looked up.
    const bool pending = !ids.isEmpty() && m_container.read(orderChangesProvider)->hasPendingCreate(ids);
    m_confirm->setLabel(pending ? std::optional(S::current().check_again()) : std::nullopt);
    // Closed mid-request, the order would be created but never selected.
    m_cancel->setEnabled(!m_creating);
}

// Runs one attempt from the selection to the closed dialog. After each wait that is followed by
// more work on the dialog, self is tested, because the dialog may be gone by then.
QCoro::Task<> CreateNewOrderDialog::confirm() {
    if (m_creating || m_waitingForOrders)
        co_return;
    const QPointer<CreateNewOrderDialog> self(this);
    // A copy, not a reference: the selection can change while the request runs, and the later
    // steps must use the reservation that was sent.
    const CreateNewOrderDialogState state = m_notifier->state();
    if (state.tableSelect.isEmpty()) {
        auto telling = showMessageDialog(this, S::current().notTableSelected());
        co_await std::move(telling);
        co_return;
    }
    QStringList names;
    QList<qint64> ids;
    for (const TableModel& table : state.tableSelect) {
        names << table.name.value_or(QString());
        ids << table.id;
    }
    // The reservation is edited on a copy, so the one in the state keeps its old status and
    // tables. With table A1 of id 3 and A2 of id 5 chosen, the copy gets the table text "A1, A2"
    // and the ids 3 and 5.
    std::optional<ReservationModel> prepared;
    if (state.reservationSelect) {
        prepared = *state.reservationSelect;
        prepared->status = ReservationStatusEx::type(ReservationStatus::process);
        prepared->statusName = ReservationStatusEx::title(ReservationStatus::process);
        prepared->table = names.join(QStringLiteral(", "));
        prepared->tableId = ids;
    }
    const auto changes = m_container.read(orderChangesProvider);
    // Raised before the request starts, so a second tap ends at the guard on top and Cancel is
    // already disabled during the wait.
    m_creating = true;
    updateConfirm();
    auto creating = changes->createNewOrder(ids, prepared);
    const CreateNewOrderResult result = co_await std::move(creating);
    if (!self)
        co_return;
    m_creating = false;
    updateConfirm();
    // It is not known whether the order was created, so the waiter decides: check again, say that
    // it arrived, or leave the dialog open.
    if (result.outcomeUnknown) {
        auto asking = askAboutPendingNewOrder(this, m_container, ids, names.join(QStringLiteral(", ")),
                                              result.errorCreate.value_or(QString()));
        const PendingChangeChoice choice = co_await std::move(asking);
        if (!self)
            co_return;
        // The pending create may have been settled while the question was open, so the button's
        // label is worked out again.
        updateConfirm();
        if (choice == PendingChangeChoice::checkAgain) {
            // The new attempt reads the state afresh and passes the guard, since m_creating was
            // cleared above.
            auto again = confirm();
            co_await std::move(again);
            co_return;
        }
        if (choice != PendingChangeChoice::arrived)
            co_return;
        // Created, as the waiter says: it shows among the orders once they are read again.
        m_container.refresh(ordersProvider);
        m_container.refresh(tableAvailableProvider);
        showDoneSnackBar(this, S::current().createdNewOrder());
        // No order id is known in this case, so the dialog is rejected with the holder still empty
        // and the caller gets nullopt.
        reject();
        co_return;
    }
    if (!result.orderId) {
        if (result.errorCreate.value_or(QString()).isEmpty()) {
            // The back end may have created an order without naming it: no retry until the orders are fresh.
            m_waitingForOrders = true;
            updateConfirm();
            // The listener is in place before the refresh below, so the result of that load cannot
            // be missed. Loading states are skipped; a finished load ends the wait whether it
            // brought orders or an error. The tables are then read again, since an order created
            // without an id may have taken some.
            m_ordersReload = m_container.listen(ordersProvider, [this](const AsyncValue<QList<OrderModel>>& orders) {
                if (orders.isLoading())
                    return;
                m_waitingForOrders = false;
                updateConfirm();
                m_container.refresh(tableAvailableProvider);
            });
            m_container.refresh(ordersProvider);
            auto telling = showMessageDialog(this, createWithoutOrderIdText());
            co_await std::move(telling);
            co_return;
        }
        // With an error text the buttons are already enabled again, so the waiter can change the
        // selection or retry after reading it.
        auto telling = showMessageDialog(this, *result.errorCreate);
        co_await std::move(telling);
        co_return;
    }
    showDoneSnackBar(this, S::current().createdNewOrder());
    if (state.reservationSelect) {
        // The order exists from here on, so trouble with the customer is handled apart and does
        // not stop the dialog from being accepted. The unedited reservation is passed, as its
        // customer is what matters here.
        auto following = addCustomerToOrder(*result.orderId, result.errorFindCustomer, *state.reservationSelect,
                                            result.findCustomerStatus);
        co_await std::move(following);
        if (!self)
            co_return;
    }
    *m_createdOrderId = result.orderId;
    // Comes after the id is stored, because closing the dialog lets showCreateNewOrderDialog go on
    // and read the holder.
    accept();
}

// Repeats the step of adding the customer for as long as it fails and the waiter agrees. Each try
// replaces the message and status: an error followed by notFound asks once, tries again, leaves
// the loop and shows the new message. Any other status ends without a dialog.
QCoro::Task<> CreateNewOrderDialog::addCustomerToOrder(qint64 orderId, std::optional<QString> message,
                                                       ReservationModel reservation, FindCustomerStatus status) {
    const QPointer<CreateNewOrderDialog> self(this);
    while (status == FindCustomerStatus::error) {
        auto asking =
            showConfirmAction(this,
                              S::current().error_add_customer_to_order_from_reservation() + QLatin1Char('\n') +
                                  S::current().ex_problem() + QStringLiteral(": ") + message.value_or(QString()),
                              {.actionTitle = S::current().tryAgain(), .destructive = true});
        const std::optional<bool> again = co_await std::move(asking);
        // Declining, or closing the question, gives up on the customer but keeps the order;
        // confirm then goes on to close the dialog with its id.
        if (!self || again != true)
            co_return;
        // A reservation without a customer gives nullopt, which is passed on in place of a phone
        // number.
        const auto phone =
            reservation.customer ? std::optional<QString>(reservation.customer->phoneNumber) : std::nullopt;
        auto adding = m_container.read(orderChangesProvider)->addCustomerToOrder(orderId, phone);
        const AddCustomerToOrderResult added = co_await std::move(adding);
        if (!self)
            co_return;
        message = added.error;
        status = added.status;
    }
    if (status == FindCustomerStatus::notFound) {
        auto telling = showMessageDialog(this, message.value_or(QString()));
        co_await std::move(telling);
    }
}

// Gives the id of the created order, or nullopt when the context is not attached, the waiter
// cancels, or the order was created without a known id.
QCoro::Task<std::optional<qint64>> showCreateNewOrderDialog(QWidget* context) {
    if (!isContextAttached(context))
        co_return std::nullopt;
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new CreateNewOrderDialog(navigator->container(), navigator->window()->size());
    // The holder is fetched before the dialog opens, so the result can still be read after the
    // wait without touching the dialog, which may be destroyed by then.
    const auto created = dialog->createdOrderId();
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
    co_return *created;
}
