/*
 * Paints a single product tile into an image and checks that the painting logs no warning and that
 * the plus button appears only for a dish on sale. The dish goes through the menu model and its
 * selection, so the delegate reads the same roles as in the app.
 */
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/product_image_cache.h"
#include "ui/pages/menu/product_tile_delegate.h"
#include "ui/session/menu_id_state.h"

#include <QPainter>

using zanthor::test::LogCapture;

// Tiles are drawn on a pool thread; the icons they show are made on the interface thread before, so no pixmap is
// made, or kept for the whole app, on the pool thread.
class ProductTileIconsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The selected quantity picks the button: 0 shows plus alone, 1 adds delete and 2 adds minus,
    // so the rows together need each icon.
    void aTileIconIsMadeOnTheInterfaceThread_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("outOfStock");
        QTest::newRow("plus button and picture stand-in") << qint64(0) << false;
        QTest::newRow("delete button") << qint64(1) << false;
        QTest::newRow("minus button") << qint64(2) << false;
        QTest::newRow("sold out") << qint64(0) << true;
    }
    void aTileIconIsMadeOnTheInterfaceThread() {
        QFETCH(qint64, quantity);
        QFETCH(bool, outOfStock);
        CategoryModel category;
        category.id = 1;
        category.title = QStringLiteral("Món chính");
        ProductModel dish;
        dish.id = 1;
        dish.categoryId = 1;
        dish.name = QStringLiteral("Phở bò");
        dish.unitPrice = QStringLiteral("50000");
        dish.numberSelecting = quantity;
        dish.outOfStock = outOfStock;
        MenuIdState state;
        state.categories = {category};
        state.products = {dish};
        MenuSectionsModel model;
        model.applyState(state);
        model.setSelection(ProductSelectingModel{.orderId = 7, .products = {dish}});
        // Declared before the delegate, which gets a pointer to it, so the cache outlives it.
        ProductImageCache images;
        ProductTileDelegate delegate(TileVariant::split, &images);
        const QModelIndex tile = model.index(0, 0, model.index(0, 0));
        QVERIFY(tile.isValid());
        // Makes sure the selection reached the model; otherwise each row would draw the tile for
        // quantity 0.
        QCOMPARE(tile.data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), quantity);

        QImage canvas(320, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        // Capturing starts before the painter is made, so warnings from the whole painting are
        // seen.
        LogCapture log;
        QPainter painter(&canvas);
        delegate.paintTiles(painter, {{tile, QRect(0, 0, 320, 200)}});
        painter.end();

        QCOMPARE(log.warnings(QStringLiteral("zanthor.ui")), QStringList());
        // The tile was drawn, its plus button too when the dish is for sale.
        const QRectF plus = TileLayout(QRectF(0, 0, 320, 200)).plus;
        // A point 40% of the width right of the centre lies beside the plus sign but still within
        // the button, whose edge is at 50%.
        const QPoint beside = (plus.center() + QPointF(plus.width() * 0.4, 0)).toPoint();
        QCOMPARE(canvas.pixelColor(beside) == CustomStyle::secondColor, !outOfStock);
    }
};

ZANTHOR_GUI_TEST(ProductTileIconsTest)
#include "tst_product_tile_icons.moc"
