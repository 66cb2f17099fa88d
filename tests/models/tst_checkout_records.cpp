/*
 * Checks the records behind checkout: the reply with order lines, cancel requests and order
 * history, and the offline snapshot that stores an order with its time. Sample JSON is read into
 * records, compared field by field, then written and read again. Some fields are read or set but
 * not written, so the round-trip tests reset those in the expected copy before comparing. The
 * snapshot tests reuse lines, coupons and customer from the parsed reply, which ties the two
 * record families together.
 */
#include "models/order_offline.h"
#include "models/responses/product_checkout_response.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// One entry with one line, one cancel request and one round of history. The tax is the integer 10
// and the line carries a quantity_promotion of 1; both come out differently when written, which
// the first test relies on.
const char* const kOrderLinesReply = R"({
  "status": 200,
  "data": [{
    "id": 77,
    "order_item": [
      {"id": 10, "quantity": 3, "unit_price": "45000", "name": "Phở bò", "unit": "Tô", "tax": 10,
       "total_ordered": 135000.5, "quantity_cancel": 0, "printer_type": 1, "quantity_completed": 2,
       "cancel_type": 0, "language": {"en": {"name": "Beef pho"}}, "quantity_promotion": 1}
    ],
    "status_cancel": true,
    "item_cancels": [{"id": 5, "menu_item_id": 10, "quantity": 1, "name": "Phở bò", "note": "Khách đổi món"}],
    "order_history": [{"id": 4, "created_at": "2026-01-02T08:30:00", "times_order": 1,
                       "line_items": [{"id": 1, "item_id": 10, "quantity": 3}]}]
  }],
  "message": "OK",
  "coupons": [],
  "customer": {"id": 3, "name": "Chị Lan", "phoneNumber": "0901234567"},
  "numberOfAdults": 4
})";

// The fixed local time keeps the expected texts stable, and its single-digit day, month, minute
// and second show the zero padding. misc holds the order code as JSON text, and a nonzero
// isRestore marks a restored order.
OrderOffline snapshotOf(const QString& misc, qint64 isRestore = 0) {
    OrderOffline snapshot;
    snapshot.order.name = QStringLiteral("Bàn VIP");
    snapshot.order.misc = misc;
    snapshot.order.isRestore = isRestore;
    snapshot.lastUpdate = DateTime::local(2026, 3, 3, 14, 9, 5);
    return snapshot;
}

} // namespace

class CheckoutRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void orderLinesReplyReadsAndWritesBack() {
        const auto reply = recordFromJson<ProductCheckoutResponse>(Json::parse(kOrderLinesReply));
        QCOMPARE(reply.numberOfAdults, 4);
        QCOMPARE(reply.customer->phoneNumber, QStringLiteral("0901234567"));
        // dataCheckout picks the first entry of the data list, the one with id 77 here.
        const ProductCheckoutResponseData entry = reply.dataCheckout();
        QCOMPARE(entry.id, 77);
        QCOMPARE(entry.statusCancel, true);
        QCOMPARE(entry.orderItem[0].quantityPromotion, 1);
        // Three ordered minus one free leaves two to charge.
        QCOMPARE(entry.orderItem[0].getQuantityFinal(), 2);
        QCOMPARE(entry.itemCancels[0].note, QStringLiteral("Khách đổi món"));
        // The history's products come from the JSON key line_items, so the field and key names
        // differ.
        QCOMPARE(entry.orderHistory[0].products[0].itemId, 10);

        const Json written = recordToJson(reply);
        // The tax is held as a real number, so the integer 10 from the reply is written as 10.0.
        QCOMPARE(QString::fromStdString(written["data"][0]["order_item"][0]["tax"].dump()), QStringLiteral("10.0"));
        // The free quantity is taken from the reply but left out on writing. A record that has
        // been stored and read again therefore no longer knows it.
        QVERIFY(!written["data"][0]["order_item"][0].contains("quantity_promotion"));
        auto expected = reply;
        // Mirror that loss in the expected copy, since reading without the key gives 0. The rest
        // of the reply must survive unchanged.
        expected.data[0].orderItem[0].quantityPromotion = 0;
        QCOMPARE(recordFromJson<ProductCheckoutResponse>(written), expected);
    }

    // The type column selects a reader in reads(), the input is the JSON for it, and fails says
    // whether reading must be refused.
    void reads_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        // Holds the inside of an object without braces and without quantity_cancel, so that rows
        // can append fields and close it themselves.
        const QString line = R"("id": 1, "quantity": 1, "unit_price": "1", "name": "a", "unit": "b", "tax": 0,
                                "total_ordered": 1)";
        QTest::newRow("line minimal") << "line"
                                      << "{" + line + R"(, "quantity_cancel": 0})" << false;
        // quantity_cancel is required although quantity_completed and cancel_type may be missing.
        QTest::newRow("line without quantity_cancel") << "line"
                                                      << "{" + line + "}" << true;
        // The unit price must be a text here. A bill line is looser and takes a price of whatever
        // JSON kind.
        QTest::newRow("line price as number") << "line"
                                              << R"({"id": 1, "quantity": 1, "unit_price": 1, "name": "a",
                                                    "unit": "b", "tax": 0, "total_ordered": 1,
                                                    "quantity_cancel": 0})"
                                              << true;
        // The tax goes the other way round: it must be a number, and "8" in quotes is refused.
        QTest::newRow("line tax as text") << "line"
                                          << R"({"id": 1, "quantity": 1, "unit_price": "1", "name": "a", "unit": "b",
                                                "tax": "8", "total_ordered": 1, "quantity_cancel": 0})"
                                          << true;
        // Null counts as not given for cancel_type and reads fine, whereas the next row shows a
        // quoted 0 failing.
        QTest::newRow("line cancel type null") << "line"
                                               << "{" + line + R"(, "quantity_cancel": 0,
                                                                         "cancel_type": null})"
                                               << false;
        QTest::newRow("line cancel type text") << "line"
                                               << "{" + line + R"(, "quantity_cancel": 0,
                                                                         "cancel_type": "0"})"
                                               << true;
        QTest::newRow("cancel request minimal") << "cancel"
                                                << R"({"id": 1, "menu_item_id": 2})" << false;
        // A cancel request must name the menu item; its quantity, name and note can be left out.
        QTest::newRow("cancel request without item") << "cancel"
                                                     << R"({"id": 1})" << true;
        QTest::newRow("reply minimal") << "reply"
                                       << R"({"data": []})" << false;
        // The data list may be empty but not absent.
        QTest::newRow("reply without data") << "reply"
                                            << R"({"status": 200})" << true;
        QTest::newRow("reply customer null") << "reply"
                                             << R"({"data": [], "customer": null})" << false;
        // An empty list does not stand for "no customer" in this reply; null does.
        QTest::newRow("reply customer list") << "reply"
                                             << R"({"data": [], "customer": []})" << true;
        QTest::newRow("reply customer without phone") << "reply"
                                                      << R"({"data": [], "customer": {"name": "A"}})" << true;
        QTest::newRow("reply adults text") << "reply"
                                           << R"({"data": [], "numberOfAdults": "2"})" << true;
        // One unreadable coupon makes the whole reply fail rather than being skipped.
        QTest::newRow("reply bad coupon") << "reply"
                                          << R"({"data": [], "coupons": [{"id": 1}]})" << true;
        // An entry needs its order_item list, even if empty, while status_cancel is optional as
        // the next row shows.
        QTest::newRow("entry without order_item") << "reply"
                                                  << R"({"data": [{"id": 1}]})" << true;
        QTest::newRow("entry without status_cancel") << "reply"
                                                     << R"({"data": [{"id": 1, "order_item": []}]})" << false;
        // A faulty round deep in the history also fails the reply as a whole.
        QTest::newRow("entry with bad round") << "reply"
                                              << R"({"data": [{"id": 1, "order_item": [],
                                                                          "order_history": [{"id": 1}]}]})"
                                              << true;
        QTest::newRow("snapshot minimal") << "snapshot"
                                          << R"({"order": {}, "lastUpdate": "2026-03-03T14:09:05"})" << false;
        // A snapshot needs both the order and the time. The order itself may be an empty object,
        // but lastUpdate has no default.
        QTest::newRow("snapshot without time") << "snapshot"
                                               << R"({"order": {}})" << true;
        QTest::newRow("snapshot without order") << "snapshot"
                                                << R"({"lastUpdate": "2026-03-03"})" << true;
        // Text that is no date is an error and is not replaced by some default time.
        QTest::newRow("snapshot bad time") << "snapshot"
                                           << R"({"order": {}, "lastUpdate": "hôm qua"})" << true;
        QTest::newRow("snapshot customer list")
            << "snapshot"
            << R"({"order": {}, "lastUpdate": "2026-03-03", "customer": []})" << true;
        QTest::newRow("snapshot line not an object") << "snapshot"
                                                     << R"({"order": {}, "lastUpdate": "2026-03-03",
                                                           "orderItem": [1]})"
                                                     << true;
    }
    void reads() {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(bool, fails);
        // Maps the type column to a reader. A row with a type not listed here would get a null
        // function pointer from value() and call it, so new types need an entry first.
        const QHash<QString, bool (*)(const QString&)> readers{{"line", readFails<ProductCheckoutModel>},
                                                               {"cancel", readFails<ProductCancelModel>},
                                                               {"reply", readFails<ProductCheckoutResponse>},
                                                               {"snapshot", readFails<OrderOffline>}};
        QCOMPARE(readers.value(type)(input), fails);
    }

    void defaults() {
        const auto line = recordFromJson<ProductCheckoutModel>(Json::parse(R"({"id": 1, "quantity": 3,
            "unit_price": "1", "name": "a", "unit": "b", "tax": 10, "total_ordered": 1, "quantity_cancel": 0})"));
        QCOMPARE(line.tax, 10.0);
        QCOMPARE(line.quantityCompleted, 0);
        QCOMPARE(line.cancelType, 0);
        QVERIFY(!line.printerType.has_value());
        QCOMPARE(line.language, JsonMap());

        const auto cancel = recordFromJson<ProductCancelModel>(Json::parse(R"({"id": 1, "menu_item_id": 2})"));
        // The two values fill the first two fields, id and menu item id; equality then shows that
        // the remaining fields were left at their defaults.
        QCOMPARE(cancel, (ProductCancelModel{1, 2}));

        const auto reply = recordFromJson<ProductCheckoutResponse>(Json::parse(R"({"data": [], "numberOfAdults": null,
                                                                                   "customer": null})"));
        // Without a usable count the number of adults is 1, not 0.
        QCOMPARE(reply.numberOfAdults, 1);
        QVERIFY(reply.coupons.isEmpty());
        // Customer and status are optional and stay unset, whereas missing coupons become an empty
        // list.
        QVERIFY(!reply.customer.has_value());
        QVERIFY(!reply.status.has_value());
    }

    void quantityFinal_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("promotion");
        QTest::addColumn<qint64>("final");
        QTest::newRow("part free") << qint64(3) << qint64(1) << qint64(2);
        // The difference is not held at zero: 3 ordered with 4 free gives -1, so callers must be
        // ready for a negative quantity.
        QTest::newRow("more free than ordered") << qint64(3) << qint64(4) << qint64(-1);
        QTest::newRow("none free") << qint64(3) << qint64(0) << qint64(3);
    }
    void quantityFinal() {
        QFETCH(qint64, quantity);
        QFETCH(qint64, promotion);
        QFETCH(qint64, final);
        ProductCheckoutModel line;
        line.quantity = quantity;
        line.quantityPromotion = promotion;
        QCOMPARE(line.getQuantityFinal(), final);
    }

    // Asking an empty reply for its first entry is allowed. It yields a default entry with id -1
    // and no lines, so callers can test the id instead of the list.
    void firstEntryOfAnEmptyReply() {
        const ProductCheckoutResponse reply;
        QCOMPARE(reply.dataCheckout().id, -1);
        QVERIFY(reply.dataCheckout().orderItem.isEmpty());
    }

    void snapshotWritesAndReadsBack() {
        const auto reply = recordFromJson<ProductCheckoutResponse>(Json::parse(kOrderLinesReply));
        OrderOffline snapshot = snapshotOf(QStringLiteral(R"({"order_code": "A1"})"));
        // These three order fields are filled on purpose although they do not come back from
        // storage; the expected copy below clears them.
        snapshot.order.qrO2O = {QStringLiteral("https://order.example.vn/q/1")};
        snapshot.order.orderCode = QStringLiteral("A1");
        snapshot.order.reservationCrmId = JsonValue(Json(12));
        snapshot.coupons = reply.coupons;
        snapshot.customer = reply.customer;
        snapshot.orderItem = reply.dataCheckout().orderItem;
        snapshot.itemCancels = reply.dataCheckout().itemCancels;
        snapshot.orderHistory = reply.dataCheckout().orderHistory;

        const auto back = recordFromJson<OrderOffline>(recordToJson(snapshot));
        // Starts from the snapshot and resets what writing drops: three fields of the order and
        // the free quantity of the line. If one of them is later written as well, its reset here
        // has to go.
        OrderOffline expected = snapshot;
        expected.order.qrO2O.clear();
        expected.order.orderCode.clear();
        expected.order.reservationCrmId = JsonValue();
        expected.orderItem[0].quantityPromotion = 0;
        QCOMPARE(back, expected);
    }

    void minimalSnapshot() {
        const auto snapshot =
            recordFromJson<OrderOffline>(Json::parse(R"({"order": {"id": 3}, "lastUpdate": "2026-03-03T14:09:05"})"));
        // Coupons and customer distinguish "never set" from "empty", so they are written as null.
        // The three lists have no such state and are written as [] instead.
        QVERIFY(!snapshot.coupons.has_value());
        QVERIFY(!snapshot.customer.has_value());
        QVERIFY(snapshot.orderItem.isEmpty() && snapshot.itemCancels.isEmpty() && snapshot.orderHistory.isEmpty());
        const Json written = recordToJson(snapshot);
        QVERIFY(written["coupons"].is_null());
        QVERIFY(written["customer"].is_null());
        QCOMPARE(QString::fromStdString(written["orderItem"].dump()), QStringLiteral("[]"));
    }

    // The shown name is a fixed prefix, the order name, a restore mark if set, then the code in
    // brackets. The search text drops the prefix, is in lower case and puts a bar before the code:
    // "Xy9" on a restored order gives "bàn vip (restore) | xy9".
    void snapshotTexts_data() {
        QTest::addColumn<QString>("misc");
        QTest::addColumn<qint64>("isRestore");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search");
        QTest::newRow("no code") << "" << qint64(0) << "Đơn bàn Bàn VIP"
                                 << "bàn vip";
        QTest::newRow("code") << R"({"order_code": "A1"})" << qint64(0) << "Đơn bàn Bàn VIP (A1)"
                              << "bàn vip | a1";
        QTest::newRow("restored") << R"({"order_code": "Xy9"})" << qint64(1) << "Đơn bàn Bàn VIP (RESTORE) (Xy9)"
                                  << "bàn vip (restore) | xy9";
    }
    void snapshotTexts() {
        QFETCH(QString, misc);
        QFETCH(qint64, isRestore);
        QFETCH(QString, name);
        QFETCH(QString, search);
        const OrderOffline snapshot = snapshotOf(misc, isRestore);
        QCOMPARE(snapshot.getNameView(), name);
        QCOMPARE(snapshot.getDataSearch(), search);
        // Day comes before month, and the clock runs over 24 hours.
        QCOMPARE(snapshot.getLastUpdate(), QStringLiteral("03/03/2026 14:09:05"));
    }

    void lineNames() {
        // const auto makes entry a value of its own, so it outlives the temporary reply it was
        // taken from.
        const auto entry = recordFromJson<ProductCheckoutResponse>(Json::parse(kOrderLinesReply)).dataCheckout();
        zanthor::test::useLanguage(QStringLiteral("en"));
        QCOMPARE(entry.orderItem[0].getNameView(), QStringLiteral("Beef pho"));
        // This cancel request has no language map, so its plain name is shown even in English.
        QCOMPARE(entry.itemCancels[0].getNameView(), QStringLiteral("Phở bò"));
        zanthor::test::useLanguage(QStringLiteral("vi"));
        // The line's map offers no Vietnamese name either, so this result comes from the fallback
        // to name.
        QCOMPARE(entry.orderItem[0].getNameView(), QStringLiteral("Phở bò"));
    }
};

ZANTHOR_TEST(CheckoutRecordsTest)
#include "tst_checkout_records.moc"
