/*
 * Lets the user change which tables the selected order has. Loaded data arrives in showData, which
 * rebuilds the content and, at the first data, starts the choice from the order's own tables. Taps
 * go through toggle, which changes m_chosen and has showChoice redraw the summary and chips.
 * confirm sends the chosen ids, and on success stores the order's id for showUpdateOrderDialog to
 * return.
 */
#include "ui/pages/table_order/update_order/update_order_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/table_order/pending_order_change_question.h"
#include "ui/pages/table_order/update_order/order_tables_card.h"
#include "ui/pages/table_order/update_order/update_order_summary.h"
#include "ui/session/order_changes.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/table_chip.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kUpdateIdleChip = QColor(0xF5, 0xF5, 0xF5);

} // namespace

UpdateOrderDialog::UpdateOrderDialog(ProviderContainer& container, QSize window, QWidget* parent)
    : AppDialog(parent), m_container(container), m_changes(container.read(orderChangesProvider)) {
    setObjectName(QStringLiteral("updateOrderDialog"));
    setBackClosable(false);
    m_order = container.read(orderSelectionProvider)->getOrderSelect();
    const QMargins shadow = dialogShadowMargins();
    // The shadow comes on top of the 70 %: a window 1000 wide with 10 of shadow on each side gives
    // 700 + 20 = 720.
    auto* frame = addCard(int(window.width() * 0.7) + shadow.left() + shadow.right());
    // Two thirds of the window's height, but at least 320: 900 gives 600, while 400 gives 266 and
    // is raised to 320.
    setFixedHeight(std::max(320, window.height() * 2 / 3));
    const OrderTablesCard card = fillOrderTablesCard(frame, S::current().updateAndChoseTable(),
                                                     {.onTap = [this] { reject(); }, .text = S::current().cancel()},
                                                     {.onTap = [this] { startDetached(confirm()); },
                                                      .text = S::current().confirm(),
                                                      .background = CustomStyle::bgButtonMain});
    m_content = card.content;
    m_confirm = card.confirm;
    m_cancel = card.cancel;
    card.cancel->setObjectName(QStringLiteral("updateOrderCancel"));
    m_confirm->setObjectName(QStringLiteral("updateOrderConfirm"));

    m_tables = container.listen(tableAvailableUpdateOrderProvider,
                                [this](const AsyncValue<OrderTableChoices>& data) { showData(data); });
    // Draws what refresh returns at once; the listener above brings the later values, also after a
    // retry from the error view.
    showData(container.refresh(tableAvailableUpdateOrderProvider));
}

void UpdateOrderDialog::showData(const AsyncValue<OrderTableChoices>& data) {
    clearLayout(m_content);
    // The cleared widgets must not be reached again; showChoice takes a null m_chips as the sign
    // that there is nothing to draw.
    m_summary = nullptr;
    m_chips = nullptr;
    QWidget* parent = m_content->parentWidget();
    if (data.hasError()) {
        auto* error = new AppErrorSimpleWidget([this] { m_container.refresh(tableAvailableUpdateOrderProvider); },
                                               S::current().canNotLoadTables(), std::nullopt, parent);
        error->setObjectName(QStringLiteral("updateOrderError"));
        m_content->addWidget(error, 1);
        return;
    }
    if (data.isLoading()) {
        m_content->addWidget(new AppLoadingSimpleWidget(&S::loading_list, parent), 1);
        return;
    }
    m_choices = data.value();
    // Stops before m_chips is created, so showChoice never gets as far as reading m_order->name
    // without an order.
    if (!m_order) {
        auto* off = new QLabel(S::current().tableOff(), parent);
        off->setObjectName(QStringLiteral("updateOrderTableOff"));
        off->setAlignment(Qt::AlignCenter);
        m_content->addWidget(off, 1);
        return;
    }
    // Done for the first data only. A later load would otherwise add the order's tables a second
    // time or bring back one the user has dropped.
    if (!m_filled) {
        m_chosen += m_choices.orderTables;
        m_filled = true;
    }
    m_summary = showingPlainText(new QLabel(parent));
    m_summary->setObjectName(QStringLiteral("updateOrderSummary"));
    m_summary->setWordWrap(true);
    m_content->addWidget(m_summary);
    m_content->addSpacing(12);
    m_chips = new QWidget;
    new FlowLayout(8, 8, m_chips);
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_chips);
    m_content->addWidget(scroll, 1);
    showChoice();
}

void UpdateOrderDialog::showChoice() {
    if (!m_chips)
        return;
    // The summary gets both the order's tables as loaded and the present choice, so it is written
    // again at each toggle.
    m_summary->setText(updateOrderSummary(m_order->name, m_choices.orderTables, m_chosen));
    QLayout* flow = m_chips->layout();
    clearLayout(flow);
    for (const TableModel& table : m_choices.tables) {
        auto* chip = new TableChip(table.name.value_or(QString()), m_chosen.contains(table), CustomStyle::mainColor,
                                   kUpdateIdleChip, m_chips);
        connect(chip, &QPushButton::clicked, this, [this, table] { toggle(table); });
        flow->addWidget(chip);
    }
}

// A table chosen again goes to the end: from [A, B], a tap on A leaves [B] and another gives [B,
// A]. The ids are sent in that order.
void UpdateOrderDialog::toggle(const TableModel& table) {
    if (m_chosen.contains(table))
        m_chosen.removeAll(table);
    else
        m_chosen << table;
    showChoice();
}

QCoro::Task<> UpdateOrderDialog::confirm() {
    // Ignores a further confirmation while an update is still being sent.
    if (m_sending)
        co_return;
    const QPointer<UpdateOrderDialog> self(this);
    if (m_chosen.isEmpty()) {
        auto telling = showMessageDialog(this, S::current().notTableSelected());
        co_await std::move(telling);
        co_return;
    }
    QList<qint64> ids;
    for (const TableModel& table : m_chosen)
        ids << table.id;
    // Set before the request starts and undone as soon as it ends, so that the choice can be sent
    // again after a failure.
    m_sending = true;
    m_confirm->setEnabled(false);
    m_cancel->setEnabled(false);
    auto updating = m_changes->updateOrder(ids, false, m_chosen);
    const UpdateOrderResult result = co_await std::move(updating);
    // The dialog may have been destroyed during the request, so no member is touched before this
    // test.
    if (!self)
        co_return;
    m_sending = false;
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(true);
    // The question needs the order, hence the second condition. To check again calls confirm anew
    // with the tables chosen by then, which works because m_sending is already false. Any other
    // answer but arrived leaves the dialog open.
    if (result.outcomeUnknown && m_order) {
        auto asking =
            askAboutPendingOrderChange(this, m_container, *m_order, result.error.value_or(QString()), result.earlier);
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
        // The change has arrived although the result could not tell, so the id reported is that of
        // the order held here and not result.orderId.
        showDoneSnackBar(this, S::current().updateSuccess());
        *m_updatedOrderId = m_order->id;
        accept();
        co_return;
    }
    // The dialog stays open with its choice after a failure, so the user can change the tables or
    // try again.
    if (result.error) {
        auto telling = showFailure(this, *result.error, result.declined);
        co_await std::move(telling);
        co_return;
    }
    // The id is stored before accept, because closing the dialog lets showUpdateOrderDialog go on
    // and read it.
    showDoneSnackBar(this, S::current().updateSuccess());
    *m_updatedOrderId = result.orderId;
    accept();
}

QCoro::Task<std::optional<qint64>> showUpdateOrderDialog(QWidget* context) {
    if (!isContextAttached(context))
        co_return std::nullopt;
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new UpdateOrderDialog(navigator->container(), navigator->window()->size());
    // Fetched before the dialog opens, so that the id can be read after closing without going
    // through the dialog, which may be gone by then.
    const auto updated = dialog->updatedOrderId();
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
    co_return *updated;
}
