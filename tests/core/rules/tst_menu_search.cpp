/*
 * Checks that one MenuSearch, used for keyword after keyword, finds what a separate test of each
 * dish finds. Each keyword is split by searchPieces and handed to hits; the bits set are turned
 * into product ids and compared with those matchesSearch gives dish by dish. Whatever the search
 * keeps from earlier keywords must therefore not show in a later result.
 */
#include "support/test_registry.h"

#include "core/rules/menu_search.h"

namespace {

MenuCatalog searchCatalog() {
    // Phở opens several names and stands inside another, while bò is a second word in two names
    // and the first word of a third, so each letter added to a keyword can drop some dishes and
    // keep others.
    const QStringList names{QStringLiteral("Phở bò tái"),     QStringLiteral("Phở gà"),
                            QStringLiteral("Bún chả Hà Nội"), QStringLiteral("Bánh phở cuốn"),
                            QStringLiteral("Cà phê sữa đá"),  QStringLiteral("Trà đá"),
                            QStringLiteral("Phở bò viên"),    QStringLiteral("Bò bít tết")};
    QList<ProductModel> products;
    for (int i = 0; i < names.size(); ++i) {
        ProductModel product;
        // The id is the position plus one, so the ids 1 and 7 expected further down are the two
        // Phở bò dishes at positions 0 and 6.
        product.id = i + 1;
        product.categoryId = 1;
        product.name = names[i];
        products.append(product);
    }
    CategoryModel category;
    category.id = 1;
    return MenuCatalog({category}, products);
}

// The ids of the products found, each tested on its own.
QList<qint64> foundAlone(const MenuCatalog& catalog, const QStringList& pieces) {
    // The reference result: no MenuSearch takes part, so nothing from an earlier keyword can reach
    // it.
    QList<qint64> ids;
    for (int product = 0; product < catalog.products().size(); ++product) {
        if (catalog.matchesSearch(product, pieces))
            ids.append(catalog.products()[product].id);
    }
    return ids;
}

QList<qint64> idsOf(const MenuCatalog& catalog, const QBitArray& hits) {
    // A bit's number is the position in catalog.products(), so the ids come in the same order as
    // in foundAlone and the two lists can be compared directly.
    QList<qint64> ids;
    for (int product = 0; product < hits.size(); ++product) {
        if (hits.testBit(product))
            ids.append(catalog.products()[product].id);
    }
    return ids;
}

} // namespace

class MenuSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each keyword of a sequence, searched after the ones before it, finds what it finds alone.
    void keywordsInARow_data() {
        QTest::addColumn<QStringList>("keywords");

        // On the way back, the dishes left for "pho bo" are too few for "pho b" or "ph", so a
        // shorter keyword cannot be answered from a longer one's hits.
        QTest::newRow("typed letter by letter, then erased")
            << QStringList{"p", "ph", "pho", "pho ", "pho b", "pho bo", "pho b", "pho ", "pho", "ph", "p", ""};
        QTest::newRow("with marks, then without") << QStringList{"Phở", "Phở b", "pho b", "pho bo", "Phở bò"};
        QTest::newRow("a space splits a word") << QStringList{"phob", "pho b", "phob"};
        // From "pho bo" to "pho ga" neither keyword extends the other, so narrowing the hits just
        // found would lose Phở gà.
        QTest::newRow("a word changed in the middle") << QStringList{"pho bo", "pho ga", "pho b", "pho g"};
        // bbt is the first letters of Bò bít tết and stands in no name as written.
        QTest::newRow("an acronym grows out of a name") << QStringList{"b", "bo", "bbt", "bb", "b"};
        QTest::newRow("đ typed as d") << QStringList{"d", "da", "đá", "tra da", "tra d"};
        // a and b come back near the end, after many others, so their results must be right
        // whether still kept or worked out again.
        QTest::newRow("more keywords than are kept")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "k",  "l",
                           "m", "n", "o", "p", "r", "t", "u", "v", "a", "ph", "b"};
    }
    void keywordsInARow() {
        QFETCH(QStringList, keywords);
        const MenuCatalog catalog = searchCatalog();
        // One object serves the whole row; a new one for each keyword would have nothing kept to
        // go wrong.
        MenuSearch search;
        for (const QString& keyword : keywords) {
            const QStringList pieces = MenuCatalog::searchPieces(keyword);
            if (pieces.isEmpty())
                continue;
            const QBitArray& hits = search.hits(catalog, pieces);
            // idsOf loops over the size of the bits, so a result that is too short would silently
            // leave dishes out.
            QCOMPARE(hits.size(), catalog.products().size());
            QVERIFY2(idsOf(catalog, hits) == foundAlone(catalog, pieces), qPrintable(keyword));
        }
    }

    void accentedAndPlainKeywordsFindTheSameDishes() {
        const MenuCatalog catalog = searchCatalog();
        MenuSearch search;
        const QList<qint64> plain = idsOf(catalog, search.hits(catalog, MenuCatalog::searchPieces("pho bo")));
        QCOMPARE(plain, (QList<qint64>{1, 7}));
        // Asked of the same object right after the plain keyword: neither capitals nor marks may
        // change the dishes found.
        QCOMPARE(idsOf(catalog, search.hits(catalog, MenuCatalog::searchPieces("PHỞ BÒ"))), plain);
        QCOMPARE(idsOf(catalog, search.hits(catalog, MenuCatalog::searchPieces("cpsđ"))), (QList<qint64>{5}));
    }
};

ZANTHOR_TEST(MenuSearchTest)
#include "tst_menu_search.moc"
