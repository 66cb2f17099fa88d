/*
 * Checks how order lists, order history, tables, waiters, printers and the replies to creating or
 * processing an order are read from JSON, and which values survive being written back. One sample
 * reply feeds both the reading test and the write-back test, so a change to it affects both. A
 * table of small inputs then separates required keys from optional ones and shows where a wrong
 * type makes reading fail. The remaining tests cover values computed from stored fields, such as
 * table ids held in a text or an order code held in JSON inside a text.
 */
#include "models/ip_order_model.h"
#include "models/order_history.h"
#include "models/responses/create_order_response.h"
#include "models/responses/orders_response.h"
#include "models/responses/process_order_response.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

const char* const kOrderListReply = R"({
  "status": 200,
  "data": {
    "not_use": [{"id": 1, "name": "Bàn 1", "capacity": 4, "status": 0, "restaurant_id": 9}],
    "using": [{"id": 2, "name": "Bàn 2"}, {"id": 3}],
    "user_using": [
      {"id": 77, "name": "Bàn 2, Bàn 3", "misc": "{\u0022order_code\u0022: \u0022A1\u0022}", "is_restore": 0, "waiter_id": 5,
       "qr_o2_o": ["https:\/\/order.example.vn/q/77"], "order_code": "A1", "reservation_crm_id": "R-12",
       "created_at": "2026-03-03T14:09:05.000Z", "table_id": "2,3"}
    ],
    "waiters": [{"id": 5, "name": "an", "full_name": "Nguyễn An", "user_name": "an01", "password": "s3cret"}],
    "ip_order": [{"ip": "192.168.1.50", "port": 9100, "type": 1, "name": "Bếp"}]
  }
})";

// Returns the keys in the order the object iterates them. Callers compare with an ordered list, so
// moving a key in the written output fails a test just as dropping one does.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// The fixed name "Bàn 5" is what the name and title tests expect to find in their results. Fields
// not set here keep the defaults of OrderModel.
OrderModel orderWith(const QString& misc, const QString& tableId = {}, qint64 isRestore = 0) {
    OrderModel order;
    order.name = QStringLiteral("Bàn 5");
    order.misc = misc;
    order.tableId = tableId;
    order.isRestore = isRestore;
    return order;
}

} // namespace

class OrderRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orderListReplyReads() {
        const auto reply = recordFromJson<OrdersResponse>(Json::parse(kOrderListReply));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data.notUse.size(), 1);
        // The table fields are optional values, so the comparison wraps the 9. A missing name, as
        // in the second table in use, stays without a value instead of becoming empty text.
        QCOMPARE(reply.data.notUse[0].restaurantId, std::optional<qint64>(9));
        QCOMPARE(reply.data.using_.size(), 2);
        QVERIFY(!reply.data.using_[1].name.has_value());
        const OrderModel& order = reply.data.userUsing[0];
        QCOMPARE(order.qrO2O, QList<QString>{"https://order.example.vn/q/77"});
        // The reservation id is kept as a raw JSON value, so it is compared as JSON and not as
        // text.
        QCOMPARE(order.reservationCrmId, JsonValue(Json("R-12")));
        // The reply writes .000Z and the expected text has no fraction; both must give the same
        // moment.
        QCOMPARE(order.createdAt, DateTime::tryParse(u"2026-03-03T14:09:05Z"));
        // The ids are computed from the text "2,3" on request.
        QCOMPARE(order.getTableIds(), (QList<qint64>{2, 3}));
        // This code comes from parsing the misc text a second time, not from the separate
        // order_code key beside it.
        QCOMPARE(order.getOrderMisc(), std::optional<QString>("A1"));
        QCOMPARE(reply.data.waiters->at(0).password, QStringLiteral("s3cret"));

        // The printer list stays unparsed inside the reply and becomes records only through this
        // second step, so reading the reply does not give typed printers by itself.
        const Json ipOrder = reply.data.ipOrder.json();
        const auto printers = recordListFromJson<IpOrderModel>(ipOrder);
        QCOMPARE(printers, (QList<IpOrderModel>{{"192.168.1.50", 9100, 1, "Bếp"}}));
    }

    void orderListReplyWritesBackWithoutServerOnlyValues() {
        const auto reply = recordFromJson<OrdersResponse>(Json::parse(kOrderListReply));
        const Json written = recordToJson(reply);
        // The QR links, order_code and reservation_crm_id were read but are not written. The list
        // also fixes the order of the seven keys that remain.
        QCOMPARE(keysOf(written["data"]["user_using"][0]),
                 QStringList({"id", "name", "misc", "is_restore", "waiter_id", "created_at", "table_id"}));
        QVERIFY(!written["data"]["waiters"][0].contains("password"));

        // The expected value is a copy of the reply with just the unwritten values reset: three on
        // the order and the waiter's password. Everything else must survive writing and reading. A
        // new field that is read but not written has to be reset here as well.
        auto expected = reply;
        OrderModel& order = expected.data.userUsing[0];
        order.qrO2O.clear();
        order.orderCode.clear();
        order.reservationCrmId = JsonValue();
        expected.data.waiters.value()[0].password.clear();
        QCOMPARE(recordFromJson<OrdersResponse>(written), expected);
    }

    // The last column is true when reading must fail. Each input tries one rule, with the other
    // required keys present where the record has them.
    void reads_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("order empty") << "order"
                                     << "{}" << false;
        QTest::newRow("order id as text") << "order"
                                          << R"({"id": "7"})" << true;
        // Integers are strict: 1.0 is refused although it equals 1. The same holds for times_order
        // 2.0 in the last row.
        QTest::newRow("order is_restore 1.0") << "order"
                                              << R"({"is_restore": 1.0})" << true;
        QTest::newRow("order qr link not a text") << "order"
                                                  << R"({"qr_o2_o": ["a", 1]})" << true;
        QTest::newRow("order bad date") << "order"
                                        << R"({"created_at": "03/03/2026"})" << true;
        // The reservation may be any JSON, here an object, so a change of its shape on the server
        // does not break reading the order.
        QTest::newRow("order reservation of any kind") << "order"
                                                       << R"({"reservation_crm_id": {"id": 3}})" << false;
        // A round must have created_at, but may leave out its lines, as the next row shows.
        QTest::newRow("round without created_at") << "round"
                                                  << R"({"id": 1, "line_items": []})" << true;
        QTest::newRow("round without lines") << "round"
                                             << R"({"created_at": "2026-01-01 10:00:00"})" << false;
        // The time is valid here, so the failure comes from the line: cancel must be a boolean and
        // 1 is not converted. An error in a nested line fails the whole round.
        QTest::newRow("round with bad line")
            << "round"
            << R"({"created_at": "2026-01-01", "line_items": [{"cancel": 1}]})" << true;
        QTest::newRow("line empty") << "line"
                                    << "{}" << false;
        QTest::newRow("line quantity text") << "line"
                                            << R"({"quantity": "2"})" << true;
        // The line breaks inside these raw strings are plain whitespace to the JSON parser. The
        // three lists are present, which leaves the missing status as the cause.
        QTest::newRow("reply without status") << "orders"
                                              << R"({"data": {"not_use": [], "using": [],
                                                                           "user_using": []}})"
                                              << true;
        QTest::newRow("reply without using") << "orders"
                                             << R"({"status": 200, "data": {"not_use": [], "user_using": []}})" << true;
        // A table needs its id, while an order or a line can be read from an empty object.
        QTest::newRow("reply table without id") << "orders"
                                                << R"({"status": 200, "data": {"not_use": [{}],
                                                                   "using": [], "user_using": []}})"
                                                << true;
        // The waiters key itself may be left out, but a waiter that is listed needs a name.
        QTest::newRow("reply waiter without name") << "orders"
                                                   << R"({"status": 200, "data": {"not_use": [],
                                                                   "using": [], "user_using": [],
                                                                   "waiters": [{"id": 1}]}})"
                                                   << true;
        QTest::newRow("reply order list element not an object")
            << "orders"
            << R"({"status": 200, "data": {"not_use": [], "using": [], "user_using": [1]}})" << true;
        // The name is the one printer key that may be missing; the rows below show that type and
        // ip may not, and that the port must be a number.
        QTest::newRow("printer without name") << "printer"
                                              << R"({"ip": "10.0.0.2", "port": 9100, "type": 1})" << false;
        QTest::newRow("printer port as text") << "printer"
                                              << R"({"ip": "10.0.0.2", "port": "9100", "type": 1})" << true;
        QTest::newRow("printer without type") << "printer"
                                              << R"({"ip": "10.0.0.2", "port": 9100})" << true;
        QTest::newRow("printer without ip") << "printer"
                                            << R"({"port": 9100, "type": 1})" << true;
        QTest::newRow("create status as text") << "create"
                                               << R"({"status": "200"})" << true;
        // The message is accepted as a list too, unlike the status, which has to be an integer.
        QTest::newRow("create message of any kind") << "create"
                                                    << R"({"status": 200, "message": ["ok"]})" << false;
        QTest::newRow("process without status") << "process"
                                                << R"({"times_order": 2})" << true;
        QTest::newRow("process round 2.0") << "process"
                                           << R"({"status": 200, "times_order": 2.0})" << true;
    }
    void reads() {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(bool, fails);
        // Maps the names used in the rows to one reader function per record type. QHash::value
        // gives a null pointer for an unknown name and the call follows at once, so a new type
        // name needs its entry here first.
        const QHash<QString, bool (*)(const QString&)> readers{{"order", readFails<OrderModel>},
                                                               {"round", readFails<OrderHistory>},
                                                               {"line", readFails<ProductHistory>},
                                                               {"orders", readFails<OrdersResponse>},
                                                               {"printer", readFails<IpOrderModel>},
                                                               {"create", readFails<CreateOrderResponse>},
                                                               {"process", readFails<ProcessOrderResponse>}};
        QCOMPARE(readers.value(type)(input), fails);
    }

    // Covers what the records hold when keys are missing. Callers can tell a missing id by -1, and
    // a missing optional by its having no value.
    void emptyObjectsGiveDefaults() {
        const auto order = recordFromJson<OrderModel>(Json::object());
        QCOMPARE(order, OrderModel{});
        QCOMPARE(order.id, -1);
        QVERIFY(order.getTableIds().isEmpty());
        QVERIFY(!order.getOrderMisc().has_value());

        const auto line = recordFromJson<ProductHistory>(Json::object());
        QCOMPARE(line.timesOrder, -1);
        QCOMPARE(line.itemId, -1);
        QVERIFY(!line.timeByOrderHistory.has_value());

        // The default for times_order differs by type: 0 for a round but -1 for a line, as checked
        // just above. The round needs its date even here, because an empty object would not read.
        const auto round = recordFromJson<OrderHistory>(Json::parse(R"({"created_at": "2026-01-01"})"));
        QCOMPARE(round.timesOrder, 0);
        QVERIFY(round.products.isEmpty());
        // Fields left at their defaults are written too, so the output has the full set of keys
        // whatever the input held.
        QCOMPARE(keysOf(recordToJson(round)), QStringList({"id", "created_at", "times_order", "notes", "line_items"}));

        const auto data =
            recordFromJson<OrdersResponseData>(Json::parse(R"({"not_use": [], "using": [], "user_using": []})"));
        QVERIFY(!data.waiters.has_value());
        QVERIFY(recordToJson(data)["waiters"].is_null());
    }

    void roundTripsKeepTheRounds() {
        const auto round = recordFromJson<OrderHistory>(Json::parse(R"({"id": 4, "created_at": "2026-01-02T08:30:00",
            "times_order": 2, "notes": "Gấp", "line_items": [{"id": 1, "order_time_id": 4, "times_order": 2,
            "item_id": 10, "name": "Phở", "quantity": 2, "status": 3, "cancel": false,
            "language": {"en": {"name": "Pho"}}, "time_by_order_history": "2026-01-02T08:30:00.123456Z"}]})"));
        // microsecond() gives only the part below the millisecond: .123456 splits into 123
        // milliseconds and 456 microseconds. The comparison after it would fail if writing cut the
        // time to milliseconds.
        QCOMPARE(round.products[0].timeByOrderHistory->microsecond(), 456);
        QCOMPARE(recordFromJson<OrderHistory>(recordToJson(round)), round);
    }

    // Only exactly 1 adds the suffix. 2 and -1 leave the name alone, so the field is not treated
    // as a plain zero or non-zero flag.
    void nameView_data() {
        QTest::addColumn<qint64>("isRestore");
        QTest::addColumn<QString>("name");
        QTest::newRow("restored") << qint64(1) << "Bàn 5 (RESTORE)";
        QTest::newRow("not restored") << qint64(0) << "Bàn 5";
        QTest::newRow("two") << qint64(2) << "Bàn 5";
        QTest::newRow("minus one") << qint64(-1) << "Bàn 5";
    }
    void nameView() {
        QFETCH(qint64, isRestore);
        QFETCH(QString, name);
        QCOMPARE(orderWith({}, {}, isRestore).getNameView(), name);
    }

    // A null QString in the code column stands for no code at all, and the title then drops the
    // "A1 | " part. Text that is a list, empty or not JSON must lead to that same result without
    // an exception.
    void orderCode_data() {
        QTest::addColumn<QString>("misc");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("code") << R"({"order_code": "A1", "x": 1})"
                              << "A1"
                              << "A1 | Table Bàn 5";
        QTest::newRow("list") << R"(["A1"])" << QString() << "Table Bàn 5";
        QTest::newRow("empty") << "" << QString() << "Table Bàn 5";
        QTest::newRow("not JSON") << "{order_code: A1" << QString() << "Table Bàn 5";
        // A numeric code is ignored rather than turned into "12"; only a text counts.
        QTest::newRow("number code") << R"({"order_code": 12})" << QString() << "Table Bàn 5";
        QTest::newRow("null code") << R"({"order_code": null})" << QString() << "Table Bàn 5";
    }
    void orderCode() {
        QFETCH(QString, misc);
        QFETCH(QString, code);
        QFETCH(QString, title);
        const OrderModel order = orderWith(misc);
        // isNull() is true for QString() but not for an empty text, so a row could still expect a
        // code that is present and empty.
        QCOMPARE(order.getOrderMisc(), code.isNull() ? std::nullopt : std::optional<QString>(code));
        QCOMPARE(order.getOrderNameMisc(), title);
    }

    // Pieces are split at commas, trimmed and kept only if the whole piece is an integer. " 3 ,
    // ,x, 4 " therefore gives 3 and 4, in their original order.
    void tableIds_data() {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("two") << "1,2" << QList<qint64>{1, 2};
        QTest::newRow("spaces, empty piece and letter") << " 3 , ,x, 4 " << QList<qint64>{3, 4};
        QTest::newRow("spaces only") << "   " << QList<qint64>{};
        // 1.5 is dropped, not cut to 1, and 5a in the next row does not become 5. Bad pieces
        // disappear without affecting the valid ones beside them.
        QTest::newRow("fraction dropped") << "1.5,2" << QList<qint64>{2};
        QTest::newRow("partly a number dropped") << "5a,6" << QList<qint64>{6};
    }
    void tableIds() {
        QFETCH(QString, tableId);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(orderWith({}, tableId).getTableIds(), ids);
    }

    // The translated name wins over the plain one, and an empty language map falls back to the
    // plain name.
    void historyLineName() {
        ProductHistory line;
        line.name = QStringLiteral("Phở");
        line.language = JsonMap(Json::parse(R"({"vi": {"name": "Phở bò"}})"));
        QCOMPARE(line.getNameView(), QStringLiteral("Phở bò"));
        line.language = JsonMap();
        QCOMPARE(line.getNameView(), QStringLiteral("Phở"));
    }

    // The name is replaced by a default while reading, so the record never carries an empty name
    // for a missing key.
    void printerWithoutName() {
        const auto printer =
            recordFromJson<IpOrderModel>(Json::parse(R"({"ip": "192.168.1.9", "port": 9100, "type": 2})"));
        QCOMPARE(printer.name, QStringLiteral("Máy in"));
    }

    // Optional fields without a value are written as null instead of being left out, so the output
    // has all five keys even when only the id was given.
    void tableWritesAllKeys() {
        const auto table = recordFromJson<TableModel>(Json::parse(R"({"id": 4})"));
        QCOMPARE(QString::fromStdString(recordToJson(table).dump()),
                 QStringLiteral(R"({"id":4,"name":null,"capacity":null,"status":null,"restaurant_id":null})"));
    }

    // The password takes part in reading and in equality, but not in the readable text or the
    // written JSON. A missing full name becomes "No name", whereas a missing user name stays
    // empty.
    void waiterPasswordStaysInMemory() {
        const auto waiter = recordFromJson<WaiterModel>(Json::parse(R"({"id": 1, "name": "an", "password": "pw"})"));
        QCOMPARE(waiter.fullName, QStringLiteral("No name"));
        QCOMPARE(waiter.username, QString());
        QCOMPARE(waiter.password, QStringLiteral("pw"));
        QCOMPARE(recordToString(waiter), QStringLiteral("WaiterModel(id: 1, name: an, fullName: No name, username: )"));

        // The two waiters differ in the password alone: they compare as unequal, yet their texts
        // are identical. Equal text is thus no proof of equal records.
        WaiterModel other = waiter;
        other.password = QStringLiteral("another");
        QVERIFY(!(other == waiter));
        QCOMPARE(recordToString(other), recordToString(waiter));
        QCOMPARE(keysOf(recordToJson(waiter)), QStringList({"id", "name", "full_name", "user_name"}));
    }
};

ZANTHOR_TEST(OrderRecordsTest)
#include "tst_order_records.moc"
