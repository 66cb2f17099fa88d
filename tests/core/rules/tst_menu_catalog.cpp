/*
 * Holds MenuCatalog to the plain helpers: its search has to agree with ProductSearchExt::match and
 * its combos with ProductHelper::getComboDescription, so those expected values are computed beside
 * it and not written out. The catalogs are built from one category and a list of dishes. A dish's
 * position in that list is the number that matchesSearch and combo take and that indexOf gives
 * back for an id.
 */
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

#include "base/text/language.h"
#include "core/rules/menu_catalog.h"
#include "core/rules/product_helper.h"

#include <thread>

namespace {

// Every dish goes into category 1, the id that catalogCategory gives its category. languageJson
// becomes the names in other languages; left out, it is an empty object.
ProductModel catalogDish(qint64 id, const QString& name, const char* languageJson = "{}") {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    product.name = name;
    product.language = JsonMap(Json::parse(languageJson));
    return product;
}

// Names with marks, blanks of several kinds and a character outside the basic plane, with and without names in
// other languages.
QList<ProductModel> namedDishes() {
    // Dish 5 has an empty name, dish 6 a JSON null in place of the language object, dish 9 the
    // text "null" as its English name, and dish 10 a null entry for en beside a jp key. Reading a
    // name has to cope with each of them.
    return {
        catalogDish(1, QStringLiteral("Phở bò tái")),
        catalogDish(2, QStringLiteral("  Cà phê  sữa đá ")),
        catalogDish(3, QStringLiteral("Trà\tđá\u00a0chanh")),
        catalogDish(4, QStringLiteral("Gà 🐔 nướng")),
        catalogDish(5, QString()),
        catalogDish(6, QStringLiteral("Bún chả"), "null"),
        catalogDish(7, QStringLiteral("Phở gà"), R"({"vi": {"name": "Phở gà đặc biệt"}})"),
        catalogDish(8, QStringLiteral("Phở bò"), R"({"en": {"name": "Beef noodle soup"}, "zh": {"name": "牛肉粉"}})"),
        catalogDish(9, QStringLiteral("Đậu hũ"), R"({"en": {"name": "null"}, "vi": {"name": "Đậu phụ chiên"}})"),
        catalogDish(10, QStringLiteral("Nem rán"), R"({"en": null, "jp": {"name": "Nem Spring Roll"}})")};
}

CategoryModel catalogCategory() {
    CategoryModel category;
    category.id = 1;
    return category;
}

} // namespace

class MenuCatalogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The catalog's search keys give what the plain product search gives, dish by dish, in each language.
    void searchAgreesWithThePlainSearch_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("vi") << "vi";
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh";
        QTest::newRow("ja") << "ja";
    }
    void searchAgreesWithThePlainSearch() {
        QFETCH(QString, language);
        // Opened before the catalog is built and kept open through the loop: the catalog is handed
        // languageKey() once, while match gets no language as an argument, and both have to answer
        // for the same one.
        const zanthor::test::LanguageScope scope(language);
        const QList<ProductModel> products = namedDishes();
        const MenuCatalog catalog({catalogCategory()}, products, AppLanguageUtils::languageKey());
        // Acronyms such as pbt for Phở bò tái stand beside whole words, with and without marks,
        // and beside an emoji and Chinese characters. Some fit only a name in another language,
        // such as beef, or nsr for Nem Spring Roll.
        const QStringList keywords{"pho", "pbt", "phở bò", "cpsd", "ca phe", "sd",  "tdc",  "tra da", "chanh",
                                   "ga",  "g🐔n", "🐔",      "bc",   "pgdb",   "dac", "beef", "bns",    "牛肉",
                                   "dau", "dpc", "dh",     "null", "nr",     "nsr", "roll", "n",      "xyz"};
        for (const QString& keyword : keywords) {
            const QStringList pieces = MenuCatalog::searchPieces(keyword);
            QVERIFY(!pieces.isEmpty());
            for (int dish = 0; dish < products.size(); ++dish) {
                // The two answers are compared with each other, so a keyword that finds no dish,
                // as xyz is meant to, passes when both say no.
                QVERIFY2(catalog.matchesSearch(dish, pieces) == ProductSearchExt::match(products[dish], keyword),
                         qPrintable(QStringLiteral("%1 in %2").arg(keyword, products[dish].getNameView())));
            }
        }
    }

    // A description is a combo exactly when the helper reads one from it.
    void combosAreTheHelpersOwn_data() {
        // The column is optional so that an absent description and an empty one stay separate
        // rows.
        QTest::addColumn<std::optional<QString>>("description");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("blanks only") << std::optional<QString>(QStringLiteral(" \n\t"));
        QTest::newRow("free text") << std::optional<QString>(QStringLiteral("<p>[Món mới]</p>"));
        QTest::newRow("list") << std::optional<QString>(QStringLiteral("[{\"id\": 3}, {\"name\": \"Trà đá\"}]"));
        QTest::newRow("list after blanks") << std::optional<QString>(QStringLiteral("\n\t [{\"id\": 3}]"));
        // A no-break space is not whitespace in JSON, yet QChar::isSpace counts it as a space, so
        // two ways of skipping blanks could part here.
        QTest::newRow("list after a no-break space") << std::optional<QString>(QStringLiteral("\u00a0[{\"id\": 3}]"));
        QTest::newRow("broken list") << std::optional<QString>(QStringLiteral("[{\"id\": 3}"));
        QTest::newRow("list that is no combo") << std::optional<QString>(QStringLiteral("[1, 2]"));
    }
    void combosAreTheHelpersOwn() {
        QFETCH(std::optional<QString>, description);
        ProductModel combo = catalogDish(2, QStringLiteral("Combo"));
        combo.description = description;
        // combo takes the position, not the id: position 0 is the dish with id 1, which has no
        // description, and position 1 is the one under test.
        const MenuCatalog catalog({catalogCategory()}, {catalogDish(1, QStringLiteral("Phở")), combo});
        QCOMPARE(catalog.combo(1), ProductHelper().getComboDescription(combo));
        QVERIFY(!catalog.combo(0));
    }

    // Combos are read when first asked for, by any copy on any thread: each dish gets its own.
    void eachDishReadsItsOwnCombo() {
        // Lists that can be read alternate with descriptions that give no combo, and the lists
        // differ in content, so a result kept under a neighbouring dish would show.
        const QList<std::optional<QString>> descriptions{std::nullopt,
                                                         QStringLiteral("[{\"id\": 1}]"),
                                                         QStringLiteral("<p>Món mới</p>"),
                                                         QStringLiteral("[{\"id\": 2}, {\"id\": 3, \"quantity\": 2}]"),
                                                         QStringLiteral("[{\"id\": 4}"),
                                                         QStringLiteral("\n[{\"name\": \"Trà đá\"}]")};
        QList<ProductModel> products;
        for (const std::optional<QString>& description : descriptions) {
            ProductModel dish = catalogDish(products.size() + 1, QStringLiteral("Combo"));
            dish.description = description;
            products.append(dish);
        }
        const MenuCatalog catalog({catalogCategory()}, products);
        // Copied before any combo is read, so the first reading happens through the copy.
        const MenuCatalog copy = catalog;
        // Sized beforehand, so the thread fills slots that exist and the list does not grow under
        // it.
        QList<std::optional<QList<ComboItemModel>>> readElsewhere(products.size());
        std::thread reader([&] {
            // Goes from the last dish to the first, so a combo cannot land in the right place
            // merely because dishes are asked for in list order.
            for (qsizetype dish = products.size() - 1; dish >= 0; --dish)
                readElsewhere[dish] = copy.combo(int(dish));
        });
        // Has to come before the comparisons: it puts the thread's writes to readElsewhere ahead
        // of the reads below, and the original is asked only once the copy has read every dish.
        reader.join();
        for (int dish = 0; dish < products.size(); ++dish) {
            const auto expected = ProductHelper().getComboDescription(products[dish]);
            QCOMPARE(readElsewhere[dish], expected);
            QCOMPARE(catalog.combo(dish), expected);
        }
        // The comparisons above would also hold if both sides read nothing; this one pins the two
        // components of the fourth description.
        QCOMPARE(catalog.combo(3)->size(), 2);
    }

    void anIdStandsForItsFirstDish() {
        QList<ProductModel> products;
        // The ids sit at positions 0 to 4, so 5 has to give 0 and not 2, 7 has to give 1 and not
        // 4, and 9 gives 3. Id 4 is on no dish and gives no position.
        for (const qint64 id : {5, 7, 5, 9, 7})
            products.append(catalogDish(id, QStringLiteral("Món %1").arg(id)));
        const MenuCatalog catalog({catalogCategory()}, products);
        QCOMPARE(catalog.indexOf(5), std::optional<int>(0));
        QCOMPARE(catalog.indexOf(7), std::optional<int>(1));
        QCOMPARE(catalog.indexOf(9), std::optional<int>(3));
        QVERIFY(!catalog.indexOf(4));
    }
};

ZANTHOR_TEST(MenuCatalogTest)
#include "tst_menu_catalog.moc"
