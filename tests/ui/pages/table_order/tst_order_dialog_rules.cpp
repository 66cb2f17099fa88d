/*
 * Feeds fixed reservations, tables and clock times to the plain functions behind the order dialogs
 * and compares the lists, day or text they return; no dialog is opened. A slot with a matching
 * _data slot runs once per row, so a new case is usually a new row with its expected value. The
 * current time is passed in as an argument, so results do not depend on the machine's clock. The
 * tests share just the builders and the day at the top and leave nothing behind for one another.
 */
#include "support/test_registry.h"

#include "core/rules/reservation_list_filter.h"
#include "ui/pages/table_order/create_new_order/create_new_order_notifier.h"
#include "ui/pages/table_order/update_order/update_order_summary.h"

#include <QTest>

namespace {

// The defaults describe a reservation that can hold table 3 on the day of kDay, and a row changes
// just what it tests. Changing a default changes what many rows mean.
ReservationModel reservation(qint64 id, const QString& start, qint64 status = 2, QList<qint64> tables = {3},
                             const QString& day = QStringLiteral("2026-03-05")) {
    ReservationModel one;
    one.id = JsonValue(Json(id));
    one.reservationDate = day;
    one.startTime = start;
    one.status = status;
    one.tableId = std::move(tables);
    return one;
}

// These bookings start at 12:00, so the start time cannot separate them; type, status, customer or
// the order has to. The customer is optional and must be created before its fields are written.
ReservationModel booked(qint64 id, const QString& name, const QString& phone, qint64 status = 1) {
    ReservationModel one = reservation(id, QStringLiteral("12:00"), status);
    one.customer.emplace();
    one.customer->name = name;
    one.customer->phoneNumber = phone;
    return one;
}

TableModel table(qint64 id, const QString& name) {
    TableModel one;
    one.id = id;
    one.name = name;
    return one;
}

QList<qint64> idsOf(const QList<ReservationModel>& list) {
    QList<qint64> ids;
    for (const ReservationModel& one : list)
        ids << one.id.json().get<qint64>();
    return ids;
}

const QDate kDay(2026, 3, 5);

} // namespace

// The rules behind the order dialogs: which reservations hold a table, which a list shows and in what
// order, and how the update dialog words a change of tables.
class OrderDialogRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void holdingReservations_data() {
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<ReservationModel>("candidate");
        QTest::addColumn<QList<qint64>>("chosenTables");
        QTest::addColumn<bool>("reservationChosen");
        QTest::addColumn<bool>("holds");
        // The time rows turn around this 18:30 start. The limit is 30 minutes to either side,
        // counted in whole minutes, so the seconds of a started minute do not count.
        const DateTime at18 = DateTime::local(2026, 3, 5, 18, 0);
        const ReservationModel at1830 = reservation(1, QStringLiteral("18:30"));
        QTest::newRow("starts in 30 min") << at18 << at1830 << QList<qint64>{3} << false << true;
        // 59 seconds before 18:00 is 17:59:01, still 30 whole minutes ahead of the start; at
        // 17:59:00 it is 31 and the table is not held. After the start the same goes for 19:00:59
        // and 19:01:00.
        QTest::newRow("starts in 30 min 59 s") << at18.addSeconds(-59) << at1830 << QList<qint64>{3} << false << true;
        QTest::newRow("starts in 31 min") << at18.addSeconds(-60) << at1830 << QList<qint64>{3} << false << false;
        QTest::newRow("started 30 min 59 s ago")
            << DateTime::local(2026, 3, 5, 19, 0, 59) << at1830 << QList<qint64>{3} << false << true;
        QTest::newRow("started 31 min ago")
            << DateTime::local(2026, 3, 5, 19, 1) << at1830 << QList<qint64>{3} << false << false;
        QTest::newRow("pending") << at18 << reservation(1, QStringLiteral("18:30"), 1) << QList<qint64>{3} << false
                                 << false;
        QTest::newRow("other tables") << at18 << at1830 << QList<qint64>{4} << false << false;
        QTest::newRow("no table chosen") << at18 << at1830 << QList<qint64>{} << false << false;
        QTest::newRow("a reservation is chosen") << at18 << at1830 << QList<qint64>{3} << true << false;
        QTest::newRow("unreadable start")
            << at18 << reservation(1, QStringLiteral("soon")) << QList<qint64>{3} << false << false;
    }
    void holdingReservations() {
        QFETCH(DateTime, now);
        QFETCH(ReservationModel, candidate);
        QFETCH(QList<qint64>, chosenTables);
        QFETCH(bool, reservationChosen);
        QFETCH(bool, holds);
        QList<TableModel> chosen;
        for (const qint64 id : chosenTables)
            chosen << table(id, QStringLiteral("Bàn %1").arg(id));
        // The chosen reservation has id 9 and the candidate id 1, so the empty result cannot come
        // from leaving out the chosen one itself: having chosen one at all is enough.
        const auto chosenReservation =
            reservationChosen ? std::optional<ReservationModel>(reservation(9, QStringLiteral("20:00"))) : std::nullopt;
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it inside the class.
        const auto result = ::holdingReservations({candidate}, chosen, chosenReservation, now);
        QCOMPARE(result.size(), holds ? 1 : 0);
    }

    // The current shift comes first, each group by start, whatever order the back end sent.
    void workShiftOrder_data() {
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<QList<qint64>>("order");
        // Reservations 2 (00:00) and 1 (14:59) are the morning, 4 (15:00) and 3 (23:59) the
        // evening. When the clock moves from 14:59 to 15:00 the two pairs swap places, while each
        // stays sorted by start.
        QTest::newRow("14:59 morning first") << DateTime::local(2026, 3, 5, 14, 59) << QList<qint64>{2, 1, 4, 3};
        QTest::newRow("15:00 evening first") << DateTime::local(2026, 3, 5, 15, 0) << QList<qint64>{4, 3, 2, 1};
    }
    void workShiftOrder() {
        QFETCH(DateTime, now);
        QFETCH(QList<qint64>, order);
        // Given as 1, 3, 2, 4, which neither row expects, so a list passed on unsorted fails in
        // both.
        const QList<ReservationModel> day{
            reservation(1, QStringLiteral("14:59"), 1), reservation(3, QStringLiteral("23:59"), 1),
            reservation(2, QStringLiteral("00:00"), 1), reservation(4, QStringLiteral("15:00"), 1)};
        const auto view = filterReservations(day, std::nullopt, 2, QString(), kDay, now);
        QCOMPARE(idsOf(view.shown), order);
    }

    void listFilter_data() {
        QTest::addColumn<int>("typeOrder");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("withOrder");
        // open is the list after type and status, shown is what the search leaves of it, so a
        // search must not change open.
        QTest::addColumn<QList<qint64>>("open");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("at restaurant") << 2 << QString() << false << QList<qint64>{1, 2, 3, 4}
                                       << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("online only") << 1 << QString() << false << QList<qint64>{6} << QList<qint64>{6};
        // Reservation 5 has status 20 and is missing from the other rows; it comes in here because
        // the order carries its id.
        QTest::newRow("own completed reservation")
            << 2 << QString() << true << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("phone digits") << 2 << QStringLiteral("09") << false << QList<qint64>{1, 2, 3, 4}
                                      << QList<qint64>{1, 3};
        // The blanks are cut off and the rest is found in the name of reservation 1 despite the
        // capital letter. Accents count: the name of reservation 3 has the same two letters with
        // another accent and is not found.
        QTest::newRow("name in any case, blanks around")
            << 2 << QStringLiteral("  hà ") << false << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1};
        QTest::newRow("blanks only") << 2 << QStringLiteral("   ") << false << QList<qint64>{1, 2, 3, 4}
                                     << QList<qint64>{1, 2, 3, 4};
        // open still has four entries, which tells a search without a hit from a day without
        // reservations.
        QTest::newRow("no match") << 2 << QStringLiteral("xyz") << false << QList<qint64>{1, 2, 3, 4}
                                  << QList<qint64>{};
    }
    void listFilter() {
        QFETCH(int, typeOrder);
        QFETCH(QString, search);
        QFETCH(bool, withOrder);
        QFETCH(QList<qint64>, open);
        QFETCH(QList<qint64>, shown);
        ReservationModel online = booked(6, QStringLiteral("Khách online"), QStringLiteral("0911000111"));
        online.isOnline = true;
        QList<ReservationModel> day{booked(1, QStringLiteral("Trần Minh Hà"), QStringLiteral("0903123456"), 1),
                                    booked(2, QStringLiteral("Lê Văn Nam"), QStringLiteral("0812345678"), 2),
                                    booked(3, QStringLiteral("Phạm Thu"), QStringLiteral("0987654321"), 25),
                                    booked(4, QStringLiteral("Ngô Bảo"), QStringLiteral("0712000000"), 2),
                                    booked(5, QStringLiteral("Đỗ Hùng"), QStringLiteral("0355000000"), 20),
                                    online};
        std::optional<OrderModel> order;
        if (withOrder) {
            order.emplace();
            order->reservationCrmId = JsonValue(Json(5));
        }
        const auto view = filterReservations(day, order, typeOrder, search, kDay, DateTime::local(2026, 3, 5, 11, 0));
        QCOMPARE(idsOf(view.open), open);
        QCOMPARE(idsOf(view.shown), shown);
    }

    // The list belongs to the day the order was created: an order from 23:50 on 4 March, looked at
    // the next morning, still gives 4 March. Without an order, or with one that has no creation
    // time, the day of now is used.
    void listDay() {
        OrderModel order;
        order.createdAt = DateTime::local(2026, 3, 4, 23, 50);
        const DateTime now = DateTime::local(2026, 3, 5, 9, 0);
        QCOMPARE(reservationListDay(order, now), QDate(2026, 3, 4));
        QCOMPARE(reservationListDay(OrderModel{}, now), QDate(2026, 3, 5));
        QCOMPARE(reservationListDay(std::nullopt, now), QDate(2026, 3, 5));
    }

    // The wording follows the difference between the two lists. If tables were only added or only
    // dropped, just those are named; if both happened, the whole new choice is listed, including a
    // table that stayed. An empty choice adds no text, although the order's tables are gone from
    // it.
    void updateSummary_data() {
        QTest::addColumn<QList<qint64>>("orderTables");
        QTest::addColumn<QList<qint64>>("chosen");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("unchanged") << QList<qint64>{1} << QList<qint64>{1} << QString();
        QTest::newRow("a free table added")
            << QList<qint64>{1} << QList<qint64>{1, 3} << QStringLiteral(" gộp thêm bàn [Bàn 3]");
        QTest::newRow("one of two dropped")
            << QList<qint64>{1, 2} << QList<qint64>{1} << QStringLiteral(" bỏ bàn [Bàn 2]");
        QTest::newRow("one dropped, one added")
            << QList<qint64>{1, 2} << QList<qint64>{1, 3} << QStringLiteral(" được chuyển thành [Bàn 1, Bàn 3]");
        QTest::newRow("moved to a free table")
            << QList<qint64>{1, 2} << QList<qint64>{4} << QStringLiteral(" được chuyển thành [Bàn 4]");
        QTest::newRow("nothing chosen") << QList<qint64>{1, 2} << QList<qint64>{} << QString();
    }
    void updateSummary() {
        QFETCH(QList<qint64>, orderTables);
        QFETCH(QList<qint64>, chosen);
        QFETCH(QString, suffix);
        const auto tablesOf = [](const QList<qint64>& ids) {
            QList<TableModel> tables;
            for (const qint64 id : ids)
                tables << table(id, QStringLiteral("Bàn %1").arg(id));
            return tables;
        };
        // The bracketed start comes from the name passed in, not from the tables: it names two
        // tables even in rows whose order has just table 1.
        QCOMPARE(updateOrderSummary(QStringLiteral("Bàn 1,Bàn 2"), tablesOf(orderTables), tablesOf(chosen)),
                 QStringLiteral("Đơn bàn hiện tại [Bàn 1,Bàn 2]") + suffix);
    }
};

ZANTHOR_TEST(OrderDialogRulesTest)
#include "tst_order_dialog_rules.moc"
