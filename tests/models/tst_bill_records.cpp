/*
 * Reads bill replies from JSON into records, writes them back and checks the values in between.
 * Amounts in the price block are turned into numbers, while the price and tax of a line keep the
 * JSON they came with and become numbers when getPriceNum and getTax are called. The data-driven
 * tests pass JSON literals as text, so a quoted number and a bare one stay different inputs. Name
 * lookups depend on a language setting that lasts beyond the call that sets it.
 */
#include "models/responses/data_bill_response.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

// Mixes quoted and bare amounts on purpose of the checks below: the voucher is "20000" but the
// total is 270000. The second line leaves out unit, tax, language and printerType, so it shows the
// defaults.
const char* const kBillReply = R"({
  "data": {
    "price": {"total_price": 270000, "total_price_voucher": "20000", "total_price_tax": 21600.5,
              "total_price_final": "271600.5"},
    "order": {"id": 77, "code": "A1", "table_name": "Bàn 2, Bàn 3"},
    "orderLineItems": [
      {"id": 10, "name": "Phở bò", "price": "45000", "count": 2, "unit": "Tô", "tax": "0.08", "nameEn": "Beef pho",
       "language": {"vi": {"name": "Phở bò"}, "en": {"name": "Beef pho"}}, "printerType": 1},
      {"id": 11, "name": "Trà đá", "price": 5000, "count": 4}
    ]
  }
})";

// Both arguments are JSON literals, not plain values: "15000" with its quotes becomes a text,
// without them a number. The other fields keep their defaults.
LineItemDataBill lineWith(const char* price, const char* tax) {
    LineItemDataBill line;
    line.price = JsonValue(Json::parse(price));
    line.tax = JsonValue(Json::parse(tax));
    return line;
}

} // namespace

class BillRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void billReplyReadsAndWritesBack() {
        const auto reply = recordFromJson<DataBillResponse>(Json::parse(kBillReply));
        const DataBillResponseData& bill = reply.data;
        // The quoted "20000" has already become a whole number here, and it is written back
        // without quotes further down.
        QCOMPARE(bill.price.totalPriceVoucher, JsonNumber(qint64(20000)));
        QCOMPARE(bill.order.tableName, QStringLiteral("Bàn 2, Bàn 3"));
        QCOMPARE(bill.orderLineItems.size(), 2);
        // A line that came without a unit shows an underscore in its place.
        QCOMPARE(bill.orderLineItems[1].unit, QStringLiteral("_"));
        QCOMPARE(bill.orderLineItems[1].tax, JsonValue(Json("")));

        const Json written = recordToJson(reply);
        QCOMPARE(QString::fromStdString(written["data"]["price"].dump()),
                 QStringLiteral(R"({"total_price":270000,"total_price_voucher":20000,"total_price_tax":21600.5,)"
                                R"("total_price_final":271600.5})"));
        // Unlike the price block, a line price is written back as it came, so the quotes around
        // 45000 are part of the expected text.
        QCOMPARE(QString::fromStdString(written["data"]["orderLineItems"][0]["price"].dump()),
                 QStringLiteral(R"("45000")"));
        // Reading the written form must give an equal record, even though the voucher and final
        // total changed from text to number on the way.
        QCOMPARE(recordFromJson<DataBillResponse>(written), reply);
    }

    void emptyBill() {
        // A null line list reads as an empty list, and the missing price and order blocks take
        // their defaults. The data object itself has to be there, as the rows of reads_data show.
        const auto reply = recordFromJson<DataBillResponse>(Json::parse(R"({"data": {"orderLineItems": null}})"));
        QCOMPARE(reply.data, DataBillResponseData{});
        QCOMPARE(reply.data.order.id, -1);
        QVERIFY(reply.data.orderLineItems.isEmpty());
        QCOMPARE(
            QString::fromStdString(recordToJson(reply.data.price).dump()),
            QStringLiteral(R"({"total_price":0,"total_price_voucher":0,"total_price_tax":0,"total_price_final":0})"));
    }

    // The columns are the JSON literal to read, the JSON expected on writing, and the amount as it
    // appears in the record's text form.
    void amounts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number text") << R"("15000")"
                                           << "15000"
                                           << "15000";
        // Spaces around the digits are ignored, so " 12.5 " reads as 12.5.
        QTest::newRow("fraction text") << R"(" 12.5 ")"
                                       << "12.5"
                                       << "12.5";
        QTest::newRow("whole number") << "15000"
                                      << "15000"
                                      << "15000";
        QTest::newRow("real number") << "99.5"
                                     << "99.5"
                                     << "99.5";
        // A real number stays real even when it has no fraction: 2.0 is written as 2.0, not as 2.
        QTest::newRow("real number, whole") << "2.0"
                                            << "2.0"
                                            << "2.0";
        // Exponent notation is understood but yields a real number, so "1e3" is written as 1000.0
        // rather than 1000.
        QTest::newRow("exponent text") << R"("1e3")"
                                       << "1000.0"
                                       << "1000.0";
        // Thousands separators are not accepted; the whole amount falls to 0 instead of being cut
        // off at 1.
        QTest::newRow("comma text") << R"("1,000")"
                                    << "0"
                                    << "0";
        QTest::newRow("empty text") << R"("")"
                                    << "0"
                                    << "0";
        QTest::newRow("letters") << R"("abc")"
                                 << "0"
                                 << "0";
        // From here on the inputs are neither number nor text. They read as 0 and do not make the
        // reply fail.
        QTest::newRow("truth value") << "true"
                                     << "0"
                                     << "0";
        QTest::newRow("list") << "[5]"
                              << "0"
                              << "0";
        QTest::newRow("map") << R"({"a": 1})"
                             << "0"
                             << "0";
        QTest::newRow("null") << "null"
                              << "0"
                              << "0";
    }
    void amounts() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QFETCH(QString, text);
        // The value is pasted in unquoted, so a row that wants a JSON text must bring its own
        // quotes.
        const Json input = Json::parse("{\"total_price_final\": " + value.toStdString() + "}");
        const auto price = recordFromJson<PriceDataBill>(input);
        QCOMPARE(QString::fromStdString(recordToJson(price)["total_price_final"].dump()), written);
        // Matching up to the closing bracket relies on totalPriceFinal being the last field in the
        // text form. A field added after it would break this check.
        QVERIFY(recordToString(price).endsWith(QStringLiteral("totalPriceFinal: ") + text + QLatin1Char(')')));
        QCOMPARE(recordFromJson<PriceDataBill>(recordToJson(price)), price);
    }

    void amountsCompareByValue() {
        const auto whole = recordFromJson<PriceDataBill>(Json::parse(R"({"total_price": 5})"));
        const auto real = recordFromJson<PriceDataBill>(Json::parse(R"({"total_price": 5.0})"));
        const auto other = recordFromJson<PriceDataBill>(Json::parse(R"({"total_price": 5.5})"));
        QCOMPARE(whole, real);
        // Since 5 and 5.0 compare equal, their hashes have to agree too, or hashed containers
        // would treat equal records as different.
        QCOMPARE(qHash(whole), qHash(real));
        QVERIFY(!(whole == other));
    }

    void reads_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("empty data") << R"({"data": {}})" << false;
        // The data object is required and must be an object, whereas the row above shows that its
        // content may be left out entirely.
        QTest::newRow("no data") << R"({})" << true;
        QTest::newRow("null data") << R"({"data": null})" << true;
        QTest::newRow("data a list") << R"({"data": []})" << true;
        QTest::newRow("price a list") << R"({"data": {"price": []}})" << true;
        QTest::newRow("order a text") << R"({"data": {"order": "A1"}})" << true;
        // Ids are strict where amounts are lenient: "77" in quotes fails here, while a quoted
        // total is converted.
        QTest::newRow("order id text") << R"({"data": {"order": {"id": "77"}}})" << true;
        QTest::newRow("lines an object") << R"({"data": {"orderLineItems": {}}})" << true;
        QTest::newRow("line not an object") << R"({"data": {"orderLineItems": [1]}})" << true;
        QTest::newRow("line id text") << R"({"data": {"orderLineItems": [{"id": "10"}]}})" << true;
        // A count has to be a JSON integer. The real number 2.0 fails although its value is whole.
        QTest::newRow("line count 2.0") << R"({"data": {"orderLineItems": [{"count": 2.0}]}})" << true;
        // Price and tax of a line are held as raw JSON, so even a list or a map gets through
        // reading. lineNumbers shows unusable values turning into 0 later.
        QTest::newRow("line price and tax of any kind")
            << R"({"data": {"orderLineItems": [{"price": [1], "tax": {"a": 1}}]}})" << false;
        QTest::newRow("line printer type text") << R"({"data": {"orderLineItems": [{"printerType": "1"}]}})" << true;
    }
    void reads() {
        QFETCH(QString, input);
        QFETCH(bool, fails);
        QCOMPARE(readFailsOnType<DataBillResponse>(input), fails);
    }

    // An explicit null behaves like a missing field: the price becomes 0, the tax a JSON text and
    // the unit an underscore, which makes the line equal to a default one.
    void lineDefaults() {
        const auto line = recordFromJson<LineItemDataBill>(Json::parse(R"({"price": null, "tax": null})"));
        QCOMPARE(line, LineItemDataBill{});
        QCOMPARE(QString::fromStdString(line.price.json().dump()), QStringLiteral("0"));
        QCOMPARE(line.tax, JsonValue(Json("")));
        QCOMPARE(line.unit, QStringLiteral("_"));
        QVERIFY(!line.printerType.has_value());
    }

    // Covers two ways of giving a tax. A fraction is scaled to per cent, so 0.08 gives 8 and 0.5
    // gives 50, while values from 1 up are taken as per cent already, so 1 gives 1 and not 100.
    void lineNumbers_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<double>("priceNum");
        QTest::addColumn<double>("taxRate");
        QTest::newRow("texts") << R"("15000")"
                               << R"("0.08")" << 15000.0 << 8.0;
        QTest::newRow("numbers") << "15000"
                                 << "8" << 15000.0 << 8.0;
        // A point separates decimals and does not group thousands: "15.000" is fifteen, not
        // fifteen thousand.
        QTest::newRow("point is the decimal separator") << R"("15.000")"
                                                        << R"("10.5")" << 15.0 << 10.5;
        QTest::newRow("half") << R"("1")"
                              << R"("0.5")" << 1.0 << 50.0;
        QTest::newRow("one per cent") << R"("2")"
                                      << R"("1")" << 2.0 << 1.0;
        QTest::newRow("five per cent") << "2.5"
                                       << R"("5")" << 2.5 << 5.0;
        // Text that is no number gives 0 for both price and tax, with no error to the caller.
        QTest::newRow("letters") << R"("abc")"
                                 << R"("abc")" << 0.0 << 0.0;
        QTest::newRow("empty tax") << "0"
                                   << R"("")" << 0.0 << 0.0;
        QTest::newRow("not numbers") << "true"
                                     << "[8]" << 0.0 << 0.0;
        QTest::newRow("real tax number") << "1"
                                         << "0.1" << 1.0 << 10.0;
    }
    void lineNumbers() {
        QFETCH(QString, price);
        QFETCH(QString, tax);
        QFETCH(double, priceNum);
        QFETCH(double, taxRate);
        const LineItemDataBill line = lineWith(price.toUtf8().constData(), tax.toUtf8().constData());
        // QCOMPARE on doubles allows a tiny relative difference, which absorbs rounding from
        // scaling a tax such as 0.08 to 8.
        QCOMPARE(line.getPriceNum(), priceNum);
        QCOMPARE(line.getTax(), taxRate);
    }

    void lineName() {
        const auto reply = recordFromJson<DataBillResponse>(Json::parse(kBillReply));
        zanthor::test::useLanguage(QStringLiteral("en"));
        QCOMPARE(reply.data.orderLineItems[0].getNameView(), QStringLiteral("Beef pho"));
        // This line has neither an English name nor a language map, so it falls back to its plain
        // name.
        QCOMPARE(reply.data.orderLineItems[1].getNameView(), QStringLiteral("Trà đá"));
        // The language stays set after the test returns, so it is put back to Vietnamese for
        // whatever runs next.
        zanthor::test::useLanguage(QStringLiteral("vi"));
    }
};

ZANTHOR_TEST(BillRecordsTest)
#include "tst_bill_records.moc"
