/*
 * Builds the start-up screen and turns the status held by the notifier into a route. The
 * constructor lays out the widgets, paints the state already there, subscribes to later changes
 * and starts the checks only after the first frame. A status change is first painted and then,
 * while the page is on top, may open the configuration page or replace this page. Both ways into
 * the configuration page end in one coroutine, which starts the checks again after that page has
 * closed.
 */
#include "ui/pages/bootstrap/bootstrap_page.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/ip_config_provider.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/after_first_frame.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/device_info_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/start_routes.h"
#include "ui/kit/style.h"
#include "ui/pages/bootstrap/bootstrap_logo_widget.h"
#include "ui/pages/bootstrap/bootstrap_page_provider.h"
#include "ui/pages/login/login_notifier.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kBodyWidthFactor = 0.68;
const QColor kCardColor = QColor::fromRgba(0xFFECEFF1);
const QColor kTitleErrorColor = QColor::fromRgba(0xFFF44336);

QLabel* textLabel(const TextStyle& style, QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(style.font());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Once the configuration page has closed: runs `onClosed` when given, then the checks again.
QCoro::Task<void> afterConfigPage(QPointer<Navigator> navigator, QCoro::Task<std::optional<QVariant>> page,
                                  std::function<void()> onClosed, std::shared_ptr<BootstrapPageNotifier> notifier) {
    // The page's result is dropped: initialize() reads the stored address again instead of relying
    // on what the page returned.
    co_await std::move(page);
    // Closed with its window: the container may be gone too.
    if (!navigator)
        co_return;
    // onSettings() passes an empty function, and calling an empty std::function throws. The step
    // runs before the checks restart, so m_configOpen is already false if the new run ends in
    // needConfig again.
    if (onClosed)
        onClosed();
    startDetached(notifier->initialize());
}

} // namespace

BootstrapPage::BootstrapPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(bootstrapPageProvider)) {
    setObjectName(QStringLiteral("bootstrapPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 4, 8, 4);
    appBar->addWidget(new AppDeviceInfoWidget(container, this));
    appBar->addStretch();
    auto* settings = new QToolButton(this);
    settings->setObjectName(QStringLiteral("bootstrapSettings"));
    settings->setAutoRaise(true);
    settings->setIcon(appIcon(AppIcon::settingsSuggest, CustomStyle::mainColor, 32));
    settings->setIconSize(QSize(32, 32));
    settings->setToolTip(QStringLiteral("Thiết lập cấu hình nhà hàng"));
    connect(settings, &QToolButton::clicked, this, &BootstrapPage::onSettings);
    appBar->addWidget(settings);
    page->addLayout(appBar);

    // Built without a parent; m_body takes ownership in setWidget() below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    // This stretch and the one after the error block share the spare height, which keeps the logo
    // and its text centred vertically.
    column->addStretch();
    m_ring = new BootstrapLogoWidget(content);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    // The loading block and the error block sit in the same column, and showStatus() keeps one
    // visible and the other hidden.
    m_loading = new QWidget(content);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    m_messageLoading = textLabel(styleConfig().textSemiBold, m_loading, QStringLiteral("bootstrapMessageLoading"));
    loadingColumn->addWidget(m_messageLoading);
    column->addWidget(m_loading);

    m_error = new QWidget(content);
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(0);
    auto* card = new QFrame(m_error);
    card->setObjectName(QStringLiteral("bootstrapErrorCard"));
    // The selector names the card, so the labels inside don't inherit the background.
    // QColor::name() leaves out the alpha: 0xFFECEFF1 becomes "#eceff1".
    card->setStyleSheet(QStringLiteral("#bootstrapErrorCard { background: %1; }").arg(kCardColor.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(6);
    m_titleError = textLabel(styleConfig().textSemiBold, card, QStringLiteral("bootstrapTitleError"));
    m_titleError->setStyleSheet(QStringLiteral("color: %1;").arg(kTitleErrorColor.name()));
    m_messageError = textLabel(styleConfig().textRegular, card, QStringLiteral("bootstrapMessageError"));
    cardColumn->addWidget(m_titleError);
    cardColumn->addWidget(m_messageError);
    errorColumn->addWidget(card);
    errorColumn->addSpacing(24);
    column->addWidget(m_error);
    column->addStretch();

    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("bootstrapBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long messages wrap and can only scroll
    // vertically.
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setWidget(content);
    page->addWidget(m_body, 1, Qt::AlignHCenter);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(8, 0, 8, 4);
    m_footerLeft = showingPlainText(new QLabel(this));
    m_footerLeft->setObjectName(QStringLiteral("bootstrapFooterLeft"));
    m_footerLeft->setFont(styleConfig().textSemiBold.font());
    auto* footerRight = new QLabel(QStringLiteral("%1 %2").arg(appConfig().name, appConfig().version.toLower()), this);
    footerRight->setObjectName(QStringLiteral("bootstrapFooterRight"));
    footerRight->setFont(styleConfig().textSemiBold.font());
    footer->addWidget(m_footerLeft);
    footer->addStretch();
    footer->addWidget(footerRight);
    page->addLayout(footer);

    // The notifier outlives the page, so the state may come from an earlier visit. It is only
    // painted here, not passed to listenEvent(): a kept ready or needLogin must not route before
    // the checks have run again.
    const BootstrapPageState& state = m_notifier->state();
    m_messageLoading->setText(state.messageLoading);
    m_titleError->setText(state.titleError);
    m_messageError->setText(state.messageError);
    showStatus(state.pageEvent);
    showFooter();

    // The handlers capture this, so their subscriptions are kept as a member and end with the
    // page, or earlier when listenEvent() clears them.
    m_subscriptions.push_back(m_notifier->listen(&BootstrapPageState::messageLoading,
                                                 [this](const QString& text) { m_messageLoading->setText(text); }));
    m_subscriptions.push_back(m_notifier->listen(&BootstrapPageState::titleError,
                                                 [this](const QString& text) { m_titleError->setText(text); }));
    m_subscriptions.push_back(m_notifier->listen(&BootstrapPageState::messageError,
                                                 [this](const QString& text) { m_messageError->setText(text); }));
    // Painting comes before routing, so a page that is covered and doesn't route still shows the
    // right status when it is uncovered.
    m_subscriptions.push_back(m_notifier->listen(&BootstrapPageState::pageEvent, [this](BootstrapStatus status) {
        showStatus(status);
        listenEvent(status);
    }));
    // The footer chooses between two providers, so a change of either has to refresh it.
    m_subscriptions.push_back(container.listen(restaurantConfigLocalProvider, [this](const auto&) { showFooter(); }));
    m_subscriptions.push_back(container.listen(configIpWithPortProvider, [this](const auto&) { showFooter(); }));

    runAfterFirstFrame(this, [this] {
        // The value is not used: the read makes sure that the provider has been created before the
        // checks start.
        m_container.read(redisRealtimeProvider);
        startDetached(m_notifier->initialize());
    });
}

void BootstrapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The body is centred in its layout and gets no share of the width from it, so its width is
    // set by hand at every resize. A page 1280 wide gives int(870.4) = 870.
    m_body->setFixedWidth(int(width() * kBodyWidthFactor));
}

// Every status but loading shows the card, not just error: needLogin and ready show their closing
// texts there until the page is replaced.
void BootstrapPage::showStatus(BootstrapStatus status) {
    const bool loading = status == BootstrapStatus::loading;
    m_ring->setSpinning(loading);
    m_loading->setVisible(loading);
    m_error->setVisible(!loading);
}

// Prefers the name of the stored restaurant; while there is no such configuration, the value of
// configIpWithPortProvider stands in.
void BootstrapPage::showFooter() {
    const auto config = m_container.read(restaurantConfigLocalProvider);
    m_footerLeft->setText(config ? config->name : m_container.read(configIpWithPortProvider));
}

// False while another page covers this one, or when the navigator has no route at all.
bool BootstrapPage::isTopRoute() {
    const Route* top = Navigator::of(this)->topRoute();
    return top && top->widget() == this;
}

// Acts only while this page is on top; once it has replaced itself it stops listening.
void BootstrapPage::listenEvent(BootstrapStatus status) {
    if (!isTopRoute())
        return;
    switch (status) {
    case BootstrapStatus::needConfig:
        onConfig();
        break;
    case BootstrapStatus::needLogin:
        // Cleared before the replacement starts: the notifier lives on, and a later status must
        // not make this page route a second time.
        m_subscriptions.clear();
        // The provider holds a function; the second pair of parentheses calls it to make what is
        // pushed.
        startDetached(pushReplacement(this, m_container.read(loginRouteProvider)()));
        break;
    case BootstrapStatus::ready:
        m_subscriptions.clear();
        startDetached(pushReplacement(this, m_container.read(homeRouteProvider)()));
        break;
    // Neither status leaves the page. After an error the settings button still leads to a new run,
    // because closing the configuration page starts one.
    case BootstrapStatus::loading:
    case BootstrapStatus::error:
        break;
    }
}

void BootstrapPage::onConfig() {
    // Keeps a repeated needConfig from opening a second configuration page over the first.
    if (m_configOpen)
        return;
    m_configOpen = true;
    // The closing step may run after this page is gone, so it holds the container directly and
    // reaches the page only through the guarded pointer. afterConfigPage() calls it only while the
    // navigator still exists.
    ProviderContainer* container = &m_container;
    const QPointer<BootstrapPage> self = this;
    startDetached(afterConfigPage(
        Navigator::of(this), push(this, m_container.read(configRouteProvider)(true)),
        [container, self] {
            if (self)
                self->m_configOpen = false;
            container->read(loginProvider)->updateStyle();
        },
        m_notifier));
}

void BootstrapPage::onSettings() {
    // The checks run again when the page closes; a run still under way must not route meanwhile.
    m_notifier->dropRunningCheck();
    // No closing step is given, since m_configOpen is set by onConfig() alone and there is nothing
    // to reset. A dropped run leaves its last state on screen until the checks start again.
    startDetached(
        afterConfigPage(Navigator::of(this), push(this, m_container.read(configRouteProvider)(false)), {}, m_notifier));
}
