#include "payment_dialog_fixture.h"
#include "support/shown_text.h"
#include "support/test_registry.h"

#include "support/fake_backend.h"

using namespace zanthor::test;

// The bill title of the payment dialog shows the table's name from the back end as it was typed.
class PaymentDialogNamesTest : public QObject {
    Q_OBJECT
private:
    PaymentDialogFixture m_fixture;

private Q_SLOTS:
    void cleanup() { m_fixture.close(); }

    void theBillTitleShowsTheTableAsTyped() {
        m_fixture.open({});
        m_fixture.backendFixture.backend().routeJson(
            "GET", QStringLiteral("/v1/get-data-bill-order"),
            fixture(QStringLiteral("restaurant/data_bill.json")).replace(QByteArray("\"Bàn 1\""), markupNameAsJson()));
        m_fixture.openPaymentDialog();
        QWidget* title = nullptr;
        QTRY_VERIFY((title = m_fixture.find(QStringLiteral("pqcBillTitle"))));
        QCOMPARE(notShownAsTyped(title, kMarkupName), QStringList());
    }
};

ZANTHOR_GUI_TEST(PaymentDialogNamesTest)
#include "tst_payment_dialog_names.moc"
