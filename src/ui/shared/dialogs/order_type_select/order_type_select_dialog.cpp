/*
 * Asks for the sell mode and then brings the session in line with the answer. Each mode button
 * ends the dialog with its SellMode value as the result code; showOrderTypeSelectDialog turns that
 * code back into a mode, stores it, and then refreshes the state that belongs to the earlier mode.
 * Its task completes only after the menu has been reloaded, so a caller that awaits it goes on
 * with the new menu.
 */
#include "ui/shared/dialogs/order_type_select/order_type_select_dialog.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/online_requests.h"
#include "ui/session/order_selection.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTypeButtonWidth = 320;
constexpr int kGap = 12;

} // namespace

OrderTypeSelectDialog::OrderTypeSelectDialog(bool showMessage, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("orderTypeSelectDialog"));
    // The card must hold a full button row: 320 for the button, 48 more, and the shadow margins on
    // both sides. With shadow margins of 10 each that makes 388.
    auto* frame = addCard(kTypeButtonWidth + 48 + dialogShadowMargins().left() + dialogShadowMargins().right());
    QVBoxLayout* column = frame->column();
    const S& s = S::current();

    auto* title = dialogText(s.orderSellType(), styleConfig().textBold.withSize(ScreenUtil::sp(15)).css(), frame);
    title->setObjectName(QStringLiteral("orderTypeTitle"));
    column->addWidget(title);
    column->addSpacing(16);

    // done() is used instead of accept() because the result code has to tell which mode was
    // chosen.
    auto* offline = new ButtonWithIconWidget({.onTap = [this] { done(int(SellMode::atRestaurant)); },
                                              .text = s.orderOffline().toUpper(),
                                              .minimumWidth = kTypeButtonWidth,
                                              .icon = AppIcon::home},
                                             frame);
    offline->setObjectName(QStringLiteral("orderTypeOfflineButton"));
    offline->setFixedWidth(kTypeButtonWidth);
    column->addWidget(offline, 0, Qt::AlignHCenter);
    column->addSpacing(int(ScreenUtil::h(kGap)));
    auto* online = new ButtonWithIconWidget({.onTap = [this] { done(int(SellMode::online)); },
                                             .text = s.orderOnline().toUpper(),
                                             .background = CustomStyle::secondColor,
                                             .minimumWidth = kTypeButtonWidth,
                                             .icon = AppIcon::language},
                                            frame);
    online->setObjectName(QStringLiteral("orderTypeOnlineButton"));
    online->setFixedWidth(kTypeButtonWidth);
    column->addWidget(online, 0, Qt::AlignHCenter);
    // Enter picks the restaurant mode unless the focus says otherwise.
    setEnterButton(offline);

    if (showMessage) {
        column->addSpacing(int(ScreenUtil::h(kGap)));
        auto* note =
            dialogText(s.messageSelectTypeOrder(), styleConfig().textRegular.css() + "font-style: italic;", frame);
        note->setObjectName(QStringLiteral("orderTypeMessage"));
        note->setAlignment(Qt::AlignJustify);
        note->setFixedWidth(kTypeButtonWidth);
        column->addWidget(note, 0, Qt::AlignHCenter);
    }
}

QCoro::Task<bool> showOrderTypeSelectDialog(QWidget* context, ProviderContainer& container, bool showMessage) {
    auto* dialog = new OrderTypeSelectDialog(showMessage);
    auto opening = openAppDialog(Navigator::of(context), dialog);
    const std::optional<QVariant> result = co_await std::move(opening);
    // Only a missing result means that no mode was chosen; a mode whose numeric value is 0 still
    // counts as a choice. Returning here leaves the stored mode and the session untouched.
    if (!result)
        co_return false;
    const auto mode = SellMode(result->toInt());
    // The mode is stored before the steps below, so that what they recompute or reload can already
    // find the new one.
    LocalStorage::setSellMode(mode);
    container.invalidate(typeOrderWaiterProvider);
    container.read(orderSelectionProvider)->initialize();
    // The online orders load detached, so the menu reload doesn't wait for them.
    if (mode == SellMode::atRestaurant)
        startDetached(container.read(onlineRequestsProvider)->loadOrderToOnline());
    const auto menu = container.read(menuIdProvider);
    auto reloading = menu->init();
    co_await std::move(reloading);
    co_return true;
}
