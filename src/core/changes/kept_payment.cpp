#include "core/changes/kept_payment.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/pending_changes.h"
#include "core/storages/settings.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace {

const PendingChanges<ReportedPaymentModel>& payments() {
    static const PendingChanges<ReportedPaymentModel> store(settings::reportedPaymentKind, {}, PendingScope::server);
    return store;
}

// The payments the store refused to keep, by the server's scope and the order: the guest paid all the same, so they
// stay the orders' for this run, and each read tries to write them again.
using HeldKey = std::pair<QString, qint64>;
std::map<HeldKey, ReportedPaymentModel>& held() {
    static std::map<HeldKey, ReportedPaymentModel> payments;
    return payments;
}

HeldKey heldKey(qint64 orderId) {
    return {LocalStorage::keptScope(PendingScope::server), orderId};
}

std::optional<ReportedPaymentModel> unscopedAt(const QString& key) {
    try {
        const std::optional<QByteArray> text = LocalStorage::pendingChangeText(key);
        if (!text)
            return std::nullopt;
        return recordFromJson<ReportedPaymentModel>(parseJson(*text));
    } catch (...) {
        logFailure(lcCore, QStringLiteral("A payment kept by an earlier version was not read"),
                   std::current_exception());
        return std::nullopt;
    }
}

} // namespace

namespace kept_payment {

QString kind() {
    return payments().kind();
}

std::optional<ReportedPaymentModel> find(qint64 orderId) {
    const auto unwritten = held().find(heldKey(orderId));
    if (unwritten == held().end())
        return payments().find(QString::number(orderId));
    const ReportedPaymentModel payment = unwritten->second;
    try {
        payments().record(QString::number(orderId), payment);
        held().erase(unwritten);
    } catch (...) {
        logFailure(lcCore, QStringLiteral("The reported payment of the order is still not kept"),
                   std::current_exception());
    }
    return payment;
}

void keep(const ReportedPaymentModel& payment) {
    const HeldKey key = heldKey(payment.orderId);
    try {
        payments().record(QString::number(payment.orderId), payment);
    } catch (...) {
        held().insert_or_assign(key, payment);
        throw;
    }
    held().erase(key);
}

QList<ReportedPaymentModel> unkept() {
    const QString server = LocalStorage::keptScope(PendingScope::server);
    QList<ReportedPaymentModel> unwritten;
    for (const auto& [key, payment] : held()) {
        if (key.first == server)
            unwritten << payment;
    }
    return unwritten;
}

void forget(qint64 orderId) {
    writePendingRecords(removal(orderId));
}

QList<PendingWrite> removal(qint64 orderId) {
    // Asked for once the order is posted or gone: the payment held for the run goes with its record.
    held().erase(heldKey(orderId));
    return payments().removal(QString::number(orderId));
}

QList<PendingWrite> cancelledThroughWrite(qint64 orderId, const reported_payment_rules::DishUnits& units) {
    std::optional<ReportedPaymentModel> payment = find(orderId);
    if (!payment)
        return {};
    // A payment the store still refuses is held for the run, and the held one is what the next find writes.
    if (held().contains(heldKey(orderId)))
        throw std::runtime_error("the reported payment is not kept in the store");
    payment->cancelledThrough = reported_payment_rules::unitsText(
        reported_payment_rules::sumUnits(reported_payment_rules::unitsOfText(payment->cancelledThrough), units));
    return {payments().write(QString::number(orderId), *payment)};
}

std::optional<ReportedPaymentModel> findUnscoped(qint64 orderId) {
    return unscopedAt(settings::reportedPaymentOf(orderId));
}

void adopt(const ReportedPaymentModel& payment) {
    writePendingRecords({payments().write(QString::number(payment.orderId), payment),
                         {settings::reportedPaymentOf(payment.orderId), std::nullopt}});
}

void forgetUnscoped(qint64 orderId) {
    writePendingRecords({{settings::reportedPaymentOf(orderId), std::nullopt}});
}

} // namespace kept_payment
