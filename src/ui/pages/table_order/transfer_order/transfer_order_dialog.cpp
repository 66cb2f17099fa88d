/*
 * Shows the tables and waiters an order can go to and sends the confirmed choice. The constructor
 * listens to the loaded data and to the notifier: showData rebuilds the content for an error, for
 * loading or for data, and showChoice redraws the titles, chips and waiters from the notifier's
 * state. Clicks change only the notifier, whose listener then redraws, so the widgets hold no
 * choice of their own. confirm checks the choice, asks, sends it and closes the dialog once the
 * transfer has gone through.
 */
#include "ui/pages/table_order/transfer_order/transfer_order_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/table_order/pending_order_change_question.h"
#include "ui/pages/table_order/transfer_order/transfer_order_notifier.h"
#include "ui/pages/table_order/update_order/order_tables_card.h"
#include "ui/session/order_changes.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/table_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kTransferIdleChip = QColor(0xEE, 0xEE, 0xEE);

QToolButton* helpButton(const QString& name, const QString& text, QWidget* parent) {
    auto* help = new QToolButton(parent);
    help->setObjectName(name);
    help->setAutoRaise(true);
    help->setIcon(appIcon(AppIcon::help, Qt::gray, 20));
    // The button is the context of its own connection, so the connection ends when the button is
    // deleted with the rest of the content.
    QObject::connect(help, &QToolButton::clicked, help, [help, text] {
        startDetached(
            showMessageDialog(help, text, {.textAction = S::current().close(), .title = S::current().help()}));
    });
    return help;
}

// QScrollArea::setWidget takes ownership of the content, which is why callers create it without a
// parent. With a resizable widget and no horizontal bar the content follows the width of the view
// and scrolls only downwards.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

TransferOrderDialog::TransferOrderDialog(ProviderContainer& container, QSize window, QWidget* parent)
    : AppDialog(parent), m_container(container), m_changes(container.read(orderChangesProvider)),
      m_selection(container.read(orderSelectionProvider)) {
    setObjectName(QStringLiteral("transferOrderDialog"));
    setBackClosable(true);
    // Taken once at opening: the dialog goes on with this order even if the selection changes
    // meanwhile.
    m_order = m_selection->getOrderSelect();
    // The provider is auto-disposed, so this empty listener keeps its notifier alive for as long
    // as the dialog holds the subscription. It comes before the read so that the notifier read is
    // the one being held.
    m_notifierHold = container.listen(transferOrderProvider, [](const auto&) {});
    m_notifier = container.read(transferOrderProvider);

    const QMargins shadow = dialogShadowMargins();
    // The card takes 80 % of the window and the shadow is added on top: a window 1000 wide with 10
    // of shadow on each side gives 800 + 20 = 820.
    auto* frame = addCard(int(window.width() * 0.8) + shadow.left() + shadow.right());
    // The window's height less 60, but at least 360: 700 gives 640, while 400 gives 360 and not
    // 340.
    setFixedHeight(std::max(360, window.height() - 60));
    const OrderTablesCard card = fillOrderTablesCard(frame, S::current().transferUpdateOrder(),
                                                     {.onTap = [this] { reject(); }, .text = S::current().cancel()},
                                                     {.onTap = [this] { startDetached(confirm()); },
                                                      .text = S::current().confirm(),
                                                      .background = CustomStyle::bgButtonMain});
    m_content = card.content;
    m_confirm = card.confirm;
    m_cancel = card.cancel;
    card.cancel->setObjectName(QStringLiteral("transferOrderCancel"));
    m_confirm->setObjectName(QStringLiteral("transferOrderConfirm"));

    m_subscriptions.push_back(container.listen(tableAvailableAndWaiterTransferOrderProvider,
                                               [this](const AsyncValue<OrderTableChoices>& data) { showData(data); }));
    m_subscriptions.push_back(m_notifier->listen([this](const TransferOrderState&) { showChoice(); }));
    // The value that refresh returns is drawn at once; later ones arrive through the listener
    // registered above.
    showData(container.refresh(tableAvailableAndWaiterTransferOrderProvider));
}

// Finds the order's waiter by id among the loaded waiters. The result is empty without an order,
// or when that waiter is not in the list.
std::optional<WaiterModel> TransferOrderDialog::currentWaiter() const {
    for (const WaiterModel& waiter : m_choices.waiters) {
        if (m_order && m_order->waiterId == waiter.id)
            return waiter;
    }
    return std::nullopt;
}

void TransferOrderDialog::showData(const AsyncValue<OrderTableChoices>& data) {
    clearLayout(m_content);
    // The widgets behind these pointers have just been cleared. Nulling them and dropping
    // m_hasData makes showChoice return early if the notifier changes while an error or the
    // loading view is shown.
    m_tablesTitle = m_waiterTitle = nullptr;
    m_chips = m_waiters = nullptr;
    m_hasData = false;
    QWidget* parent = m_content->parentWidget();
    // Tested before loading, and both before value(), so that value() is read only when there is
    // data.
    if (data.hasError()) {
        auto* error =
            new AppErrorSimpleWidget([this] { m_container.refresh(tableAvailableAndWaiterTransferOrderProvider); },
                                     QStringLiteral("Lỗi tải danh sách bàn và phục vụ bàn"), std::nullopt, parent);
        error->setObjectName(QStringLiteral("transferOrderError"));
        m_content->addWidget(error, 1);
        return;
    }
    if (data.isLoading()) {
        m_content->addWidget(new AppLoadingSimpleWidget(std::nullopt, parent), 1);
        return;
    }
    m_choices = data.value();
    m_hasData = true;
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);

    auto* tables = new QVBoxLayout;
    auto* tablesHead = new QHBoxLayout;
    m_tablesTitle = showingPlainText(new QLabel(parent));
    m_tablesTitle->setObjectName(QStringLiteral("transferOrderTablesTitle"));
    m_tablesTitle->setWordWrap(true);
    tablesHead->addWidget(m_tablesTitle, 1);
    tablesHead->addWidget(
        helpButton(QStringLiteral("transferOrderTablesHelp"), S::current().content_help_move_table(), parent));
    tables->addLayout(tablesHead);
    m_chips = new QWidget;
    // The layout installs itself on m_chips through its parent argument; showChoice reaches it
    // again through m_chips->layout().
    new FlowLayout(8, 8, m_chips);
    tables->addWidget(scrolling(m_chips, parent), 1);
    row->addLayout(tables, 1);

    auto* divider = new QFrame(parent);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
    row->addWidget(divider);

    auto* waiters = new QVBoxLayout;
    auto* waitersHead = new QHBoxLayout;
    m_waiterTitle = showingPlainText(new QLabel(parent));
    m_waiterTitle->setObjectName(QStringLiteral("transferOrderWaiterTitle"));
    waitersHead->addWidget(m_waiterTitle, 1);
    waitersHead->addWidget(
        helpButton(QStringLiteral("transferOrderWaiterHelp"), S::current().content_help_select_waiter(), parent));
    waiters->addLayout(waitersHead);
    auto* search = new QLineEdit(parent);
    search->setObjectName(QStringLiteral("transferOrderWaiterSearch"));
    search->setPlaceholderText(QStringLiteral("Tìm kiếm phục vụ bàn"));
    // Typing changes the notifier, which leads to showChoice. That redraws only the titles, chips
    // and waiters, so this field keeps its text and cursor.
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_notifier->changeSearch(text); });
    waiters->addWidget(search);
    m_waiters = new QWidget;
    new QVBoxLayout(m_waiters);
    waiters->addWidget(scrolling(m_waiters, parent), 1);
    row->addLayout(waiters, 1);
    m_content->addLayout(row, 1);
    showChoice();

    // After the first frame with the data: the order's own tables and waiter start chosen, once.
    const QPointer<TransferOrderDialog> self(this);
    // With the dialog as context the call is dropped if the dialog is destroyed first. m_hasData
    // is tested again because an error or loading view may have replaced the data before the timer
    // fires.
    QTimer::singleShot(0, this, [this, self] {
        if (self && m_hasData)
            fillFromOrder();
    });
}

// Must take effect only once. updateTableSelect toggles, so a second run after a reload would
// remove the order's own tables and put back the order's waiter over the user's choice.
void TransferOrderDialog::fillFromOrder() {
    if (m_notifier->state().initTableCurrent)
        return;
    for (const TableModel& table : m_choices.orderTables)
        m_notifier->updateTableSelect(table);
    m_notifier->changeWaiter(currentWaiter());
    m_notifier->updateInitTableCurrent();
}

void TransferOrderDialog::showChoice() {
    if (!m_hasData || !m_chips)
        return;
    const TransferOrderState& state = m_notifier->state();
    const QString orderName = m_order ? m_order->name : QString();
    // An order named A1 with B1 and B2 chosen reads "Bàn [A1] -> [B1, B2]"; the second pair of
    // brackets comes from tableListText.
    m_tablesTitle->setText(
        QStringLiteral("Bàn [") + orderName + QStringLiteral("] -> ") +
        (state.tableSelects.isEmpty() ? QStringLiteral("Chọn bàn cần chuyển") : tableListText(state.tableSelects)));
    m_waiterTitle->setText(QStringLiteral("Phục vụ tiếp nhận: ") +
                           (state.waiterSelect ? state.waiterSelect->name : QStringLiteral("Chưa chọn")));

    clearLayout(m_chips->layout());
    if (m_choices.tables.isEmpty()) {
        m_chips->layout()->addWidget(new QLabel(S::current().tableOff(), m_chips));
    }
    for (const TableModel& table : m_choices.tables) {
        auto* chip = new TableChip(table.name.value_or(QString()), state.tableSelects.contains(table),
                                   CustomStyle::secondColor, kTransferIdleChip, m_chips);
        // The table is captured by value, so the click does not depend on m_choices, which the
        // next load replaces.
        connect(chip, &QPushButton::clicked, this, [this, table] { m_notifier->updateTableSelect(table); });
        m_chips->layout()->addWidget(chip);
    }

    clearLayout(m_waiters->layout());
    const std::optional<WaiterModel> own = currentWaiter();
    int shown = 0;
    for (const WaiterModel& waiter : m_choices.waiters) {
        // The order's present waiter is not offered as an entry; the choice goes back to that
        // waiter when a marked entry is clicked again.
        if (own && waiter == *own)
            continue;
        // The search text is already trimmed and lower-cased by the notifier, so only the name is
        // lowered here: "an" finds "Lan".
        if (!state.searchWaiter.isEmpty() && !waiter.name.toLower().contains(state.searchWaiter))
            continue;
        auto* entry = new QRadioButton(waiter.name, m_waiters);
        entry->setObjectName(QStringLiteral("transferOrderWaiter"));
        // Radio buttons with the same parent exclude each other by default, and a checked one then
        // cannot be unchecked by a click. Without that, a click on the marked entry can undo it,
        // and the state alone keeps a single waiter marked.
        entry->setAutoExclusive(false);
        // An empty optional equals no waiter, so nothing is marked until somebody is chosen.
        const bool marked = state.waiterSelect == waiter;
        entry->setChecked(marked);
        // marked is the state at drawing time: a click on an unmarked entry chooses it, a click on
        // the marked one returns to the order's own waiter, or to none if that waiter is not in
        // the list.
        connect(entry, &QRadioButton::clicked, this, [this, waiter, marked, own] {
            m_notifier->changeWaiter(marked ? own : std::optional<WaiterModel>(waiter));
        });
        m_waiters->layout()->addWidget(entry);
        ++shown;
    }
    // Also reached when the only waiter matching the search is the order's own, who was skipped
    // above.
    if (shown == 0) {
        auto* none = new QLabel(QStringLiteral("Không có phục vụ nào"), m_waiters);
        none->setObjectName(QStringLiteral("transferOrderNoWaiter"));
        m_waiters->layout()->addWidget(none);
    }
    // Takes up the spare height so that the entries stay together at the top. The cast holds
    // because showData gives m_waiters a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_waiters->layout())->addStretch(1);
}

QCoro::Task<> TransferOrderDialog::confirm() {
    // Ignores a further confirmation while a transfer is still being sent.
    if (m_sending)
        co_return;
    // The dialog may be destroyed during a co_await. self is null from then on, and has to be
    // tested before a member is touched again.
    const QPointer<TransferOrderDialog> self(this);
    // A copy, so that the tables and waiter named in the question are exactly the ones sent, even
    // if the notifier changes while it is open.
    const TransferOrderState state = m_notifier->state();
    if (state.tableSelects.isEmpty()) {
        auto telling = showMessageDialog(this, S::current().notTableSelected());
        co_await std::move(telling);
        co_return;
    }
    if (!state.waiterSelect) {
        auto telling = showMessageDialog(this, S::current().notWaiterSelected());
        co_await std::move(telling);
        co_return;
    }
    const QString orderName = m_order ? m_order->name : QString();
    auto asking = showConfirmAction(this,
                                    QStringLiteral("Chuyển từ bàn [") + orderName + QStringLiteral("] sang ") +
                                        tableListText(state.tableSelects) + QStringLiteral("\nPhục vụ tiếp nhận: ") +
                                        state.waiterSelect->name + QLatin1Char('\n') + QString(14, QLatin1Char(' ')),
                                    {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(asking);
    // Only an explicit yes goes on; an empty answer counts as no. self is tested first because
    // m_order is a member of the dialog.
    if (!self || agreed != true || !m_order)
        co_return;
    QList<qint64> ids;
    for (const TableModel& table : state.tableSelects)
        ids << table.id;
    // From here until the result, the buttons and going back are disabled; all of them are
    // restored before any message about the result opens.
    m_sending = true;
    m_confirm->setEnabled(false);
    m_cancel->setEnabled(false);
    setBackClosable(false);
    // Local shared pointers keep both objects alive across the wait, so the selection can still be
    // changed after the dialog and its members are gone.
    const auto changes = m_changes;
    const auto selection = m_selection;
    auto transferring = changes->transferOrder(ids, *m_order, *state.waiterSelect, state.tableSelects);
    const UpdateOrderResult result = co_await std::move(transferring);
    const std::optional<QString> failure = result.error;
    // The order may now belong to another waiter: it is put aside even when the dialog has gone.
    if (!failure)
        selection->changeOrderSelect(std::nullopt);
    if (!self)
        co_return;
    m_sending = false;
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(true);
    setBackClosable(true);
    // The user is asked what became of the change. To check again runs the whole of confirm anew,
    // questions included, which works only because m_sending is already false. Any other answer
    // but arrived leaves the dialog open with its choice.
    if (result.outcomeUnknown) {
        auto asking =
            askAboutPendingOrderChange(this, m_container, *m_order, failure.value_or(QString()), result.earlier);
        const PendingChangeChoice choice = co_await std::move(asking);
        if (!self)
            co_return;
        if (choice == PendingChangeChoice::checkAgain) {
            auto again = confirm();
            co_await std::move(again);
            co_return;
        }
        if (choice != PendingChangeChoice::arrived)
            co_return;
        // The clearing above is skipped when the result carries an error, so a change found to
        // have arrived puts the order aside here.
        selection->changeOrderSelect(std::nullopt);
    } else if (failure) {
        auto telling = showMessageDialog(this, *failure);
        co_await std::move(telling);
        co_return;
    }
    // Reached by a transfer without failure and by one the user found to have arrived; the other
    // paths have returned.
    showDoneSnackBar(this, S::current().transferOrderSuccess());
    accept();
}

QCoro::Task<> showTransferOrderDialog(QWidget* context) {
    // Navigator::of is asked only for a context that is still attached; otherwise the task
    // completes without showing anything.
    if (!isContextAttached(context))
        co_return;
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new TransferOrderDialog(navigator->container(), navigator->window()->size());
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}
