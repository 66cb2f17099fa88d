#include "app/my_app.h"

#include "app/app_theme.h"
#include "app/drag_scrolling.h"
#include "app/placeholder_page.h"
#include "configs/app_config.h"
#include "configs/style.h"
#include "core/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "features/widgets/navigator.h"
#include "generated/l10n.h"
#include "utils/screen_util.h"

#include <QApplication>

namespace {

constexpr QSize kInitialSize{1280, 800};
// A resize re-applies the look once the window has kept its size for this long.
constexpr int kThemeDelayMs = 150;

} // namespace

const QStringList MyApp::supportedLocales{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh"),
                                          QStringLiteral("ja")};

MyApp::MyApp(ProviderContainer& container, PageBuilder home, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(appConfig().name);
    resize(kInitialSize);
    ScreenUtil::setScreenSize(size());

    applyLocale(container.read(languageLocalProvider));
    m_languageSubscription =
        container.listen(languageLocalProvider, [this](const Locale& locale) { applyLocale(locale); });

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
    qApp->removeEventFilter(m_dragScrolling);
}

QString MyApp::resolveLocale(const Locale& locale) {
    const QString language = locale.languageCode.toLower();
    return supportedLocales.contains(language) ? language : supportedLocales.first();
}

void MyApp::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ScreenUtil::setScreenSize(size());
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
