/*
 * Sets up the main window in two stages. The constructor gives it a size and a plain background,
 * and start() adds language, look, drag filter and finally the navigator. Later changes come back
 * through applyLocale and applyTheme, which also serve the first run.
 */
#include "app/my_app.h"

#include "app/app_theme.h"
#include "app/drag_scrolling.h"
#include "app/placeholder_page.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_style_provider.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QApplication>

namespace {

constexpr QSize kInitialSize{1280, 800};
// A resize re-applies the look once the window has kept its size for this long.
constexpr int kThemeDelayMs = 150;

} // namespace

const QStringList MyApp::supportedLocales{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh"),
                                          QStringLiteral("ja")};

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(appConfig().name);
    resize(kInitialSize);
    ScreenUtil::setScreenSize(size());
    QPalette background = palette();
    background.setColor(QPalette::Window, AppTheme::windowColor());
    setPalette(background);
}

MyApp::MyApp(ProviderContainer& container, PageBuilder home, QWidget* parent) : MyApp(parent) {
    start(container, std::move(home));
}

// The language and the look are applied before home builds its page, so the page finds both ready.
// The drag filter must be installed before the navigator exists, because it only sees Polish
// events sent after that.
void MyApp::start(ProviderContainer& container, PageBuilder home) {
    Q_ASSERT(!m_navigator);
    applyLocale(container.read(languageLocalProvider));
    m_languageSubscription =
        container.listen(languageLocalProvider, [this](const Locale& locale) { applyLocale(locale); });

    // Listening keeps the stored style's palette applied as the setting changes.
    m_styleSubscription = container.listen(
        appStyleProvider, [](int) {},
        [](std::exception_ptr failure) {
            logFailure(lcApp, QStringLiteral("The stored style was not applied"), failure);
        });
    applyTheme();
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, &MyApp::applyTheme);
    m_themeTimer.setSingleShot(true);
    m_themeTimer.setInterval(kThemeDelayMs);
    connect(&m_themeTimer, &QTimer::timeout, this, &MyApp::applyTheme);

    m_dragScrolling = new DragScrolling(this);
    qApp->installEventFilter(m_dragScrolling);

    m_navigator = new Navigator(container, home ? home(container) : new PlaceholderPage, this);
    setCentralWidget(m_navigator);
}

MyApp::~MyApp() {
    // The pointer is null when start() never ran. The filter is a child of this window, so it is
    // taken off the application here, before the children are deleted.
    if (m_dragScrolling)
        qApp->removeEventFilter(m_dragScrolling);
}

// Compares only the language code, without regard to case: "EN" gives "en", and "fr" gives "vi",
// the first entry.
QString MyApp::resolveLocale(const Locale& locale) {
    const QString language = locale.languageCode.toLower();
    return supportedLocales.contains(language) ? language : supportedLocales.first();
}

void MyApp::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ScreenUtil::setScreenSize(size());
    // Starting a running timer again begins its wait anew, so dragging the window edge does not
    // rebuild the style sheet for each step.
    m_themeTimer.start();
}

void MyApp::applyLocale(const Locale& locale) {
    m_localeCode = resolveLocale(locale);
    S::load(Locale{m_localeCode, std::nullopt, std::nullopt});
    setLocale(QLocale(m_localeCode));
}

void MyApp::applyTheme() {
    AppTheme::apply(*qApp);
}
