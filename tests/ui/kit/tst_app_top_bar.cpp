#include "support/shown_text.h"
#include "support/test_registry.h"

#include "ui/kit/app_top_bar.h"

using namespace zanthor::test;

// The bar over a page.
class TestAppTopBar : public QObject {
    Q_OBJECT

private slots:
    // A title that carries an order's name shows the name as typed.
    void titlesShowNamesAsTyped() {
        AppTopBar bar(QStringLiteral("Thanh toán · ") + kMarkupName);
        QCOMPARE(notShownAsTyped(&bar, kMarkupName), QStringList());
    }
};

ZANTHOR_GUI_TEST(TestAppTopBar)
#include "tst_app_top_bar.moc"
