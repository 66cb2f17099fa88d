/*
 * Tests the shared widgets for error, empty, loading, pull-to-refresh and network image states.
 * Every test gets a new FakeBackend that serves a few picture addresses, and a new
 * ProviderContainer whose logout action merely counts. url() adds an id made anew in init(), so a
 * picture cached by one test cannot answer for another, and the number of requests the server saw
 * shows whether a cache was used. The refresh tests use RefreshFixture, which feeds wheel events
 * or QScroller input to a list in a small window. Two tests build a whole MyApp window to follow
 * navigation, and cleanup() tears that down before the container it was built on.
 */
#include "support/async_test_helpers.h"
#include "support/fake_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include "app/app_theme.h"
#include "app/my_app.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/network_image_loader.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/shimmer.h"
#include "ui/session/widget_services.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QUuid>
#include <QVBoxLayout>

using zanthor::test::FakeBackend;
using zanthor::test::FakeReply;

namespace {

// Encodes a plain picture of the given size in memory. The size is what matters, since tests
// compare the decoded dimensions with it. The buffer must be opened for writing before save() can
// use it.
QByteArray pngOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0xF4, 0xA2, 0x61));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the events of one type that an object receives.
struct FilterOf : QObject {
    QEvent::Type type;
    int* count;
    // Watching starts on construction and ends when this object is destroyed, as Qt drops a
    // destroyed filter by itself. The counter belongs to the caller and must outlive the filter.
    FilterOf(QObject* target, QEvent::Type type, int* count) : type(type), count(count) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type)
            ++*count;
        // Returning false lets the event go on to the target, so counting does not change how it
        // behaves.
        return false;
    }
};

// A list of the given content height in a refresh wrapper, 300 pixels high.
struct RefreshFixture {
    // Owns the refresh wrapper and its contents through Qt parenting, so the raw pointers below
    // are valid as long as the fixture is.
    QWidget window;
    QScrollArea* area = new QScrollArea;
    RefreshDataWidget* refresh;
    int refreshes = 0;

    // The callback captures this, so the fixture must stay where it was built.
    RefreshFixture(RefreshEdge edge, int contentHeight) {
        auto* body = new QWidget;
        // The fixed height survives setWidgetResizable, which then fits just the width. Content of
        // 900 can scroll in the 300 pixel window, while content of 200 fits and is at both edges
        // at once.
        body->setFixedHeight(contentHeight);
        area->setWidget(body);
        area->setWidgetResizable(true);
        refresh = new RefreshDataWidget(
            area, [this] { ++refreshes; }, edge, &window);
        auto* column = new QVBoxLayout(&window);
        // Without margins the list gets the full height of the window.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(refresh);
        window.resize(320, 300);
        window.show();
    }
    // Sends whole wheel notches straight to the viewport, positive for up. Each is a separate
    // event with an angle delta of 120, the unit Qt uses for one notch, so wheel(-3) sends three
    // events of -120. Nothing waits here; later effects need the event loop.
    void wheel(int notches) {
        QWidget* viewport = area->viewport();
        const QPointF centre = QRectF(viewport->rect()).center();
        for (int index = 0; index < std::abs(notches); ++index) {
            QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &event);
        }
    }
    // Drags the content by `distance` pixels (down when positive), as a finger or the mouse does, and lets go
    // once the list has followed the drag.
    bool drag(int distance) {
        // Feeds the scroller directly with invented timestamps, so the speed of the gesture does
        // not depend on the machine. A distance of 260 becomes 20 moves of 13 pixels, 16 ms apart.
        int scrolls = 0;
        // QScroller tells its target about new positions with Scroll events, so the first one
        // shows that the list has begun to follow.
        FilterOf counter(area->viewport(), QEvent::Scroll, &scrolls);
        QScroller* scroller = QScroller::scroller(area->viewport());
        qint64 time = 1000;
        QPointF point(160, 150);
        scroller->handleInput(QScroller::InputPress, point, time);
        const int steps = 20;
        for (int step = 0; step < steps; ++step) {
            point.ry() += double(distance) / steps;
            scroller->handleInput(QScroller::InputMove, point, time += 16);
        }
        // The scroller works from the event loop, so the moves above may not have reached the list
        // yet. Letting go before a Scroll event could end the gesture before any pull was seen.
        // The result is false if none arrives in time.
        const bool followed = QTest::qWaitFor([&] { return scrolls > 0; });
        scroller->handleInput(QScroller::InputRelease, point, time += 16);
        return followed;
    }
};

} // namespace

class TestStateViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void errorPageLogsOutOnlyAfterAgree();
    void errorPageOpensMorePage();
    void smallErrorsAndLoading();
    void emptyWidget();

    void refreshByWheel_data();
    void refreshByWheel();
    void refreshByDrag_data();
    void refreshByDrag();

    void cachedImage();
    void cachedImageFailures_data();
    void cachedImageFailures();
    void cachedImageComesFromTheDiskCache();
    void imageWithoutCache();
    void placeholdersGallery();

private:
    QDialog* topDialog() const;
    // The server routes by path, so the added query does not affect which reply is given, but it
    // makes the address new to the image caches in each test.
    QString url(const QString& path) const { return m_server->baseUrl() + path + QStringLiteral("?run=") + m_run; }

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MyApp> m_window;
    std::unique_ptr<FakeBackend> m_server;
    // The More sheet reads the stored settings.
    zanthor::test::TemporarySettings m_settings;
    // Set in init(). Addresses are equal within one test and differ between tests.
    QString m_run;
    int m_logouts = 0;
};

void TestStateViews::initTestCase() {
    // Theme and strings are global to the application, so setting them once serves all the tests.
    AppTheme::apply(*qApp);
    S::load(Locale{QStringLiteral("vi"), std::nullopt, std::nullopt});
}

void TestStateViews::init() {
    m_logouts = 0;
    m_run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_server = std::make_unique<FakeBackend>();
    // The max-age header allows the reply to be stored on disk, which
    // cachedImageComesFromTheDiskCache() depends on. The 400 x 300 size is the basis for the sizes
    // compared in the image tests.
    m_server->route("GET", QStringLiteral("/dish.png"),
                    FakeReply{.body = pngOf(QSize(400, 300)),
                              .contentType = "image/png",
                              .headers = {{"Cache-Control", "max-age=3600"}}});
    m_server->route("GET", QStringLiteral("/missing.png"), FakeReply{.status = 404, .body = "missing"});
    // The reply is held for a minute, longer than the gallery test waits, so this picture stays in
    // its loading state.
    m_server->route("GET", QStringLiteral("/slow.png"),
                    FakeReply{.body = pngOf(QSize(40, 30)), .contentType = "image/png", .delayMs = 60000});
    // The body is not image data, so the failure comes from decoding and not from the connection.
    m_server->route("GET", QStringLiteral("/not-a-picture.png"),
                    FakeReply{.body = "<html>oops</html>", .contentType = "text/html"});
    m_container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        override(languageLocalProvider,
                 [](Ref&) {
                     return Locale{QStringLiteral("vi"), std::nullopt, std::nullopt};
                 }),
        override(logoutActionProvider, [this](Ref&) { return std::function<void()>([this] { ++m_logouts; }); })});
}

void TestStateViews::cleanup() {
    // The window was built on a reference to the container, so it has to go first.
    m_window.reset();
    m_container.reset();
    m_server.reset();
}

QDialog* TestStateViews::topDialog() const {
    // Gives null when the top route is a page, or when its widget is not a QDialog. Bottom sheets
    // are checked through topRoute() directly.
    Route* top = m_window->navigator()->topRoute();
    return top && top->isPopup() ? qobject_cast<QDialog*>(top->widget()) : nullptr;
}

void TestStateViews::errorPageLogsOutOnlyAfterAgree() {
    int retries = 0;
    m_window = std::make_unique<MyApp>(*m_container, [&](ProviderContainer& container) -> QWidget* {
        return new AppErrorWidget({.onRetry = [&] { ++retries; }, .showLogout = true, .showPersonal = true}, container);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* page = m_window->findChild<AppErrorWidget*>();
    QCOMPARE(page->message(), S::current().an_error_occurred());
    auto* logout = page->findChild<QAbstractButton*>(QStringLiteral("appErrorLogout"));
    auto* personal = page->findChild<QAbstractButton*>(QStringLiteral("appErrorPersonal"));
    QCOMPARE(logout->text(), S::current().logout());
    QCOMPARE(personal->text(), S::current().personal());
    // Logout sits within 20 pixels of the top right corner of the page, and personal within 20 of
    // the top left.
    QVERIFY(logout->geometry().right() >= page->width() - 20 && logout->y() <= 20);
    QVERIFY(personal->x() <= 20 && personal->y() <= 20);
    zanthor::test::saveScreenshot(m_window.get(), QStringLiteral("widgets_app_error_page"));

    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("appErrorRetry")), Qt::LeftButton);
    QCOMPARE(retries, 1);

    QTest::mouseClick(logout, Qt::LeftButton);
    QVERIFY(topDialog());
    // The title is this literal word even with Vietnamese loaded, while the message below it is
    // translated.
    QCOMPARE(topDialog()->findChild<QLabel*>(QStringLiteral("confirmActionTitle"))->text(), QStringLiteral("Logout"));
    QCOMPARE(topDialog()->findChild<QLabel*>(QStringLiteral("confirmActionMessage"))->text(),
             S::current().logoutConfirm());
    QTest::mouseClick(topDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmCancelButton")), Qt::LeftButton);
    // Depth 1 means that the page alone is left. Only then is the logout count checked, so that a
    // late call would have had time to show.
    QTRY_COMPARE(m_window->navigator()->depth(), 1);
    QCOMPARE(m_logouts, 0);

    // The same button must work again after a refusal, and this time agreeing runs the action
    // once.
    QTest::mouseClick(logout, Qt::LeftButton);
    QTest::mouseClick(topDialog()->findChild<QAbstractButton*>(QStringLiteral("confirmActionButton")), Qt::LeftButton);
    QTRY_COMPARE(m_logouts, 1);
}

void TestStateViews::errorPageOpensMorePage() {
    // The sheet opened below reads the stored settings, so they are made ready before the window
    // is built.
    m_settings.reopen();
    m_window = std::make_unique<MyApp>(*m_container, [](ProviderContainer& container) -> QWidget* {
        return new AppErrorWidget(
            {.onRetry = [] {}, .showPersonal = true, .message = QStringLiteral("Không tải được thực đơn")}, container);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* page = m_window->findChild<AppErrorWidget*>();
    QCOMPARE(page->message(), QStringLiteral("Không tải được thực đơn"));
    // showLogout was not set, so the button is not built at all, rather than hidden.
    QVERIFY(!page->findChild<QAbstractButton*>(QStringLiteral("appErrorLogout")));
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("appErrorPersonal")), Qt::LeftButton);
    Route* top = m_window->navigator()->topRoute();
    QCOMPARE(top->kind(), Route::Kind::bottomSheet);
    QVERIFY(top->widget()->findChild<QWidget*>(QStringLiteral("morePage")));
    // The sheet takes nine tenths of the window. Multiplying before dividing keeps the integer
    // result: a height of 605 gives 5445 / 10 = 544.
    QCOMPARE(top->widget()->height(), m_window->height() * 9 / 10);
}

void TestStateViews::smallErrorsAndLoading() {
    int retries = 0;
    // No message is given, so the widget falls back to its own text. These widgets are not shown;
    // QTest sends the clicks to the buttons directly.
    ErrorLineWidget line(std::nullopt, [&] { ++retries; });
    QCOMPARE(line.findChild<QLabel*>(QStringLiteral("errorLineMessage"))->text(),
             QStringLiteral("Có lỗi xảy ra, vui lòng thử lại"));
    auto* lineRetry = line.findChild<QAbstractButton*>(QStringLiteral("errorLineRetry"));
    QCOMPARE(lineRetry->text(), S::current().tryAgain());
    QTest::mouseClick(lineRetry, Qt::LeftButton);

    AppErrorSimpleWidget simple([&] { ++retries; }, QStringLiteral("Lỗi tải hoá đơn"));
    auto* simpleRetry = simple.findChild<QAbstractButton*>(QStringLiteral("appErrorSimpleRetry"));
    QCOMPARE(simpleRetry->text(), S::current().tryAgain());
    QTest::mouseClick(simpleRetry, Qt::LeftButton);
    // Both retry buttons add to the same counter, one click each.
    QCOMPARE(retries, 2);

    QCOMPARE(AppLoadingSimpleWidget().text(), S::current().loading_data());
    QCOMPARE(AppLoadingSimpleWidget(QStringLiteral("Đang tải bàn")).text(), QStringLiteral("Đang tải bàn"));
}

void TestStateViews::emptyWidget() {
    EmptyWidget empty({});
    QCOMPARE(empty.text(), S::current().noProducts());
    empty.resize(480, 420);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    // The empty view is itself wrapped for refreshing, and the wheel has to reach the viewport of
    // its scroll area.
    QWidget* viewport = empty.refresh()->content()->viewport();
    for (int notch = 0; notch < 4; ++notch) {
        QWheelEvent event(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }
    // Four notches pull far enough to arm the refresh, but it has not started yet. That is why a
    // spy made after this line still catches the signal.
    QVERIFY(empty.refresh()->isArmed());
    QSignalSpy started(empty.refresh(), &RefreshDataWidget::refreshStarted);
    QTRY_COMPARE(started.count(), 1);
    zanthor::test::saveScreenshot(&empty, QStringLiteral("widgets_empty"));
}

void TestStateViews::refreshByWheel_data() {
    QTest::addColumn<RefreshEdge>("edge");
    QTest::addColumn<bool>("atBottom");
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("expected");
    // Three notches past a watched edge refresh once, and a single notch is too short. The other
    // rows show that pulling at an edge that is not watched does nothing.
    QTest::newRow("top, leading") << RefreshEdge::leading << false << 3 << 1;
    QTest::newRow("short pull") << RefreshEdge::leading << false << 1 << 0;
    QTest::newRow("bottom, leading only") << RefreshEdge::leading << true << -3 << 0;
    QTest::newRow("bottom, both edges") << RefreshEdge::both << true << -3 << 1;
    QTest::newRow("top, trailing only") << RefreshEdge::trailing << false << 3 << 0;
}

void TestStateViews::refreshByWheel() {
    QFETCH(RefreshEdge, edge);
    QFETCH(bool, atBottom);
    QFETCH(int, notches);
    QFETCH(int, expected);
    RefreshFixture fixture(edge, 900);
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QScrollBar* bar = fixture.area->verticalScrollBar();
    // The list starts exactly at an edge, so that all the wheel movement goes into the pull and
    // none into scrolling.
    bar->setValue(atBottom ? bar->maximum() : 0);
    fixture.wheel(notches);
    // The spy is created after the wheel events because the refresh starts later, from the event
    // loop.
    QSignalSpy started(fixture.refresh, &RefreshDataWidget::refreshStarted);
    // The pull returns to zero whether or not it refreshed, so this marks the end of the gesture
    // for every row.
    QTRY_COMPARE(fixture.refresh->pullDistance(), 0.0);
    QCOMPARE(fixture.refreshes, expected);
    QCOMPARE(started.count(), expected);
}

void TestStateViews::refreshByDrag_data() {
    QTest::addColumn<RefreshEdge>("edge");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("expected");
    // The content is shorter than the view, so any drag is a pull past an edge. 260 pixels is
    // enough to refresh and 40 is not; an upward drag counts just when the bottom edge is watched
    // too.
    QTest::newRow("pulled past the top") << RefreshEdge::leading << 260 << 1;
    QTest::newRow("pulled a little") << RefreshEdge::leading << 40 << 0;
    QTest::newRow("pushed up at the top") << RefreshEdge::leading << -260 << 0;
    QTest::newRow("pushed past the bottom, both") << RefreshEdge::both << -260 << 1;
}

void TestStateViews::refreshByDrag() {
    QFETCH(RefreshEdge, edge);
    QFETCH(int, distance);
    QFETCH(int, expected);
    RefreshFixture fixture(edge, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QVERIFY(fixture.drag(distance));
    // After the release the list springs back. Wait for the scroller to come to rest before
    // counting, so that neither a late refresh nor a leftover pull is missed.
    QTRY_COMPARE(QScroller::scroller(fixture.area->viewport())->state(), QScroller::Inactive);
    QCOMPARE(fixture.refreshes, expected);
    QCOMPARE(fixture.refresh->pullDistance(), 0.0);
}

void TestStateViews::cachedImage() {
    AppImageCacheNetworkWidget first({.url = url(QStringLiteral("/dish.png")),
                                      .radius = BorderRadius::circular(12),
                                      .width = 180,
                                      .height = 140,
                                      .memCacheWidth = 100,
                                      .memCacheHeight = 60});
    AppImageCacheNetworkWidget second({.url = url(QStringLiteral("/dish.png")),
                                       .width = 180,
                                       .height = 140,
                                       .memCacheWidth = 100,
                                       .memCacheHeight = 60});
    // Loading is the state from construction on, before the widget has been shown.
    QCOMPARE(first.shown(), AppImageCacheNetworkWidget::Shown::loading);
    first.show();
    second.show();
    QTRY_COMPARE(first.shown(), AppImageCacheNetworkWidget::Shown::image);
    QTRY_COMPARE(second.shown(), AppImageCacheNetworkWidget::Shown::image);
    // Two widgets asking for the same address at the same time share one download.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/dish.png")).size(), 1);
    // The 400 x 300 picture is scaled to cover the 100 x 60 box with its proportions kept: a width
    // of 100 gives a height of 75, whereas fitting the height of 60 would give a width of just 80.
    QCOMPARE(first.image().size(), QSize(100, 75));

    AppImageCacheNetworkWidget third(
        {.url = url(QStringLiteral("/dish.png")), .memCacheWidth = 100, .memCacheHeight = 60});
    third.show();
    QTRY_COMPARE(third.shown(), AppImageCacheNetworkWidget::Shown::image);
    // A widget made after the download finished is served without asking the server again.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/dish.png")).size(), 1);
}

void TestStateViews::cachedImageFailures_data() {
    QTest::addColumn<QString>("path");
    // Kept empty by the test and not passed through url(), which would turn it into a server
    // address.
    QTest::newRow("empty address") << QString();
    QTest::newRow("not found") << QStringLiteral("/missing.png");
    QTest::newRow("not a picture") << QStringLiteral("/not-a-picture.png");
}

void TestStateViews::cachedImageFailures() {
    QFETCH(QString, path);
    AppImageCacheNetworkWidget image({.url = path.isEmpty() ? QString() : url(path), .width = 120, .height = 120});
    image.show();
    QTRY_COMPARE(image.shown(), AppImageCacheNetworkWidget::Shown::error);
    QVERIFY(image.findChild<ImageErrorWidget*>()->isVisible());
}

void TestStateViews::cachedImageComesFromTheDiskCache() {
    {
        // The inner scope destroys this widget before the memory cache is cleared, so it cannot
        // keep the picture in use.
        AppImageCacheNetworkWidget image({.url = url(QStringLiteral("/dish.png")), .width = 200, .height = 150});
        image.show();
        QTRY_COMPARE(image.shown(), AppImageCacheNetworkWidget::Shown::image);
    }
    // With the memory copies gone, the picture can come from the disk or from the server, and the
    // request count below rules out the server.
    NetworkImageLoader::instance().clearMemory();
    AppImageCacheNetworkWidget again({.url = url(QStringLiteral("/dish.png")), .width = 200, .height = 150});
    again.show();
    QTRY_COMPARE(again.shown(), AppImageCacheNetworkWidget::Shown::image);
    QCOMPARE(m_server->requestsTo(QStringLiteral("/dish.png")).size(), 1);
}

void TestStateViews::imageWithoutCache() {
    int framed = 0;
    // Receives the widget holding the picture and returns what is to be displayed. The name set
    // here lets the test find it later.
    auto frame = [&](QWidget* image) -> QWidget* {
        ++framed;
        image->setObjectName(QStringLiteral("framedImage"));
        return image;
    };
    AppImageNetworkWithoutCacheWidget first({.url = url(QStringLiteral("/dish.png")), .frame = frame});
    AppImageNetworkWithoutCacheWidget second({.url = url(QStringLiteral("/dish.png")), .frame = frame});
    // The indicator is there before the event loop has run, so before any reply could arrive.
    QVERIFY(first.findChild<ActivityIndicator*>());
    QTRY_VERIFY(first.isLoaded() && second.isLoaded());
    // Unlike the cached widget, each of these fetches the picture for itself, even for the same
    // address. The frame is applied once per widget.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/dish.png")).size(), 2);
    QCOMPARE(framed, 2);
    // The picture is shown 256 wide with its proportions kept: 256 * 300 / 400 = 192.
    QCOMPARE(first.findChild<QWidget*>(QStringLiteral("framedImage"))->size(), QSize(256, 192));

    AppImageNetworkWithoutCacheWidget broken({.url = url(QStringLiteral("/missing.png")), .errorWidget = [] {
                                                  auto* label = new QLabel(QStringLiteral("Không tải được ảnh"));
                                                  label->setObjectName(QStringLiteral("brokenImage"));
                                                  return label;
                                              }});
    // After a failure the widget made by errorWidget takes the place of the picture, and
    // isLoaded() stays false.
    QTRY_VERIFY(broken.findChild<QLabel*>(QStringLiteral("brokenImage")));
    QVERIFY(!broken.isLoaded());
}

void TestStateViews::placeholdersGallery() {
    QWidget page;
    page.setObjectName(QStringLiteral("gallery"));
    page.setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the grey on the page and off the widgets in it.
    page.setStyleSheet(QStringLiteral("#gallery { background: #FAFAFA; }"));
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(16);
    grid->addWidget(new AppLoadingSimpleWidget(std::nullopt, &page), 0, 0);
    grid->addWidget(new AppLoadingLineWidget(QStringLiteral("Đang tải danh sách"), &page), 1, 0);
    grid->addWidget(new AppSimpleLoadingWidget(QStringLiteral("Đang kiểm tra kết nối"), &page), 2, 0);
    grid->addWidget(new AppErrorSimpleWidget([] {}, QStringLiteral("Lỗi tải dữ liệu hoá đơn\nSự cố: Hết thời gian chờ"),
                                             std::nullopt, &page),
                    3, 0);
    grid->addWidget(new ErrorLineWidget(
                        std::nullopt, [] {}, &page),
                    4, 0);
    grid->addWidget(new ShimmerBoxWidget(std::nullopt, 36, &page), 5, 0);

    auto* menuShimmer = new Shimmer(QColor::fromRgba(0xFFE0E0E0), QColor::fromRgba(0xFFF5F5F5), &page);
    auto* menuColumn = new QVBoxLayout(menuShimmer);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->addWidget(new ListProductMenuLoadingWidget(menuShimmer));
    // Spans rows 0 to 4 of the second column, beside the smaller placeholders; the pictures start
    // below it in row 5.
    grid->addWidget(menuShimmer, 0, 1, 5, 1);

    auto* images = new QHBoxLayout;
    auto* picture = new AppImageCacheNetworkWidget({.url = url(QStringLiteral("/dish.png")),
                                                    .radius = BorderRadius::circular(12),
                                                    .width = 160,
                                                    .height = 110,
                                                    .memCacheWidth = 450,
                                                    .memCacheHeight = 350},
                                                   &page);
    images->addWidget(picture);
    auto* soldOut = new AppImageCacheNetworkWidget(
        {.url = url(QStringLiteral("/dish.png")), .radius = BorderRadius::circular(12), .width = 160, .height = 110},
        &page);
    // The badge is laid over the picture as its child and is in no layout, so its geometry is set
    // by hand to the 160 x 110 of the picture.
    auto* badge = new ProductOutOfStockCircleWidget(soldOut);
    badge->setGeometry(0, 0, 160, 110);
    images->addWidget(soldOut);
    auto* broken = new AppImageCacheNetworkWidget(
        {.url = url(QStringLiteral("/missing.png")), .width = 160, .height = 110}, &page);
    images->addWidget(broken);
    auto* loading =
        new AppImageCacheNetworkWidget({.url = url(QStringLiteral("/slow.png")), .width = 160, .height = 110}, &page);
    images->addWidget(loading);
    images->addStretch(1);
    grid->addLayout(images, 5, 1, 2, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(0, 1);
    page.resize(1100, 760);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_COMPARE(picture->shown(), AppImageCacheNetworkWidget::Shown::image);
    QTRY_COMPARE(soldOut->shown(), AppImageCacheNetworkWidget::Shown::image);
    QTRY_COMPARE(broken->shown(), AppImageCacheNetworkWidget::Shown::error);
    // Checked after the other pictures have settled, so the final image has all three states side
    // by side.
    QCOMPARE(loading->shown(), AppImageCacheNetworkWidget::Shown::loading);
    // Siblings are painted in stacking order, so the badge is brought to the front once the
    // picture has arrived, above whatever shows it.
    badge->raise();
    // A changed phase proves that the shimmer animation is running and not just drawn once.
    const double phase = menuShimmer->phase();
    QTRY_VERIFY(menuShimmer->phase() != phase);
    zanthor::test::saveScreenshot(&page, QStringLiteral("widgets_loading_error_images"));
}

// As the Q_OBJECT class lives in this .cpp, its moc output has to be included after it.
ZANTHOR_GUI_TEST(TestStateViews)
#include "tst_state_views.moc"
