/*
 * Tests the record layer, which turns JSON into plain structs and back by means of the table that
 * each struct returns from fields(), and with it the text form, hash, equality, number formatting
 * and DateTime. Small models in the unnamed namespace supply the tables. Most tests read a JSON
 * text with recordFromJson, check the members and often write the record back with recordToJson to
 * compare again. Functions ending in _data fill the rows for the test of the same name. The tests
 * share no state, so they can run in any order.
 */
#include "base/records/record.h"
#include "support/json_mutations.h"
#include "support/test_registry.h"

// Lets the type serve as a column of test data for the 32-bit range test. The macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The record nested inside SampleModel::tags, which makes reading, comparing and printing go one
// level down.
struct TagItem {
    qint64 id = -1;
    QString name;
    static constexpr const char* kName = "TagItem";
    static constexpr auto fields() { return std::tuple{field("id", &TagItem::id), field("name", &TagItem::name)}; }
    bool operator==(const TagItem&) const = default;
};

// Takes a number written as text, so "12" gives 12; text that is no number gives 0, the failure
// value of toLongLong. Everything else goes to the strict codec, so a list still throws.
qint64 lenientNumber(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLongLong();
    return ValueCodec<qint64>::read(value, "count");
}

// Holds one member for each kind of value under test. The initialisers matter, since a missing key
// leaves them in place: count starts at 7 and serverOnly at -1 so that an untouched member can be
// told from one that was read as 0.
struct SampleModel {
    qint64 id = 0;
    QString tableName;
    double price = 0;
    bool active = false;
    std::optional<QString> note;
    std::optional<DateTime> createdAt;
    QList<qint64> orderIds;
    QList<TagItem> tags;
    JsonMap language;
    JsonValue extra;
    QString password;
    qint64 count = 7;
    qint64 serverOnly = -1;
    static constexpr const char* kName = "SampleModel";
    // The order here is the order of the written keys and of the text form. Where two names are
    // given, the first appears in the text form and the second is the JSON key. A required() field
    // fails when missing or null, hiddenInText() leaves the value out of recordToString but not
    // out of recordToJson, lenient() replaces the strict reader, and readOnly() is read and
    // printed but not written.
    static constexpr auto fields() {
        return std::tuple{field("id", &SampleModel::id).required(),
                          field("tableName", "table_name", &SampleModel::tableName),
                          field("price", &SampleModel::price),
                          field("active", &SampleModel::active),
                          field("note", &SampleModel::note),
                          field("createdAt", "created_at", &SampleModel::createdAt),
                          field("orderIds", "order_ids", &SampleModel::orderIds),
                          field("tags", &SampleModel::tags),
                          field("language", &SampleModel::language),
                          field("extra", &SampleModel::extra),
                          field("password", &SampleModel::password).hiddenInText(),
                          field("count", &SampleModel::count).lenient(lenientNumber),
                          readOnly("serverOnly", "server_only", &SampleModel::serverOnly)};
    }
    // Compares all members, password and serverOnly included, so a round trip that loses either
    // one shows up as a difference.
    bool operator==(const SampleModel&) const = default;
};

// Has no required field, so an empty object is a valid input; SampleModel would refuse it for want
// of an id.
struct DefaultsModel {
    qint64 id = -1;
    QString name;
    std::optional<qint64> parent;
    QList<QString> labels;
    static constexpr const char* kName = "DefaultsModel";
    static constexpr auto fields() {
        return std::tuple{field("id", &DefaultsModel::id), field("name", &DefaultsModel::name),
                          field("parent", &DefaultsModel::parent), field("labels", &DefaultsModel::labels)};
    }
    bool operator==(const DefaultsModel&) const = default;
};

// Plain library parsing for the literals in these tests. Tests of the nesting limit go through
// parseJson instead, whose refusals arrive as RecordError.
Json json(const char* text) {
    return Json::parse(text);
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAFullObjectAndWritesItBack() {
        // Carries a key that the table does not know and leaves out server_only; both matter for
        // the checks on the written form.
        const Json input = json(R"({"id": 3, "table_name": "Bàn 1", "price": 45000.5, "active": true,
            "note": "ít cay", "created_at": "2024-05-06T07:08:09.123Z", "order_ids": [2, 4],
            "tags": [{"id": 1, "name": "Mới"}], "language": {"en": {"name": "Table"}}, "extra": [1, "a", null],
            "password": "secret", "count": 2, "unknown": 1})");
        const auto model = recordFromJson<SampleModel>(input);
        QCOMPARE(model.id, 3);
        QCOMPARE(model.tableName, QStringLiteral("Bàn 1"));
        QCOMPARE(model.price, 45000.5);
        QCOMPARE(model.tags.size(), 1);
        QCOMPARE(model.tags[0].name, QStringLiteral("Mới"));
        QCOMPARE(model.createdAt->isUtc(), true);
        QCOMPARE(model.createdAt->millisecond(), 123);

        const Json written = recordToJson(model);
        QStringList keys;
        // Json keeps its keys in the order of insertion, so the comparison pins the order as well
        // as the set: unknown has been dropped and server_only is not written.
        for (const auto& [key, value] : written.items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"id", "table_name", "price", "active", "note", "created_at", "order_ids", "tags",
                                    "language", "extra", "password", "count"}));
        QCOMPARE(QString::fromStdString(written["created_at"].get<std::string>()),
                 QStringLiteral("2024-05-06T07:08:09.123Z"));
        // Holds because the input has no server_only. A value read from there would be lost in
        // writing, and the two records would differ.
        QCOMPARE(recordFromJson<SampleModel>(written), model);
        // A JSON value that is not needed afterwards is read by taking its parts: the same record.
        Json owned = input;
        QCOMPARE(recordFromJson<SampleModel>(std::move(owned)), model);
    }

    // Keys are found wherever they stand; keys the table does not know and keys the reply leaves out change
    // nothing, whether the value is read from a copy or taken.
    void keysInAnyOrder_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("table order") << R"({"id": 4, "table_name": "Bàn 4", "language": {"en": "Table"},
            "extra": [1], "count": 3, "server_only": 8})";
        QTest::newRow("reversed") << R"({"server_only": 8, "count": 3, "extra": [1], "language": {"en": "Table"},
            "table_name": "Bàn 4", "id": 4})";
        QTest::newRow("unknown keys between") << R"({"id": 4, "x": 1, "table_name": "Bàn 4", "y": null,
            "language": {"en": "Table"}, "extra": [1], "z": [], "count": 3, "server_only": 8})";
        QTest::newRow("read-only first") << R"({"server_only": 8, "id": 4, "table_name": "Bàn 4",
            "language": {"en": "Table"}, "extra": [1], "count": 3})";
        // The extra keys are beginnings or extensions of real ones, such as i and ids around id,
        // so a match on part of a key would store a wrong value.
        QTest::newRow("keys that begin or extend known keys") << R"({"i": 1, "ids": 2, "id": 4, "table": "x",
            "table_name_old": "y", "table_name": "Bàn 4", "language": {"en": "Table"}, "extra": [1], "count": 3,
            "counts": 9, "server_only": 8})";
        // Null does the same as a missing key: note stays absent and tags stays empty.
        QTest::newRow("nulls for absent") << R"({"id": 4, "table_name": "Bàn 4", "note": null, "tags": null,
            "language": {"en": "Table"}, "extra": [1], "count": 3, "server_only": 8})";
    }
    void keysInAnyOrder() {
        QFETCH(QString, input);
        // Members not set below must keep their initialisers, for instance price 0 and an empty
        // password, so the comparison also catches values that land in the wrong member.
        SampleModel expected;
        expected.id = 4;
        expected.tableName = QStringLiteral("Bàn 4");
        expected.language = JsonMap(json(R"({"en": "Table"})"));
        expected.extra = JsonValue(json("[1]"));
        expected.count = 3;
        expected.serverOnly = 8;
        const Json parsed = Json::parse(input.toStdString());
        // A named const value has to be read by copying and a temporary may be taken apart, so
        // both ways are compared. The parsed value is used again for the list and must come
        // through unchanged.
        QCOMPARE(recordFromJson<SampleModel>(parsed), expected);
        QCOMPARE(recordFromJson<SampleModel>(Json::parse(input.toStdString())), expected);
        const Json list = Json::array({parsed, parsed});
        QCOMPARE(recordListFromJson<SampleModel>(list), QList<SampleModel>({expected, expected}));
        // The temporary copy of the list leads to the variant that takes the elements instead of
        // copying them.
        QCOMPARE(recordListFromJson<SampleModel>(Json(list)), QList<SampleModel>({expected, expected}));
    }

    void strictTypes_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("whole number") << R"({"id": 5})" << false;
        QTest::newRow("largest whole number") << R"({"id": 9223372036854775807})" << false;
        QTest::newRow("smallest whole number") << R"({"id": -9223372036854775808})" << false;
        // This number still fits an unsigned 64-bit value, so the JSON library can hold it; a
        // plain cast to qint64 would turn it into -9223372036854775808.
        QTest::newRow("one past the largest whole number") << R"({"id": 9223372036854775808})" << true;
        QTest::newRow("largest unsigned for a whole number") << R"({"id": 18446744073709551615})" << true;
        // One past the largest unsigned 64-bit number, 18446744073709551615, so the JSON library
        // falls back to a double.
        QTest::newRow("beyond 64 bits for a whole number") << R"({"id": 18446744073709551616})" << true;
        QTest::newRow("past the largest in a list") << R"({"id": 1, "order_ids": [1, 9223372036854775808]})" << true;
        // The notation decides, not the value: a point or an exponent makes the library store a
        // floating-point number, and a whole-number field refuses it.
        QTest::newRow("2.0 for a whole number") << R"({"id": 2.0})" << true;
        QTest::newRow("5e0 for a whole number") << R"({"id": 5e0})" << true;
        QTest::newRow("text for a whole number") << R"({"id": "5"})" << true;
        QTest::newRow("number for a text") << R"({"id": 1, "table_name": 5})" << true;
        QTest::newRow("text for a truth value") << R"({"id": 1, "active": "true"})" << true;
        QTest::newRow("object for a list") << R"({"id": 1, "order_ids": {}})" << true;
        QTest::newRow("one wrong list element") << R"({"id": 1, "order_ids": [1, "2"]})" << true;
        // A null element is an error, unlike a null field, which counts as missing and keeps its
        // default.
        QTest::newRow("null list element") << R"({"id": 1, "order_ids": [1, null]})" << true;
        QTest::newRow("text for a nested record") << R"({"id": 1, "tags": ["x"]})" << true;
        QTest::newRow("wrong type inside a nested record") << R"({"id": 1, "tags": [{"id": "1"}]})" << true;
        QTest::newRow("list for a map") << R"({"id": 1, "language": []})" << true;
        QTest::newRow("untyped takes anything") << R"({"id": 1, "extra": {"a": [true]}})" << false;
        QTest::newRow("missing required") << R"({"table_name": "x"})" << true;
        QTest::newRow("null required") << R"({"id": null})" << true;
        QTest::newRow("not a date") << R"({"id": 1, "created_at": "yesterday"})" << true;
        QTest::newRow("lenient field takes text") << R"({"id": 1, "count": "12"})" << false;
        QTest::newRow("lenient field still refuses a list") << R"({"id": 1, "count": [1]})" << true;
    }
    void strictTypes() {
        QFETCH(QString, input);
        QFETCH(bool, fails);
        // The same from a copy and from a value taken apart.
        const Json parsed = Json::parse(input.toStdString());
        // Json(parsed) builds a temporary for the second round and leaves the parsed value intact.
        // Both rounds must agree with the row, so a check that is missing from one of the two
        // paths is found.
        for (const bool taken : {false, true}) {
            bool failed = false;
            try {
                if (taken)
                    recordFromJson<SampleModel>(Json(parsed));
                else
                    recordFromJson<SampleModel>(parsed);
            } catch (const RecordError& error) {
                failed = true;
                const QString text = QString::fromUtf8(error.what());
                // A refusal has to carry one of these two wordings. An exception of another type
                // is not caught here and fails the test.
                QVERIFY2(text.contains(QStringLiteral("is not a subtype of type")) ||
                             text.startsWith(QStringLiteral("FormatException")),
                         qPrintable(text));
            }
            QCOMPARE(failed, fails);
        }
    }

    // A 32-bit field reads only the whole numbers it can hold; nothing wraps into range.
    void smallWholeNumbersReadOnlyTheirRange_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<int>>("value");
        QTest::newRow("largest") << "2147483647" << std::optional<int>(2147483647);
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not give an int expression.
        QTest::newRow("smallest") << "-2147483648" << std::optional<int>(-2147483647 - 1);
        QTest::newRow("one past the largest") << "2147483648" << std::optional<int>();
        QTest::newRow("one below the smallest") << "-2147483649" << std::optional<int>();
        // The value is 4294967296 + 5, so keeping just the low 32 bits would give a believable 5.
        QTest::newRow("wraps to a small number") << "4294967301" << std::optional<int>();
    }
    void smallWholeNumbersReadOnlyTheirRange() {
        QFETCH(QString, input);
        QFETCH(std::optional<int>, value);
        // Stays empty when the read throws, so an empty optional in the value column stands for a
        // refused number.
        std::optional<int> read;
        try {
            read = ValueCodec<int>::read(Json::parse(input.toStdString()), "seats");
        } catch (const RecordError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("is not a subtype of type")),
                     error.what());
        }
        QCOMPARE(read, value);
    }

    // The rows on both sides of the limit pin it exactly, and they follow kMaxJsonDepth when it
    // changes.
    void nestingLimit_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("readable");
        QTest::newRow("at the limit") << kMaxJsonDepth << true;
        QTest::newRow("one past the limit") << kMaxJsonDepth + 1 << false;
        QTest::newRow("far past the limit") << zanthor::test::kHostileDepth << false;
    }
    // An untyped field keeps what the limit allows, and every walk over it works; deeper text does not parse.
    void nestingLimit() {
        QFETCH(int, depth);
        QFETCH(bool, readable);
        using zanthor::test::DeepShape;
        // The outer object is a level of its own, so the value inside gets one level less than the
        // row asks for.
        const QByteArray text = "{\"id\": 1, \"extra\": " + zanthor::test::deepJson(DeepShape::object, depth - 1) + "}";
        try {
            const auto model = recordFromJson<SampleModel>(parseJson(text));
            // Reached when nothing was thrown, so a text past the limit that reads after all fails
            // here; the handler below checks the opposite case.
            QVERIFY(readable);
            const SampleModel copy = model;
            QCOMPARE(copy, model);
            QCOMPARE(recordHash(copy), recordHash(model));
            // The innermost object is empty and has no key, hence depth - 2 wrappers around it. A
            // depth of 4 gives three objects inside extra: {a: {a: {}}}.
            QCOMPARE(model.extra.toText(), QStringLiteral("{a: ").repeated(depth - 2) + QStringLiteral("{}") +
                                               QString(depth - 2, QLatin1Char('}')));
            QCOMPARE(recordFromJson<SampleModel>(recordToJson(model)), model);
        } catch (const RecordError& error) {
            QVERIFY(!readable);
            QVERIFY2(QByteArray(error.what()).startsWith("FormatException"), error.what());
        }
    }

    void bracketsInsideTextsDoNotNest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const QByteArray brackets(2000, '[');
        // As deep as the limit allows on its own; inside the object of the last row it ends up one
        // level too deep.
        const QByteArray deepList = zanthor::test::deepJson(zanthor::test::DeepShape::array, kMaxJsonDepth);
        QTest::newRow("brackets in a text") << "{\"id\": 1, \"extra\": \"" + brackets + "\"}" << true;
        // The escaped quote does not end the text, so the brackets after it still belong to the
        // text and add no level.
        QTest::newRow("brackets after an escaped quote") << "{\"id\": 1, \"extra\": \"\\\"" + brackets + "\"}" << true;
        // The note holds an escaped backslash, and the quote after it closes the text. Taking that
        // quote for an escaped one would leave the text open and hide the deep list from the depth
        // count.
        QTest::newRow("deep list after an escaped backslash")
            << "{\"id\": 1, \"note\": \"\\\\\", \"extra\": " + deepList + "}" << false;
    }
    void bracketsInsideTextsDoNotNest() {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        try {
            recordFromJson<SampleModel>(parseJson(text));
            QVERIFY(readable);
        } catch (const RecordError& error) {
            QVERIFY2(!readable, error.what());
        }
    }

    // The type of the member decides the written form: 2 is read into a double and goes out as
    // 2.0.
    void wholeNumberReadsAsDouble() {
        const auto model = recordFromJson<SampleModel>(json(R"({"id": 1, "price": 2})"));
        QCOMPARE(model.price, 2.0);
        QCOMPARE(QString::fromStdString(recordToJson(model)["price"].dump()), QStringLiteral("2.0"));
    }

    void missingAndNullGiveDefaults() {
        const auto fromEmpty = recordFromJson<DefaultsModel>(Json::object());
        QCOMPARE(fromEmpty, DefaultsModel{});
        const auto fromNulls =
            recordFromJson<DefaultsModel>(json(R"({"id": null, "name": null, "parent": null, "labels": null})"));
        QCOMPARE(fromNulls, DefaultsModel{});
        // The lenient reader does not change the rule for null: count keeps 7.
        QCOMPARE(recordFromJson<SampleModel>(json(R"({"id": 1, "count": null})")).count, 7);
    }

    // An absent optional is written as a key with null rather than left out, and reading takes
    // that null as absent again, so the round trip ends in the same record.
    void absentOptionalWrittenAsNullAndReadBack() {
        DefaultsModel model;
        model.id = 4;
        const Json written = recordToJson(model);
        QVERIFY(written.contains("parent"));
        QVERIFY(written["parent"].is_null());
        QCOMPARE(recordFromJson<DefaultsModel>(written), model);
    }

    void readOnlyKeysAreNotWritten() {
        const auto model = recordFromJson<SampleModel>(json(R"({"id": 1, "server_only": 99})"));
        QCOMPARE(model.serverOnly, 99);
        const Json written = recordToJson(model);
        QVERIFY(!written.contains("server_only"));
        // The 99 is gone after writing, so reading back gives the initialiser.
        QCOMPARE(recordFromJson<SampleModel>(written).serverOnly, -1);
    }

    void mapsIgnoreKeyOrderListsDoNot() {
        // The Json type remembers the order of its keys, so JsonMap has to disregard it in both
        // equality and hash.
        const auto a = recordFromJson<SampleModel>(json(R"({"id": 1, "language": {"vi": "Bàn", "en": "Table"}})"));
        const auto b = recordFromJson<SampleModel>(json(R"({"id": 1, "language": {"en": "Table", "vi": "Bàn"}})"));
        QCOMPARE(a, b);
        QCOMPARE(recordHash(a), recordHash(b));

        // The records differ from each other in the order of one list, first the typed order_ids
        // and then the untyped extra.
        const auto c = recordFromJson<SampleModel>(json(R"({"id": 1, "order_ids": [1, 2], "extra": [1, 2]})"));
        const auto d = recordFromJson<SampleModel>(json(R"({"id": 1, "order_ids": [2, 1], "extra": [1, 2]})"));
        const auto e = recordFromJson<SampleModel>(json(R"({"id": 1, "order_ids": [1, 2], "extra": [2, 1]})"));
        QVERIFY(!(c == d));
        QVERIFY(!(c == e));
        QVERIFY(recordHash(c) != recordHash(d));

        // 5 and 5.0 are stored as different number types but compare equal, so their hashes must
        // match too; otherwise a hash container could keep both as separate keys.
        const auto f = recordFromJson<SampleModel>(json(R"({"id": 1, "extra": {"n": 5}})"));
        const auto g = recordFromJson<SampleModel>(json(R"({"id": 1, "extra": {"n": 5.0}})"));
        QCOMPARE(f, g);
        QCOMPARE(recordHash(f), recordHash(g));
    }

    // The point in 1.0 and the place of b before a both survive, so an untyped value is neither
    // converted nor sorted on its way through.
    void untypedValuesAreKeptExactly() {
        const Json input = json(R"({"id": 1, "extra": {"b": 1.0, "a": [null, 2]}})");
        const auto model = recordFromJson<SampleModel>(input);
        QCOMPARE(QString::fromStdString(recordToJson(model)["extra"].dump()),
                 QStringLiteral(R"({"b":1.0,"a":[null,2]})"));
    }

    void textForm() {
        SampleModel model;
        model.id = 2;
        model.tableName = QStringLiteral("A");
        model.price = 2;
        // The last two arguments are 6 milliseconds and 7 microseconds, which print together as
        // .006007.
        model.createdAt = DateTime::utc(2024, 1, 2, 3, 4, 5, 6, 7);
        model.orderIds = {1, 2};
        model.tags = {TagItem{1, QStringLiteral("x")}};
        model.language = JsonMap(json(R"({"en": {"name": "T"}})"));
        model.extra = JsonValue(json(R"([1.5, "s", null])"));
        model.password = QStringLiteral("secret");
        // The password is set above and missing from the text. Texts are printed without quotes,
        // also inside lists and maps, so the result is for reading and cannot be parsed back.
        QCOMPARE(recordToString(model),
                 QStringLiteral("SampleModel(id: 2, tableName: A, price: 2.0, active: false, note: null, "
                                "createdAt: 2024-01-02 03:04:05.006007Z, orderIds: [1, 2], "
                                "tags: [TagItem(id: 1, name: x)], language: {en: {name: T}}, extra: [1.5, s, null], "
                                "count: 7, serverOnly: -1)"));
    }

    void doubleText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2.0";
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("negative") << -45000.5 << "-45000.5";
        // The switch to an exponent lies between this row and the next: 1e20 is written out in
        // full with .0 added, while 1e21 is not.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000.0";
        QTest::newRow("exponent") << 1e21 << "1e+21";
        // The lower switch: 0.000001 stays plain, and the smaller value below takes an exponent
        // without a leading zero.
        QTest::newRow("small") << 0.000001 << "0.000001";
        QTest::newRow("smaller") << 1.5e-7 << "1.5e-7";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void doubleText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(doubleToText(value), text);
    }

    void dateTimeParsing_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("utc");
        QTest::addColumn<QString>("text");
        // Without a zone the value counts as local and its text has no Z; a missing time is
        // midnight.
        QTest::newRow("date only") << "2024-03-01" << true << false << "2024-03-01 00:00:00.000";
        QTest::newRow("T separator") << "2024-03-01T10:20:30" << true << false << "2024-03-01 10:20:30.000";
        QTest::newRow("space separator") << "2024-03-01 10:20:30.5" << true << false << "2024-03-01 10:20:30.500";
        // The text has six digits when there are microseconds and three otherwise, as the rows
        // around it show.
        QTest::newRow("microseconds") << "2024-03-01T10:20:30.123456Z" << true << true << "2024-03-01 10:20:30.123456Z";
        // An offset is converted and not kept: 10:20:30 at +07:00 is 03:20:30 in UTC.
        QTest::newRow("offset") << "2024-03-01T10:20:30+07:00" << true << true << "2024-03-01 03:20:30.000Z";
        QTest::newRow("compact") << "20240301T102030" << true << false << "2024-03-01 10:20:30.000";
        // A negative offset is added on the way to UTC: 10:20:30 plus 5:30 is 15:50:30.
        QTest::newRow("negative offset") << "2024-03-01T10:20:30-05:30" << true << true << "2024-03-01 15:50:30.000Z";
        // The fraction is 123456.78 microseconds and rounds up to 123457; cutting it off would
        // give 123456.
        QTest::newRow("lower-case z, comma, digits past the microsecond rounded")
            << "2024-03-01T10:20:30,12345678z" << true << true << "2024-03-01 10:20:30.123457Z";
        QTest::newRow("offset of hours only") << "2024-03-01T10:20:30+07" << true << true << "2024-03-01 03:20:30.000Z";
        QTest::newRow("space before the zone") << "2024-03-01 10:20:30 Z" << true << true << "2024-03-01 10:20:30.000Z";
        QTest::newRow("minutes without seconds") << "2024-03-01 10:20" << true << false << "2024-03-01 10:20:00.000";
        QTest::newRow("six-digit year") << "+002024-03-01" << true << false << "2024-03-01 00:00:00.000";
        QTest::newRow("a zone needs a time") << "2024-03-01+07:00" << false << false << "";
        QTest::newRow("a separator without a time") << "2024-03-01T" << false << false << "";
        QTest::newRow("a point without digits") << "2024-03-01T10:20:30.Z" << false << false << "";
        QTest::newRow("text after the zone") << "2024-03-01T10:20:30Zx" << false << false << "";
        QTest::newRow("garbage") << "01/03/2024" << false << false << "";
        QTest::newRow("empty") << "" << false << false << "";
    }
    void dateTimeParsing() {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        QFETCH(bool, utc);
        QFETCH(QString, text);
        const auto parsed = DateTime::tryParse(input);
        QCOMPARE(parsed.has_value(), valid);
        // A refused input leaves the optional empty, so the test must stop before it is
        // dereferenced; the utc and text columns of such rows are fillers.
        if (!valid)
            return;
        QCOMPARE(parsed->isUtc(), utc);
        QCOMPARE(parsed->toText(), text);
        // The ISO form must give back the same value, including whether it is UTC and any
        // microseconds.
        QCOMPARE(DateTime::tryParse(parsed->toIso8601()), parsed);
    }

    void localDateTimeFields() {
        // One millisecond before midnight on a leap day, so adding a second has to cross both the
        // day and the month.
        const DateTime local = DateTime::local(2024, 2, 29, 23, 59, 59, 999);
        QCOMPARE(local.toText(), QStringLiteral("2024-02-29 23:59:59.999"));
        // A Thursday, so the count starts with Monday as 1.
        QCOMPARE(local.weekday(), 4);
        QCOMPARE(local.addSeconds(1).toText(), QStringLiteral("2024-03-01 00:00:00.999"));
        // Equality looks at the kind of time as well as the instant: the two differ although the
        // next line finds the same microseconds since the epoch.
        QVERIFY(!(local == local.toUtc()));
        QCOMPARE(local.toUtc().microsecondsSinceEpoch(), local.microsecondsSinceEpoch());
    }
};

ZANTHOR_TEST(RecordsTest)
#include "tst_records.moc"
