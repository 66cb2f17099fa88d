/*
 * Checks how three order records are read from JSON and written back. Table rows say which inputs
 * must be refused, while the other slots build a record, write it and compare what is read back.
 * The data function fills columns that the matching test fetches by name, so names and types must
 * agree in both. The slots share no state and can run in any order.
 */
#include "models/check_food_model.h"
#include "models/image_order_local.h"
#include "models/order_time_model.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

class LocalOrderRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("check mark") << "check"
                                    << R"({"order_id": 5, "product_id": 12})" << false;
        // Numeric text is refused: "12" does not stand in for 12, so the id must arrive as a JSON
        // number.
        QTest::newRow("check mark product as text") << "check"
                                                    << R"({"order_id": 5, "product_id": "12"})" << true;
        QTest::newRow("check mark without order") << "check"
                                                  << R"({"product_id": 12})" << true;
        QTest::newRow("check mark null product") << "check"
                                                 << R"({"order_id": 5, "product_id": null})" << true;
        QTest::newRow("send times") << "times"
                                    << R"({"order_id": 5, "products": [{"product_id": 1, "number_of_product": 2,
                                                                        "time": "2026-01-01T10:00:00"}]})"
                                    << false;
        QTest::newRow("send times without products") << "times"
                                                     << R"({"order_id": 5})" << true;
        QTest::newRow("send time without time") << "times"
                                                << R"({"order_id": 5, "products": [{"product_id": 1,
                                                                                    "number_of_product": 2}]})"
                                                << true;
        QTest::newRow("send time not a date") << "times"
                                              << R"({"order_id": 5, "products": [{"product_id": 1,
                                                     "number_of_product": 2, "time": "10h"}]})"
                                              << true;
        QTest::newRow("send time without count") << "times"
                                                 << R"({"order_id": 5, "products": [{"product_id": 1,
                                                                                     "time": "2026-01-01"}]})"
                                                 << true;
        QTest::newRow("images") << "images"
                                << R"({"orderId": 5, "images": [{"note": "a", "path": "/b.png"}]})" << false;
        // This record reads the camel-case key orderId, unlike the other two, so order_id here
        // counts as a missing id.
        QTest::newRow("images snake-case key") << "images"
                                               << R"({"order_id": 5})" << true;
        QTest::newRow("images not a list") << "images"
                                           << R"({"orderId": 5, "images": {}})" << true;
    }
    void reads() {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(bool, fails);
        // A type name absent from this table makes value() return a null function pointer, and
        // calling that crashes, so a new kind of row needs an entry here.
        const QHash<QString, bool (*)(const QString&)> readers{{"check", readFails<CheckFoodModel>},
                                                               {"times", readFails<OrderTimeModel>},
                                                               {"images", readFails<ImageOrderLocal>}};
        QCOMPARE(readers.value(type)(input), fails);
    }

    void checkMarkWritesItsTwoKeys() {
        const Json input = Json::parse(R"({"order_id": 5, "product_id": 12})");
        const auto mark = recordFromJson<CheckFoodModel>(input);
        QCOMPARE(mark, (CheckFoodModel{5, 12}));
        // Comparing whole JSON objects catches an extra or renamed key as well as a wrong value.
        QCOMPARE(recordToJson(mark), input);
    }

    void sendTimesRoundTrip() {
        // One time is local with a sub-second part and the other is UTC without a note, so the
        // round trip covers both kinds of time and both states of the note.
        const OrderTimeModel times{5,
                                   {{1, 2, DateTime::local(2026, 1, 1, 10, 0, 0, 250, 7), QStringLiteral("ít cay")},
                                    {2, 1, DateTime::utc(2026, 1, 1, 3), std::nullopt}}};
        const Json written = recordToJson(times);
        // An absent note is written as an explicit null.
        QVERIFY(written["products"][1]["note"].is_null());
        QCOMPARE(recordFromJson<OrderTimeModel>(written), times);
    }

    void imagesDefaultAndEquality() {
        // Null gives an empty list, whereas the {} in the rows above is refused.
        const auto empty = recordFromJson<ImageOrderLocal>(Json::parse(R"({"orderId": 5, "images": null})"));
        QVERIFY(empty.images.isEmpty());
        const auto photo = recordFromJson<ImageNoteLocal>(Json::object());
        QCOMPARE(photo, ImageNoteLocal{});
        QCOMPARE(photo.note, QString());
        // The paths are equal, so the result rests on the note alone.
        QVERIFY(!(ImageNoteLocal{"a", "/x.png"} == ImageNoteLocal{"b", "/x.png"}));
        const ImageOrderLocal images{5, {{"a", "/x.png"}}};
        QCOMPARE(recordFromJson<ImageOrderLocal>(recordToJson(images)), images);
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
ZANTHOR_TEST(LocalOrderRecordsTest)
#include "tst_local_order_records.moc"
