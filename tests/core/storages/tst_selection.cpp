/*
 * Drives the dish selections that LocalStorage keeps per order and checks both what it reads back
 * and the raw text in the settings file. Selections are written as short texts such as "1: 10x2",
 * which one helper parses into models and another prints again for comparison. Several tests plant
 * raw text, let the storage act, and reopen the settings to show that the result does not rest on
 * memory. Others cover the move from older keys, the scope of server and account, which keys a
 * change writes, and what outlives a log-out.
 */
#include "base/l10n/l10n.h"
#include "core/network/app_exception.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/settings_store.h"
#include "support/async_test_helpers.h"
#include "support/test_registry.h"

#include <QRegularExpression>

namespace zanthor::test {
namespace {

// Everything but quantity and note follows from the id, so two calls with one id give the same
// product: dish(10) is "Dish 10" at 10000 in category 1. The comparisons of stored JSON need this,
// as their expected text is built with this helper too.
ProductModel dish(qint64 id, qint64 quantity = 0, std::optional<QString> note = std::nullopt) {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    product.name = QStringLiteral("Dish %1").arg(id);
    product.unitPrice = QStringLiteral("10000");
    product.numberSelecting = quantity;
    product.noteForProcessOrder = std::move(note);
    return product;
}

// "1: 10x2 'ít cay', 11x1 | 2:" — entries by order id, lines as id x quantity and an optional note.
QList<ProductSelectingModel> selection(const QString& summary) {
    // The text is split at '|' and ',' before this pattern sees a line, so a note may hold
    // neither. "10x2 'ít cay'" gives 10, 2 and ít cay. An order without lines must have nothing
    // after its colon, not even a space, or the blank is taken for a line and trips the assertion
    // below; an empty text gives no entries.
    static const QRegularExpression linePattern(QStringLiteral("^(\\d+)x(\\d+)(?: '(.*)')?$"));
    QList<ProductSelectingModel> entries;
    for (const QString& entryText : summary.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString orderPart = entryText.section(QLatin1Char(':'), 0, 0).trimmed();
        ProductSelectingModel entry{orderPart.toLongLong(), {}};
        for (const QString& lineText :
             entryText.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto match = linePattern.match(lineText.trimmed());
            Q_ASSERT(match.hasMatch());
            // A group that took no part and one that matched nothing both have length 0, so the
            // quote tells them apart: "10x1" has no note, "10x1 ''" has an empty one.
            const auto note = match.capturedLength(3) > 0 || match.captured(0).contains(QLatin1Char('\''))
                                  ? std::optional(match.captured(3))
                                  : std::nullopt;
            entry.products.append(dish(match.captured(1).toLongLong(), match.captured(2).toLongLong(), note));
        }
        entries.append(entry);
    }
    return entries;
}

// Shows id, quantity and note only; a test that cares about names or prices has to look at those
// fields itself. An order without lines prints as "1:", so followed by another order it reads "1:
// | 3: 10x1", a form that selection() does not take back.
QString summary(const QList<ProductSelectingModel>& entries) {
    QStringList entryTexts;
    for (const auto& entry : entries) {
        QStringList lines;
        for (const auto& line : entry.products) {
            QString text = QStringLiteral("%1x%2").arg(line.id).arg(line.numberSelecting);
            if (line.noteForProcessOrder)
                text += QStringLiteral(" '%1'").arg(*line.noteForProcessOrder);
            lines.append(text);
        }
        entryTexts.append(QStringLiteral("%1:").arg(entry.orderId) +
                          (lines.isEmpty() ? QString() : QLatin1Char(' ') + lines.join(QStringLiteral(", "))));
    }
    return entryTexts.join(QStringLiteral(" | "));
}

} // namespace
} // namespace zanthor::test

using namespace zanthor::test;

class SelectionTest : public QObject {
    Q_OBJECT
private:
    // Replaced by init before each test and each data row, so no selection carries over from one
    // to the next.
    std::unique_ptr<TemporarySettings> m_settings;

    // The keys of the selections of this server and account.
    static QString ordersKey() {
        // Worked out at each call from the scope current then. After a change of server or account
        // the same call names another key, so ask for it while the wanted scope is current.
        return settings::productsSelectingOrdersIn(LocalStorage::keptScope(LocalStorage::KeptScope::person));
    }
    static QString entryKey(qint64 orderId) {
        return settings::productsSelectingIn(LocalStorage::keptScope(LocalStorage::KeptScope::person), orderId);
    }
    // Stores the selections as earlier versions did: every order's in one list.
    void store(const QString& rawSelection) {
        // The text is not checked here, which lets a test plant broken JSON or two entries for one
        // order.
        m_settings->store(QStringLiteral("products_selecting_key"), rawSelection);
    }
    // The selections in the file, as one JSON list: the single list while it has not been moved, else each
    // order's entry in the order of the list of orders. None when neither is there.
    std::optional<QString> persisted() const {
        // A separate opening of the file, so the answer comes from what was written and not from
        // what LocalStorage holds.
        const auto file = SettingsStore::open(m_settings->file());
        // The text is handed back as it stands, so a test can also compare a list that does not
        // parse.
        if (auto single = file->text(QStringLiteral("products_selecting_key")))
            return single;
        const auto orders = file->text(ordersKey());
        if (!orders)
            return std::nullopt;
        // The entries are joined as raw text without spaces, so the result equals the dump of the
        // whole list only if each entry is stored in that same compact form. Orders "[2,1]" give
        // "[", the entry of 2, ",", the entry of 1, "]". An order that is listed but has no entry
        // makes value() throw, which fails the test.
        QStringList entries;
        for (const Json& id : parseJson(*orders))
            entries.append(file->text(entryKey(id.get<qint64>())).value());
        return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // The raw texts of every order's selection in the file.
    QHash<QString, QString> storedEntries() const {
        // Needs the list of orders to be there, as value() throws without it; call it once a
        // selection has been added.
        const auto file = SettingsStore::open(m_settings->file());
        QHash<QString, QString> entries;
        for (const Json& id : parseJson(file->text(ordersKey()).value())) {
            const QString key = entryKey(id.get<qint64>());
            entries.insert(key, file->text(key).value());
        }
        return entries;
    }

private Q_SLOTS:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
    }

    void operations_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<std::optional<qint64>>("quantity");
        QTest::addColumn<QString>("after"); // "fails": the operation fails and nothing is written
        // A row takes each value by its own type, which must be that of the column. So the
        // optionals are made as typed values instead of a bare nullopt or literal, and ids are
        // written as 10LL to match qint64.
        const std::optional<QString> noNote;
        const std::optional<qint64> noQuantity;
        const auto note = [](const char* text) {
            return std::optional<QString>(QString::fromUtf8(text));
        };
        const auto quantity = [](qint64 value) {
            return std::optional<qint64>(value);
        };

        // The new order goes behind the stored ones, not in order of id, and its line starts at
        // one unit.
        QTest::newRow("add to an order without entry") << "2: 5x1"
                                                       << "add" << 10LL << noNote << noQuantity << "2: 5x1 | 1: 10x1";
        QTest::newRow("add again") << "1: 10x1"
                                   << "add" << 10LL << noNote << noQuantity << "1: 10x2";
        QTest::newRow("add keeps the stored note")
            << "1: 10x1 'ít cay'"
            << "add" << 10LL << note("given") << noQuantity << "1: 10x2 'ít cay'";
        QTest::newRow("a new line takes the given note")
            << "1: 10x1"
            << "add" << 11LL << note("không hành") << noQuantity << "1: 10x1, 11x1 'không hành'";
        // A line holds at most 999 units: 998 takes one more, while the add in the next row fails
        // and leaves the line at 999.
        QTest::newRow("add up to the most a line holds") << "1: 10x998"
                                                         << "add" << 10LL << noNote << noQuantity << "1: 10x999";
        QTest::newRow("add stops at the most a line holds") << "1: 10x999"
                                                            << "add" << 10LL << noNote << noQuantity << "fails";
        QTest::newRow("update of a full line sets its quantity")
            << "1: 10x999"
            << "update" << 10LL << noNote << quantity(5) << "1: 10x5";
        // Of two selections of one order in the single list, the first is kept when it is moved: the one every
        // operation touched.
        QTest::newRow("add touches the first entry and line")
            << "1: 10x1, 10x3 | 1: 10x5"
            << "add" << 10LL << noNote << noQuantity << "1: 10x2, 10x3";
        QTest::newRow("update sets, not adds") << "1: 10x2, 11x1"
                                               << "update" << 10LL << noNote << quantity(7) << "1: 10x7, 11x1";
        // A quantity is enough to create a missing line, and in the next row a missing order too.
        // It goes to the end, with the given note if there is one.
        QTest::newRow("update creates a missing line") << "1: 11x1"
                                                       << "update" << 10LL << noNote << quantity(3) << "1: 11x1, 10x3";
        QTest::newRow("update creates a missing entry")
            << ""
            << "update" << 10LL << note("nóng") << quantity(2) << "1: 10x2 'nóng'";
        QTest::newRow("update of the note keeps the quantity")
            << "1: 10x4"
            << "update" << 10LL << note("ít đá") << noQuantity << "1: 10x4 'ít đá'";
        QTest::newRow("update of the quantity keeps the note")
            << "1: 10x4 'ít đá'"
            << "update" << 10LL << noNote << quantity(1) << "1: 10x1 'ít đá'";
        // Without a quantity there is nothing to create a line from, so a note for a missing order
        // or line fails instead of making a line of unknown size.
        QTest::newRow("update of the note without entry") << "2: 10x1"
                                                          << "update" << 10LL << note("x") << noQuantity << "fails";
        QTest::newRow("update of the note without line") << "1: 11x1"
                                                         << "update" << 10LL << note("x") << noQuantity << "fails";
        QTest::newRow("take one off") << "1: 10x3, 11x1"
                                      << "remove" << 10LL << noNote << noQuantity << "1: 10x2, 11x1";
        // Taking one off stops at one unit without failing; only a delete makes the line go away.
        QTest::newRow("take one off at one") << "1: 10x1"
                                             << "remove" << 10LL << noNote << noQuantity << "1: 10x1";
        QTest::newRow("take one off without entry") << ""
                                                    << "remove" << 10LL << noNote << noQuantity << "fails";
        QTest::newRow("take one off without line") << "1: 11x1"
                                                   << "remove" << 10LL << noNote << noQuantity << "fails";
        QTest::newRow("delete a line") << "1: 10x3, 11x1 | 2: 10x1"
                                       << "delete" << 10LL << noNote << noQuantity << "1: 11x1 | 2: 10x1";
        // The order stays with no lines, which is not the same as deleting the order.
        QTest::newRow("delete the only line keeps the entry") << "1: 10x3"
                                                              << "delete" << 10LL << noNote << noQuantity << "1:";
        QTest::newRow("delete without entry") << "2: 10x1"
                                              << "delete" << 10LL << noNote << noQuantity << "fails";
        // Both entries of order 1 go, not just the first.
        QTest::newRow("delete the order") << "2: 5x1 | 1: 10x1 | 1: 11x1"
                                          << "deleteOrder" << 0LL << noNote << noQuantity << "2: 5x1";
        // Unlike the operations on a line, this one does not fail when the order is missing.
        QTest::newRow("delete an order without entry") << "2: 5x1"
                                                       << "deleteOrder" << 0LL << noNote << noQuantity << "2: 5x1";
    }
    void operations() {
        QFETCH(QString, before);
        QFETCH(QString, operation);
        QFETCH(qint64, productId);
        QFETCH(std::optional<QString>, note);
        QFETCH(std::optional<qint64>, quantity);
        QFETCH(QString, after);
        store(dumpJson(ValueCodec<QList<ProductSelectingModel>>::write(selection(before))));
        // Taken before the run, to show that a failing operation leaves the stored selections as
        // they were.
        const auto written = persisted();
        const qint64 orderId = 1;
        // 42 appears in no expected result, so a quantity taken from the passed product would
        // show: an add to a missing line must give 10x1, not 10x42.
        ProductModel product = dish(productId, 42, note);

        // Kept in a lambda so that the same call can run inside the check for a failure or on its
        // own. The last branch is "deleteOrder", which uses no product; its rows pass 0 as the id.
        auto run = [&] {
            if (operation == QLatin1String("add"))
                LocalStorage::addProductsSelecting(orderId, product);
            else if (operation == QLatin1String("update"))
                LocalStorage::updateProductsSelecting(orderId, product, note, quantity);
            else if (operation == QLatin1String("remove"))
                LocalStorage::removeProductsSelecting(orderId, product);
            else if (operation == QLatin1String("delete"))
                LocalStorage::deleteProductsSelecting(orderId, product);
            else
                LocalStorage::deleteOrder(orderId);
        };
        if (after == QLatin1String("fails")) {
            // Any standard exception passes, since the rows state that an operation fails and not
            // how.
            QVERIFY_THROWS_EXCEPTION(std::exception, run());
            QCOMPARE(persisted(), written);
            return;
        }
        run();
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), after);
        // Compares every written field, names and prices included, where the summary above shows
        // only ids, quantities and notes.
        QCOMPARE(persisted(), dumpJson(ValueCodec<QList<ProductSelectingModel>>::write(selection(after))));
        m_settings->reopen();
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), after);
    }

    void anExistingLineKeepsItsOwnFields() {
        LocalStorage::addProductsSelecting(1, dish(10));
        ProductModel renamed = dish(10);
        renamed.name = QStringLiteral("Renamed");
        renamed.unitPrice = QStringLiteral("99000");
        // Dish 10 is already on the order, so this add only counts up to 2; the new name and price
        // are dropped. The dish added next gets a line of its own behind it.
        LocalStorage::addProductsSelecting(1, renamed);
        LocalStorage::addProductsSelecting(1, dish(11));
        const auto lines = LocalStorage::getProductsSelecting().first().products;
        QCOMPARE(lines[0].name, QStringLiteral("Dish 10"));
        QCOMPARE(lines[0].unitPrice, QStringLiteral("10000"));
        QCOMPARE(lines[0].numberSelecting, 2);
        QCOMPARE(lines[1].id, 11);
    }

    // There is no reopening between the calls, so each must see what the one before it left. Dish
    // 10 is added twice and gives 2; dish 11 is set to 4 with a note and loses one, which gives 3
    // and keeps the note.
    void operationsInARowSeeEachOther() {
        LocalStorage::addProductsSelecting(1, dish(10));
        LocalStorage::addProductsSelecting(1, dish(10));
        LocalStorage::updateProductsSelecting(1, dish(11), QStringLiteral("nóng"), 4);
        LocalStorage::removeProductsSelecting(1, dish(11));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("1: 10x2, 11x3 'nóng'"));
    }

    void oneUnreadableEntryDoesNotCostTheOthers() {
        // The id of the second order is a string where a number is expected, so that entry alone
        // is left out. The line of order 3 has no name or price and is still read, and the later
        // add counts it from 1 to 2.
        store(QStringLiteral(R"([{"order_id": 1, "products": []}, {"order_id": "2", "products": []},
            {"order_id": 3, "products": [{"id": 10, "category_id": 1, "number_selecting": 1}]}])"));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("1: | 3: 10x1"));
        LocalStorage::addProductsSelecting(3, dish(10));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("1: | 3: 10x2"));
    }

    void anUnreadableSelectionFailsEveryOperation() {
        // Here the text as a whole is not JSON, so there are no single entries to save. Each call
        // must throw before it writes, or an empty selection would replace text that might still
        // be recovered.
        store(QStringLiteral("{not json"));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::getProductsSelecting());
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::addProductsSelecting(1, dish(10)));
        QVERIFY_THROWS_EXCEPTION(RecordError, LocalStorage::deleteOrder(1));
        QCOMPARE(persisted(), QStringLiteral("{not json"));
    }

    void menuRefreshRebasesTheLines() {
        store(dumpJson(ValueCodec<QList<ProductSelectingModel>>::write(
            selection(QStringLiteral("1: 10x2 'ít cay', 11x1, 12x3 | 2: 11x5 | 3:")))));
        ProductModel fresh10 = dish(10);
        fresh10.name = QStringLiteral("Phở bò");
        fresh10.unitPrice = QStringLiteral("55000");
        // The note and quantity of the menu's dish are set to values the line must not take: it
        // keeps 2 and 'ít cay' and gets only the new name and price.
        fresh10.noteForProcessOrder = QStringLiteral("menu note");
        fresh10.numberSelecting = 9;
        ProductModel fresh12 = dish(12);
        fresh12.unitPrice = QStringLiteral("12000");
        // The menu lists 12 before 10, has no 11 and adds 99. The lines keep their own order, 11
        // leaves both orders, 99 is not added, and order 2 stays although it has no lines left.
        LocalStorage::updateProductSelectingReloadMenu({fresh12, fresh10, dish(99)});
        const auto entries = LocalStorage::getProductsSelecting();
        QCOMPARE(summary(entries), QStringLiteral("1: 10x2 'ít cay', 12x3 | 2: | 3:"));
        QCOMPARE(entries[0].products[0].name, QStringLiteral("Phở bò"));
        QCOMPARE(entries[0].products[0].unitPrice, QStringLiteral("55000"));
        QCOMPARE(entries[0].products[1].unitPrice, QStringLiteral("12000"));
    }

    // The single list of earlier versions is moved once to one key per order, and then removed: no staff loses
    // a selection across the update.
    void theSingleListIsMovedToOneKeyPerOrder() {
        // Order "9" cannot be read because its id is a string. Order 1 comes twice, and its second
        // entry is empty: were that one kept, the dish with its note would be lost.
        store(QStringLiteral(R"([{"order_id": 2, "products": [{"id": 5, "category_id": 1, "number_selecting": 1}]},
            {"order_id": "9", "products": []},
            {"order_id": 1, "products": [{"id": 10, "category_id": 1, "number_selecting": 2,
                                          "note_for_process_order": "ít cay"}]},
            {"order_id": 1, "products": []}])"));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("2: 5x1 | 1: 10x2 'ít cay'"));
        const auto file = SettingsStore::open(m_settings->file());
        // The old key must be gone before the comparison through persisted() below, which would
        // otherwise hand back the old list and say nothing of the new keys.
        QVERIFY(!file->contains(QStringLiteral("products_selecting_key")));
        // The ids keep the order of the old list, not that of their numbers, and the one that
        // could not be read is not listed.
        QCOMPARE(file->text(ordersKey()), QStringLiteral("[2,1]"));
        QCOMPARE(persisted(),
                 dumpJson(ValueCodec<QList<ProductSelectingModel>>::write(LocalStorage::getProductsSelecting())));

        m_settings->reopen();
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("2: 5x1 | 1: 10x2 'ít cay'"));
        QCOMPARE(LocalStorage::getProductsSelectingOf(1).value().products.value(0).noteForProcessOrder,
                 std::optional<QString>(QStringLiteral("ít cay")));
        // The entry that could not be read gives no selection, not an empty one.
        QCOMPARE(LocalStorage::getProductsSelectingOf(9), std::nullopt);
    }

    // Earlier versions kept the selections for any server and account: the first opening moves them, in one
    // transaction, into the scope of the server and account current then. Another account or server never sees
    // them, and they are back when their scope is chosen again.
    void earlierSelectionsMoveIntoTheScopeOfTheirTime_data() {
        // Names the step of the move that the settings are made to refuse; empty means that none
        // is.
        QTest::addColumn<QString>("refused");
        QTest::newRow("moved") << QString();
        QTest::newRow("the new list refused") << "write";
        QTest::newRow("the removal of an old key refused") << "removal";
    }
    void earlierSelectionsMoveIntoTheScopeOfTheirTime() {
        QFETCH(QString, refused);
        const auto account = [](qint64 id) {
            LoginResponse login;
            login.user = UserModel{};
            login.user->id = id;
            return login;
        };
        // Server and account come first: the scope current when the settings are reopened is the
        // one the old selections move into, and ordersKey() below depends on it as well.
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        wait(LocalStorage::setDataLogin(account(7)));
        if (refused == QLatin1String("write"))
            QVERIFY(m_settings->refuseWritesOf(ordersKey()));
        if (refused == QLatin1String("removal"))
            QVERIFY(m_settings->refuseRemovalsOf(QStringLiteral("products_selecting_key.1")));
        {
            // The braces end this second opening of the file before the settings are reopened and
            // the move runs.
            const auto earlier = SettingsStore::open(m_settings->file());
            earlier->set(QStringLiteral("products_selecting_key.1"),
                         QStringLiteral(
                             R"({"order_id": 1, "products": [{"id": 10, "category_id": 1, "number_selecting": 2}]})"));
            earlier->set(QStringLiteral("products_selecting_key.3"),
                         QStringLiteral(
                             R"({"order_id": 3, "products": [{"id": 12, "category_id": 1, "number_selecting": 1}]})"));
            // 3 stands before 1 so that the result shows this list's order being kept: "3: 12x1 |
            // 1: 10x2".
            earlier->set(QStringLiteral("products_selecting_orders"), QStringLiteral("[3,1]"));
        }
        m_settings->reopen();

        const auto file = SettingsStore::open(m_settings->file());
        // Whichever step is refused, the whole move must be undone: the three old keys are still
        // there and no new one is, so no selection is lost or kept twice.
        if (!refused.isEmpty()) {
            for (const QString& key :
                 {QStringLiteral("products_selecting_key.1"), QStringLiteral("products_selecting_key.3"),
                  QStringLiteral("products_selecting_orders")})
                QVERIFY2(file->contains(key), qPrintable(key));
            QVERIFY(!file->contains(entryKey(1)) && !file->contains(entryKey(3)) && !file->contains(ordersKey()));
            return;
        }
        // Takes in every key with this prefix, so an old one left behind would show. The expected
        // keys have to be written in sorted order, because the lists are compared item by item.
        QStringList kept = file->keysStartingWith(QStringLiteral("products_selecting"));
        kept.sort();
        QCOMPARE(kept, (QStringList{entryKey(1), entryKey(3), ordersKey()}));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("3: 12x1 | 1: 10x2"));

        // The scope is the pair of server and account. Account 8 on the same server sees nothing
        // and adds its own line; account 7 on another server sees nothing either. Back on the
        // first server account 7 finds 3 and 1 again, and account 8 only its 11x1.
        wait(LocalStorage::setDataLogin(account(8)));
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
        LocalStorage::addProductsSelecting(1, dish(11));
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.9"));
        wait(LocalStorage::setDataLogin(account(7)));
        QVERIFY(LocalStorage::getProductsSelecting().isEmpty());
        LocalStorage::setApiUrl(QStringLiteral("http://10.0.0.5"));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("3: 12x1 | 1: 10x2"));
        wait(LocalStorage::setDataLogin(account(8)));
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), QStringLiteral("1: 11x1"));
    }

    // A change of one order writes that order's selection alone, in one write; the others stay as stored.
    void aChangeOfOneOrderLeavesTheOthersUntouched_data() {
        // The rows hold short names, not keys, because the real keys depend on the scope current
        // while the test runs; the test turns them into keys.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("writtenKeys");
        // Order ids, and "orders" for the list of orders.
        const QString second = QStringLiteral("2");
        const QString orders = QStringLiteral("orders");
        QTest::newRow("add") << "add" << QStringList{second};
        QTest::newRow("update") << "update" << QStringList{second};
        QTest::newRow("remove") << "remove" << QStringList{second};
        QTest::newRow("delete a line") << "delete" << QStringList{second};
        // The list of orders is written only when an order comes or goes. A change to the lines of
        // an order that is already there leaves the list alone.
        QTest::newRow("delete the order") << "deleteOrder" << QStringList{second, orders};
        QTest::newRow("a new order") << "new" << QStringList{QStringLiteral("4"), orders};
    }
    void aChangeOfOneOrderLeavesTheOthersUntouched() {
        QFETCH(QString, operation);
        QFETCH(QStringList, writtenKeys);
        // Two lines per order, so that deleting one from order 2 does not empty it. Orders 1 and 3
        // are there to show that they are not touched.
        for (const qint64 order : {1, 2, 3}) {
            LocalStorage::addProductsSelecting(order, dish(10));
            LocalStorage::addProductsSelecting(order, dish(11));
        }
        const QHash<QString, QString> before = storedEntries();
        QStringList written;
        // Listening starts after the set-up, so only the writes of the one operation are counted.
        // A notice without a key is noted as "<all>", which matches no expected key and so fails
        // the row.
        const Subscription listening = LocalStorage::listenChanges(
            [&](const std::optional<QString>& key) { written.append(key.value_or(QStringLiteral("<all>"))); });

        if (operation == QLatin1String("add"))
            LocalStorage::addProductsSelecting(2, dish(10));
        else if (operation == QLatin1String("update"))
            LocalStorage::updateProductsSelecting(2, dish(11), QStringLiteral("nóng"), 3);
        else if (operation == QLatin1String("remove"))
            LocalStorage::removeProductsSelecting(2, dish(10));
        else if (operation == QLatin1String("delete"))
            LocalStorage::deleteProductsSelecting(2, dish(10));
        else if (operation == QLatin1String("deleteOrder"))
            LocalStorage::deleteOrder(2);
        else
            LocalStorage::addProductsSelecting(4, dish(10));

        for (QString& key : writtenKeys)
            key = key == QLatin1String("orders") ? ordersKey() : entryKey(key.toLongLong());
        // Sorting drops the order of the writes but not repeats, so a key written twice still
        // fails.
        written.sort();
        writtenKeys.sort();
        QCOMPARE(written, writtenKeys);
        // The raw texts are compared, so even a rewrite of orders 1 and 3 in another form would
        // show.
        const QHash<QString, QString> after = storedEntries();
        for (const QString& key : {entryKey(1), entryKey(3)})
            QCOMPARE(after.value(key), before.value(key));
    }

    // The units of a send leave the lines of their dish, the line with the note they went with first: a note edited
    // since does not keep them for a second send; units raised since stay, with the edited note.
    void theSentUnitsLeaveTheLinesOfTheirDish_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("after");
        QTest::newRow("same note") << "1: 10x2 'ít cay', 11x1"
                                   << "1: 10x2 'ít cay'"
                                   << "1: 11x1";
        QTest::newRow("note edited since") << "1: 10x2 'thêm ớt', 11x1"
                                           << "1: 10x2 'ít cay'"
                                           << "1: 11x1";
        // Two of the three units were sent, so one stays, under the note as it reads now.
        QTest::newRow("note edited and raised since") << "1: 10x3 'thêm ớt'"
                                                      << "1: 10x2 'ít cay'"
                                                      << "1: 10x1 'thêm ớt'";
        // Two were sent but only one is left: the line goes, and the missing unit is not taken
        // from another dish.
        QTest::newRow("lowered since") << "1: 10x1 'thêm ớt', 11x1"
                                       << "1: 10x2 'ít cay'"
                                       << "1: 11x1";
        // The same note is not enough; units are taken only from lines with the id of the dish
        // that was sent.
        QTest::newRow("another dish stays whole") << "1: 11x2 'ít cay'"
                                                  << "1: 10x2 'ít cay'"
                                                  << "1: 11x2 'ít cay'";
    }
    void theSentUnitsLeaveTheLinesOfTheirDish() {
        QFETCH(QString, before);
        QFETCH(QString, sent);
        QFETCH(QString, after);
        // Only the first order of each text is used, and it is stored as order 1, so both texts
        // must name at least one order.
        const QList<ProductSelectingModel> stored = selection(before);
        for (const ProductModel& line : stored.constFirst().products)
            LocalStorage::updateProductsSelecting(1, line, line.noteForProcessOrder, line.numberSelecting);
        LocalStorage::settleSentSelection(1, selection(sent).constFirst().products);
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), after);
    }

    // Log-out and clearing the cache forget the selections, but those a pending kitchen send of this server and
    // account still needs (or one an earlier version kept, or one that does not read): if the send proves absent,
    // its dishes are still there to send.
    void aPendingSendKeepsItsSelection_data() {
        QTest::addColumn<bool>("logOut");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("kept");
        const QString send = settings::pendingKitchenSendKind;
        const QString pending = QStringLiteral(R"({"arrived":false,"change":{"order_id":15}})");
        // An arrived send no longer needs the selection only once selection_settled is there too.
        // Arrived alone keeps it, as its units are still among the lines.
        const struct {
            const char* name;
            QString where;
            QString kind;
            QString record;
            bool kept;
        } rows[] = {
            {"pending here", "here", send, pending, true},
            {"arrived, its units out", "here", send,
             QStringLiteral(R"({"arrived":true,"change":{"order_id":15,"selection_settled":true}})"), false},
            {"arrived, its units still in", "here", send,
             QStringLiteral(R"({"arrived":true,"change":{"order_id":15}})"), true},
            {"unreadable here", "here", send, QStringLiteral("{"), true},
            {"another server or account", "elsewhere", send, pending, false},
            {"another kind of change", "here", QStringLiteral("bill"), pending, false},
            {"an earlier version's shared key", "shared", send, pending, true},
            {"an earlier version's own key", "own", send, QStringLiteral(R"({"order_id":15})"), true},
        };
        // The eight rows run once for log-out and once for clearing the cache, sixteen in all; the
        // prefix keeps their names apart.
        for (const bool logOut : {true, false}) {
            for (const auto& row : rows)
                QTest::addRow("%s: %s", logOut ? "log-out" : "clear cache", row.name)
                    << logOut << row.where << row.kind << row.record << row.kept;
        }
    }
    void aPendingSendKeepsItsSelection() {
        QFETCH(bool, logOut);
        QFETCH(QString, where);
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(bool, kept);
        const QString order = QStringLiteral("15");
        // "here" is a key in the current scope and "elsewhere" one in a fixed other scope.
        // "shared" has kind and order but no scope, and the last form is made from the order id
        // alone, so the row's kind plays no part in it.
        const QString key = where == QLatin1String("here")
                                ? settings::pendingChangeIn(LocalStorage::pendingChangeScope(), kind, order)
                            : where == QLatin1String("elsewhere")
                                ? settings::pendingChangeIn(QStringLiteral("0123456789ab"), kind, order)
                            : where == QLatin1String("shared") ? settings::pendingChangeOf(kind, order)
                                                               : settings::pendingKitchenSendOf(15);
        // Order 16 has no pending send, so it must be gone in every row, also where order 15 is
        // kept.
        for (const ProductSelectingModel& entry : selection(QStringLiteral("16: 11x1 | 15: 10x2 'ít cay'"))) {
            for (const ProductModel& line : entry.products)
                LocalStorage::updateProductsSelecting(entry.orderId, line, line.noteForProcessOrder,
                                                      line.numberSelecting);
        }
        // Written as raw bytes, which allows a record such as "{" that does not parse.
        LocalStorage::writePendingChanges({{key, record.toUtf8()}});
        if (logOut)
            wait(LocalStorage::logout());
        else
            LocalStorage::clearCache();
        const QString left = kept ? QStringLiteral("15: 10x2 'ít cay'") : QString();
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), left);
        // What is kept reads the same after the app starts again.
        m_settings->reopen();
        QCOMPARE(summary(LocalStorage::getProductsSelecting()), left);
    }

    // With nothing stored, neither the old key nor a list of orders may appear, not even an empty
    // one.
    void menuRefreshOfAnEmptySelectionWritesNothing() {
        LocalStorage::updateProductSelectingReloadMenu({dish(10)});
        QCOMPARE(persisted(), std::nullopt);
    }

    void aFailedMenuRefreshTellsTheStaffWhatToDo() {
        store(QStringLiteral("[{]"));
        // Caught by hand because the message is checked as well. QFAIL is reached only if nothing
        // was thrown, and an exception of another type is not caught here and fails the test.
        try {
            LocalStorage::updateProductSelectingReloadMenu({dish(10)});
            QFAIL("the refresh should fail");
        } catch (const AppException& error) {
            // The expected text comes from the current language, so the test does not depend on
            // which one is set.
            QCOMPARE(error.messageError, S::current().error_reload_menu_check_product_selecting());
        }
        // The failed refresh must leave the unreadable text as it was.
        QCOMPARE(persisted(), QStringLiteral("[{]"));
    }
};

ZANTHOR_TEST(SelectionTest)
#include "tst_selection.moc"
