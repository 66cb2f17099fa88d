/*
 * Checks the menu records: reading product and category replies, their defaults, writing them
 * back, display names by app language, price text, keyword search and the interface texts. Two
 * sample replies feed the round trips, and small inline JSON rows cover single rules. The app
 * language is shared state that name lookup and search depend on, so it is set to Vietnamese
 * before each test and some tests then switch it. Data functions pair with the test of the same
 * name, whose fetches must match the columns by name and type.
 */
#include "models/combo_item_model.h"
#include "models/product_selecting_model.h"
#include "models/responses/category_response.h"
#include "models/responses/product_response.h"
#include "support/record_test_helpers.h"
#include "support/test_registry.h"

using namespace zanthor::test;

namespace {

const char* const kMenuReply = R"({
  "data": {
    "status": 200,
    "data": [
      {"id": 1, "name": "Lẩu bò", "slug": "lau-bo", "menu_number": 12, "unit_price": "250000",
       "discount_price": "300000", "currency_code": "VND", "image": "https:\/\/cdn.example.vn/1.jpg",
       "description": "[{\u0022id\u0022: 7, \u0022name\u0022: \u0022Bò\u0022, \u0022quantity\u0022: 2}]", "number_selecting": 0, "unit": "Nồi",
       "printer_type": 2, "tax": "8", "category_id": 3, "note_for_process_order": null, "tags": [1, 4],
       "active": true, "out_of_stock": false, "internal_use": false,
       "language": {"vi": {"name": "Lẩu bò", "unit": "Nồi"}, "en": {"name": "Beef hot pot", "unit": "Pot"}},
       "unit_price_discount": 0, "quantity_discount": 0, "with_combo_discount": 0, "extra": "ignored"},
      {"id": 2, "category_id": 3, "tax": 10}
    ]
  }
})";

// The language entries here map a code straight to a text, while those of a product map a code to
// an object with name and unit. The child also lacks slug, image and description, so those may be
// absent.
const char* const kCategoryReply = R"({
  "data": {
    "status": 200,
    "data": [
      {"id": 3, "title": "Lẩu", "slug": "lau", "description": null, "image": null,
       "children": [{"id": 31, "title": "Lẩu bò", "language": {"en": "Beef hot pots"}, "app_internal_use": false}],
       "language": {"vi": "Lẩu", "en": "Hot pots"}, "app_internal_use": true}
    ],
    "tags": [{"id": 1, "name": "Cay", "name_en": "Spicy", "language": {"en": "Spicy"}}]
  }
})";

// Builds a product in memory with just a name and a language map, leaving the other fields at
// their defaults. The JSON text should be an object, and "{}" means no translations, so the name
// itself is what gets shown.
ProductModel productNamed(const char* languageJson, const QString& name = QStringLiteral("Hot Pot Beef")) {
    ProductModel product;
    product.name = name;
    product.language = JsonMap(Json::parse(languageJson));
    return product;
}

} // namespace

class MenuRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a test that switches to
    // English cannot change the result of the next one.
    void init() { zanthor::test::useLanguage(QStringLiteral("vi")); }

    void menuReplyReadsAndWritesBack() {
        const auto reply = recordFromJson<ProductResponse>(Json::parse(kMenuReply));
        QCOMPARE(reply.data.status, 200);
        // A failed QVERIFY returns from the test, so the optional list is not dereferenced below
        // when it is missing.
        QVERIFY(reply.data.data.has_value());
        QCOMPARE(reply.data.data->size(), 2);
        const ProductModel& pot = reply.data.data->at(0);
        QCOMPARE(pot.name, QStringLiteral("Lẩu bò"));
        // QCOMPARE needs the same type on both sides, hence the expected list is wrapped in an
        // optional as well.
        QCOMPARE(pot.tags, std::optional<QList<qint64>>(QList<qint64>{1, 4}));
        // Tax keeps the JSON value as it came: the text "8" stays text and is not turned into the
        // number 8.
        QCOMPARE(pot.tax, JsonValue(Json("8")));

        // The second product omits these keys, so the values come from the defaults. Unit and
        // price get a placeholder text, while tags and menu number stay unset, which keeps "not
        // sent" apart from an empty list or zero.
        const ProductModel& bare = reply.data.data->at(1);
        QCOMPARE(bare.unit, QStringLiteral("unit"));
        QCOMPARE(bare.unitPrice, QStringLiteral("0"));
        QCOMPARE(bare.active, true);
        QVERIFY(!bare.tags.has_value());
        QVERIFY(!bare.menuNumber.has_value());

        // The records are compared, not the JSON, because the written form need not match the
        // input: "extra" is not expected back. The discounts in the sample are all 0, so a
        // discount dropped while writing would go unnoticed here;
        // selectionLosesDiscountsThroughTheStore covers that.
        QCOMPARE(recordFromJson<ProductResponse>(recordToJson(reply)), reply);
    }

    void categoryReplyReadsAndWritesBack() {
        const auto reply = recordFromJson<CategoryResponse>(Json::parse(kCategoryReply));
        QCOMPARE(reply.data.data.size(), 1);
        const CategoryModel& category = reply.data.data[0];
        QCOMPARE(category.children.size(), 1);
        QCOMPARE(category.children[0].title, QStringLiteral("Lẩu bò"));
        QCOMPARE(category.appInternalUse, true);
        QVERIFY(reply.data.tags.has_value());
        QCOMPARE(reply.data.tags->at(0).nameEn, QStringLiteral("Spicy"));
        QCOMPARE(recordFromJson<CategoryResponse>(recordToJson(reply)), reply);
    }

    void reads_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("fails");
        QTest::newRow("product minimal") << "product"
                                         << R"({"id": 1, "category_id": 2})" << false;
        QTest::newRow("product without id") << "product"
                                            << R"({"category_id": 2})" << true;
        QTest::newRow("product without category") << "product"
                                                  << R"({"id": 1})" << true;
        // An integral value is not enough: 2.0 is a floating-point number in JSON and is refused
        // as an id.
        QTest::newRow("product id 2.0") << "product"
                                        << R"({"id": 2.0, "category_id": 2})" << true;
        // Prices are held as text, so a bare number is refused. Tax, two rows below, accepts even
        // a list.
        QTest::newRow("product price as number") << "product"
                                                 << R"({"id": 1, "category_id": 2, "unit_price": 5})" << true;
        QTest::newRow("product text tag") << "product"
                                          << R"({"id": 1, "category_id": 2, "tags": [1, "2"]})" << true;
        QTest::newRow("product tax of any kind") << "product"
                                                 << R"({"id": 1, "category_id": 2, "tax": [1]})" << false;
        QTest::newRow("product active as text") << "product"
                                                << R"({"id": 1, "category_id": 2, "active": "true"})" << true;
        QTest::newRow("product language as list") << "product"
                                                  << R"({"id": 1, "category_id": 2, "language": []})" << true;
        QTest::newRow("category without title") << "category"
                                                << R"({"id": 1})" << true;
        QTest::newRow("category children not objects") << "category"
                                                       << R"({"id": 1, "title": "A", "children": [1]})" << true;
        QTest::newRow("sub-category without id") << "category"
                                                 << R"({"id": 1, "title": "A", "children": [{"title": "B"}]})" << true;
        QTest::newRow("tag without name") << "tag"
                                          << R"({"id": 1})" << true;
        // A null name_en is accepted, while the name itself is required.
        QTest::newRow("tag name_en null") << "tag"
                                          << R"({"id": 1, "name": "A", "name_en": null})" << false;
        // A combo item has no required keys, but a key that is present must still have the right
        // type, as the next row shows.
        QTest::newRow("combo empty") << "combo"
                                     << R"({})" << false;
        QTest::newRow("combo quantity text") << "combo"
                                             << R"({"quantity": "2"})" << true;
        QTest::newRow("selection without products") << "selection"
                                                    << R"({"order_id": 1})" << true;
        QTest::newRow("selection without order") << "selection"
                                                 << R"({"products": []})" << true;
        // The error in a nested product, which lacks category_id, makes the whole selection fail;
        // the bad entry is not skipped.
        QTest::newRow("selection with bad product") << "selection"
                                                    << R"({"order_id": 1, "products": [{"id": 1}]})" << true;
        QTest::newRow("product reply without data") << "productReply"
                                                    << R"({})" << true;
        // In a product reply the list may be absent or null, but status is required. A category
        // reply differs: its list must be present, and its tags may be left out.
        QTest::newRow("product reply without list") << "productReply"
                                                    << R"({"data": {"status": 200}})" << false;
        QTest::newRow("product reply null list") << "productReply"
                                                 << R"({"data": {"status": 200, "data": null}})" << false;
        QTest::newRow("product reply without status") << "productReply"
                                                      << R"({"data": {"data": []}})" << true;
        QTest::newRow("category reply without list") << "categoryReply"
                                                     << R"({"data": {"status": 200}})" << true;
        QTest::newRow("category reply without tags") << "categoryReply"
                                                     << R"({"data": {"status": 1, "data": []}})" << false;
        QTest::newRow("category reply data as object") << "categoryReply"
                                                       << R"({"data": {"status": 1, "data": {}}})" << true;
    }
    void reads() {
        QFETCH(QString, type);
        QFETCH(QString, input);
        QFETCH(bool, fails);
        // The keys must cover each type name used in the rows. An unknown name would yield a null
        // function pointer, and the call below would crash.
        const QHash<QString, bool (*)(const QString&)> readers{{"product", readFailsOnType<ProductModel>},
                                                               {"category", readFailsOnType<CategoryModel>},
                                                               {"tag", readFailsOnType<TagProductModel>},
                                                               {"combo", readFailsOnType<ComboItemModel>},
                                                               {"selection", readFailsOnType<ProductSelectingModel>},
                                                               {"productReply", readFailsOnType<ProductResponse>},
                                                               {"categoryReply", readFailsOnType<CategoryResponse>}};
        QCOMPARE(readers.value(type)(input), fails);
    }

    void readDefaults() {
        const auto combo = recordFromJson<ComboItemModel>(Json::parse(R"({"name": "Bò"})"));
        // With no quantity in the input a combo item counts as 1, not 0, while its id stays unset.
        QCOMPARE(combo.quantity, 1);
        QVERIFY(!combo.id.has_value());
        const auto category = recordFromJson<CategoryModel>(Json::parse(R"({"id": 1, "title": "A"})"));
        QVERIFY(category.children.isEmpty());
        const auto reply = recordFromJson<CategoryResponse>(Json::parse(R"({"data": {"status": 1, "data": []}})"));
        QVERIFY(!reply.data.tags.has_value());
        // Comparing the exact text pins that absent tags are written as null: leaving the key out
        // would read back the same but fail here.
        QCOMPARE(QString::fromStdString(recordToJson(reply).dump()),
                 QStringLiteral(R"({"data":{"status":1,"data":[],"tags":null}})"));
    }

    // Writing a selection leaves out the three discount fields, so reading it back gives 0 for
    // them, while the selected count and the note survive.
    void selectionLosesDiscountsThroughTheStore() {
        const auto product = recordFromJson<ProductModel>(Json::parse(
            R"({"id": 1, "category_id": 2, "number_selecting": 3, "note_for_process_order": "ít cay",
                "unit_price_discount": 5000, "quantity_discount": 2, "with_combo_discount": 1})"));
        // Proves that the discount was really read at first; otherwise the zeros expected below
        // would also pass if reading ignored these keys.
        QCOMPARE(product.quantityDiscount, 2);
        const ProductSelectingModel selection{9, {product}};
        const Json written = recordToJson(selection);
        QVERIFY(!written["products"][0].contains("unit_price_discount"));
        const auto back = recordFromJson<ProductSelectingModel>(written);
        // The expected product is a copy with just the three discounts cleared, so the comparison
        // also fails if any other compared field is lost on the way.
        ProductModel expected = product;
        expected.unitPriceDiscount = 0;
        expected.quantityDiscount = 0;
        expected.withComboDiscount = 0;
        QCOMPARE(back, (ProductSelectingModel{9, {expected}}));
        QCOMPARE(back.products[0].numberSelecting, 3);
    }

    void priceNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "45000" << 45000.0;
        QTest::newRow("spaces and fraction") << "  12.5 " << 12.5;
        QTest::newRow("empty") << "" << 0.0;
        // The whole text must be a number. "45,000" gives 0 instead of 45 or 45000, so a price
        // with separators counts as zero, and no error is raised.
        QTest::newRow("thousands separator") << "45,000" << 0.0;
        QTest::newRow("decimal comma") << "12,5" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("negative") << "-5" << -5.0;
        // Infinity is turned into 0 too, which keeps it out of later sums.
        QTest::newRow("infinity") << "inf" << 0.0;
    }
    void priceNumbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        ProductModel product;
        // Both prices get the same text because the two getters must follow the same parsing
        // rules.
        product.unitPrice = text;
        product.discountPrice = text;
        QCOMPARE(product.getUnitPriceNum(), value);
        QCOMPARE(product.getDiscountPriceNum(), value);
    }

    void namesInTheAppLanguage_data() {
        QTest::addColumn<QString>("languageCode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        const QString full = R"({"vi": {"name": "Lẩu bò", "unit": "Nồi"}, "en": {"name": "Beef hot pot", "unit": "Pot"},
                                 "jp": {"name": "牛鍋"}})";
        QTest::newRow("english") << "en" << full << "Beef hot pot"
                                 << "Pot";
        // The app code is "ja" but the map key is "jp", so the lookup has to translate between
        // them. That entry has no unit, so the unit comes from the Vietnamese one: name and unit
        // fall back separately.
        QTest::newRow("japanese uses jp, unit falls back") << "ja" << full << "牛鍋"
                                                           << "Nồi";
        QTest::newRow("chinese falls back to vietnamese") << "zh" << full << "Lẩu bò"
                                                          << "Nồi";
        // The text "NULL" counts as missing, in capitals here and in lower case in the next row.
        // The name therefore moves on to Vietnamese and gives "Lẩu". Neither entry has a unit, so
        // the product's own "Suất" is used.
        QTest::newRow("null text falls back") << "en"
                                              << R"({"vi": {"name": "Lẩu"}, "en": {"name": "NULL"}})"
                                              << "Lẩu"
                                              << "Suất";
        // There is no Vietnamese entry to try after the unusable English one, so the last step,
        // the product's own name, applies.
        QTest::newRow("nothing usable gives own name") << "en"
                                                       << R"({"en": {"name": "null"}})"
                                                       << "Hot Pot Beef"
                                                       << "Suất";
        QTest::newRow("empty map") << "vi"
                                   << "{}"
                                   << "Hot Pot Beef"
                                   << "Suất";
    }
    void namesInTheAppLanguage() {
        QFETCH(QString, languageCode);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        zanthor::test::useLanguage(languageCode);
        // The temporary byte array lives until the end of this statement, and productNamed parses
        // the text before then, so the pointer stays valid long enough.
        ProductModel product = productNamed(language.toUtf8().constData());
        product.unit = QStringLiteral("Suất");
        QCOMPARE(product.getNameView(), name);
        QCOMPARE(product.getUnitView(), unit);
        ComboItemModel combo;
        // The combo item gets the same name and map, so it must resolve to the same name as the
        // product in each row.
        combo.name = product.name;
        combo.language = product.language;
        QCOMPARE(combo.getNameView(), name);
    }

    void plainNamesInTheAppLanguage() {
        zanthor::test::useLanguage(QStringLiteral("en"));
        const auto category = recordFromJson<CategoryModel>(Json::parse(
            R"({"id": 1, "title": "Lẩu", "language": {"vi": "Lẩu", "en": "Hot pots"},
                "children": [{"id": 2, "title": "Lẩu gà", "language": {"zh": "鸡火锅"}}]})"));
        QCOMPARE(category.getNameView(), QStringLiteral("Hot pots"));
        // The child has just a Chinese text. With English set and no Vietnamese entry to fall back
        // on, its own title is shown.
        QCOMPARE(category.children[0].getNameView(), QStringLiteral("Lẩu gà"));
        const TagProductModel tag{1, QStringLiteral("Cay"), {}, JsonMap(Json::parse(R"({"en": "Spicy"})"))};
        QCOMPARE(tag.getNameView(), QStringLiteral("Spicy"));
    }

    void search_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("matches");
        QTest::newRow("word") << "Hot Pot Beef"
                              << "pot" << true;
        QTest::newRow("acronym") << "Hot Pot Beef"
                                 << "hp" << true;
        // The keyword is matched in pieces split at spaces, and each piece may match in its own
        // way: "beef" is found in the name and "hp" in its initials "hpb". All pieces have to
        // match, so "beef chicken" fails below, and "hpx" fails because "hpb" does not contain it.
        QTest::newRow("word and acronym") << "Hot Pot Beef"
                                          << "beef hp" << true;
        QTest::newRow("not in acronym") << "Hot Pot Beef"
                                        << "hpx" << false;
        QTest::newRow("one piece missing") << "Hot Pot Beef"
                                           << "beef chicken" << false;
        // A keyword that is empty or all spaces matches, so a blank search box hides nothing.
        QTest::newRow("empty keyword") << "Hot Pot Beef"
                                       << "" << true;
        QTest::newRow("spaces only") << "Hot Pot Beef"
                                     << "   " << true;
        // The gap between two spaces must neither block a match, as here, nor count as one for the
        // whole keyword, as the next row checks with "fish".
        QTest::newRow("double space") << "Hot Pot Beef"
                                      << "hot  beef" << true;
        QTest::newRow("double space, no match") << "Hot Pot Beef"
                                                << "hot  fish" << false;
        QTest::newRow("accents and case") << "Phở Bò Tái"
                                          << "PHO bo" << true;
        QTest::newRow("accent-free acronym") << "Phở Bò Tái"
                                             << "pbt" << true;
        // Unicode does not decompose đ into d plus a mark, so stripping accents alone would leave
        // it unchanged; this row needs it mapped to d.
        QTest::newRow("đ") << "Đậu hũ"
                           << "dau" << true;
        // Accents are removed from the keyword as well, so "phở" finds a name typed without them.
        QTest::newRow("keyword with accents") << "Pho bo"
                                              << "phở" << true;
    }
    void search() {
        QFETCH(QString, name);
        QFETCH(QString, keyword);
        QFETCH(bool, matches);
        // The empty map makes the name from the row the one that is searched, whatever the app
        // language.
        QCOMPARE(ProductSearchExt::match(productNamed("{}", name), keyword), matches);
    }

    void searchUsesTheNameInTheAppLanguage() {
        zanthor::test::useLanguage(QStringLiteral("en"));
        const ProductModel product = productNamed(R"({"en": {"name": "Beef noodle soup"}})", QStringLiteral("Phở bò"));
        // The initials come from the English name "Beef noodle soup", the one on display. The
        // product's own name "Phở bò" is not searched, so "pho" finds nothing.
        QVERIFY(ProductSearchExt::match(product, QStringLiteral("bns")));
        QVERIFY(!ProductSearchExt::match(product, QStringLiteral("pho")));
    }

    void modelInterfacesNameTheFieldsInOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // The list follows nesting: the outer reply, then its data, then the product fields. A
        // name may appear twice, such as data, since the search continues after the previous hit.
        QTest::newRow("products") << ProductResponse::getModelInterface()
                                  << QStringList{"ProductResponseData data",
                                                 "int status",
                                                 "List<ProductModel>? data",
                                                 "int id",
                                                 "name",
                                                 "slug",
                                                 "menuNumber",
                                                 "unitPrice",
                                                 "discountPrice",
                                                 "currencyCode",
                                                 "image",
                                                 "description",
                                                 "numberSelecting = 0",
                                                 "unit",
                                                 "printerType",
                                                 "tax",
                                                 "int categoryId"};
        // The last entry is taken from the category text itself, so this row follows a change to
        // its first line without being edited.
        QTest::newRow("categories") << CategoryResponse::getModelInterface()
                                    << QStringList{"CategoryResponseData data", "int status",
                                                   "List<CategoryModel> data",
                                                   CategoryModel::getModelInterface().split('\n').constFirst()};
        // The second run of id, title, slug, description and image belongs to the sub-category,
        // which has to be described after its parent.
        QTest::newRow("category") << CategoryModel::getModelInterface()
                                  << QStringList{"int id",      "String title", "slug",
                                                 "description", "image",        "List<SubCategoryModel>? children",
                                                 "int id",      "String title", "slug",
                                                 "description", "image"};
    }
    void modelInterfacesNameTheFieldsInOrder() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        qsizetype from = 0;
        for (const QString& name : names) {
            // Searching from the end of the last hit enforces the order. If "int status", 10
            // characters long, is found at 20, the next search starts at 30. Other text may stand
            // between names, so this does not notice added fields.
            const qsizetype at = text.indexOf(name, from);
            QVERIFY2(at >= 0, qPrintable(name));
            from = at + name.size();
        }
    }

    void categoryInterfaceHoldsTheCategoryText() {
        const QString category = CategoryModel::getModelInterface();
        QString reply = CategoryResponse::getModelInterface();
        // Spaces are removed from both texts because the nested copy may be indented differently.
        // Line breaks stay, so the lines themselves must still match. remove() edits in place,
        // which is why the constant category text is copied first.
        reply.remove(QLatin1Char(' '));
        QVERIFY(reply.contains(QString(category).remove(QLatin1Char(' '))));
    }
};

// As a Q_OBJECT class defined in a .cpp file, this test needs its moc output included after it.
ZANTHOR_TEST(MenuRecordsTest)
#include "tst_menu_records.moc"
