/*
 * Builds menus from short texts, feeds them to the section model and compares what it then shows,
 * both as one string of sections and dish ids and as data roles, signals and pixel offsets. The
 * model has two levels: sections as top rows, dishes as their children, and a last section "more"
 * without dishes. A test calls applyState first, then hands over ordered lines, the selection or
 * the geometry through their own setters. Signal spies are attached after the first load, so they
 * count only what a later change causes.
 */
#include "support/test_registry.h"
#include "ui/session/menu_test_data.h"

#include "ui/pages/menu/menu_sections_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace zanthor::test::menu;

namespace {

// "2[20,21] 3[] more[]": each section's id and the ids of its shown products.
QString shown(const MenuSectionsModel& model) {
    // Empty sections print too, as "3[]", so a comparison notices a section that vanished as well
    // as a wrong order of sections or dishes.
    QStringList sections;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex section = model.index(row, 0);
        QStringList ids;
        for (int child = 0; child < model.rowCount(section); ++child)
            ids.append(model.index(child, 0, section).data(MenuSectionsModel::ProductIdRole).toString());
        sections.append(section.data(MenuSectionsModel::SectionIdRole).toString() + QLatin1Char('[') +
                        ids.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    return sections.join(QLatin1Char(' '));
}

// Walks the shown rows and returns the first dish with this id. A dish that is filtered out gives
// an invalid index, whose data() is an invalid QVariant and reads as 0 or false.
QModelIndex productIndex(const MenuSectionsModel& model, qint64 id) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex section = model.index(row, 0);
        for (int child = 0; child < model.rowCount(section); ++child) {
            const QModelIndex index = model.index(child, 0, section);
            if (index.data(MenuSectionsModel::ProductIdRole).toLongLong() == id)
                return index;
        }
    }
    return {};
}

// Sets only categories and products. The filters (keyword, tag, current order) keep their
// defaults, which show the whole menu, so a test turns on just the one it is about.
MenuIdState menuOf(const QString& categoryText, QList<ProductModel> products) {
    MenuIdState state;
    state.categories = categories(categoryText);
    state.products = std::move(products);
    return state;
}

// Sample dishes: 101-103 in category 1, a combo 500 in category 1, drinks 301-302 in category 3.
QList<ProductModel> sampleDishes() {
    // Tests change dishes by position: products[1] is 102, and below list[0] is 101, list[3] the
    // combo 500 and list[4] the drink 301. A new dish belongs at the end, or those positions
    // shift.
    QList<ProductModel> list{dish(101, 1, QStringLiteral("Phở bò tái")),     dish(102, 1, QStringLiteral("Phở gà")),
                             dish(103, 1, QStringLiteral("Bún chả Hà Nội")), dish(500, 1, QStringLiteral("Combo sáng")),
                             dish(301, 3, QStringLiteral("Cà phê sữa đá")),  dish(302, 3, QStringLiteral("Trà đá"))};
    // Tag 2 is on one dish of each section (101 and 301), so a tag filter has something to keep
    // and something to drop in both.
    list[0].tags = QList<qint64>{1, 2};
    list[4].tags = QList<qint64>{2};
    // A combo lists its components as JSON in its description. 101 and 302 are found by id, since
    // 302 carries no name and the name given for 101 differs from the dish's own; the third entry
    // has no id and so matches no dish.
    list[3].description =
        QStringLiteral("[{\"id\": 101, \"name\": \"Phở bò\"}, {\"id\": 302}, {\"name\": \"Khăn lạnh\"}]");
    return list;
}

// The line's id is the id of the ordered dish; the model matches lines to dishes by it.
ProductCheckoutModel orderedLine(qint64 id, qint64 quantity = 1) {
    ProductCheckoutModel line;
    line.id = id;
    line.quantity = quantity;
    return line;
}

} // namespace

// Each test makes its own model, so nothing carries over from one test or data row to the next.
class MenuSectionsModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the category text ";" separates categories and ":" opens a list of sub-categories, so
    // "1:2,3;4" is 1 with 2 and 3 under it, then 4. In the product text "20@2" is dish 20 in
    // category 2. Dishes keep their given order within a section: "10@1;20@2;11@1" shows 1[10,11]
    // and 2[20].
    void sections_data() {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("productText");
        QTest::addColumn<QString>("sections");

        QTest::newRow("childless categories") << "1;2"
                                              << "10@1;20@2;11@1"
                                              << "1[10,11] 2[20] more[]";
        QTest::newRow("sub-categories; the parent's own products and unknown categories in none")
            << "1:2,3;4"
            << "20@2;10@1;30@3;40@4;90@9"
            << "2[20] 3[30] 4[40] more[]";
        QTest::newRow("a category without products keeps its section") << "1;2"
                                                                       << "20@2"
                                                                       << "1[] 2[20] more[]";
        // Category 2 is listed under both 1 and 3; it keeps its first place and 3 adds only
        // section 4. One section per id keeps looking up a section by its id unambiguous.
        QTest::newRow("a sub-category twice makes one section") << "1:2;3:2,4"
                                                                << "20@2;40@4"
                                                                << "2[20] 4[40] more[]";
        QTest::newRow("a sub-category with a category's id makes one section") << "2;1:2"
                                                                               << "20@2"
                                                                               << "2[20] more[]";
    }
    void sections() {
        QFETCH(QString, categoryText);
        QFETCH(QString, productText);
        MenuSectionsModel model;
        // The tester checks indexes, parents and signals on every change and fails the test on a
        // breach. It is attached before the first load, to see that reset too, and declared after
        // the model, so it is destroyed first.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.applyState(menuOf(categoryText, dishes(productText)));
        QTEST(shown(model), "sections");
    }

    // Section 0 is sub-category 2, so its title comes from children[0] and not from category 1
    // above it. Category 3 has no sub-categories and makes section 1 itself; its cleared title is
    // replaced by "Menu".
    void titles() {
        MenuIdState state = menuOf(QStringLiteral("1:2;3"), dishes(QStringLiteral("20@2;30@3")));
        state.categories[0].children[0].title = QStringLiteral("Món nướng");
        state.categories[1].title.clear();
        MenuSectionsModel model;
        model.applyState(state);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Món nướng"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Menu"));
    }

    void search_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("sections");

        QTest::newRow("with marks") << "Phở"
                                    << "1[101,102] 3[] more[]";
        QTest::newRow("without marks") << "pho"
                                       << "1[101,102] 3[] more[]";
        // Each word has to match: 102 "Phở gà" has "pho" but no "bo", so only 101 "Phở bò tái"
        // stays.
        QTest::newRow("two words, upper case") << "PHO BO"
                                               << "1[101] 3[] more[]";
        // The first letters of the words are searched too: "Phở bò tái" gives "pbt".
        QTest::newRow("acronym") << "pbt"
                                 << "1[101] 3[] more[]";
        QTest::newRow("acronym of marked words") << "cpsđ"
                                                 << "1[] 3[301] more[]";
        // The letter đ has no Unicode decomposition, so stripping combining marks does not turn it
        // into d; it needs a mapping of its own. With that, "da" finds "đá" in both drinks.
        QTest::newRow("đ as d") << "da"
                                << "1[] 3[301,302] more[]";
        // Blanks count as no search at all, so every dish stays.
        QTest::newRow("blanks only") << "   "
                                     << "1[101,102,103,500] 3[301,302] more[]";
        QTest::newRow("nothing matches") << "xyz"
                                         << "1[] 3[] more[]";
    }
    void search() {
        QFETCH(QString, keyword);
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        MenuSectionsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The whole menu is loaded first and filtered by a second call, so the tester also watches
        // the step from all rows to the found ones.
        model.applyState(state);
        state.keywordSearch = keyword;
        model.applyState(state);
        QTEST(shown(model), "sections");
    }

    // The keyword stays "pho" while the dishes behind the ids swap names: 101 no longer matches
    // and 301 now does. Search texts kept by id, or a search rerun only when the keyword changes,
    // would still show 101.
    void aNewMenuIsSearchedAnew() {
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        state.keywordSearch = QStringLiteral("pho");
        MenuSectionsModel model;
        model.applyState(state);
        QCOMPARE(shown(model), QStringLiteral("1[101,102] 3[] more[]"));
        state.products = {dish(301, 3, QStringLiteral("Phở cuốn")), dish(101, 1, QStringLiteral("Bún bò"))};
        model.applyState(state);
        QCOMPARE(shown(model), QStringLiteral("1[] 3[301] more[]"));
    }

    void aNewMenuResetsOnlyWhenItsLayoutChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("resets");
        QTest::addColumn<QList<qint64>>("redrawn");
        QTest::newRow("the same menu anew") << QString() << 0 << QList<qint64>();
        QTest::newRow("a dish with a new price") << QStringLiteral("price") << 0 << QList<qint64>{102};
        // "Nước cam" does not match the search "pho", so the shown rows stay 101 and 102. One
        // reset is expected all the same: the layout covers the dishes the search hides.
        QTest::newRow("a dish more") << QStringLiteral("added") << 1 << QList<qint64>();
        // 102 becomes "Bún gà", which "pho" does not find, so the first section shrinks from two
        // rows to one.
        QTest::newRow("a renamed dish the search no longer finds") << QStringLiteral("renamed") << 1 << QList<qint64>();
    }
    // A menu loaded again with the same dishes in the same sections redraws only the dishes that changed.
    void aNewMenuResetsOnlyWhenItsLayoutChanges() {
        QFETCH(QString, change);
        QFETCH(int, resets);
        QFETCH(QList<qint64>, redrawn);
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        state.keywordSearch = QStringLiteral("pho");
        MenuSectionsModel model;
        model.applyState(state);
        // Attached after the first load, whose reset must not be counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // A freshly built list shares no data with the first one, so "unchanged" has to be decided
        // by comparing the dishes' contents.
        state.products = sampleDishes();
        if (change == QStringLiteral("price"))
            state.products[1].unitPrice = QStringLiteral("70000");
        else if (change == QStringLiteral("added"))
            state.products << dish(303, 3, QStringLiteral("Nước cam"));
        else if (change == QStringLiteral("renamed"))
            state.products[1].name = QStringLiteral("Bún gà");
        model.applyState(state);

        QCOMPARE(reset.size(), resets);
        QList<qint64> ids;
        // Argument 0 of dataChanged is the top left index, so each signal contributes the first
        // dish of its range.
        for (const QList<QVariant>& signal : changed)
            ids << signal[0].toModelIndex().data(MenuSectionsModel::ProductIdRole).toLongLong();
        QCOMPARE(ids, redrawn);
        // The signal alone is not enough: the model must also have taken over the new dish, or the
        // view would redraw the old price.
        if (!redrawn.isEmpty())
            QCOMPARE(model.product(productIndex(model, 102))->unitPrice, QStringLiteral("70000"));
    }

    void tagFilterKeepsTaggedDishesOnly() {
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        state.tagSelect = tag(2, QStringLiteral("Cay"));
        MenuSectionsModel model;
        model.applyState(state);
        QCOMPARE(shown(model), QStringLiteral("1[101] 3[301] more[]"));
        // No dish carries tag 7. The sections stay, empty, rather than disappear.
        state.tagSelect = tag(7, QStringLiteral("Chay"));
        model.applyState(state);
        QCOMPARE(shown(model), QStringLiteral("1[] 3[] more[]"));
    }

    // With `loaded` false the model gets no list at all, which is not the same as an empty list:
    // unknown lines filter nothing, known but empty lines filter out every dish.
    void currentOrder_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QString>("sections");

        // The description of 500 names 101 and 302, so both are shown beside the combo though
        // neither has a line of its own.
        QTest::newRow("a combo brings its components") << true << QList<qint64>{500} << "1[101,500] 3[302] more[]";
        QTest::newRow("plain dishes") << true << QList<qint64>{103, 301} << "1[103] 3[301] more[]";
        // 999 is skipped and does not keep the line for 102 from being shown.
        QTest::newRow("a dish no longer on the menu adds nothing more")
            << true << QList<qint64>{999, 102} << "1[102] 3[] more[]";
        QTest::newRow("no order selected leaves every section empty") << true << QList<qint64>{} << "1[] 3[] more[]";
        QTest::newRow("lines still loading keep everything")
            << false << QList<qint64>{} << "1[101,102,103,500] 3[301,302] more[]";
    }
    void currentOrder() {
        QFETCH(bool, loaded);
        QFETCH(QList<qint64>, lines);
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        state.onlyDishOrderCurrent = true;
        MenuSectionsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The filter is already on when the lines arrive, so setOrderedLines has to filter the
        // rows again by itself; no applyState follows it.
        model.applyState(state);
        QList<ProductCheckoutModel> ordered;
        for (const qint64 id : lines)
            ordered.append(orderedLine(id));
        model.setOrderedLines(loaded ? std::optional(ordered) : std::nullopt);
        QTEST(shown(model), "sections");
    }

    // Covers the roles that tell the view which dishes are already ordered and which belong to an
    // ordered combo. They follow the ordered lines alone; the current-order filter is off here.
    void orderedLinesMarkTheirDishes() {
        MenuSectionsModel model;
        model.applyState(menuOf(QStringLiteral("1;3"), sampleDishes()));
        // A dish that was not ordered has no called quantity, not a quantity of 0, so the check is
        // isValid().
        QVERIFY(!productIndex(model, 500).data(MenuSectionsModel::CalledQuantityRole).isValid());

        model.setOrderedLines(
            QList<ProductCheckoutModel>{orderedLine(500, 2), orderedLine(500, 5), orderedLine(101, 3)});
        QCOMPARE(model.product(productIndex(model, 500))->name, QStringLiteral("Combo sáng"));
        // A section row holds no dish, so callers of product() must expect a null pointer.
        QCOMPARE(model.product(model.index(0, 0)), nullptr);
        // Two lines order 500, with 2 and 5. The first line's quantity counts: 2, neither 5 nor
        // the sum 7.
        QCOMPARE(productIndex(model, 500).data(MenuSectionsModel::CalledQuantityRole).toLongLong(), 2);
        QCOMPARE(productIndex(model, 500).data(MenuSectionsModel::IsComboRole).toBool(), true);
        // A combo is never marked as part of an ordered combo, even as its own component.
        QCOMPARE(productIndex(model, 500).data(MenuSectionsModel::InOrderedComboRole).toBool(), false);
        QCOMPARE(productIndex(model, 302).data(MenuSectionsModel::InOrderedComboRole).toBool(), true);
        // 101 has a line of its own and is also a component of 500; its own line does not take the
        // combo mark away.
        QCOMPARE(productIndex(model, 101).data(MenuSectionsModel::InOrderedComboRole).toBool(), true);
        QCOMPARE(productIndex(model, 102).data(MenuSectionsModel::InOrderedComboRole).toBool(), false);

        // Taking the lines away must clear the marks of the earlier ones, the components'
        // included.
        model.setOrderedLines(std::nullopt);
        QVERIFY(!productIndex(model, 500).data(MenuSectionsModel::CalledQuantityRole).isValid());
        QCOMPARE(productIndex(model, 302).data(MenuSectionsModel::InOrderedComboRole).toBool(), false);
    }

    void plusChangesOneRow() {
        MenuSectionsModel model;
        model.applyState(menuOf(QStringLiteral("1;3"), sampleDishes()));
        // The dishes of the selection are bare copies: the model takes their numberSelecting by
        // id, and name and price stay those of the menu.
        ProductSelectingModel selection{7, {dish(101, 1), dish(302, 3)}};
        selection.products[0].numberSelecting = 1;
        selection.products[1].numberSelecting = 4;
        model.setSelection(selection);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        selection.products[0].numberSelecting = 2;
        model.setSelection(selection);
        // 101 goes from 1 to 2 while 302 stays at 4, so one signal covers just that row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed[0][0].toModelIndex(), productIndex(model, 101));
        QCOMPARE(changed[0][1].toModelIndex(), productIndex(model, 101));
        // Naming the single role lets a listener tell a new quantity from a change of the whole
        // dish.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{MenuSectionsModel::SelectedQuantityRole});
        QCOMPARE(productIndex(model, 101).data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), 2);

        // Deselecting the order sets both quantities back to 0.
        model.setSelection(std::nullopt);
        // The spy keeps counting: 1 signal from before plus one each for 101 (2 to 0) and 302 (4
        // to 0).
        QCOMPARE(changed.size(), 3);
        QCOMPARE(productIndex(model, 302).data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), 0);
    }

    void filterChangesResetOnlyWhenRowsChange() {
        MenuIdState state = menuOf(QStringLiteral("1;3"), sampleDishes());
        MenuSectionsModel model;
        model.applyState(state);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // "p" leaves 101, 102 and 301 ("Cà phê sữa đá") of the six dishes, so the rows change and
        // one reset follows.
        state.keywordSearch = QStringLiteral("p");
        model.applyState(state);
        QCOMPARE(reset.size(), 1);
        // "ph" keeps the same dishes as "p": nothing to redraw.
        state.keywordSearch = QStringLiteral("ph");
        model.applyState(state);
        QCOMPARE(reset.size(), 1);
        // Applying an unchanged state again must be silent too.
        model.applyState(state);
        QCOMPARE(reset.size(), 1);
    }

    void visibleSection_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("id");
        // Sections: 1 (3 dishes, 250 high) from 0, 2 (empty, 0 high) at 250, 3 (1 dish, 150 high) from 250,
        // the tail (300 high) from 400 to 700.
        QTest::newRow("top") << 0.0 << "1";
        QTest::newRow("inside the first") << 249.5 << "1";
        // A section owns its start but not its end. At 250 both 2 and 3 start, but 2 has no height
        // and so can never be the visible one.
        QTest::newRow("end of the first counts as scrolled past") << 250.0 << "3";
        QTest::newRow("inside the third") << 399.0 << "3";
        QTest::newRow("tail") << 400.0 << "more";
        QTest::newRow("end of the tail") << 699.0 << "more";
        QTest::newRow("past the end") << 700.0 << "";
    }
    void visibleSection() {
        QFETCH(double, offset);
        MenuSectionsModel model;
        model.applyState(menuOf(QStringLiteral("1;2;3"), dishes(QStringLiteral("10@1;11@1;12@1;30@3"))));
        // Cells 200 wide at a ratio of 2: 100 high; a section is 12 + 30 + 8 + rows × 100.
        model.setGeometry({.width = 416, .cellRatio = 2, .titleHeight = 30, .tailHeight = 300});
        // Three dishes fill two rows of two cells: 12 + 30 + 8 + 2 × 100 = 250. The single dish of
        // the third section needs one row, hence 150.
        QCOMPARE(model.sectionHeight(0), 250.0);
        // A section without dishes takes no space and shows no title, yet keeps its row, so row
        // numbers still match the sections.
        QCOMPARE(model.sectionHeight(1), 0.0);
        QCOMPARE(model.index(1, 0).data().toString(), QString());
        QCOMPARE(model.sectionHeight(2), 150.0);
        QCOMPARE(model.totalHeight(), 700.0);
        // Past the end there is no section; value_or turns that into the empty id of the last data
        // row.
        QTEST(model.idPosition(offset).value_or(QString()), "id");
    }

    void scrollTarget_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<double>("target"); // -1: none
        QTest::newRow("first") << "1" << 500.0 << 0.0;
        // Section 2 has no height, so it shares its start, 250, with section 3.
        QTest::newRow("empty section starts where the next does") << "2" << 500.0 << 250.0;
        QTest::newRow("third") << "3" << 500.0 << 250.0;
        QTest::newRow("tail") << "more" << 500.0 << 400.0;
        // The tail starts at 400, but the view can scroll to 300 at most, so the smaller value
        // wins.
        QTest::newRow("clamped to the extent") << "more" << 300.0 << 300.0;
        QTest::newRow("unknown id") << "77" << 500.0 << -1.0;
        QTest::newRow("not a number") << "abc" << 500.0 << -1.0;
    }
    void scrollTarget() {
        QFETCH(QString, id);
        QFETCH(double, maxExtent);
        MenuSectionsModel model;
        model.applyState(menuOf(QStringLiteral("1;2;3"), dishes(QStringLiteral("10@1;11@1;12@1;30@3"))));
        model.setGeometry({.width = 416, .cellRatio = 2, .titleHeight = 30, .tailHeight = 300});
        // Offsets start at 0, so -1 cannot be mistaken for a real target.
        QTEST(model.scrollTarget(id, maxExtent).value_or(-1), "target");
    }

    void filteringMovesTheSectionsUp() {
        MenuIdState state = menuOf(QStringLiteral("1;2;3"), dishes(QStringLiteral("10@1;20@2;30@3")));
        state.products[1].name = QStringLiteral("Lẩu thái");
        MenuSectionsModel model;
        model.applyState(state);
        model.setGeometry({.width = 416, .cellRatio = 2, .titleHeight = 30, .tailHeight = 300});
        // One dish is one row: 50 + 100 = 150, which is where section 2 starts.
        QCOMPARE(model.sectionOffset(1), 150.0);
        state.keywordSearch = QStringLiteral("lau");
        // setGeometry is not called again: applyState has to work out the heights anew from the
        // geometry it was given before.
        model.applyState(state);
        QCOMPARE(model.sectionOffset(1), 0.0);
        // Section 1 is empty now and also starts at 0; the first section with a height is the
        // visible one.
        QCOMPARE(model.idPosition(0), std::optional<QString>(QStringLiteral("2")));
        // Section 3 has lost its dish as well but can still be scrolled to, at the end of section
        // 2: 0 + 150.
        QCOMPARE(model.scrollTarget(QStringLiteral("3"), 1000), std::optional<double>(150.0));
    }
};

// The class with Q_OBJECT lives in this source file, so its moc output has to be included below
// it.
ZANTHOR_TEST(MenuSectionsModelTest)
#include "tst_menu_sections_model.moc"
