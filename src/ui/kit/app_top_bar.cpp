/*
 * Lays out a page's top bar as a row of back button, title and actions, and paints its white
 * ground and bottom line itself. The back button starts hidden, and each show event decides anew
 * whether it appears.
 */
#include "ui/kit/app_top_bar.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kHeight = 56;

} // namespace

QToolButton* topBarIconButton(const QIcon& icon, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    // The button can be reached with Tab, but a click does not take the focus from, say, a text
    // field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

AppTopBar::AppTopBar(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appTopBar"));
    setFixedHeight(kHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(8);
    m_back = topBarIconButton(appIcon(AppIcon::arrowBack, Qt::black), S::current().back(), this);
    m_back->setObjectName(QStringLiteral("appTopBarBack"));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] { pop(this); });
    m_row->addWidget(m_back);
    // A title may carry a name from outside (the order's on the checkout).
    m_title = showingPlainText(new QLabel(title, this));
    m_title->setObjectName(QStringLiteral("appTopBarTitle"));
    m_title->setFont(styleConfig().textSemiBold.withSize(18).font());
    // The title takes all the spare width, which keeps actions added later at the far end.
    m_row->addWidget(m_title, 1);
}

void AppTopBar::addAction(QWidget* action) {
    action->setParent(this);
    m_row->addWidget(action);
}

void AppTopBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const Navigator* navigator = Navigator::of(this);
    // At depth 1 there is nothing to go back to; from depth 2 the button shows. setBackAllowed
    // only stores its flag, so a change made while the bar is visible counts from the next show
    // event.
    m_back->setVisible(m_backAllowed && navigator && navigator->depth() > 1);
}

void AppTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(0x1F000000));
}
