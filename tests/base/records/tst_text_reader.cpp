/*
 * Feeds the same JSON bytes to two readers, one working from a parsed tree and one taking the
 * bytes as they are, and demands that they agree. A table maps a name to a function that runs both
 * readers for one record type; it turns each outcome, value or exception, into text and also
 * compares the values themselves. The first test picks such a function by name and then checks the
 * outcome against an expected fragment, so readers that are wrong in the same way are still
 * caught. The second runs restaurant replies, whole and damaged, where agreement is the main
 * check.
 */
#include "support/fake_backend.h"
#include "support/json_mutations.h"
#include "support/test_registry.h"

#include "base/records/record_text_reader.h"
#include "models/chat_message_model.h"
#include "models/json_number.h"
#include "models/o2o_order_model.h"
#include "models/reservation_model.h"
#include "models/responses/bank_payment_response.h"
#include "models/responses/category_response.h"
#include "models/responses/customer_response.h"
#include "models/responses/data_bill_response.h"
#include "models/responses/info_by_tax_code_response.h"
#include "models/responses/login_response.h"
#include "models/responses/order_invoice_info_response.h"
#include "models/responses/orders_response.h"
#include "models/responses/payment_method_response.h"
#include "models/responses/product_checkout_response.h"
#include "models/responses/product_response.h"

#include <functional>
#include <optional>

using zanthor::test::fixture;
using zanthor::test::jsonMutations;

namespace {

// Serves both as a nested record and as the element of a list. The id is required, so {"name":
// "x"} fails, while a missing name leaves the default: {"id": 2} gives id 2 and an empty name.
struct TextTag {
    qint64 id = -1;
    QString name;
    // This name reaches the failure messages: a null in a list of tags is reported as type 'Null'
    // is not a subtype of type 'TextTag'.
    static constexpr const char* kName = "TextTag";
    static constexpr auto fields() {
        return std::tuple{field("id", &TextTag::id).required(), field("name", &TextTag::name)};
    }
    bool operator==(const TextTag&) const = default;
};

// Reads "12" and 12 alike as 12. For text that is no whole number toLongLong gives 0, so such text
// does not fail here. Anything but text goes to the strict codec, which gets the key for its
// message.
qint64 countFromTextOrNumber(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLongLong();
    return ValueCodec<qint64>::read(value, "count");
}

// A field of every kind the readers know, with defaults that a null or a key given twice must keep or restore.
struct TextSample {
    qint64 id = 0;
    // This default and those of seats, main and count differ from an empty text and zero, so a
    // test can tell a default that was kept from a member that was merely cleared.
    QString name = QStringLiteral("unnamed");
    int seats = 4;
    double price = 0;
    bool active = false;
    std::optional<QString> note;
    std::optional<DateTime> createdAt;
    QList<qint64> orderIds;
    QList<TextTag> tags;
    std::optional<QList<QString>> labels;
    // Differs from a plain TextTag, which has id -1 and no name: a null for main must bring back
    // id 9 and "main", while {"id": 3} must build a fresh tag with an empty name.
    TextTag main{9, QStringLiteral("main")};
    std::optional<TextTag> parent;
    JsonMap language;
    JsonValue extra;
    // Keeps 5 and 5.0 apart, unlike price, where a 5 in the text is written back as 5.0.
    JsonNumber amount;
    qint64 count = 7;
    // Read from server_only but left out of the written JSON, so a wrong value does not show
    // there; the comparison of the two values catches it.
    qint64 serverOnly = -1;
    static constexpr const char* kName = "TextSample";
    static constexpr auto fields() {
        using T = TextSample;
        // The order matters to the tests: fields are written in it, and when several fail, the
        // first in this list is reported, not the first in the text. Where two names are given,
        // the second is the key in the JSON, such as created_at for createdAt.
        return std::tuple{field("id", &T::id).required(),
                          field("name", &T::name),
                          field("seats", &T::seats),
                          field("price", &T::price),
                          field("active", &T::active),
                          field("note", &T::note),
                          field("createdAt", "created_at", &T::createdAt),
                          field("orderIds", "order_ids", &T::orderIds),
                          field("tags", &T::tags),
                          field("labels", &T::labels),
                          field("main", &T::main),
                          field("parent", &T::parent),
                          field("language", &T::language),
                          field("extra", &T::extra),
                          field("amount", &T::amount),
                          field("count", &T::count).lenient(countFromTextOrNumber),
                          readOnly("serverOnly", "server_only", &T::serverOnly)};
    }
    bool operator==(const TextSample&) const = default;
};

// A reply that holds its value under "data".
template <class T>
struct DataOf {
    // Can be nested: DataOf<DataOf<ReservationModel>> reads {"data": {"data": {...}}}.
    T data;
    static constexpr const char* kName = "DataOf";
    static constexpr auto fields() { return std::tuple{field("data", &DataOf::data)}; }
    bool operator==(const DataOf&) const = default;
};

// What the tree reader and the text reader came to, each as the written and the text form of the value, or
// the failure's kind and message; and whether the two values are equal.
struct Readings {
    QString fromTree;
    QString fromText;
    // Also true when both readers failed, since there are then no values to compare and the two
    // texts carry the messages.
    bool equalValues = false;
};
using BothWays = std::function<Readings(const QByteArray&)>;

// A value gives its JSON and its text form with a space between, so an empty list reads "[] []".
template <class T>
QString describe(const std::optional<T>& value, const QString& failure) {
    if (!value)
        return failure;
    return dumpJson(ValueCodec<T>::write(*value)) + QStringLiteral(" ") + ValueCodec<T>::text(*value);
}

// On an exception the value stays empty and the failure gets a prefix for its kind. The prefix is
// part of the compared text, so two readers that throw different kinds with the same message still
// count as different.
template <class T>
void readInto(std::optional<T>& value, QString& failure, const std::function<T()>& read) {
    try {
        value = read();
    } catch (const RecordError& error) {
        failure = QStringLiteral("RecordError: ") + QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        failure = QStringLiteral("other failure: ") + QString::fromUtf8(error.what());
    }
}

// Callers must name T themselves: it can't be deduced from a lambda passed as a std::function.
template <class T>
Readings readings(const std::function<T()>& fromTree, const std::function<T()>& fromText) {
    std::optional<T> tree;
    std::optional<T> text;
    QString treeFailure;
    QString textFailure;
    readInto(tree, treeFailure, fromTree);
    readInto(text, textFailure, fromText);
    // One reader failing while the other succeeds makes this false. Values are dereferenced only
    // when both exist, because the first test has already settled that both or neither do.
    return {describe(tree, treeFailure), describe(text, textFailure),
            tree.has_value() == text.has_value() && (!tree || *tree == *text)};
}

// Where the two readings part, with some of what precedes.
QString whereTheyDiffer(const Readings& read) {
    // Stops at the first unequal character or at the end of the shorter text. A difference at 200
    // shows both texts from 120, one at 30 shows them from 0. If the texts match and just the
    // values differ, both excerpts are the same last 80 characters.
    qsizetype at = 0;
    while (at < read.fromTree.size() && at < read.fromText.size() && read.fromTree[at] == read.fromText[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 80);
    return QStringLiteral("tree: ") + read.fromTree.mid(from, 300) + QStringLiteral("\ntext: ") +
           read.fromText.mid(from, 300);
}

template <class R>
BothWays recordBothWays() {
    // Parsing happens inside the inner lambda, so malformed text throws within readInto and
    // becomes a failure to compare instead of ending the test.
    return [](const QByteArray& text) {
        return readings<R>([&] { return recordFromJson<R>(parseJson(text)); },
                           [&] { return recordFromJsonText<R>(text); });
    };
}

template <class R>
BothWays listBothWays() {
    return [](const QByteArray& text) {
        return readings<QList<R>>([&] { return recordListFromJson<R>(parseJson(text)); },
                                  [&] { return recordListFromJsonText<R>(text); });
    };
}

const QHash<QString, BothWays>& sampleReaders() {
    // Built on the first call and kept, so the returned reference stays valid. The keys are the
    // reader names used in the test rows.
    static const QHash<QString, BothWays> readers{{"sample", recordBothWays<TextSample>()},
                                                  {"tags", listBothWays<TextTag>()}};
    return readers;
}

// Each reply of the sample restaurant with the record it is read as.
const QHash<QString, BothWays>& restaurantReplyReaders() {
    // The keys are also the test row names and the file names under restaurant/. Just
    // chat_messages.json is read as a bare list; the other replies are objects.
    static const QHash<QString, BothWays> readers{
        {"banks.json", recordBothWays<BankPaymentResponse>()},
        {"categories.json", recordBothWays<CategoryResponse>()},
        {"chat_messages.json", listBothWays<ChatMessageModel>()},
        {"customer_info.json", recordBothWays<DataOf<QList<O2oCustomerInfoModel>>>()},
        {"data_bill.json", recordBothWays<DataBillResponse>()},
        {"find_customer.json", recordBothWays<CustomerResponse>()},
        {"invoice.json", recordBothWays<OrderInvoiceInfoResponse>()},
        {"list_table_using.json", recordBothWays<OrdersResponse>()},
        {"login.json", recordBothWays<LoginResponse>()},
        {"online_orders.json", recordBothWays<DataOf<QList<O2OOrderModel>>>()},
        {"orders_for_table.json", recordBothWays<ProductCheckoutResponse>()},
        {"payment_gateway.json", recordBothWays<PaymentGatewayResponse>()},
        {"payment_methods.json", recordBothWays<PaymentMethodResponse>()},
        {"products.json", recordBothWays<ProductResponse>()},
        {"reservation_detail.json", recordBothWays<DataOf<DataOf<ReservationModel>>>()},
        {"reservations.json", recordBothWays<DataOf<DataOf<QList<ReservationModel>>>>()},
        {"tax_info.json", recordBothWays<InfoByTaxCodeResponse>()},
    };
    return readers;
}

// {"id": 1, key: <value nested `levels` lists deep>}: the object counts as one more level.
QByteArray sampleNesting(const char* key, int levels, const QByteArray& before = "1") {
    // With levels 2 this gives {"id": 1, "extra": [[]]}. The before text stands where the id's
    // value goes, unquoted, so a caller can put a value of the wrong type there or break the
    // syntax ahead of the nesting.
    return "{\"id\": " + before + ", \"" + key + "\": " + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

// Gives every field of TextSample a key, with count as text for the lenient reader, and adds an
// unknown key with nested values that must be passed over.
const QByteArray kEveryField = R"({"id": 3, "name": "Bàn 1", "seats": 6, "price": 45000.5, "active": true,
    "note": "ít cay", "created_at": "2024-05-06T07:08:09.123Z", "order_ids": [2, 4], "tags": [{"id": 1, "name": "Mới"}],
    "labels": ["a", "b"], "main": {"id": 2}, "parent": {"id": 5, "name": "p"},
    "language": {"vi": {"name": "Bàn"}, "en": {"name": "Table"}}, "extra": [1, 2.0, "a", null, {"b": true}],
    "amount": 5.0, "count": "12", "server_only": 8, "unknown": {"deep": [1, {"x": null}]}})";

} // namespace

// The text reader gives what the tree reader gives: the same records, or the same failures with the same
// messages.
class TestTextReader : public QObject {
    Q_OBJECT

private slots:
    void readsAsTheTreeReader_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("text");
        // A part of what both readers come to.
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* reader, const QByteArray& text, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(reader) << text << expected;
        };
        // Takes the type found first and the type wanted second. A map found is named _Map<String,
        // dynamic>, a map wanted Map<String, dynamic>, so the two spellings can't be swapped.
        const auto wrongType = [](const char* value, const char* type) {
            return QStringLiteral("RecordError: type '%1' is not a subtype of type '%2' in type cast")
                .arg(QLatin1String(value), QLatin1String(type));
        };
        const QString tooDeep = QStringLiteral("RecordError: FormatException: JSON nested deeper than 512 levels");

        // The brace right after count shows that server_only, though read, is not written.
        row("every kind of field", "sample", kEveryField, R"("amount":5.0,"count":12})");
        row("the required value alone", "sample", R"({"id": 1})", R"("name":"unnamed","seats":4)");
        // The written record follows the order of fields(), not that of the text: main arrives as
        // name, id and leaves as id, name.
        row("keys in reverse order", "sample",
            R"({"count": 2, "amount": 1, "main": {"name": "m", "id": 3}, "price": 2.5, "name": "n", "id": 1})",
            R"("main":{"id":3,"name":"m"})");
        row("a missing required value", "sample", R"({"name": "x"})", wrongType("Null", "int"));
        row("a null required value", "sample", R"({"id": null})", wrongType("Null", "int") + R"( (key "id"))");
        // The message names the key inside the nested record, id, not main.
        row("a required value missing in a nested record", "sample", R"({"id": 1, "main": {"name": "x"}})",
            wrongType("Null", "int") + R"( (key "id"))");
        row("text for a number", "sample", R"({"id": "3"})", wrongType("String", "int"));
        row("a number for text", "sample", R"({"id": 1, "name": 5})", wrongType("int", "String"));
        row("a map for a number", "sample", R"({"id": {"a": [1]}})", wrongType("_Map<String, dynamic>", "int"));
        row("a list for text", "sample", R"({"id": 1, "name": [1, [2]]})", wrongType("List<dynamic>", "String"));
        row("a list for a record", "sample", R"({"id": 1, "main": [{"id": 1}]})",
            wrongType("List<dynamic>", "Map<String, dynamic>") + R"( (key "main"))");
        row("text for a record", "sample", R"({"id": 1, "parent": "p"})", wrongType("String", "Map<String, dynamic>"));
        row("a map for a list", "sample", R"({"id": 1, "order_ids": {"a": 1}})",
            wrongType("_Map<String, dynamic>", "List<dynamic>"));
        row("a number for a map", "sample", R"({"id": 1, "language": 5})", wrongType("int", "Map<String, dynamic>"));
        row("text for a flag", "sample", R"({"id": 1, "active": "true"})", wrongType("String", "bool"));
        row("a bad date", "sample", R"({"id": 1, "created_at": "yesterday"})",
            "RecordError: FormatException: Invalid date format yesterday");
        row("a number for a date", "sample", R"({"id": 1, "created_at": 5})", wrongType("int", "String"));
        row("5.0 for a whole number", "sample", R"({"id": 5.0})", wrongType("double", "int"));
        row("5 for a double", "sample", R"({"id": 1, "price": 5})", R"("price":5.0)");
        row("5 and 5.0 kept apart in untyped values", "sample", R"({"id": 1, "extra": [5, 5.0], "amount": 5})",
            R"("extra":[5,5.0],"amount":5,)");
        // The number is whole, so the type found is int, but 2147483648 is one more than a C++ int
        // holds. Hence a message with the same type on both sides; a reader must not wrap the
        // value around.
        row("a whole number above int", "sample", R"({"id": 1, "seats": 2147483648})", wrongType("int", "int"));
        row("a whole number below int", "sample", R"({"id": 1, "seats": -2147483649})", wrongType("int", "int"));
        row("the limits of int", "sample", R"({"id": -9223372036854775808, "seats": -2147483648, "count": 2147483647})",
            R"("seats":-2147483648)");
        row("the largest 64-bit number", "sample", R"({"id": 9223372036854775807})", R"("id":9223372036854775807)");
        // One more than the largest qint64, so the number counts as a double and is refused for a
        // whole-number field.
        row("a whole number beyond 64 bits", "sample", R"({"id": 9223372036854775808})", wrongType("double", "int"));
        row("a double beyond 64 bits", "sample", R"({"id": 1, "price": 18446744073709551616})",
            R"("price":1.8446744073709552e+19)");
        // -0.0 and 0.0 compare equal, so a lost sign would show in the written text alone.
        row("negative zeros", "sample", R"({"id": -0, "price": -0.0, "amount": -0})", R"("price":-0.0)");
        row("null in a list of numbers", "sample", R"({"id": 1, "order_ids": [1, null]})",
            wrongType("Null", "int") + R"( (key "order_ids"))");
        row("null in a list of records", "sample", R"({"id": 1, "tags": [null]})", wrongType("Null", "TextTag"));
        row("null in an optional list", "sample", R"({"id": 1, "labels": ["a", null]})", wrongType("Null", "String"));
        // The second tag lacks its id and the third has a text there. The failure must be the
        // second's, Null, not the third's, String.
        row("the first failing element of a list", "sample",
            R"({"id": 1, "tags": [{"id": 1}, {"name": "x"}, {"id": "bad"}]})", wrongType("Null", "int"));
        // The text has seats first, but name comes before seats in fields(), so the failure of
        // name is the one reported. A reader going through the text can't simply throw at the
        // first wrong value it meets.
        row("the first failing field in table order", "sample", R"({"seats": "x", "name": 5, "id": 1})",
            wrongType("int", "String") + R"( (key "name"))");
        row("a key twice: the last value", "sample", R"({"id": 1, "id": 2})", R"("id":2,)");
        // The later 2 replaces the wrong "x", so the failure of a value must be forgotten when its
        // key comes again.
        row("a key twice, the first value wrong", "sample", R"({"id": "x", "id": 2})", R"("id":2,)");
        row("a key twice, the last value wrong", "sample", R"({"id": 2, "id": "x"})", wrongType("String", "int"));
        // The null counts as the last value: name returns to its default "unnamed" and does not
        // stay "b".
        row("a key twice, the last value null", "sample", R"({"id": 1, "name": "b", "seats": 2, "name": null})",
            R"("name":"unnamed","seats":2)");
        // The second object replaces the first instead of merging with it: name ends up empty,
        // neither "x" from the first object nor "main" from the sample's default.
        row("a nested record twice", "sample", R"({"id": 1, "main": {"id": 2, "name": "x"}, "main": {"id": 3}})",
            R"("main":{"id":3,"name":""})");
        row("a nested record twice, the last null", "sample", R"({"id": 1, "main": {"id": 2}, "main": null})",
            R"("main":{"id":9,"name":"main"})");
        row("a list twice", "sample", R"({"id": 1, "order_ids": [1, 2, 3], "order_ids": [4]})", R"("order_ids":[4])");
        row("a list twice, the first failing", "sample", R"({"id": 1, "tags": [null], "tags": []})", R"("tags":[])");
        // The repeated key keeps its first place and takes the last value, so vi still comes
        // before en but holds 3.
        row("a key twice inside a map", "sample", R"({"id": 1, "language": {"vi": 1, "en": 2, "vi": 3}})",
            R"("language":{"vi":3,"en":2})");
        row("a lenient field from text", "sample", R"({"id": 1, "count": "12"})", R"("count":12)");
        row("a lenient field from a map", "sample", R"({"id": 1, "count": {"a": 1}})",
            wrongType("_Map<String, dynamic>", "int") + R"( (key "count"))");
        row("a lenient field null", "sample", R"({"id": 1, "count": null})", R"("count":7)");
        row("text for a number read as JSON", "sample", R"({"id": 1, "amount": "5"})", wrongType("String", "num"));
        row("escaped keys and texts", "sample", "{\"\\u0069d\": 1, \"name\": \"a\\\"b\\\\c\\u00e0\\ud83d\\ude00\\n\"}",
            QStringLiteral("a\\\"b\\\\cà😀\\n"));
        row("unknown keys with nested values", "sample",
            R"({"id": 1, "x": {"a": [[[{"b": null}]]]}, "y": [1, {"z": 2}], "": 3, "name": "n"})", R"("name":"n")");
        // 511 lists and the object around them make 512 levels, the most that is accepted; the
        // next row, with 512 lists, makes 513.
        row("nesting at the limit in an untyped value", "sample", sampleNesting("extra", 511), R"("id":1,)");
        row("nesting beyond the limit in an untyped value", "sample", sampleNesting("extra", 512), tooDeep);
        row("nesting beyond the limit under an unknown key", "sample", sampleNesting("unknown", 512), tooDeep);
        row("nesting beyond the limit in a list field", "sample", sampleNesting("order_ids", 512), tooDeep);
        // The id is of the wrong type, yet the nesting behind it is what must be reported.
        row("nesting beyond the limit after a failing field", "sample", sampleNesting("extra", 600, "\"x\""), tooDeep);
        // A bare x is no JSON, but the depth failure still wins over the syntax failure that comes
        // earlier in the text.
        row("nesting beyond the limit after malformed text", "sample", sampleNesting("extra", 600, "x"), tooDeep);
        row("a number beyond a double", "sample", R"({"id": 1, "price": 1e400})", "number overflow parsing '1e400'");
        row("a number beyond a double under an unknown key", "sample", R"({"id": 1, "x": [-1e400]})",
            "RecordError: FormatException: ");
        // Malformed text wins over a wrong type found before it, so a type failure may be reported
        // only once the rest of the text has proved well formed.
        row("a failing field, then malformed text", "sample", R"({"id": "x"} x)", "RecordError: FormatException: ");
        row("a failing field, then a cut", "sample", R"({"id": "x", "name": )", "RecordError: FormatException: ");
        row("no text", "sample", "", "RecordError: FormatException: ");
        // The byte C3 opens a two-byte UTF-8 sequence, but a quote follows it, so the text is
        // refused.
        row("bytes that are no UTF-8 in a text", "sample", "{\"id\": 1, \"name\": \"\xC3\"}",
            "RecordError: FormatException: ");
        row("a number for the record", "sample", "5", wrongType("int", "Map<String, dynamic>"));
        row("a list for the record", "sample", R"([{"id": 1}])", wrongType("List<dynamic>", "Map<String, dynamic>"));
        row("null for the record", "sample", "null", wrongType("Null", "Map<String, dynamic>"));

        row("a list of records", "tags", R"([{"id": 1, "name": "a"}, {"id": 2}])",
            R"([{"id":1,"name":"a"},{"id":2,"name":""}])");
        // Equal neighbours, a longer text that begins with the one before, a return to the shorter
        // one and an empty text must each come out exactly, with nothing left over from the
        // previous record.
        row("texts repeated from record to record", "tags",
            R"([{"id": 1, "name": "Tô"}, {"id": 2, "name": "Tô"}, {"id": 3, "name": "Tô lớn"}, {"id": 4, "name": "Tô"},
                {"id": 5, "name": ""}])",
            R"([{"id":1,"name":"Tô"},{"id":2,"name":"Tô"},{"id":3,"name":"Tô lớn"},{"id":4,"name":"Tô"},)"
            R"({"id":5,"name":""}])");
        row("an empty list", "tags", "[]", "[] []");
        row("null in the list", "tags", R"([{"id": 1}, null])", wrongType("Null", "TextTag"));
        row("a failing record in the list", "tags", R"([{"id": 1}, {"id": "x"}, {}])", wrongType("String", "int"));
        row("a map for the list", "tags", R"({"id": 1})", wrongType("_Map<String, dynamic>", "List<dynamic>"));
    }
    void readsAsTheTreeReader() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);

        // A copy of the function comes out of the const hash. A reader name without an entry would
        // give an empty function, which throws when called, so the names in the rows must match
        // the table.
        const Readings read = sampleReaders()[reader](text);

        QVERIFY2(read.fromText == read.fromTree && read.equalValues, qPrintable(whereTheyDiffer(read)));
        // Looking at the tree's outcome is enough, as the check above has shown that the text
        // reader's is the same.
        QVERIFY2(read.fromTree.contains(expected), qPrintable(read.fromTree.left(600)));
    }

    // The replies of the sample restaurant and their damaged forms: cuts, flipped bytes, huge and overflowing
    // numbers, values of other kinds, deep values, bytes that are no UTF-8.
    void sampleRepliesAndTheirDamagedFormsReadAlike_data() {
        QTest::addColumn<QString>("file");
        QStringList files = restaurantReplyReaders().keys();
        // QHash has no fixed order of keys; sorting keeps the rows in the same order from run to
        // run.
        files.sort();
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << file;
    }
    void sampleRepliesAndTheirDamagedFormsReadAlike() {
        QFETCH(QString, file);
        // Indexing the const hash returns a temporary, which this reference keeps alive to the end
        // of the test.
        const BothWays& read = restaurantReplyReaders()[file];
        const QByteArray original = fixture(QStringLiteral("restaurant/") + file);
        const Readings whole = read(original);
        QVERIFY2(whole.fromText == whole.fromTree && whole.equalValues, qPrintable(whereTheyDiffer(whole)));
        // Without this, an undamaged reply that both readers refuse with the same message would
        // pass.
        QVERIFY2(!whole.fromTree.startsWith(QStringLiteral("RecordError")), qPrintable(whole.fromTree));

        int records = 0;
        int failures = 0;
        for (const auto& mutation : jsonMutations(original, 64)) {
            const Readings damaged = read(mutation.text);
            QVERIFY2(damaged.fromText == damaged.fromTree && damaged.equalValues,
                     qPrintable(mutation.name + QStringLiteral("\n") + whereTheyDiffer(damaged)));
            ++(damaged.fromTree.startsWith(QStringLiteral("RecordError")) ? failures : records);
        }
        // The damaged forms must include some that can still be read and some that can't;
        // otherwise the loop would have compared the readers on one kind of outcome alone.
        QVERIFY(records > 0);
        QVERIFY(failures > 0);
    }
};

ZANTHOR_TEST(TestTextReader)
#include "tst_text_reader.moc"
