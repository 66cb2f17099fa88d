#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/config/currency_format.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/press_area.h"
#include "ui/session/home_providers.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

const QColor kOnline = QColor::fromRgba(0xFF388E3C);

QLabel* whiteLabel(QWidget* parent, double size, int weight) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; %1")
                             .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(size)).withWeight(weight).css()));
    return label;
}

QString orderLine(const std::optional<OrderModel>& order) {
    if (!order)
        return S::current().noOrderSelect();
    return S::current().table() + QLatin1Char(' ') + order->getNameView();
}

QCoro::Task<void> showNoOrder(QWidget* context) {
    auto shown = showMessageDialog(context, S::current().noOrderSelect());
    co_await std::move(shown);
}

} // namespace

CartSelectionSummary CartSelectionSummary::of(const std::optional<ProductSelectingModel>& selection) {
    CartSelectionSummary summary;
    if (!selection)
        return summary;
    for (const ProductModel& line : selection->products) {
        ++summary.lines;
        bool number = false;
        const double price = line.unitPrice.toDouble(&number);
        if (number && std::isfinite(price))
            summary.total += price * double(line.numberSelecting);
    }
    return summary;
}

ColorSweepText::ColorSweepText(QString text, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_sweep(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("letsOrderFood"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSweepMs);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_sweep, &QVariantAnimation::finished, this, [this] {
        if (++m_runs < kRuns)
            QTimer::singleShot(kPauseMs, m_sweep, [this] { m_sweep->start(); });
    });
}

bool ColorSweepText::isSweeping() const {
    return m_runs < kRuns;
}

void ColorSweepText::restart() {
    m_runs = 0;
    m_sweep->stop();
    m_sweep->start();
}

QSize ColorSweepText::sizeHint() const {
    const QFont font = styleConfig().textBold.withSize(ScreenUtil::sp(13)).font();
    return QFontMetrics(font).size(0, m_text) + QSize(8, 4);
}

void ColorSweepText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = styleConfig().textBold.withSize(ScreenUtil::sp(13)).font();
    painter.setFont(font);
    const auto [first, second] = CustomStyle::tcAnimationText;
    const double phase = m_sweep->currentValue().toDouble();
    QLinearGradient gradient(0, 0, width(), 0);
    const double band = 0.25;
    const double centre = -band + phase * (1 + 2 * band);
    gradient.setColorAt(0, first);
    gradient.setColorAt(std::clamp(centre - band, 0.0, 1.0), first);
    gradient.setColorAt(std::clamp(centre, 0.0, 1.0), second);
    gradient.setColorAt(std::clamp(centre + band, 0.0, 1.0), first);
    gradient.setColorAt(1, first);
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

CartInfoWidget::CartInfoWidget(ProviderContainer& container, Kind kind, QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(kind), m_total(new QStackedWidget(this)),
      m_amount(whiteLabel(this, 13, kind == Kind::floating ? 600 : 500)), m_retry(new QPushButton(this)),
      m_sweep(new ColorSweepText(S::current().letsOrderFood(), this)) {
    setObjectName(kind == Kind::footer ? QStringLiteral("cartInfo") : QStringLiteral("fScreenCartInfo"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const int top = kind == Kind::floating ? 30 : 0;
    row->setContentsMargins(kind == Kind::floating ? 76 : 88, top, 20, 0);
    m_amount->setObjectName(QStringLiteral("cartTotal"));
    m_retry->setObjectName(QStringLiteral("cartRetry"));
    m_retry->setText(S::current().errorAndPressAgain());
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none; %1 }")
                               .arg(styleConfig().textMedium.withSize(ScreenUtil::sp(12)).css()));
    connect(m_retry, &QPushButton::clicked, this, [this] { m_container.invalidate(productCheckoutProvider); });
    auto* spinner = new CircularSpinner(20, 2.5, m_total);
    spinner->setColor(Qt::white);
    auto* spinnerBox = new QWidget(m_total);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_total->addWidget(spinnerBox);
    m_total->addWidget(m_retry);
    m_total->addWidget(m_amount);
    m_total->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(m_total, 1);

    m_selection = m_container.listen(
        productsSelectingByOrderProvider, [this](const auto&) { refresh(); },
        [this](std::exception_ptr) { refresh(); });
    m_amountFollow = m_container.listen(priceProductCheckoutProvider, [this](const auto&) { refresh(); });
    refresh();
}

QString CartInfoWidget::totalText() const {
    return m_amount->text();
}

void CartInfoWidget::refresh() {
    std::optional<ProductSelectingModel> selection;
    try {
        selection = m_container.read(productsSelectingByOrderProvider);
    } catch (...) {
        // An unreadable selection counts as none, as the tiles show it.
        logFailure(lcUi, "The selection of the order could not be read", std::current_exception());
    }
    const CartSelectionSummary summary = CartSelectionSummary::of(selection);
    const bool hadLines = m_lines > 0;
    m_lines = summary.lines;
    const AsyncValue<double> amount = m_container.read(priceProductCheckoutProvider);
    if (amount.hasError()) {
        m_shown = TotalShown::error;
        m_total->setCurrentWidget(m_retry);
    } else if (amount.isLoading()) {
        m_shown = TotalShown::loading;
        m_total->setCurrentIndex(0);
    } else {
        m_shown = TotalShown::amount;
        m_amount->setText(CurrencyFormat().format(summary.total + amount.value()));
        m_total->setCurrentWidget(m_amount);
    }
    m_sweep->setVisible(m_lines > 0);
    if (m_lines > 0 && !hadLines)
        m_sweep->restart();
    update();
}

void CartInfoWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize hint = m_sweep->sizeHint();
    m_sweep->setGeometry((width() - hint.width()) / 2, m_kind == Kind::floating ? 4 : 2, hint.width(), hint.height());
}

void CartInfoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = m_kind == Kind::floating ? QRectF(0, 30, width(), height() - 30) : QRectF(rect());
    if (m_kind == Kind::floating) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(body.translated(0, 2), body.height() / 2, body.height() / 2);
        painter.setBrush(CustomStyle::mainColor);
        painter.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    }
    // The cart icon with its red badge.
    const double iconSize = m_kind == Kind::floating ? 30 : 34;
    const QPointF iconAt(body.left() + (m_kind == Kind::floating ? 22 : 28), body.center().y() - iconSize / 2 + 6);
    painter.drawPixmap(iconAt, appIconPixmap(AppIcon::shoppingCart, Qt::white, int(iconSize)));
    const double digits = m_kind == Kind::floating ? (m_lines < 10 ? 24 : 20) : (m_lines < 10 ? 26 : 22);
    const double badge = 26;
    const QRectF badgeRect(iconAt.x() + iconSize - badge / 2 - 2, iconAt.y() - badge / 2 - 2, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::redColor);
    painter.drawEllipse(badgeRect);
    painter.setPen(Qt::white);
    QFont font = styleConfig().textBold.font();
    font.setPixelSize(int(ScreenUtil::sp(digits) * 0.6));
    painter.setFont(font);
    painter.drawText(badgeRect, Qt::AlignCenter, QString::number(m_lines));
}

void CartInfoWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openCart();
}

void CartInfoWidget::openCart() {
    if (!m_container.read(selectedOrderProvider)) {
        startDetached(showNoOrder(this));
        return;
    }
    m_container.read(menuHomeLinksProvider)->openCart(this);
}

MenuFooterWidget::MenuFooterWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_waiter(whiteLabel(this, 13, 500)), m_mode(new QLabel(this)),
      m_dot(new QLabel(this)), m_order(whiteLabel(this, 13, 500)),
      m_cart(new CartInfoWidget(container, CartInfoWidget::Kind::footer, this)) {
    setObjectName(QStringLiteral("menuFooter"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QPointer<MenuFooterWidget> self(this);
    auto* waiter = new PressArea(
        {},
        [self] {
            if (self)
                self->m_container.read(menuHomeLinksProvider)->openAccountSwitch(self);
        },
        this);
    waiter->setObjectName(QStringLiteral("footerWaiter"));
    auto* waiterRow = new QHBoxLayout(waiter);
    waiterRow->setContentsMargins(8, 8, 8, 8);
    auto* icons = new QVBoxLayout();
    icons->setSpacing(2);
    auto* person = new IconLabel(AppIcon::person, Qt::white, 24, waiter);
    icons->addWidget(person, 0, Qt::AlignHCenter);
    m_dot->setObjectName(QStringLiteral("footerRealtimeDot"));
    m_dot->setFixedSize(16, 16);
    icons->addWidget(m_dot, 0, Qt::AlignHCenter);
    waiterRow->addLayout(icons);
    waiterRow->addSpacing(8);
    m_waiter->setObjectName(QStringLiteral("footerWaiterText"));
    waiterRow->addWidget(m_waiter, 1);
    m_mode->setObjectName(QStringLiteral("footerSellMode"));
    m_mode->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; %2")
            .arg(CustomStyle::mainColor.name(), styleConfig().textBold.withSize(ScreenUtil::sp(13)).css()));
    waiterRow->addSpacing(6);
    waiterRow->addWidget(m_mode);
    row->addWidget(waiter, 1);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("footerRight"));
    right->setAttribute(Qt::WA_StyledBackground);
    right->setStyleSheet(QStringLiteral("#footerRight { background: %1; }").arg(CustomStyle::bgFooterOrder.name()));
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(0);
    auto* order = new PressArea(
        [self] {
            if (self)
                QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(self->m_order->text()), self->m_order);
        },
        [self] {
            if (!self)
                return;
            startDetached(showConfirmCodeDialog(self, self->m_container, [self] {
                if (self)
                    self->m_container.read(menuHomeLinksProvider)->openOrderOptions(self);
            }));
        },
        right);
    order->setObjectName(QStringLiteral("footerOrder"));
    auto* orderRow = new QHBoxLayout(order);
    m_order->setObjectName(QStringLiteral("footerOrderText"));
    m_order->setAlignment(Qt::AlignCenter);
    m_order->setWordWrap(true);
    orderRow->addWidget(m_order);
    rightRow->addWidget(order, 1);
    auto* divider = new QWidget(right);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: white;"));
    auto* dividerBox = new QVBoxLayout();
    dividerBox->setContentsMargins(0, 20, 0, 20);
    dividerBox->addWidget(divider);
    rightRow->addLayout(dividerBox);
    rightRow->addWidget(m_cart, 1);
    row->addWidget(right, 1);

    m_login = m_container.listen(userInfoProvider, [this](const auto&) { refresh(); });
    m_typeOrder = m_container.listen(typeOrderWaiterProvider, [this](const auto&) { refresh(); });
    m_selectedOrder = m_container.listen(selectedOrderProvider, [this](const auto&) { refresh(); });
    const auto realtime = m_container.read(redisRealtimeProvider);
    m_realtime = realtime->listen(&RedisRealtimeState::connected, [this](bool) { refresh(); });
    refresh();
}

QString MenuFooterWidget::waiterText() const {
    return m_waiter->text();
}

QString MenuFooterWidget::orderText() const {
    return m_order->text();
}

void MenuFooterWidget::refresh() {
    const auto login = m_container.read(userInfoProvider);
    const QString name = login.user && login.user->name ? *login.user->name : QString();
    m_waiter->setText(S::current().waiter() + QStringLiteral(": ") + name);
    const bool online = m_container.read(typeOrderWaiterProvider) == SellMode::online;
    m_mode->setText(online ? S::current().orderOnline().toUpper() : QString());
    m_mode->setVisible(!m_mode->text().isEmpty());
    m_connected = m_container.read(redisRealtimeProvider)->state().connected;
    m_dot->setPixmap(m_connected ? QPixmap() : appIconPixmap(AppIcon::minusCircle, CustomStyle::redColor, 16));
    m_dot->setProperty("connected", m_connected);
    m_dot->update();
    m_order->setText(orderLine(m_container.read(selectedOrderProvider)));
}

void MenuFooterWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CustomStyle::bgFooter);
    if (!m_connected)
        return;
    // The green dot of a live realtime link, under the person icon.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOnline);
    const QRect dot(m_dot->mapTo(this, QPoint(0, 0)), m_dot->size());
    painter.drawEllipse(QRectF(dot).adjusted(2, 2, -2, -2));
}

FScreenCartInfoWidget::FScreenCartInfoWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_cart(new CartInfoWidget(container, CartInfoWidget::Kind::floating, this)) {
    setObjectName(QStringLiteral("fScreenCartButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cart);
    setFixedSize(260, 86);
}
