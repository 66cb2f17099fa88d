#include "ui/pages/table_order/pending_order_change_question.h"

#include "base/async/exception_text.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/session/order_changes.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QPointer>

#include <functional>

namespace {

// Since when the change is pending; none when that cannot be read.
std::optional<DateTime> readSince(const std::function<std::optional<DateTime>()>& since) {
    try {
        return since();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("A pending order change was not read"), std::current_exception());
        return std::nullopt;
    }
}

QCoro::Task<PendingChangeChoice> ask(QWidget* context, ProviderContainer& ref, QString what,
                                     std::optional<DateTime> since, QString detail,
                                     std::function<void(bool arrived)> answer) {
    const QPointer<QWidget> guard(context);
    const S& s = S::current();
    auto asking = askPendingChange(context, ref,
                                   {.what = what,
                                    .since = since,
                                    .arrivedTitle = s.answer_carried_out(),
                                    .notArrivedTitle = s.answer_not_carried_out()},
                                   detail);
    const PendingChangeChoice choice = co_await std::move(asking);
    if (choice != PendingChangeChoice::arrived && choice != PendingChangeChoice::notArrived)
        co_return choice;
    std::optional<QString> unwritten;
    try {
        answer(choice == PendingChangeChoice::arrived);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The answer for a pending order change was not written"),
                   std::current_exception());
        unwritten = exceptionText(std::current_exception());
    }
    if (unwritten) {
        if (guard) {
            auto telling = showMessageDialog(guard, *unwritten);
            co_await std::move(telling);
        }
        co_return PendingChangeChoice::close;
    }
    if (choice == PendingChangeChoice::notArrived && guard) {
        auto telling = showMessageDialog(guard, s.answer_recorded_not_done());
        co_await std::move(telling);
    }
    co_return choice;
}

} // namespace

QCoro::Task<PendingChangeChoice> askAboutPendingOrderChange(QWidget* context, ProviderContainer& ref, OrderModel order,
                                                            QString what, QString detail) {
    const std::shared_ptr<OrderChanges> changes = ref.read(orderChangesProvider);
    const std::optional<DateTime> since = readSince([&] { return changes->pendingChangeSince(order); });
    return ask(context, ref, what + QStringLiteral(" · ") + order.getNameView(), since, std::move(detail),
               [changes, order](bool arrived) { changes->answerPendingChange(order, arrived); });
}

QCoro::Task<PendingChangeChoice> askAboutPendingNewOrder(QWidget* context, ProviderContainer& ref,
                                                         QList<qint64> tableIds, QString tableNames, QString detail) {
    const std::shared_ptr<OrderChanges> changes = ref.read(orderChangesProvider);
    const std::optional<DateTime> since = readSince([&] { return changes->pendingCreateSince(tableIds); });
    return ask(context, ref, S::current().createNewOrder() + QStringLiteral(" · ") + tableNames, since,
               std::move(detail),
               [changes, tableIds](bool created) { changes->answerPendingCreate(tableIds, created); });
}
