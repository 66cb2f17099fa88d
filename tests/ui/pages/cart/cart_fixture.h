#pragma once

#include "support/repository_fixture.h"
#include "support/snack_bar_recorder.h"
#include "support/window_fixture.h"

#include "base/l10n/l10n.h"
#include "core/network/repositories/order_repository_impl.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/navigator.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/session/order_selection.h"
#include "ui/session/session_events.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>

#include <memory>

namespace zanthor::test {

// Types the text into the widget one key at a time, as a keyboard with any letters would.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Where the widget stands on the screen.
inline QRect screenRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The dialog stands whole inside the window and clear of the cart's invoice panel (its totals and its button).
inline void standsClearOfTheInvoicePanel(const QDialog* dialog, const QWidget* window, const QWidget* cart) {
    QVERIFY(dialog && window && cart);
    const QWidget* panel = cart->findChild<QWidget*>(QStringLiteral("cartInvoicePanel"));
    QVERIFY(panel && panel->isVisible());
    const QRect shown = dialog->geometry();
    QVERIFY2(screenRect(window).contains(shown), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the window")
                                                                .arg(dialog->objectName())
                                                                .arg(shown.x())
                                                                .arg(shown.y())
                                                                .arg(shown.width())
                                                                .arg(shown.height())));
    QVERIFY2(!shown.intersects(screenRect(panel)),
             qPrintable(dialog->objectName() + QStringLiteral(" covers the invoice panel")));
}

// The app's window over the sample restaurant on the fake back end, its kitchen send pinging the printers
// through the fixture's stub, the order selected; the cart opens in its bottom sheet.
class CartFixture {
public:
    RepositoryFixture fx;
    std::unique_ptr<WindowFixture> app;
    std::shared_ptr<OrderSelection> selection;
    std::shared_ptr<SessionEvents> events;
    std::unique_ptr<SnackBarRecorder> snacks;

    void open(const OrderModel& order, const QString& language, std::vector<ProviderOverride> extra = {}) {
        S::load(Locale{language, std::nullopt, std::nullopt});
        auto overrides = fx.overrides();
        overrides.push_back(override(languageLocalProvider, [language](Ref&) {
            return Locale{language, std::nullopt, std::nullopt};
        }));
        overrides.push_back(override(orderRepositoryProvider, [this](Ref&) -> std::shared_ptr<OrderRepository> {
            return std::make_shared<OrderRepositoryImpl>(fx.client(), fx.storedData(), fx.ping());
        }));
        overrides.push_back(override(printRetryEngineProvider, [](Ref& ref) {
            return std::make_shared<PrintRetryEngine>(ref.read(orderRepositoryProvider), [](ErrorLogModel) {});
        }));
        for (auto& one : extra)
            overrides.push_back(std::move(one));
        snacks = std::make_unique<SnackBarRecorder>();
        app = std::make_unique<WindowFixture>(std::move(overrides));
        app->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        selection = app->container().read(orderSelectionProvider);
        events = app->container().read(sessionEventsProvider);
        selection->changeOrderSelect(order);
    }

    // A send still running would end in the next test, in its storage: it ends here first.
    void close() {
        fx.backend().releaseHeldReplies();
        if (events)
            QTRY_COMPARE(events->progressCovers()->state().size(), 0);
        events.reset();
        selection.reset();
        app.reset();
        snacks.reset();
    }

    CartPage* openCart() {
        showCartPage(app->navigator(), app->container());
        CartPage* page = nullptr;
        [&] {
            QTRY_VERIFY((page = cart()));
        }();
        return page;
    }

    CartPage* cart() const {
        QDialog* sheet = app->topDialog();
        return sheet ? sheet->findChild<CartPage*>() : nullptr;
    }

    // The texts of the labels of the dialog on top.
    QStringList dialogTexts() const {
        QStringList texts;
        if (QDialog* dialog = app->topDialog())
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }

    // The text of the last snack bar shown since open(), gone again or not.
    QString snackBar() const { return snacks ? snacks->last() : QString(); }
};

} // namespace zanthor::test
