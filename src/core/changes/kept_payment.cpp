#include "core/changes/kept_payment.h"

#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "core/changes/pending_changes.h"
#include "core/storages/settings.h"

namespace {

const PendingChanges<ReportedPaymentModel>& payments() {
    static const PendingChanges<ReportedPaymentModel> store(settings::reportedPaymentKind, {}, PendingScope::server);
    return store;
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
    return payments().find(QString::number(orderId));
}

void keep(const ReportedPaymentModel& payment) {
    payments().record(QString::number(payment.orderId), payment);
}

void forget(qint64 orderId) {
    writePendingRecords(removal(orderId));
}

QList<PendingWrite> removal(qint64 orderId) {
    return payments().removal(QString::number(orderId));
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
