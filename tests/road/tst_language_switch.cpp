/*
 * Runs the home window in Vietnamese, switches it to English through the restaurant information
 * dialog, and then looks for leftover Vietnamese on the menu, the cart and the checkout. Before
 * each test, init stores the language, replaces services through overrides and builds the window;
 * the test then works through the window's provider container and real clicks. The leftover check
 * compares the texts on screen with the message catalogue, so names that come from the backend may
 * stay Vietnamese.
 */
#include "support/app_update_fakes.h"
#include "support/painted_texts.h"
#include "support/repository_fixture.h"
#include "support/screenshot.h"
#include "support/test_constants.h"
#include "support/test_registry.h"
#include "support/window_fixture.h"

#include "base/config/api_config.h"
#include "base/l10n/intl/message_tables.h"
#include "base/l10n/l10n.h"
#include "core/services/firebase_use.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/local_storage.h"
#include "ui/kit/navigator.h"
#include "ui/pages/cart/cart_page.h"
#include "ui/pages/checkout/checkout_page.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/order_selection.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include <set>

using namespace zanthor::test;

namespace {

// The catalogue's Vietnamese texts that read otherwise in English.
std::set<QString> vietnameseOnlyTexts() {
    std::set<QString> texts;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const auto key = MessageKey(i);
        // Messages that take arguments have no fixed text to compare with the screen, so they are
        // left out, and a leftover of that kind goes unnoticed by this set.
        if (messageArity(key) > 0)
            continue;
        // Texts that read the same in both languages are skipped, since they would be reported on
        // a correctly switched screen.
        const QString vietnamese = messagesVi().message(key);
        if (vietnamese != messagesEn().message(key))
            texts.insert(vietnamese);
    }
    return texts;
}

// Every text a user reads on the visible widgets of the window and its dialogs: their texts, their tooltips
// and what painted views draw (tile badges, category lines).
QStringList shownTexts(QWidget* window) {
    QStringList texts = paintedTexts(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Pages and dialogs that exist but are hidden may hold texts nobody sees; isVisible is
        // also false when a parent is hidden.
        if (!widget->isVisible())
            continue;
        if (!widget->toolTip().isEmpty())
            texts << widget->toolTip();
        // Input fields contribute their placeholder and not their content, because the content is
        // typed data rather than a text of the catalogue.
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            texts << line->placeholderText();
        else if (auto* editor = qobject_cast<QPlainTextEdit*>(widget))
            texts << editor->placeholderText();
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
    }
    return texts;
}

} // namespace

// The language chosen in the restaurant information reaches every screen at once: the menu behind the dialog,
// then the cart and the checkout opened after the switch show no text of the old language.
class LanguageSwitchTest : public QObject {
    Q_OBJECT
    RepositoryFixture fx;
    std::unique_ptr<WindowFixture> app;
    // Created before the window, because the provider override returns this member when it is
    // asked for it.
    std::shared_ptr<RedisRealtimeNotifier> realtime;

    // Reads from the current container on each call, so it needs a window built by init and the
    // reference should not be kept beyond cleanup.
    const MenuHomeLinks& links() const { return *app->container().read(menuHomeLinksProvider); }

    // Pending events are handled first so that outstanding repaints reach the picture.
    void shot(const QString& name) const {
        QCoreApplication::processEvents();
        compositeWindow(app->window()).save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
    }

    // Fails on every shown text that is a Vietnamese text of the catalogue, whole or before a colon.
    void verifyNoVietnamese(const QString& screen) const {
        // Built once and reused for the three screens; it asks both catalogues directly, so the
        // language in use at that moment does not matter.
        static const std::set<QString> vietnamese = vietnameseOnlyTexts();
        QStringList found;
        for (const QString& text : shownTexts(app->window())) {
            // A label followed by a value would not match as a whole: for "X: 2" the part before
            // the colon, "X", is looked up as well. Without a colon this part is the whole text.
            const QString head = text.section(QLatin1Char(':'), 0, 0).trimmed();
            if (vietnamese.count(text.trimmed()) || vietnamese.count(head))
                found << text;
        }
        // By default a failed check returns from this helper and not from the test, so the later
        // screens are still visited and can report their own leftovers.
        QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(": ") + found.join(QStringLiteral(" | "))));
    }

private Q_SLOTS:
    void initTestCase() { fx.initTestCase(); }

    void init() {
        fx.init();
        fx.backend().routeJson("POST", kPolicyPath, R"({"data":{"status":1,"data":[],"dataCreateVouchers":[]}})");
        // Has to come before the window is built; the check at the end of init confirms that it
        // started in Vietnamese.
        LocalStorage::setLanguageLocal(QStringLiteral("vi"));
        auto overrides = fx.overrides();
        overrides.push_back(override(useFirebaseProvider, [](Ref&) { return false; }));
        overrides.push_back(noReleaseOverride());
        // Points the notifier at port 1 on the local machine, so the test does not rely on a Redis
        // server elsewhere.
        realtime = std::make_shared<RedisRealtimeNotifier>([] {
            return RedisRealtimeNotifier::Endpoint{QStringLiteral("127.0.0.1"), quint16(1)};
        });
        overrides.push_back(override(redisRealtimeProvider, [this](Ref&) { return realtime; }));
        app = std::make_unique<WindowFixture>(std::move(overrides),
                                              [](ProviderContainer& container) { return new HomePage(container); });
        app->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(app->window()));
        QCOMPARE(S::currentLanguageCode(), QStringLiteral("vi"));
    }

    // The window goes first, since its container was given the notifier and the fixture's
    // overrides. The language is held outside the window, so it is set back to Vietnamese for
    // whatever runs next in this process.
    void cleanup() {
        app.reset();
        realtime.reset();
        fx.cleanup();
        S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
    }

    void menuCartAndCheckoutAfterTheSwitch() {
        OrderModel order;
        order.id = 15;
        order.name = QStringLiteral("1");
        app->container().read(orderSelectionProvider)->changeOrderSelect(order);
        QTRY_COMPARE(app->container().read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
        QTRY_VERIFY(!app->topDialog());
        shot(QStringLiteral("language_menu_vi"));

        // Counted before the dialog opens, so that the later comparison covers just the requests
        // caused by the switch.
        const qsizetype menuLoads = fx.backend().requestsTo(ApiConfig::waiterRestaurantCategory).size();
        links().openRestaurantInfo(app->window());
        // The dialog opens asynchronously: the chip may exist before the dialog is shown, so both
        // are awaited before the click.
        QTRY_VERIFY(app->inDialog<QAbstractButton>(QStringLiteral("languageChip_en")));
        QTRY_VERIFY(app->topDialog()->isVisible());
        QTest::mouseClick(app->inDialog<QAbstractButton>(QStringLiteral("languageChip_en")), Qt::LeftButton);
        QTRY_VERIFY(app->inDialog<QAbstractButton>(QStringLiteral("confirmActionButton")));
        app->click(QStringLiteral("confirmActionButton"));
        QTRY_COMPARE(S::currentLanguageCode(), QStringLiteral("en"));
        QTRY_VERIFY(!app->topDialog());
        // The page state alone could still be the one from before the switch, so the payment
        // button is awaited too before texts are read.
        QTRY_COMPARE(app->container().read(menuIdProvider)->state().pageState, MenuIdPageState::normal);
        QTRY_VERIFY(app->window()->findChild<QWidget*>(QStringLiteral("menuPaymentNow")));
        // The switch loads the menu once, in the new language.
        QCOMPARE(fx.backend().requestsTo(ApiConfig::waiterRestaurantCategory).size(), menuLoads + 1);
        verifyNoVietnamese(QStringLiteral("menu"));
        // The painted views are read too: a tile's badge and the category lines.
        const QStringList painted = paintedTexts(app->window());
        // The label is taken from the current language, so the badge must be painted in English,
        // while the category name comes from the backend data and stays as it is.
        QVERIFY(painted.contains(S::current().called() + QStringLiteral(": 2")));
        QVERIFY(painted.contains(QStringLiteral("Món cuốn")));
        shot(QStringLiteral("language_menu_en"));

        links().openCart(app->window());
        QTRY_VERIFY(app->window()->findChild<CartPage*>());
        QTRY_VERIFY(app->window()->findChild<CartPage*>()->isVisible());
        verifyNoVietnamese(QStringLiteral("cart"));
        shot(QStringLiteral("language_cart_en"));
        // The cart is closed before the checkout opens, so its texts do not mix with those of the
        // next screen.
        app->navigator()->pop();
        QTRY_VERIFY(!app->topDialog());

        links().openCheckout(app->window());
        QTRY_VERIFY(app->window()->findChild<CheckoutPage*>());
        // Waits for the bill prices, so that the texts are read from the loaded checkout and not
        // from its loading state.
        QTRY_COMPARE(app->container().read(checkoutProvider)->state().priceDataBillState,
                     PageStateInitializeCommon::success);
        QTRY_VERIFY(!app->topDialog());
        verifyNoVietnamese(QStringLiteral("checkout"));
        shot(QStringLiteral("language_checkout_en"));
    }
};

ZANTHOR_GUI_TEST(LanguageSwitchTest)
#include "tst_language_switch.moc"
