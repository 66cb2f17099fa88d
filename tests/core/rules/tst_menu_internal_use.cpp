/*
 * Checks that withInternalUseFlags works the internal-use flags out from the products. Each row
 * starts from categories that all arrive flagged, puts products into the categories without
 * children, and compares the outcome as one text such as "1 2! 3 4".
 */
#include "support/test_registry.h"

#include "core/rules/menu_internal_use.h"

namespace {

// Category 1 with sub-categories 2 and 3, and the childless category 4, each flagged for internal use by the reply.
QList<CategoryModel> flaggedByTheReply() {
    CategoryModel parent;
    parent.id = 1;
    parent.appInternalUse = true;
    for (const qint64 id : {2, 3}) {
        SubCategoryModel child;
        child.id = id;
        child.appInternalUse = true;
        parent.children.append(child);
    }
    CategoryModel childless;
    childless.id = 4;
    childless.appInternalUse = true;
    return {parent, childless};
}

ProductModel productIn(qint64 categoryId, bool internalUse) {
    ProductModel product;
    // Just has to differ between categories: category 2 gives product 20.
    product.id = categoryId * 10;
    product.categoryId = categoryId;
    product.internalUse = internalUse;
    return product;
}

// "1! 2! 3 4": each category and sub-category, marked when flagged.
QString flagsText(const QList<CategoryModel>& categories) {
    QStringList flags;
    for (const CategoryModel& category : categories) {
        // The parent is written before its children, which gives the fixed order 1 2 3 4 that the
        // rows spell out.
        flags.append(QString::number(category.id) + (category.appInternalUse ? "!" : ""));
        for (const SubCategoryModel& child : category.children)
            flags.append(QString::number(child.id) + (child.appInternalUse ? "!" : ""));
    }
    return flags.join(QLatin1Char(' '));
}

} // namespace

class MenuInternalUseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The flags follow the products alone, whatever the reply said.
    void flagsOfTheReplyAreNotTaken_data() {
        QTest::addColumn<QList<ProductModel>>("products");
        QTest::addColumn<QString>("flags");
        // All four flags have to be cleared. Sub-category 3 holds no product here, and an empty
        // one does not count as internal use.
        QTest::newRow("no internal-use product")
            << QList<ProductModel>{productIn(2, false), productIn(4, false)} << "1 2 3 4";
        // One internal-use product flags sub-category 2, but parent 1 stays unflagged while
        // sub-category 3 holds an ordinary product.
        QTest::newRow("internal-use products elsewhere")
            << QList<ProductModel>{productIn(2, true), productIn(3, false), productIn(4, false)} << "1 2! 3 4";
        // Parent 1 is flagged as well, though no product names category 1 itself: its
        // sub-categories decide.
        QTest::newRow("all internal-use")
            << QList<ProductModel>{productIn(2, true), productIn(3, true), productIn(4, true)} << "1! 2! 3! 4!";
    }
    void flagsOfTheReplyAreNotTaken() {
        QFETCH(QList<ProductModel>, products);
        // QTEST reads the expected value from the "flags" column itself, which is why that column
        // is not fetched above.
        QTEST(flagsText(withInternalUseFlags(flaggedByTheReply(), products)), "flags");
    }
};

ZANTHOR_TEST(MenuInternalUseTest)
#include "tst_menu_internal_use.moc"
