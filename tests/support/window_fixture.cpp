/*
 * Opens the app's main window on a provider container of its own and drives it by object names.
 * The constructor builds the container, then the window on it, and shows it; the destructor takes
 * them down in the opposite order. The lookups ask the navigator for its top route on every call,
 * so they follow dialogs as they open and close. A failed check in click() or saveShot() marks the
 * running test as failed but returns only from the helper.
 */
#include "support/window_fixture.h"

#include "app/start_routes.h"
#include "core/storages/storage_providers.h"
#include "support/screenshot.h"
#include "ui/kit/navigator.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QtTest>

namespace zanthor::test {

// The name is captured by value, since the provider may run long after this function has returned.
std::vector<ProviderOverride> vietnameseDeviceOverrides(const QString& wifiName) {
    return {override(languageLocalProvider,
                     [](Ref&) {
                         return Locale{QStringLiteral("vi"), std::nullopt, std::nullopt};
                     }),
            override(deviceNetworkInfoProvider, [wifiName](Ref&) -> QCoro::Task<QStringList> {
                const QStringList line{QString(), QStringLiteral("192.168.1.15"), wifiName};
                co_return line;
            })};
}

std::vector<ProviderOverride> withStartRoutes(std::vector<ProviderOverride> overrides) {
    std::vector<ProviderOverride> all = startRouteOverrides();
    all.insert(all.end(), std::make_move_iterator(overrides.begin()), std::make_move_iterator(overrides.end()));
    return all;
}

WindowFixture::WindowFixture(std::vector<ProviderOverride> overrides, MyApp::PageBuilder home)
    : m_container(std::make_unique<ProviderContainer>(withStartRoutes(std::move(overrides)))) {
    // Without a home builder the window gets an empty widget as its page.
    m_window = std::make_unique<MyApp>(
        *m_container, home ? std::move(home) : [](ProviderContainer&) { return new QWidget; });
    m_window->show();
}

WindowFixture::~WindowFixture() {
    m_window.reset();
    // The callers of routes that closed with the window resume now, while the providers still exist.
    QCoreApplication::sendPostedEvents();
    m_container.reset();
}

Navigator* WindowFixture::navigator() const {
    return m_window->navigator();
}

QWidget* WindowFixture::top() const {
    Route* route = navigator()->topRoute();
    return route ? route->widget() : nullptr;
}

QDialog* WindowFixture::topDialog() const {
    Route* route = navigator()->topRoute();
    // Null also when the popup's widget is not a QDialog, so callers have to check the result.
    return route && route->isPopup() ? qobject_cast<QDialog*>(route->widget()) : nullptr;
}

void WindowFixture::click(const QString& name) const {
    // A name that is not there at all fails at once instead of after the whole timeout of the
    // retry below.
    QVERIFY2(inDialog<QAbstractButton>(name), qPrintable(name));
    // A button just built (a dialog rebuilding its content) is laid out a turn of the event loop later; a click
    // on it before that lands outside it and is lost.
    QAbstractButton* button = nullptr;
    // The button is looked up again on each try, because a rebuild may have deleted the one found
    // before.
    QTRY_VERIFY2((button = inDialog<QAbstractButton>(name)) && button->isVisible() && !button->rect().isEmpty(),
                 qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowFixture::tapOutside() const {
    // Without a position the click would land in the middle of the shade, where a dialog may lie.
    QTest::mouseClick(m_window->findChild<QWidget*>(QStringLiteral("navigatorScrim")), Qt::LeftButton, {},
                      QPoint(4, 4));
}

void WindowFixture::saveShot(const QString& name) const {
    QTRY_VERIFY(topDialog() && topDialog()->isVisible());
    // Pending layout and paint events are handled first, so that the picture shows the dialog in
    // its settled state.
    QCoreApplication::processEvents();
    compositeWindow(m_window.get()).save(QStringLiteral(ZANTHOR_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
}

} // namespace zanthor::test
