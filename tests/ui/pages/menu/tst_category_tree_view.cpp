/*
 * Taps lines of the category column in a shown window and reads back the ids it jumps to, which
 * categories are open, where lines stand and how tall the widget is. Before each test a fresh view
 * is built over the same three categories, with a callback that appends each jump to a shared list
 * of strings. Positions are compared as row numbers counted from the top, so opening or closing a
 * category shows as the lines below it moving. The last test compares colours in a picture of the
 * widget instead.
 */
#include "support/test_registry.h"

#include "ui/kit/style.h"
#include "ui/pages/menu/category_tree_view.h"

#include <QTest>

namespace {

// "Khai vị" (1); "Món chính" (2) with "Bò" (21) and "Gà" (22); "Đồ uống" (3).
QList<CategoryModel> menuWithSubCategories() {
    CategoryModel starters;
    starters.id = 1;
    starters.title = QStringLiteral("Khai vị");
    CategoryModel mains;
    mains.id = 2;
    mains.title = QStringLiteral("Món chính");
    SubCategoryModel beef;
    beef.id = 21;
    beef.title = QStringLiteral("Bò");
    SubCategoryModel chicken;
    chicken.id = 22;
    chicken.title = QStringLiteral("Gà");
    mains.children = {beef, chicken};
    CategoryModel drinks;
    drinks.id = 3;
    drinks.title = QStringLiteral("Đồ uống");
    return {starters, mains, drinks};
}

// Gives -1 while the id has no line, as for a sub-category of a closed category. Otherwise the
// distance below the top margin is divided by the line height: two full lines above "Đồ uống" make
// row 2, and row 4 once "Bò" and "Gà" stand in between.
int row(const CategoryTreeView& view, qint64 id) {
    const auto rect = view.lineRect(id);
    return rect ? (rect->top() - CategoryTreeView::kMargin) / CategoryTreeView::kLineHeight : -1;
}

} // namespace

class CategoryTreeViewTest : public QObject {
    Q_OBJECT

    QStringList m_jumps;
    std::unique_ptr<CategoryTreeView> m_view;

    // The checks here leave only this helper. A missing line is recorded as a failure, but the
    // calling test still runs on to its next statement.
    void tapLine(qint64 id) {
        const auto rect = m_view->lineRect(id);
        QVERIFY(rect);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, rect->center());
    }

private Q_SLOTS:
    void init() {
        m_jumps.clear();
        m_view = std::make_unique<CategoryTreeView>([this](const QString& id) { m_jumps.append(id); });
        m_view->setCategories(menuWithSubCategories(), std::nullopt);
        // Only the width is chosen here. The height stays the one the view took for its
        // categories, which the tests compare with margins plus lines.
        m_view->resize(240, m_view->height());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void aCategoryOpensAndClosesItsSubCategories() {
        QCOMPARE(row(*m_view, 21), -1);
        QCOMPARE(row(*m_view, 3), 2);
        const int closedHeight = m_view->height();
        QCOMPARE(closedHeight, 2 * CategoryTreeView::kMargin + 3 * CategoryTreeView::kLineHeight);

        // Opening shows its sub-categories below it and jumps to the first one.
        tapLine(2);
        QCOMPARE(m_jumps, QStringList{QStringLiteral("21")});
        QVERIFY(m_view->isExpanded(2));
        QCOMPARE(row(*m_view, 21), 2);
        QCOMPARE(row(*m_view, 22), 3);
        QCOMPARE(row(*m_view, 3), 4);
        // Two sub-categories add exactly two line heights; the margins are counted once, whatever
        // is open.
        QCOMPARE(m_view->height(), closedHeight + 2 * CategoryTreeView::kLineHeight);

        // A sub-category jumps to its own section; closing only closes.
        tapLine(22);
        tapLine(2);
        QCOMPARE(m_jumps, (QStringList{QStringLiteral("21"), QStringLiteral("22")}));
        QVERIFY(!m_view->isExpanded(2));
        QCOMPARE(row(*m_view, 22), -1);
        QCOMPARE(m_view->height(), closedHeight);
    }

    void aTapIsAPressAndAReleaseOnOneLine() {
        // Both rectangles are read before the press, while nothing is open, so they stay valid for
        // the release on the other line.
        const QRect starters = *m_view->lineRect(1);
        const QRect drinks = *m_view->lineRect(3);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, starters.center());
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, drinks.center());
        // Below the last line.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, m_view->height() - 2));
        QVERIFY(m_jumps.isEmpty());
        tapLine(1);
        QCOMPARE(m_jumps, QStringList{QStringLiteral("1")});
    }

    void theSelectionOpensOnlyTheCategoryThatHoldsIt() {
        m_view->setSelected(22);
        QVERIFY(m_view->isSelected(22));
        QVERIFY(m_view->isExpanded(2));
        QCOMPARE(row(*m_view, 22), 3);
        m_view->setSelected(1);
        QVERIFY(m_view->isSelected(1));
        QVERIFY(!m_view->isSelected(22));
        QVERIFY(!m_view->isExpanded(2));
        QCOMPARE(row(*m_view, 22), -1);
        // A new menu starts closed.
        m_view->setSelected(21);
        m_view->setCategories(menuWithSubCategories(), std::nullopt);
        QVERIFY(!m_view->isExpanded(2));
    }

    void theSelectedLineIsDrawnOnTheMenuLineColor() {
        m_view->setSelected(22);
        const QImage picture = m_view->grab().toImage();
        const auto colorAt = [&](qint64 id) {
            const QRect line = *m_view->lineRect(id);
            // The grabbed picture is in device pixels while the line's rectangle is in widget
            // units, so the point is scaled by the picture's ratio. It lies 12 units in from the
            // left edge, at half the line's height.
            return picture.pixelColor(QPoint(line.left() + 12, line.center().y()) * picture.devicePixelRatio());
        };
        QCOMPARE(colorAt(22), CustomStyle::bgLineMenu);
        QVERIFY(colorAt(21) != CustomStyle::bgLineMenu);
        QVERIFY(colorAt(3) != CustomStyle::bgLineMenu);
    }
};

ZANTHOR_GUI_TEST(CategoryTreeViewTest)
#include "tst_category_tree_view.moc"
