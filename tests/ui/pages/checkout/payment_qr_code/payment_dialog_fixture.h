#pragma once

#include "support/async_test_helpers.h"
#include "support/repository_fixture.h"
#include "support/sample_restaurant.h"
#include "support/screenshot.h"
#include "support/window_fixture.h"

#include "base/async/start_detached.h"
#include "base/l10n/intl/locale.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_dialog.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/session/order_selection.h"
#include "ui/session/widget_services.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <memory>

namespace zanthor::test {

// The app's window over the sample restaurant on the fake back end, with the checkout of order 15 ("Bàn 1")
// loaded as the checkout page would, and the payment dialog opened on it. onPayment does what the checkout
// page does: it pays with the chosen bank account and closes the dialog when paid.
class PaymentDialogFixture {
public:
    struct Options {
        QString language = QStringLiteral("vi");
        bool skipWaiterCode = true;
        std::function<void(LoginResponse&)> login;
        // Further services of the window, in place of the app's.
        std::vector<ProviderOverride> overrides;
    };

    void open(Options options) {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        backendFixture.init();
        if (options.login) {
            LoginResponse login = sampleLogin(backendFixture.backend());
            options.login(login);
            backendFixture.storeLogin(login);
        }
        auto overrides = backendFixture.overrides();
        const QString language = options.language;
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        overrides.push_back(
            override(redisRealtimeProvider, [](Ref&) { return std::shared_ptr<RedisRealtimeNotifier>(); }));
        const bool skip = options.skipWaiterCode;
        overrides.push_back(override(ignoreCheckCodeWaiterProvider, [skip](Ref&) { return skip; }));
        for (ProviderOverride& extra : options.overrides)
            overrides.push_back(std::move(extra));
        overrides.push_back(override(urlLauncherProvider, [this](Ref&) {
            return UrlLauncher([this](const QUrl& url) {
                opened << url;
                return true;
            });
        }));
        window = std::make_unique<WindowFixture>(std::move(overrides));
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        window->window()->resize(1366, 820);
        selection = window->container().read(orderSelectionProvider);
        OrderModel order;
        order.id = 15;
        order.name = QStringLiteral("Bàn 1");
        order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
        selection->changeOrderSelect(order);
        m_checkoutHold = window->container().listen(checkoutProvider, [](const auto&) {});
        checkout = window->container().read(checkoutProvider);
        QVERIFY(settle(checkout->init()).done);
    }

    void close() {
        while (window && window->navigator()->depth() > 1)
            window->navigator()->pop();
        checkout.reset();
        selection.reset();
        m_checkoutHold.cancel();
        window.reset();
        backendFixture.cleanup();
        m_settings.reset();
        opened.clear();
        paymentResult.reset();
        paymentCalls = 0;
        ++m_closes;
    }

    void openPaymentDialog() {
        startDetached(showPaymentQRCodeDialog(window->window(), [this](QList<LineItemDataBill> lines) {
            ++paymentCalls;
            startDetached(pay(std::move(lines)));
        }));
        QTRY_VERIFY(window->topAs<PaymentQRCodeDialog>());
        payment = window->container().read(paymentQrCodeProvider);
        QTRY_COMPARE(payment->state().pageState, PageStateInitializeCommon::success);
        QTRY_COMPARE(payment->state().paymentMethodState, PageStateInitializeCommon::success);
        QTRY_COMPARE(payment->state().orderInvoiceState, PageStateInitializeCommon::success);
    }

    // The named widget in the top route (page or dialog).
    template <typename T = QWidget>
    T* find(const QString& name) const {
        QWidget* top = window->top();
        return top ? top->findChild<T*>(name) : nullptr;
    }
    void clickTop(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Saves the window as a user sees it, pages and dialogs.
    void shot(const QString& name) const {
        QCoreApplication::processEvents();
        compositeWindow(window->window()).save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
    }

    RepositoryFixture backendFixture;
    std::unique_ptr<WindowFixture> window;
    std::shared_ptr<OrderSelection> selection;
    std::shared_ptr<CheckoutNotifier> checkout;
    std::shared_ptr<PaymentQRCodeNotifier> payment;
    QList<QUrl> opened;
    int paymentCalls = 0;
    std::optional<std::optional<OperationFailure>> paymentResult;

private:
    QCoro::Task<> pay(QList<LineItemDataBill> lines) {
        const auto bank = payment ? payment->getBankSelect() : std::nullopt;
        const quint64 closes = m_closes;
        auto paying = checkout->postBill(std::move(lines), bank);
        const std::optional<OperationFailure> result = co_await std::move(paying);
        // A payment of an earlier test that ends now is not this one's.
        if (closes != m_closes)
            co_return;
        paymentResult = result;
        if (!result && window)
            window->navigator()->pop();
    }

    std::unique_ptr<TemporarySettings> m_settings;
    Subscription m_checkoutHold;
    // Counts the closes, so that a payment still running at a close is told apart.
    quint64 m_closes = 0;
};

} // namespace zanthor::test
