#pragma once

#include "support/fake_backend.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/screenshot.h"
#include "support/test_constants.h"
#include "support/window_fixture.h"

#include "base/async/clock_provider.h"
#include "base/l10n/l10n.h"
#include "core/changes/kept_payment.h"
#include "core/changes/posted_bills.h"
#include "core/services/bill_post.h"
#include "core/services/coupon_release.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "core/storages/settings.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_top_bar.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/checkout_page.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/tab_order_payment.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/session/order_selection.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace zanthor::test {

// The restaurant's cash payment method.
inline PaymentMethod cash() {
    PaymentMethod method;
    method.key = 1;
    method.name = QStringLiteral("Tiền mặt");
    return method;
}

// The app window over the sample restaurant on the fake back end, order 15 (table "1") selected; the checkout
// page is opened the way the menu's "Payment now" opens it. The payment dialog is recorded, not shown, unless
// realPaymentDialog is set before open().
class CheckoutPageFixture {
public:
    RepositoryFixture fx;
    std::unique_ptr<WindowFixture> app;
    std::shared_ptr<RedisRealtimeNotifier> realtime;
    // The payment operations handed to the payment dialog, in order.
    QList<std::function<void(QList<LineItemDataBill>)>> payments;
    // The checkout opens the app's own payment dialog.
    bool realPaymentDialog = false;
    // The app's clock when set before open(); else the computer's.
    std::shared_ptr<ManualClock> clock;
    // The bill service's limits when set before open(); else the app's.
    std::optional<SettleWindow> billWindow;

    void initTestCase() { fx.initTestCase(); }

    void init() {
        fx.init();
        // The settings store lives for the whole program: a payment an earlier test reported for the sample order
        // and never posted would freeze this test's bill, and what it kept for the next opening would show there.
        kept_payment::forget(15);
        LocalStorage::writePendingChanges({{settings::reportedPaymentOf(15), std::nullopt}});
        // So would its bill known posted, and the orders an earlier test's reads found gone.
        LocalStorage::writePendingChanges(
            {posted_bills::removal(15),
             {settings::ordersLeftIn(LocalStorage::keptScope(LocalStorage::KeptScope::server)), std::nullopt}});
        CouponRelease::takeUnreleased(15);
        fx.backend().routeJson("POST", kPolicyPath, R"({"data":{"status":1,"data":[],"dataCreateVouchers":[]}})");
        fx.backend().routeJson("POST", QStringLiteral("/v1/mock-api-block-coupon"), R"({"status":200})");
        payments.clear();
        realPaymentDialog = false;
        clock.reset();
        billWindow.reset();
    }

    void cleanup() {
        app.reset();
        realtime.reset();
        fx.cleanup();
    }

    // The window in the language, with `home` as its first page (a plain page when none).
    void open(const QString& language = QStringLiteral("vi"), MyApp::PageBuilder home = {}) {
        S::load(Locale{language, std::nullopt, std::nullopt});
        auto overrides = fx.overrides();
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        realtime = std::make_shared<RedisRealtimeNotifier>([] {
            return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), quint16(1)};
        });
        overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return realtime; }));
        if (clock)
            overrides.push_back(clockAt(clock));
        if (billWindow)
            overrides.push_back(override(billPostProvider, [this](Ref& ref) {
                return std::make_shared<BillPost>(ref.read(orderRepositoryProvider), ref.read(clockProvider),
                                                  *billWindow);
            }));
        if (!realPaymentDialog)
            overrides.push_back(override(paymentDialogOpenerProvider, [this](Ref&) {
                return PaymentDialogOpener(
                    [this](QWidget*, std::function<void(QList<LineItemDataBill>)> onPayment) -> QCoro::Task<void> {
                        payments << std::move(onPayment);
                        co_return;
                    });
            }));
        app = std::make_unique<WindowFixture>(std::move(overrides), std::move(home));
        app->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        OrderModel order;
        order.id = 15;
        order.name = QStringLiteral("1");
        app->container().read(orderSelectionProvider)->changeOrderSelect(order);
    }

    // Opens the checkout as "Payment now" does and waits for the order to load.
    void openCheckout(CheckoutPageState shown = CheckoutPageState::normal) {
        app->container().read(menuHomeLinksProvider)->openCheckout(app->window());
        QTRY_VERIFY(page());
        QTRY_COMPARE(checkout()->state().pageState, shown);
        if (shown == CheckoutPageState::normal)
            QTRY_COMPARE(checkout()->state().priceDataBillState, PageStateInitializeCommon::success);
    }

    CheckoutPage* page() const { return app->window()->findChild<CheckoutPage*>(); }
    std::shared_ptr<CheckoutNotifier> checkout() const { return app->container().read(checkoutProvider); }
    QDialog* dialog() const { return app->topDialog(); }
    QString dialogName() const { return dialog() ? dialog()->objectName() : QString(); }
    // The text of the named label of the top dialog.
    QString dialogText(const QString& label) const {
        auto* found = app->inDialog<QLabel>(label);
        return found ? found->text() : QString();
    }
    void click(const QString& name) const { app->click(name); }

    // Clicks the named button of the page.
    void clickOnPage(const QString& name) const {
        QWidget* found = page()->findChild<QWidget*>(name);
        QVERIFY2(found, qPrintable(name));
        auto* button = qobject_cast<QAbstractButton*>(found);
        if (!button)
            button = found->findChild<QAbstractButton*>();
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Taps a tab header of the page.
    void tapTab(const QString& name) const {
        auto* tab = page()->findChild<QWidget*>(name);
        QVERIFY2(tab, qPrintable(name));
        QTest::mouseClick(tab, Qt::LeftButton);
    }

    // Types the waiter code that the sample back end accepts and confirms it.
    void enterWaiterCode() const {
        QTRY_COMPARE(dialogName(), QStringLiteral("confirmCodeDialog"));
        auto* code = app->inDialog<ConfirmCodeDialog>(QStringLiteral("confirmCodeDialog"));
        if (!code)
            code = qobject_cast<ConfirmCodeDialog*>(dialog());
        QVERIFY(code);
        code->ctrlCode()->setText(QStringLiteral("1234"));
        click(QStringLiteral("confirmCodeConfirm"));
    }

    // Waits until no dialog is on top (progress dialogs included).
    void settleDialogs() const { QTRY_VERIFY(!dialog()); }

    void shot(const QString& name) const {
        QCoreApplication::processEvents();
        compositeWindow(app->window()).save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
    }
};

} // namespace zanthor::test
