/*
 * Brings reservations into line with what happened to their orders. updateReservationStatus works
 * out the wanted status and tables, loads the reservation if need be, and starts updateReservation
 * only when something differs. Loading and sending retry on exceptions, which are logged and not
 * passed on, so callers can start these tasks detached.
 */
#include "ui/session/order_changes.h"

#include "base/async/start_detached.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "models/reservation_model.h"

#include <QStringList>

namespace {

constexpr int kReservationAttempts = 3;

// The id as the reservation paths take it: a text as it is, a number written out.
QString reservationIdText(const JsonValue& id) {
    return id.json().is_string() ? QString::fromStdString(id.json().get<std::string>()) : id.toText();
}

} // namespace

QCoro::Task<> OrderChanges::updateReservationStatus(QString id, ReservationStatus status, QList<TableModel> tables,
                                                    std::optional<ReservationModel> reservation) {
    const auto flag = disposalFlag();
    // Callers that know only the id get the reservation loaded first; if that gives none, there is
    // nothing to compare or send.
    if (!reservation) {
        auto loading = loadReservationInfo(id);
        reservation = co_await std::move(loading);
        if (!reservation || flag.isDisposed())
            co_return;
    }
    const qint64 code = ReservationStatusEx::type(status);
    QList<qint64> tableIds;
    QStringList names;
    for (const TableModel& table : tables) {
        tableIds << table.id;
        names << table.name.value_or(QString());
    }
    // Holds just the status and tables to compare with. Tables named A1 and A2 give the text "A1,
    // A2"; a table without a name adds an empty entry, so A1 and a nameless one give "A1, ".
    ReservationModel wanted;
    wanted.status = code;
    wanted.tableId = tableIds;
    wanted.table = names.join(QStringLiteral(", "));
    if (reservation->equalsOtherReservation(wanted))
        co_return;
    ReservationModel next = *reservation;
    next.status = code;
    next.statusName = ReservationStatusEx::title(status);
    next.table = wanted.table;
    next.tableId = tableIds;
    startDetached(updateReservation(std::move(next)));
}

QCoro::Task<> OrderChanges::updateReservation(ReservationModel reservation) {
    const auto flag = disposalFlag();
    // An attempt starts over with a fresh read, so a retry builds on what the server holds by
    // then. The next one follows without a pause.
    for (int attempt = 0; attempt < kReservationAttempts; ++attempt) {
        if (flag.isDisposed())
            co_return;
        try {
            // A shared pointer of its own keeps the repository alive over both waits, even if the
            // owner goes meanwhile.
            const auto repository = m_reservationRepository;
            // Written over the reservation as the server holds it now, so that later edits of the
            // receptionist stay; only the status and the tables are this change's.
            auto loading = repository->getReservationById(reservationIdText(reservation.id));
            const std::optional<ReservationModel> current = co_await std::move(loading);
            if (flag.isDisposed())
                co_return;
            // Not retried: the server did answer, and there is nothing left to write over.
            if (!current) {
                qCWarning(lcUi) << "A reservation to update is no longer on the server";
                co_return;
            }
            ReservationModel next = *current;
            next.status = reservation.status;
            next.statusName = reservation.statusName;
            next.table = reservation.table;
            next.tableId = reservation.tableId;
            auto sending = repository->updateReservation(reservation.id, next);
            co_await std::move(sending);
            co_return;
        } catch (...) {
            logFailure(lcUi, QStringLiteral("A reservation was not updated"), std::current_exception());
        }
    }
}

QCoro::Task<std::optional<ReservationModel>> OrderChanges::loadReservationInfo(QString id) {
    const auto flag = disposalFlag();
    for (int attempt = 0; attempt < kReservationAttempts; ++attempt) {
        // Checked before each attempt, because the member below is used again after a wait that
        // failed.
        if (flag.isDisposed())
            co_return std::nullopt;
        try {
            auto loading = m_reservationRepository->getReservationById(id);
            // An answer without a reservation returns at once as well; only an exception leads to
            // another attempt.
            co_return co_await std::move(loading);
        } catch (...) {
            logFailure(lcUi, QStringLiteral("A reservation was not loaded"), std::current_exception());
        }
    }
    co_return std::nullopt;
}
