/*
 * Builds the question about an order change whose outcome is still open, shows it and returns the
 * choice the caller goes on with. Both ask functions take the same path: read the record from
 * OrderChanges, build the question, await askPendingChange with a callback that writes the answer,
 * then hand the choice to tellAnswered. They differ in the key, which is an order in one and a
 * list of table ids in the other. A record that cannot be read still leads to a question, only
 * without its start time.
 */
#include "ui/pages/table_order/pending_order_change_question.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/changes/order_change_rules.h"
#include "ui/session/order_changes.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"

#include <QPointer>

#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// The change on record; none when it cannot be read.
std::optional<PendingOrderChange> readRecord(const std::function<std::optional<PendingOrderChange>()>& read) {
    // Whatever is thrown is logged and ends as nullopt, the same result as a read that finds no
    // record, so a failed read does not keep the waiter from answering.
    try {
        return read();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("A pending order change was not read"), std::current_exception());
        return std::nullopt;
    }
}

PendingChangeQuestion question(QString what, const std::optional<PendingOrderChange>& change, ChangeFinding finding) {
    const S& s = S::current();
    return {.what = std::move(what),
            .since = change ? std::optional(change->sentAt) : std::nullopt,
            .arrivedTitle = s.answer_carried_out(),
            .notArrivedTitle = s.answer_not_carried_out(),
            .finding = std::move(finding)};
}

// Tells what the answer left to do: a change not carried out can be sent again; the pressed change, when the answer
// was about an earlier one, was not sent at all.
QCoro::Task<PendingChangeChoice> tellAnswered(QPointer<QWidget> guard, PendingChangeChoice choice, QString what,
                                              bool earlier) {
    // Other choices than these two go back unchanged and without a message. The guard is checked
    // as well because the widget may have been destroyed while the question was open.
    const bool answered = choice == PendingChangeChoice::arrived || choice == PendingChangeChoice::notArrived;
    if (!answered || !guard)
        co_return choice;
    const S& s = S::current();
    // With a move on record and a cancellation pressed, the answer "arrived" settles the move. The
    // message names the move and the result is close, so the caller does not take the cancellation
    // as done.
    if (earlier) {
        auto telling = showMessageDialog(guard, s.earlier_change_answered(what));
        co_await std::move(telling);
        co_return PendingChangeChoice::close;
    }
    if (choice == PendingChangeChoice::notArrived) {
        auto telling = showMessageDialog(guard, s.answer_recorded_not_done());
        co_await std::move(telling);
    }
    co_return choice;
}

} // namespace

PendingChangeQuestion orderChangeQuestion(const OrderModel& order, const std::optional<PendingOrderChange>& change,
                                          const QList<TableModel>& tables) {
    return question(pendingChangeName(orderChangeName(change, tables), order.getNameView()), change,
                    orderChangeFinding(order.id));
}

// No order exists yet, so the table names stand where the order's name would be, and the finding
// is looked up by table ids.
PendingChangeQuestion newOrderQuestion(const QList<qint64>& tableIds, const QString& tableNames,
                                       const std::optional<PendingOrderChange>& change) {
    return question(pendingChangeName(S::current().createNewOrder(), tableNames), change, newOrderFinding(tableIds));
}

// The order and the detail are taken by value so that they live in the coroutine across its waits.
// The widget may die meanwhile, but `ref` is a plain reference and must outlive the task.
QCoro::Task<PendingChangeChoice> askAboutPendingOrderChange(QWidget* context, ProviderContainer& ref, OrderModel order,
                                                            QString detail, bool earlier) {
    const QPointer<QWidget> guard(context);
    const std::shared_ptr<OrderChanges> changes = ref.read(orderChangesProvider);
    const std::optional<PendingOrderChange> change = readRecord([&] { return changes->pendingChangeOf(order); });
    const PendingChangeQuestion asked =
        orderChangeQuestion(order, change, ref.read(orderSelectionProvider)->state().tables);
    // Kept for the message after the answer, so that it names the change in the same words as the
    // question did.
    const QString what = asked.what;
    // The callback runs while this coroutine waits. It holds its own copies of the shared pointer
    // and the order.
    auto asking =
        askPendingChange(context, ref, asked, std::move(detail), [changes, order](bool arrived, ConfirmAnswer confirm) {
            return changes->answerPendingChange(order, arrived, std::move(confirm));
        });
    const PendingChangeChoice choice = co_await std::move(asking);
    auto telling = tellAnswered(guard, choice, what, earlier);
    co_return co_await std::move(telling);
}

QCoro::Task<PendingChangeChoice> askAboutPendingNewOrder(QWidget* context, ProviderContainer& ref,
                                                         QList<qint64> tableIds, QString tableNames, QString detail) {
    const QPointer<QWidget> guard(context);
    const std::shared_ptr<OrderChanges> changes = ref.read(orderChangesProvider);
    const std::optional<PendingOrderChange> change = readRecord([&] { return changes->pendingCreateOf(tableIds); });
    const PendingChangeQuestion asked = newOrderQuestion(tableIds, tableNames, change);
    const QString what = asked.what;
    auto asking = askPendingChange(context, ref, asked, std::move(detail),
                                   [changes, tableIds](bool created, ConfirmAnswer confirm) {
                                       return changes->answerPendingCreate(tableIds, created, std::move(confirm));
                                   });
    const PendingChangeChoice choice = co_await std::move(asking);
    // `earlier` is fixed to false: the record was looked up by the very tables of the new order,
    // so the answer counts as the result of that order.
    auto telling = tellAnswered(guard, choice, what, false);
    co_return co_await std::move(telling);
}
