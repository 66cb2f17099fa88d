/*
 * Lays a transparent child over the window and puts the chat panel on it. The state flows one way:
 * the online requests change, the subscription calls showChat(), and that hands the content its
 * loading, error or message view. A reload goes back to the requests and returns by the same path.
 * The pop-up does not close itself: the close button and a press beside the panel only emit
 * closeRequested, and the owner must act on it.
 */
#include "ui/pages/home/chat_popup.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/translated.h"
#include "ui/pages/home/chat_bubble.h"
#include "ui/session/online_requests.h"
#include "ui/shared/widgets/chat_content.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int kRadius = 12;
constexpr QColor kShadow{0, 0, 0, 40};

// The fields the chat view shows.
auto chatFields(const OnlineRequestsState& state) {
    // The braces copy the three fields into the tuple, so the selection holds no references into
    // the state.
    return std::tuple{state.getChatMessageState, state.messageErrorChatMessage, state.chatMessages};
}

} // namespace

ChatPopup::ChatPopup(std::shared_ptr<OnlineRequests> requests, QPoint place, QWidget* window)
    : QWidget(window), m_requests(std::move(requests)) {
    setObjectName(QStringLiteral("homeChatPopup"));
    // The window must not be null. The layer belongs to no layout, so the filter installed next
    // keeps its size equal to the window's.
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("homeChatPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#homeChatPanel { background: white; border-radius: %1px; }").arg(kRadius));
    // The layer starts at the window's origin, so `place` has to be given in window coordinates.
    m_panel->setGeometry(QRect(place, kChatPopupSize));
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(kShadow);
    m_panel->setGraphicsEffect(shadow);

    auto* header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("homeChatHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The header covers the panel's top corners and has to round them itself. The one radius fills
    // both places marked %2.
    header->setStyleSheet(QStringLiteral("#homeChatHeader { background: %1; border-top-left-radius: %2px; "
                                         "border-top-right-radius: %2px; }")
                              .arg(QColor(CustomStyle::bgTitleChatPopup).name())
                              .arg(kRadius));
    auto* title = new QLabel(header);
    title->setObjectName(QStringLiteral("homeChatTitle"));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent; %1")
                             .arg(styleConfig().textMedium.withSize(ScreenUtil::sp(14)).css()));
    bindTexts(title, [title] { title->setText(S::current().chat_with_customers()); });
    auto* close = new FilledButton(header);
    close->setObjectName(QStringLiteral("homeChatClose"));
    close->setIconKind(AppIcon::close, 22);
    close->setLabel(QString());
    close->setBackground([] { return QColor(Qt::transparent); });
    close->setForeground([] { return QColor(Qt::white); });
    close->setOnTap([this] { Q_EMIT closeRequested(); });
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 8);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);

    // The handler holds the requests weakly, so the view does not prolong their life; once they
    // are gone, a reload does nothing.
    m_content = new ChatContent({.onReload =
                                     [requests = std::weak_ptr(m_requests)] {
                                         if (const auto notifier = requests.lock())
                                             startDetached(notifier->loadChatMessages());
                                     },
                                 .bottomSpacing = 0},
                                m_panel);
    auto* column = new QVBoxLayout(m_panel);
    // Half the radius, 6, stays free below the view, so that it keeps clear of the panel's rounded
    // bottom corners.
    column->setContentsMargins(0, 0, 0, kRadius / 2);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_content, 1);

    // The first call shows the state as it is now, the subscription covers what comes later. Both
    // need m_content, so they stay at the end.
    showChat();
    m_following = m_requests->listen(chatFields, [this](const auto&) { showChat(); });
}

void ChatPopup::mousePressEvent(QMouseEvent* event) {
    // A press that the panel's children leave unhandled also arrives here, so the position is
    // tested. The base class is not called: it would ignore the event and pass the press on to the
    // window below.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        Q_EMIT closeRequested();
}

bool ChatPopup::eventFilter(QObject* watched, QEvent* event) {
    // Only the layer follows the window; the panel keeps the place it was given. The event is then
    // passed on, so the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Each call replaces the view by the current state, so it can be repeated at will. The error text
// is read only in the error state and the messages only in the loaded one.
void ChatPopup::showChat() {
    const OnlineRequestsState& state = m_requests->state();
    switch (state.getChatMessageState) {
    case PageCommonState::loading:
        m_content->showLoading();
        break;
    case PageCommonState::error:
        m_content->showError(state.messageErrorChatMessage);
        break;
    case PageCommonState::sucess:
        m_content->showMessages(state.chatMessages);
        break;
    }
}
