/*
 * Checks ProductHelper on small hand-made records: reading a combo out of a product's description,
 * collecting one item's history from the sendings of an order, and carrying printer types from the
 * ordered lines over to the bill lines. A description may hold free text as well as a JSON list,
 * so many combo rows are text that has to be turned down without a failure. The builders fill just
 * the fields these jobs are tested on.
 */
#include "support/test_registry.h"

#include "core/rules/product_helper.h"

namespace {

ProductModel withDescription(const std::optional<QString>& description) {
    ProductModel product;
    product.id = 1;
    product.categoryId = 1;
    product.description = description;
    return product;
}

// notes is the line's own note; for a cancelled line the history is expected to show the note of
// the sending in its place.
ProductHistory line(qint64 itemId, qint64 timesOrder, const QString& notes, bool cancel = false) {
    ProductHistory history;
    history.itemId = itemId;
    history.timesOrder = timesOrder;
    history.notes = notes;
    history.cancel = cancel;
    return history;
}

// The sendings differ in their hour, so createdAt tells which of them a history line came from.
OrderHistory sending(int hour, const QString& notes, QList<ProductHistory> lines) {
    OrderHistory history;
    history.createdAt = DateTime::local(2026, 12, 14, hour);
    history.notes = notes;
    history.products = std::move(lines);
    return history;
}

LineItemDataBill billLine(qint64 id, std::optional<qint64> printerType) {
    LineItemDataBill bill;
    bill.id = id;
    bill.printerType = printerType;
    return bill;
}

ProductCheckoutModel ordered(qint64 id, std::optional<qint64> printerType) {
    ProductCheckoutModel line;
    line.id = id;
    line.printerType = printerType;
    return line;
}

} // namespace

class ProductHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comboDescription_data() {
        QTest::addColumn<std::optional<QString>>("description");
        // -1: no combo; otherwise the number of components.
        QTest::addColumn<int>("components");
        QTest::newRow("absent") << std::optional<QString>() << -1;
        QTest::newRow("empty") << std::optional<QString>(QString()) << -1;
        QTest::newRow("free text") << std::optional<QString>(QStringLiteral("<p>Nước dùng hầm xương</p>")) << -1;
        // Being valid JSON is not enough: an object, a quoted text and a number are turned down
        // alike, because a combo has to be a list at the top.
        QTest::newRow("object") << std::optional<QString>(QStringLiteral("{\"id\": 1}")) << -1;
        QTest::newRow("json text") << std::optional<QString>(QStringLiteral("\"[]\"")) << -1;
        QTest::newRow("number") << std::optional<QString>(QStringLiteral("12")) << -1;
        // One bad element turns down the whole list: the 2 after a good object gives no combo, not
        // a combo of one component.
        QTest::newRow("non-object element") << std::optional<QString>(QStringLiteral("[{\"id\": 1}, 2]")) << -1;
        // The id has to be a JSON number; "7" in quotes is not converted, and the list is turned
        // down.
        QTest::newRow("id as text") << std::optional<QString>(QStringLiteral("[{\"id\": \"7\"}]")) << -1;
        // An empty list is a combo without components, which differs from no combo: the optional
        // holds a value, and its size is 0.
        QTest::newRow("empty list") << std::optional<QString>(QStringLiteral("[]")) << 0;
        QTest::newRow("list after blanks") << std::optional<QString>(QStringLiteral("\n  [{\"id\": 3}]")) << 1;
        QTest::newRow("two components") << std::optional<QString>(QStringLiteral(
                                               "[{\"id\": 7, \"name\": \"Phở bò\", \"quantity\": 2}, {\"name\": "
                                               "\"Trà đá\"}]"))
                                        << 2;
    }
    void comboDescription() {
        QFETCH(std::optional<QString>, description);
        QFETCH(int, components);
        const auto combo = ProductHelper().getComboDescription(withDescription(description));
        // Whether there is a combo is settled first; the size is read only when there is one,
        // since an empty optional must not be dereferenced.
        QCOMPARE(combo.has_value(), components >= 0);
        if (combo)
            QCOMPARE(combo->size(), components);
    }

    void comboComponentDefaults() {
        const auto combo = ProductHelper().getComboDescription(withDescription(
            QStringLiteral("[{\"id\": 7, \"name\": \"Phở bò\", \"quantity\": 2}, {\"name\": \"Trà đá\"}]")));
        // Leaves the test here when no combo was read, before the optional is dereferenced below.
        QVERIFY(combo);
        QCOMPARE(combo->at(0).id, std::optional<qint64>(7));
        QCOMPARE(combo->at(0).quantity, 2LL);
        // The second component gives neither id nor quantity: the id stays unset, while the
        // quantity becomes 1, not 0.
        QVERIFY(!combo->at(1).id);
        QCOMPARE(combo->at(1).quantity, 1LL);
        QCOMPARE(combo->at(1).name, QStringLiteral("Trà đá"));
    }

    void historyOfOneItem() {
        // Item 5 is on two lines of the first sending, with item 6 between them, and on one
        // cancelled line of the second, so its history has three lines and item 6 must stay out.
        const QList<OrderHistory> sendings{
            sending(10, QStringLiteral("Bàn 4 gọi"),
                    {line(5, 1, QStringLiteral("ít hành")), line(6, 1, {}), line(5, 1, QStringLiteral("thêm"))}),
            sending(11, QStringLiteral("Khách đổi món"), {line(5, 2, QStringLiteral("ghi chú dòng"), true)}),
        };
        const QList<ProductHistory> history = ProductHelper::getHistory(sendings, 5);
        QCOMPARE(history.size(), 3);
        // Newest round first; the cancellation carries its sending's note, ordinary lines their own.
        QCOMPARE(history[0].timesOrder, 2LL);
        QCOMPARE(history[0].notes, QStringLiteral("Khách đổi món"));
        // The time comes from the sending that held the line, so the cancellation gets that of the
        // second sending and the two older lines share that of the first.
        QCOMPARE(history[0].timeByOrderHistory, std::optional(sendings[1].createdAt));
        // The two lines of round 1 keep the order in which they were sent: newest first applies
        // between rounds, not within one.
        QCOMPARE(history[1].notes, QStringLiteral("ít hành"));
        QCOMPARE(history[2].notes, QStringLiteral("thêm"));
        QCOMPARE(history[1].timeByOrderHistory, std::optional(sendings[0].createdAt));

        // No sendings at all, or an id that none of them holds, gives an empty list.
        QVERIFY(ProductHelper::getHistory({}, 5).isEmpty());
        QVERIFY(ProductHelper::getHistory(sendings, 99).isEmpty());
    }

    void printerTypesOfBillLines() {
        // Each bill line starts with printer type 3, so a different value at the end can only have
        // come from the ordered lines.
        const QList<LineItemDataBill> bill{billLine(1, 3), billLine(2, 3), billLine(3, 3)};
        // Line 1 twice: the later one counts; line 2 has no printer type; line 3 is not ordered.
        const QList<ProductCheckoutModel> lines{ordered(1, 4), ordered(2, std::nullopt), ordered(1, 5)};
        const auto result = ProductHelper().applyPrinterTypeDataBillFromPCheckout(bill, lines);
        QCOMPARE(result.size(), 3);
        QCOMPARE(result[0].printerType, std::optional<qint64>(5));
        // An ordered line without a printer type clears the 3 on its bill line, whereas a bill
        // line that has no ordered line keeps its 3.
        QVERIFY(!result[1].printerType);
        QCOMPARE(result[2].printerType, std::optional<qint64>(3));
    }
};

ZANTHOR_TEST(ProductHelperTest)
#include "tst_product_helper.moc"
