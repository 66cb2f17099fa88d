/*
 * Checks that the direct writer, recordToJsonText, gives the same bytes as building a JSON tree
 * and dumping it. A row names a record type and an input; byType() picks the matching bothTexts,
 * which reads one record and writes it both ways. The tree's text is the yardstick, so the rows
 * hold no expected output. Sample covers the field kinds, and three real models cover nested
 * records.
 */
#include "base/records/record_json_text.h"
#include "models/json_number.h"
#include "models/o2o_order_model.h"
#include "models/order_offline.h"
#include "models/product_selecting_model.h"
#include "support/test_registry.h"

#include <QtTest>

#include <functional>

namespace {

// Gives a field a written form unlike its value: 42 becomes the JSON string "#42".
Json writtenAsText(const qint64& value) {
    return "#" + std::to_string(value);
}

// Every kind of field a record has.
struct Sample {
    qint64 id = -1;
    int count = 0;
    double amount = 0;
    bool active = false;
    QString name;
    std::optional<QString> note;
    std::optional<DateTime> at;
    QList<qint64> tags;
    JsonValue extra;
    JsonMap language;
    JsonNumber price;
    qint64 shown = 0;
    qint64 serverOnly = 0;
    QList<ProductSelectingModel> selections;
    static constexpr const char* kName = "Sample";
    // Pairs keys with member pointers, so no Sample object is needed to list them. A member left
    // out of this tuple takes no part in the comparison.
    static constexpr auto fields() {
        return std::tuple{field("id", &Sample::id),
                          field("count", &Sample::count),
                          field("amount", &Sample::amount),
                          field("active", &Sample::active),
                          field("name", &Sample::name),
                          field("note", &Sample::note),
                          field("at", &Sample::at),
                          field("tags", &Sample::tags),
                          field("extra", &Sample::extra),
                          field("language", &Sample::language),
                          field("price", &Sample::price),
                          field("shown", &Sample::shown).writtenAs(writtenAsText),
                          readOnly("serverOnly", "server_only", &Sample::serverOnly),
                          field("selections", &Sample::selections)};
    }
};

std::string treeText(const Json& tree) {
    return tree.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The text written straight from the record beside the text of its JSON tree.
template <class T>
std::pair<std::string, std::string> bothTexts(const Json& input) {
    // Both texts come from this one record, so a difference can only arise in writing, not in
    // reading.
    const T record = recordFromJson<T>(input);
    return {recordToJsonText(record), treeText(recordToJson(record))};
}

using Texts = std::function<std::pair<std::string, std::string>(const Json&)>;

// A type name missing here would give an empty function, and calling that throws, so the rows must
// use these exact keys.
const QHash<QString, Texts>& byType() {
    static const QHash<QString, Texts> table{
        {QStringLiteral("sample"), bothTexts<Sample>},
        {QStringLiteral("selection"), bothTexts<ProductSelectingModel>},
        {QStringLiteral("online order"), bothTexts<O2OOrderModel>},
        {QStringLiteral("snapshot"), bothTexts<OrderOffline>},
    };
    return table;
}

} // namespace

class RecordJsonTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesWhatTheTreeWrites_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::newRow("empty sample") << "sample"
                                      << "{}";
        QTest::newRow("every field")
            << "sample"
            << R"({"id": 9007199254740993, "count": -2147483648, "amount": 125000.75, "active": true,
                   "name": "Phở \u0022đặc biệt\u0022 \\ tô/lớn 🍜", "note": "ít hành", "at": "2026-12-16T10:20:30.123Z",
                   "tags": [1, -4, 7], "extra": [null, 1.5, {"b": 2, "a": "x"}], "language": {"en": {"name":
                   "Beef\tnoodle\nsoup"}}, "price": 5.0, "shown": 42, "server_only": 7,
                   "selections": [{"order_id": 3, "products": []}]})";
        QTest::newRow("whole and large doubles") << "sample"
                                                 << R"({"amount": 1e21, "price": 65000, "extra": -0.0})";
        QTest::newRow("small double") << "sample"
                                      << R"({"amount": 0.1, "price": 1e-7})";
        QTest::newRow("every control character")
            << "sample"
            << R"({"name": "\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c\u001d\u001e\u001f\u007f"})";
        QTest::newRow("selection with a dish")
            << "selection"
            << R"({"order_id": 4, "products": [{"id": 12, "name": "Trà đá", "category_id": 3, "tax": 8,
                   "tags": [1, 2], "number_selecting": 2, "note_for_process_order": "ít đá",
                   "language": {"jp": {"name": "牛肉フォー"}}, "unit_price_discount": 5}]})";
        QTest::newRow("online order") << "online order"
                                      << R"({"order_id": 77, "table_name": "Bàn 5", "items": [{"id": 1,
                                             "quantity": 2, "name": "Gỏi cuốn"}], "order_code": "A7"})";
        // misc is JSON inside a string: once parsed, its text is {"order_code": "A4"}, whose
        // quotes must be escaped again on writing.
        QTest::newRow("snapshot") << "snapshot"
                                  << R"({"order": {"id": 4, "name": "Bàn 4", "misc": "{\u0022order_code\u0022: \u0022A4\u0022}"},
                                         "lastUpdate": "2026-12-16T09:00:00", "orderItem": []})";
    }
    void writesWhatTheTreeWrites() {
        QFETCH(QString, type);
        QFETCH(QString, input);
        const auto [direct, tree] = byType().value(type)(parseJson(input));
        QCOMPARE(QString::fromStdString(direct), QString::fromStdString(tree));
    }

    // Text that cannot be UTF-8 as it stands (a lone surrogate) is written as the tree writes it.
    void aLoneSurrogateIsWrittenAsTheTreeWritesIt() {
        ProductSelectingModel selection;
        selection.orderId = 2;
        ProductModel dish;
        dish.id = 1;
        // 0xD800 opens a surrogate pair, but a space follows instead of the second half. The
        // record is built by hand because Json::parse refuses such a lone half.
        dish.name = QStringLiteral("Cơm ") + QChar(0xD800) + QStringLiteral(" gà");
        selection.products = {dish};
        QCOMPARE(QString::fromStdString(recordToJsonText(selection)),
                 QString::fromStdString(treeText(recordToJson(selection))));
    }
};

ZANTHOR_TEST(RecordJsonTextTest)
#include "tst_record_json_text.moc"
