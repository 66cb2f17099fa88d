/*
 * Pins down how online-order, request, guest, chat and notification records read from JSON, write
 * back to JSON and derive values such as states and display names. The JSON rows name a record
 * type in their first column, and that name picks the matching entry in a table of read-and-write
 * functions. Other tests set fields directly and check one derived result at a time. Expected
 * values are exact, so a changed default, key order or time format shows up here. The English
 * titles depend on a locale loaded inside their own test.
 */
#include "base/l10n/l10n.h"
#include "models/chat_message_model.h"
#include "models/notification_model.h"
#include "models/o2o_order_model.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// Built on the first call and kept for the rest of the run, so returning a reference is fine. The
// keys must match the first column of the rows in readAndWrite_data.
const RecordTable& onlineOrderRecords() {
    static const RecordTable table{
        {"O2OOrderModel", readWrite<O2OOrderModel>()},
        {"RequestOrderModel", readWrite<RequestOrderModel>()},
        {"RequestOrderItemModel", readWrite<RequestOrderItemModel>()},
        {"ChatMessageModel", readWrite<ChatMessageModel>()},
        {"O2oCustomerInfoModel", readWrite<O2oCustomerInfoModel>()},
    };
    return table;
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data, which supplies its rows.
class OnlineOrderRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAndWrite_data() {
        addReadAndWriteColumns();

        // Keys missing from the input are still written: ids become -1, texts empty and lists
        // empty.
        QTest::newRow("online order with only its id")
            << "O2OOrderModel"
            << R"({"order_id": 7})"
            << R"({"order_id":7,"qr_order_o2o":[],"restaurant_id":-1,"table_name":"","items":[],)"
               R"("order_code":"","user_id":-1})";
        // Writing is narrower than reading. The dish loses its id, quantity and note and keeps two
        // keys, while the request gains defaults such as order_times 1. The UTC time comes back
        // with milliseconds, 10:00:00Z as 10:00:00.000Z.
        QTest::newRow("online order with a request")
            << "O2OOrderModel"
            << R"({"order_id": 7, "qr_order_o2o": ["https://qr/1"], "items": [{"id": "r1", "status": 1,)"
               R"( "time_order": "2024-06-01T10:00:00Z", "list_item": [{"id": 3, "code_product": "PHO",)"
               R"( "quantity": 2, "note": "ít hành"}]}], "user_id": 4})"
            << R"({"order_id":7,"qr_order_o2o":["https://qr/1"],"restaurant_id":-1,"table_name":"",)"
               R"("items":[{"id":"r1","status":1,"list_item":[{"code_product":"PHO","note_restaurant":""}],)"
               R"("time_order":"2024-06-01T10:00:00.000Z","sender":"","notes":"","order_times":1}],)"
               R"("order_code":"","user_id":4})";
        // One link of the wrong type spoils the whole order; it is neither skipped nor turned into
        // text.
        QTest::newRow("online order, link a number") << "O2OOrderModel"
                                                     << R"({"qr_order_o2o": [1]})"
                                                     << "";
        QTest::newRow("online order, request a text") << "O2OOrderModel"
                                                      << R"({"items": ["r"]})"
                                                      << "";
        // A request needs no key at all. Its missing time stays null, while order_times starts at
        // 1 rather than 0 or -1.
        QTest::newRow("request from nothing")
            << "RequestOrderModel"
            << "{}"
            << R"({"id":-1,"status":0,"list_item":[],"time_order":null,"sender":"","notes":"","order_times":1})";
        // A missing time is allowed, but a text that is present and cannot be parsed is an error,
        // not null.
        QTest::newRow("request, time not a date") << "RequestOrderModel"
                                                  << R"({"time_order": "hôm nay"})"
                                                  << "";
        QTest::newRow("request, status a text") << "RequestOrderModel"
                                                << R"({"status": "1"})"
                                                << "";
        // Seven keys go in and two come out, so a dish that is written and read again has lost its
        // id, quantity, names and image.
        QTest::newRow("requested dish writes two keys")
            << "RequestOrderItemModel"
            << R"({"id": 3, "code_product": "PHO", "quantity": 2, "note": "ít hành", "image": "i", "name": "Phở",)"
               R"( "note_restaurant": "hết hành"})"
            << R"({"code_product":"PHO","note_restaurant":"hết hành"})";
        // 2.0 is a real number in JSON and does not count as an integer, even though its value is
        // whole.
        QTest::newRow("requested dish, quantity real") << "RequestOrderItemModel"
                                                       << R"({"quantity": 2.0})"
                                                       << "";
        // A time without a zone stays without one: the space becomes T and .000 is added, but no Z
        // appears, unlike the request time above.
        QTest::newRow("chat message")
            << "ChatMessageModel"
            << R"({"id": "m1", "order_id": 7, "sender": "user", "message": "Cho thêm đá",)"
               R"( "created_at": "2024-06-01 10:00:00"})"
            << R"({"id":"m1","restaurant_id":-1,"order_id":7,"device_id":-1,"sender":"user","user_name":"",)"
               R"("message":"Cho thêm đá","table":"","created_at":"2024-06-01T10:00:00.000"})";
        // created_at is required here, whereas a request may leave out time_order.
        QTest::newRow("chat message without time") << "ChatMessageModel"
                                                   << R"({"id": "m1"})"
                                                   << "";
        QTest::newRow("chat message, bad time") << "ChatMessageModel"
                                                << R"({"created_at": "10:00"})"
                                                << "";
        // An explicit null for the name reads as empty text and is written back as such.
        QTest::newRow("guest contact") << "O2oCustomerInfoModel"
                                       << R"({"name": null, "phone": "0901"})"
                                       << R"({"name":"","phone":"0901"})";
    }
    void readAndWrite() { checkReadAndWrite(onlineOrderRecords(), isAnyReadError); }

    // The first element is valid and the second has no time, yet the call throws instead of
    // returning a list of one. The last check shows that a date without a time of day is enough
    // for created_at.
    void chatListFailsAsAWhole() {
        const Json reply = Json::parse(R"([{"created_at": "2024-06-01T10:00:00Z"}, {"message": "no time"}])");
        QVERIFY_THROWS_EXCEPTION(RecordError, recordListFromJson<ChatMessageModel>(reply));
        QCOMPARE(recordListFromJson<ChatMessageModel>(Json::parse(R"([{"created_at": "2024-06-01"}])")).size(), 1);
    }

    // Enum values travel through int columns, so requestStates casts its results the same way
    // before comparing.
    void requestStates_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("decided");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("processed");
        QTest::addColumn<bool>("canceled");
        QTest::newRow("waiting") << qint64(0) << int(RequestStatus::waiting) << int(RequestProcessingStatus::waiting)
                                 << false << false;
        QTest::newRow("accepted") << qint64(1) << int(RequestStatus::accepted) << int(RequestProcessingStatus::accept)
                                  << true << false;
        QTest::newRow("cancelled") << qint64(2) << int(RequestStatus::cancelled) << int(RequestProcessingStatus::cancel)
                                   << true << true;
        // A code outside 0 to 2 falls back to waiting in both enums and counts as neither
        // processed nor canceled.
        QTest::newRow("unknown code waits")
            << qint64(7) << int(RequestStatus::waiting) << int(RequestProcessingStatus::waiting) << false << false;
    }
    void requestStates() {
        QFETCH(qint64, status);
        QFETCH(int, decided);
        QFETCH(int, state);
        QFETCH(bool, processed);
        QFETCH(bool, canceled);
        // Only the status is set, so the four results must follow from it alone.
        RequestOrderModel request;
        request.status = status;
        QCOMPARE(int(request.requestStatus()), decided);
        QCOMPARE(int(request.processingStatus()), state);
        QCOMPARE(request.isProcessed(), processed);
        QCOMPARE(request.isCanceled(), canceled);
    }

    // The expected label for guests is taken from the current language rather than spelled out, so
    // these rows hold under any locale, provided it does not change between building the rows and
    // running them.
    void senders_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << S::current().customers();
        QTest::newRow("spaces") << "   " << S::current().customers();
        // Trimming comes before the comparison: "  user " becomes "user" and gives the guest
        // label. The comparison respects case, so "User" in the next row is shown as a name.
        QTest::newRow("user with spaces") << "  user " << S::current().customers();
        QTest::newRow("User capitalised") << "User"
                                          << "User";
        QTest::newRow("a name, trimmed") << " Bàn 3 "
                                         << "Bàn 3";
    }
    void senders() {
        QFETCH(QString, sender);
        QFETCH(QString, shown);
        RequestOrderModel request;
        request.sender = sender;
        QCOMPARE(request.userSender(), shown);
    }

    void statusTitlesAndColors() {
        // The titles below are English, so the locale has to be loaded before the first
        // comparison. Nothing in this test puts the former locale back.
        S::load(Locale(QStringLiteral("en")));
        QCOMPARE(RequestProcessingStatusEx::title(RequestProcessingStatus::all), QStringLiteral("All"));
        QCOMPARE(RequestProcessingStatusEx::title(RequestProcessingStatus::waiting),
                 QStringLiteral("Wait for handling"));
        QCOMPARE(RequestProcessingStatusEx::title(RequestProcessingStatus::accept), QStringLiteral("Accepted"));
        QCOMPARE(RequestProcessingStatusEx::title(RequestProcessingStatus::cancel), QStringLiteral("Canceled"));
        // The values are laid out as 0xAARRGGBB; the leading FF means fully opaque.
        QCOMPARE(RequestProcessingStatusEx::color(RequestProcessingStatus::all).rgba(), 0xFFFF8F00u);
        QCOMPARE(RequestProcessingStatusEx::color(RequestProcessingStatus::waiting).rgba(), 0xFF2196F3u);
        QCOMPARE(RequestProcessingStatusEx::color(RequestProcessingStatus::accept).rgba(), 0xFF4CAF50u);
        QCOMPARE(RequestProcessingStatusEx::color(RequestProcessingStatus::cancel).rgba(), 0xFFF44336u);
    }

    // The interface texts nest: the order text ends with the complete request text, which in turn
    // contains the dish section. A change to the request text therefore alters the order text too.
    void modelInterfaces() {
        const QString separator = QString(27, QLatin1Char('='));
        const QString request = RequestOrderModel::getModelInterface();
        const QString order = O2OOrderModel::getModelInterface();
        QVERIFY(order.endsWith(QStringLiteral("\n\n") + separator +
                               QStringLiteral("\nRequestOrderModel - interface\n") + request));
        QVERIFY(request.contains(QStringLiteral("\n\n") + separator +
                                 QStringLiteral("\nRequestOrderItemModel - interface\n")));
        const QStringList orderFields{"orderId", "qrOrderO2o", "restaurantId", "tableName",
                                      "items",   "orderCode",  "userId"};
        const QStringList lines = order.split(QLatin1Char('\n'));
        // Field order matters, since line i must end with name i. The leading space makes the
        // whole last word match, not just its tail.
        for (int i = 0; i < orderFields.size(); ++i)
            QVERIFY2(lines[i].endsWith(QLatin1Char(' ') + orderFields[i]), qPrintable(lines[i]));
        // The blank line right after the seven fields proves that the order lists no further field
        // before the next section.
        QCOMPARE(lines[orderFields.size()], QString());
    }

    // 99 gives the same state as 15, so an unknown code is treated as processing rather than as
    // paid or complete.
    void changeOrderStates_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<int>("state");
        QTest::newRow("15") << qint64(15) << int(OrderStatus::processing);
        QTest::newRow("99") << qint64(99) << int(OrderStatus::processing);
        QTest::newRow("16") << qint64(16) << int(OrderStatus::paying);
        QTest::newRow("20") << qint64(20) << int(OrderStatus::complete);
    }
    void changeOrderStates() {
        QFETCH(qint64, status);
        QFETCH(int, state);
        QCOMPARE(int(ChangeOrderModel{7, status}.orderStatus()), state);
    }

    // The same moment has two forms: JSON puts a T between date and time, the readable text a
    // space. Both keep the 250 milliseconds and the Z. The read flag is never set here, so its
    // false is the default.
    void noticeJsonAndText() {
        NotificationModel notice;
        notice.title = QStringLiteral("Request payment");
        notice.body = QStringLiteral("Table Bàn 2 calls for payment");
        notice.datetime = DateTime::utc(2024, 6, 1, 10, 0, 0, 250);
        notice.orderId = 31;
        notice.requestPayment = true;
        QCOMPARE(toQString(recordToJson(notice).dump()),
                 QStringLiteral(R"({"title":"Request payment","body":"Table Bàn 2 calls for payment",)"
                                R"("datetime":"2024-06-01T10:00:00.250Z","read":false,"orderId":31,)"
                                R"("requestPayment":true})"));
        QCOMPARE(recordToString(notice),
                 QStringLiteral("NotificationModel(title: Request payment, body: Table Bàn 2 calls for payment, "
                                "datetime: 2024-06-01 10:00:00.250Z, read: false, orderId: 31, requestPayment: true)"));
        // The time is optional, and a notice without one gives null instead of an empty text or a
        // made-up date.
        notice.datetime.reset();
        QVERIFY(recordToJson(notice)["datetime"].is_null());
    }
};

// The generated moc source is included right after this because a class with Q_OBJECT is declared
// in a source file instead of a header.
ZANTHOR_TEST(OnlineOrderRecordsTest)
#include "tst_online_order_records.moc"
