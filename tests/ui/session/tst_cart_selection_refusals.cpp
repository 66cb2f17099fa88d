/*
 * Checks what the cart answers, and what the local store holds afterwards, when a line is added,
 * removed, deleted or given a note. Before the rows run their change, init() selects order 15 and
 * stores product 101 one short of kMaxLineQuantity, so one more add fits and a second does not. A
 * row names the change, the text expected back and the stored lines expected after it. The result
 * is read straight from LocalStorage, not from the cart's own answer.
 */
#include "home_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include "base/l10n/l10n.h"
#include "core/rules/line_quantity.h"
#include "core/storages/local_storage.h"

using namespace zanthor::test;

namespace {

ProductModel refusalDish(qint64 id, qint64 quantity) {
    ProductModel product;
    product.id = id;
    product.categoryId = 1;
    product.name = QStringLiteral("Món %1").arg(id);
    product.unitPrice = QStringLiteral("45000");
    product.numberSelecting = quantity;
    return product;
}

// "101x3, 102x1": the products of the order's stored selection by id and quantity.
QString storedLineSummary(qint64 orderId) {
    const std::optional<ProductSelectingModel> entry = LocalStorage::getProductsSelectingOf(orderId);
    QStringList lines;
    // An order with no stored entry gives an empty list and so an empty summary. The conditional
    // yields a temporary list, which the range-for keeps alive for the whole loop.
    for (const ProductModel& line : entry ? entry->products : QList<ProductModel>())
        lines << QStringLiteral("%1x%2").arg(line.id).arg(line.numberSelecting);
    return lines.join(QStringLiteral(", "));
}

} // namespace

// A change of the local selection that the store refuses is told to the waiter, and the selection stays as it
// was.
class CartSelectionRefusalsTest : public QObject {
    Q_OBJECT
private:
    HomeFixture m_fixture;

private Q_SLOTS:
    void init() {
        m_fixture.init();
        m_fixture.selection->changeOrderSelect(orderNamed(15, QStringLiteral("1")));
        // The quantity that ends up stored is the last argument, not the 0 carried by the product.
        LocalStorage::updateProductsSelecting(15, refusalDish(101, 0), std::nullopt, kMaxLineQuantity - 1);
    }
    void cleanup() { m_fixture.cleanup(); }

    void refusedChangesAreTold_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<QString>("text"); // empty: taken
        QTest::addColumn<QString>("after");
        const QString full = QString::number(kMaxLineQuantity);
        const QString fullLine = QStringLiteral("101x") + full;
        QTest::newRow("plus up to the most a line holds") << "add" << 101LL << "" << fullLine;
        QTest::newRow("plus on a full line")
            << "add twice" << 101LL << S::current().quantity_too_large(full) << fullLine;
        // Product 102 is never stored by init(), so this row and the next two aim at a missing
        // line, and 101 must keep its starting quantity.
        QTest::newRow("minus on a line that is gone") << "remove" << 102LL << S::current().an_error_occurred()
                                                      << QStringLiteral("101x%1").arg(kMaxLineQuantity - 1);
        QTest::newRow("delete of a line that is gone") << "delete" << 102LL << S::current().an_error_occurred()
                                                       << QStringLiteral("101x%1").arg(kMaxLineQuantity - 1);
        QTest::newRow("note on a line that is gone") << "note" << 102LL << S::current().an_error_occurred()
                                                     << QStringLiteral("101x%1").arg(kMaxLineQuantity - 1);
    }
    void refusedChangesAreTold() {
        QFETCH(QString, change);
        QFETCH(qint64, productId);
        QFETCH(QString, text);
        QFETCH(QString, after);
        CartSelection& cart = *m_fixture.cart;
        const ProductModel product = refusalDish(productId, 1);
        LogCapture log;
        std::optional<QString> answer;
        if (change == QLatin1String("add")) {
            answer = cart.addProductToOrder(product);
        } else if (change == QLatin1String("add twice")) {
            // This add must be taken: it fills the line from kMaxLineQuantity - 1 to the limit, so
            // that the next one meets a full line.
            QCOMPARE(cart.addProductToOrder(product), std::nullopt);
            answer = cart.addProductToOrder(product);
        } else if (change == QLatin1String("remove")) {
            answer = cart.removeProductInOrder(product);
        } else if (change == QLatin1String("delete")) {
            answer = cart.deleteProductInOrder(product);
        } else {
            answer = cart.updateProductInOrder(product, QStringLiteral("Ít cay"));
        }
        // No answer and an empty answer compare alike here, which lets the row for a taken change
        // use an empty text.
        QCOMPARE(answer.value_or(QString()), text);
        QCOMPARE(storedLineSummary(15), after);
        // A full line has a message of its own and must log nothing; the general error must come
        // with exactly one warning.
        const bool storeRefused = text == S::current().an_error_occurred();
        QCOMPARE(log.warnings(QStringLiteral("zanthor.ui")).size(), storeRefused ? 1 : 0);
    }
};

ZANTHOR_TEST(CartSelectionRefusalsTest)
#include "tst_cart_selection_refusals.moc"
