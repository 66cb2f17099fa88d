/*
 * Shows the waiter, the realtime link and the selected order along the bottom of the menu, next to
 * the cart. Subscriptions to the login, the order type, the selected order and the link all lead
 * to refresh(), which reads everything again and writes the labels and m_connected. The connected
 * dot is not a label's image but is painted by the footer itself, beneath an emptied m_dot. A
 * second widget wraps the same cart for use as a floating button.
 */
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/services/realtime/redis_realtime_notifier.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/color_fill.h"
#include "ui/kit/colored_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/press_area.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

namespace {

const QColor kOnline = QColor::fromRgba(0xFF388E3C);

// An empty order gives the "no order" text rather than a blank, so the footer's middle part always
// has something to show.
QString orderLine(const std::optional<OrderModel>& order) {
    if (!order)
        return S::current().noOrderSelect();
    return S::current().table() + QLatin1Char(' ') + order->getNameView();
}

// Opens the cart of the selected order through the home screens.
std::function<void(QWidget*)> cartOpener(ProviderContainer& container) {
    // The container is captured by reference, so it has to outlive the cart widget holding this
    // function. The links are read on each call, not when the function is made.
    return [&container](QWidget* context) {
        container.read(menuHomeLinksProvider)->openCart(context);
    };
}

} // namespace

MenuFooterWidget::MenuFooterWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("menuFooter"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QPointer<MenuFooterWidget> self(this);
    // The tap handler is left empty; only the second one, the long press, does anything here and
    // opens the account switch.
    auto* waiter = new PressArea(
        {},
        [self] {
            if (self)
                self->m_container.read(menuHomeLinksProvider)->openAccountSwitch(self);
        },
        this);
    // The labels are created without text. refresh() fills them, so all of them must exist before
    // its first call at the end of the constructor.
    m_waiter = coloredLabel(Qt::white, styleConfig().textMedium.withSize(ScreenUtil::sp(13)), waiter);
    m_mode = coloredLabel(CustomStyle::mainColor, styleConfig().textBold.withSize(ScreenUtil::sp(13)), waiter);
    m_dot = new QLabel(waiter);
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
    // The waiter text takes the spare width, which pushes the sell mode to the right edge of its
    // area.
    waiterRow->addWidget(m_waiter, 1);
    m_mode->setObjectName(QStringLiteral("footerSellMode"));
    waiterRow->addSpacing(6);
    waiterRow->addWidget(m_mode);
    row->addWidget(waiter, 1);

    auto* right = new ColorFill(CustomStyle::bgFooterOrder, this);
    right->setObjectName(QStringLiteral("footerRight"));
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(0);
    auto* order = new PressArea(
        [self] {
            // The tooltip repeats the order text, which may be wrapped or cut short in the footer.
            // Converting it first makes characters such as < show as typed, since a tooltip would
            // otherwise take text that looks like markup for rich text.
            if (self)
                QToolTip::showText(QCursor::pos(), Qt::convertFromPlainText(self->m_order->text()), self->m_order);
        },
        [self] {
            if (!self)
                return;
            // The order options open only from the callback given to the code dialog. The pointer
            // is checked again there, as the footer may have been destroyed in the meantime.
            startDetached(showConfirmCodeDialog(self, self->m_container, [self] {
                if (self)
                    self->m_container.read(menuHomeLinksProvider)->openOrderOptions(self);
            }));
        },
        right);
    m_order = coloredLabel(Qt::white, styleConfig().textMedium.withSize(ScreenUtil::sp(13)), order);
    m_cart = new CartInfoWidget(container, CartInfoWidget::Kind::footer, cartOpener(container), right);
    order->setObjectName(QStringLiteral("footerOrder"));
    auto* orderRow = new QHBoxLayout(order);
    m_order->setObjectName(QStringLiteral("footerOrderText"));
    m_order->setAlignment(Qt::AlignCenter);
    m_order->setWordWrap(true);
    orderRow->addWidget(m_order);
    rightRow->addWidget(order, 1);
    auto* divider = new ColorFill(Qt::white, right);
    divider->setFixedWidth(1);
    auto* dividerBox = new QVBoxLayout();
    // The line stops 20 pixels short of the top and bottom edges, so it separates the two parts
    // without cutting the footer through.
    dividerBox->setContentsMargins(0, 20, 0, 20);
    dividerBox->addWidget(divider);
    rightRow->addLayout(dividerBox);
    // Equal stretch factors split the right side between order and cart, and the whole footer
    // between waiter and right side. If the minimum sizes allow it, a footer 1200 wide gives the
    // waiter 600 and the other two about 300 each.
    rightRow->addWidget(m_cart, 1);
    row->addWidget(right, 1);

    m_login = m_container.listen(userInfoProvider, [this](const auto&) { refresh(); });
    m_typeOrder = m_container.listen(typeOrderWaiterProvider, [this](const auto&) { refresh(); });
    m_selectedOrder = m_container.listen(selectedOrderProvider, [this](const auto&) { refresh(); });
    // A session without a realtime link yet shows the link as down.
    if (const auto realtime = m_container.read(redisRealtimeProvider))
        m_realtime = realtime->listen(&RedisRealtimeState::connected, [this](bool) { refresh(); });
    // Fills the labels for the first time; the subscriptions above take over for later changes.
    refresh();
}

QString MenuFooterWidget::waiterText() const {
    return m_waiter->text();
}

QString MenuFooterWidget::orderText() const {
    return m_order->text();
}

// Works everything out again whichever source has changed, so the order in which changes arrive
// does not matter.
void MenuFooterWidget::refresh() {
    const auto login = m_container.read(userInfoProvider);
    // A login without a user, or a user without a name, leaves the part after the colon empty.
    const QString name = login.user && login.user->name ? *login.user->name : QString();
    m_waiter->setText(S::current().waiter() + QStringLiteral(": ") + name);
    const bool online = m_container.read(typeOrderWaiterProvider) == SellMode::online;
    m_mode->setText(online ? S::current().orderOnline().toUpper() : QString());
    // Outside online mode the text is empty and the label is hidden, so it takes no room in the
    // row.
    m_mode->setVisible(!m_mode->text().isEmpty());
    const auto realtime = m_container.read(redisRealtimeProvider);
    // With no realtime notifier this is false, the same as a dropped link. paintEvent reads the
    // member, so it is set before the repaint is requested.
    m_connected = realtime && realtime->state().connected;
    // While the link is up the label carries no image, which lets the footer's green dot show
    // through. While it is down the red icon stands there and paintEvent draws no dot, so the two
    // never overlap.
    m_dot->setPixmap(m_connected ? QPixmap() : appIconPixmap(AppIcon::minusCircle, CustomStyle::redColor, 16));
    m_dot->setProperty("connected", m_connected);
    // The label is see-through, so repainting it also repaints the footer beneath, which is where
    // the green dot is drawn or removed.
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
    // m_dot sits inside the waiter area, so its corner is translated into the footer's
    // coordinates. Its 16 pixel square shrinks by 2 on each side, which gives a dot 12 across.
    const QRect dot(m_dot->mapTo(this, QPoint(0, 0)), m_dot->size());
    painter.drawEllipse(QRectF(dot).adjusted(2, 2, -2, -2));
}

// Uses the same cart opener as the footer, so both lead to the same cart page; only the kind
// passed to the cart widget differs.
FScreenCartInfoWidget::FScreenCartInfoWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_cart(new CartInfoWidget(container, CartInfoWidget::Kind::floating, cartOpener(container), this)) {
    setObjectName(QStringLiteral("fScreenCartButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cart);
    // The size is fixed here and the layout has no margins, so the cart fills all 260 by 86
    // pixels.
    setFixedSize(260, 86);
}
