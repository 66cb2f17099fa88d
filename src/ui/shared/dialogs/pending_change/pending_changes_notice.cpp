#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/text/date_time_utils.h"
#include "core/changes/pending_record.h"
#include "core/storages/local_storage.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QStringList>

#include <utility>

namespace {

// The name staff read for each kind of record; a kind not listed is shown as stored.
QString kindText(const QString& kind) {
    using Text = QString (S::*)() const;
    static const std::pair<QLatin1String, Text> kinds[] = {
        {QLatin1String("kitchen_send"), &S::pending_kitchen_send},
        {QLatin1String("dish cancellation"), &S::pending_dish_cancellation},
        {QLatin1String("bill"), &S::pending_bill},
        {QLatin1String("new_order"), &S::createNewOrder},
        {QLatin1String("order_change"), &S::pending_order_change},
        {QLatin1String("online_decision"), &S::pending_online_decision},
        {QLatin1String("customer creation"), &S::createNewCustomers},
        {QLatin1String("coupon release"), &S::deleteDiscountCode},
        {QLatin1String("reported payment"), &S::pending_reported_payment},
        {QLatin1String("payment link"), &S::pending_payment_link},
        {QLatin1String("unreleased coupons"), &S::pending_unreleased_coupons},
    };
    for (const auto& [name, text] : kinds)
        if (kind == name)
            return (S::current().*text)();
    return kind;
}

QString entryLine(const PendingChangeEntry& entry) {
    const QString what = kindText(entry.kind) + QStringLiteral(" #") + entry.subject;
    const QString time =
        entry.since ? DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), entry.since) : QStringLiteral("?");
    return S::current().pending_change_line(what, time);
}

} // namespace

QString pendingChangesNotice() {
    QList<PendingChangeEntry> entries;
    QList<qint64> keptSelections;
    try {
        entries = pendingChangesHere();
        keptSelections = LocalStorage::keptSelectionOrders();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending changes were not listed"), std::current_exception());
        return {};
    }
    if (entries.isEmpty() && keptSelections.isEmpty())
        return {};
    QStringList lines;
    for (const PendingChangeEntry& entry : entries)
        lines << entryLine(entry);
    // The dishes those changes still need stay on the device with them.
    for (const qint64 orderId : keptSelections)
        lines << S::current().pending_kept_selection(QString::number(orderId));
    return S::current().pending_changes_kept(lines.join(QLatin1Char('\n')));
}

QString withPendingChangesNotice(const QString& message) {
    const QString notice = pendingChangesNotice();
    return notice.isEmpty() ? message : message + QStringLiteral("\n\n") + notice;
}

QCoro::Task<bool> confirmLeavingPendingChanges(QWidget* context, QString title) {
    const QString notice = pendingChangesNotice();
    if (notice.isEmpty())
        co_return true;
    auto asking = showConfirmAction(context, notice, {.destructive = true, .title = title});
    const std::optional<bool> agreed = co_await std::move(asking);
    co_return agreed.value_or(false);
}
