/*
 * Draws the grey bar above the login screen and turns its two buttons into navigation. The history
 * button opens the offline order page directly. The settings button pushes the configuration route
 * and hands the pending page to afterConfiguration, which waits for it to close, drops the cached
 * settings and replaces the login route. The bar keeps no state beyond the container reference, so
 * the container has to outlive it.
 */
#include "ui/pages/login/login_top_widget.h"

#include "base/async/start_detached.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/device_info_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/start_routes.h"
#include "ui/kit/style.h"
#include "ui/pages/login/login_notifier.h"
#include "ui/pages/order_offline/order_offline_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

const QColor kBarColor = QColor::fromRgba(0xFFF5F5F5);
const QColor kLineColor = QColor::fromRgba(0xFFE0E0E0);
const QColor kHistoryColor = QColor::fromRgba(0xFF424242);

// After the configuration page has closed, whatever it did: the login screen gives way to the start page,
// which applies the stored configuration and routes again.
QCoro::Task<void> afterConfiguration(QPointer<QWidget> context, ProviderContainer* container,
                                     QCoro::Task<std::optional<QVariant>> page) {
    // Looked up before the wait, while the context still stands. Both pointers are guarded, so
    // either may be destroyed during the wait and simply reads as null afterwards.
    const QPointer<Navigator> navigator = Navigator::of(context);
    co_await std::move(page);
    // Closed with its window, or the login route went with the configuration page.
    if (!navigator || !context)
        co_return;
    // The invalidations come before the start route is built below, so that a provider read from
    // there on is worked out again instead of answering with a value from before the configuration
    // page.
    container->read(loginProvider)->updateStyle();
    container->invalidate(restaurantConfigLocalProvider);
    container->invalidate(styleAppProvider);
    container->invalidate(checkLoginProvider);
    // Not awaited, as nothing here depends on how the replacing route ends.
    startDetached(pushReplacement(context, container->read(bootstrapRouteProvider)()));
}

} // namespace

LoginTopWidget::LoginTopWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("loginTopWidget"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the top one, which makes up for the line painted
    // along the lower edge.
    row->setContentsMargins(12, 6, 8, 7);
    row->setSpacing(8);
    row->addWidget(new AppDeviceInfoWidget(container, this));
    row->addStretch();

    auto* history = new QToolButton(this);
    history->setObjectName(QStringLiteral("loginOrderOffline"));
    history->setAutoRaise(true);
    history->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    history->setIcon(appIcon(AppIcon::ticket, kHistoryColor, 22));
    history->setIconSize(QSize(22, 22));
    history->setText(QStringLiteral("Lịch sử thao tác đơn bàn"));
    history->setFont(styleConfig().textMedium.font());
    history->setCursor(Qt::PointingHandCursor);
    connect(history, &QToolButton::clicked, this, &LoginTopWidget::openOrderOffline);
    row->addWidget(history);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    // A plain QFrame line takes its colour from the style sheet's text colour; name() gives it as
    // #e0e0e0, without the alpha part.
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(kLineColor.name()));
    divider->setFixedHeight(28);
    row->addWidget(divider);

    auto* settings = new QToolButton(this);
    settings->setObjectName(QStringLiteral("loginSettings"));
    settings->setAutoRaise(true);
    settings->setIcon(appIcon(AppIcon::settingsSuggest, CustomStyle::mainColor, 30));
    settings->setIconSize(QSize(30, 30));
    settings->setToolTip(QStringLiteral("Thiết lập cấu hình nhà hàng"));
    settings->setCursor(Qt::PointingHandCursor);
    connect(settings, &QToolButton::clicked, this, &LoginTopWidget::openConfiguration);
    row->addWidget(settings);
}

void LoginTopWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBarColor);
    // The line covers the last pixel row: in a bar 44 high it is drawn at y = 43. It must follow
    // the fill, which would otherwise cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), kLineColor);
}

void LoginTopWidget::openOrderOffline() {
    showOrderOfflinePage(this);
}

void LoginTopWidget::openConfiguration() {
    // The push is an argument, so it is called before the body of afterConfiguration runs. The
    // container travels as a pointer, which the coroutine keeps across its wait.
    startDetached(afterConfiguration(this, &m_container, push(this, m_container.read(configRouteProvider)(false))));
}
