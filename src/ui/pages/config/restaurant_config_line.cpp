/*
 * Draws one restaurant entry and runs the flow that applies it. The constructor builds the row
 * once from the moved-in entry. A left-button release inside the line starts a detached coroutine
 * that holds its own copy of the entry, a share of the notifier and a guarded pointer to the
 * navigator, but nothing of the line itself. The coroutine asks, applies, then either shows the
 * refusal or reports success and returns to the root.
 */
#include "ui/pages/config/restaurant_config_line.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/config/config_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The value is 0xAARRGGBB with full alpha. The style sheets take the colour through name(), which
// leaves the alpha out: 0xFFF4F5F7 becomes "#f4f5f7". A translucent colour here would therefore
// come out opaque.
const QColor kCardColor = QColor::fromRgba(0xFFF4F5F7);
const QColor kIconColor = QColor::fromRgba(0xFF757575);
const QColor kAddressColor = QColor::fromRgba(0xFF616161);

// Held by the navigator, not by the line: a rebuild of the list while the question is open or the entry is
// being applied must not lose the choice.
QCoro::Task<void> confirmAndApply(QPointer<QWidget> navigator, RestaurantConfigModel config,
                                  std::shared_ptr<ConfigNotifier> notifier) {
    ConfirmActionOptions options;
    options.title = S::current().infoConfig();
    options.destructive = true;
    const PendingChangeNaming naming =
        navigator ? pendingChangeNamingOf(Navigator::of(navigator)->container()) : PendingChangeNaming{};
    auto asking = askLeaving(navigator, RestaurantConfigLine::confirmMessage(config), options, naming);
    const std::optional<bool> confirmed = co_await asking;
    // A question closed without an answer counts as no. The navigator may have gone while the
    // question was open, and another entry may have begun to apply, so both are tested after the
    // wait.
    if (!confirmed.value_or(false) || !navigator || notifier->isApplying())
        co_return;
    ProcessingDialogHandle progress = showProcessingDialog(navigator);
    auto applying = notifier->onConfirmRestaurantConfig(config);
    const std::optional<QString> refusal = co_await applying;
    // Closed before the outcome is looked at, so that neither a refusal nor success leaves the
    // progress dialog standing.
    progress.close();
    if (!navigator)
        co_return;
    // A value here is the text of the refusal; an empty optional means the entry was applied.
    // After a refusal the routes stay as they are, so the user can pick another entry.
    if (refusal) {
        startDetached(showMessageDialog(navigator, *refusal));
        co_return;
    }
    showDoneSnackBar(navigator, QStringLiteral("Thiết lập đã được lưu!"));
    popToRoot(navigator);
}

} // namespace

RestaurantConfigLine::RestaurantConfigLine(RestaurantConfigModel config, std::shared_ptr<ConfigNotifier> notifier,
                                           QWidget* parent)
    : QFrame(parent), m_config(std::move(config)), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("restaurantConfigLine"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#restaurantConfigLine { background: %1; border-radius: %2px; }")
                      .arg(kCardColor.name())
                      .arg(styleConfig().radiusSmall));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    // From here on only m_config is read, because the config parameter has been moved from.
    row->addWidget(
        new IconLabel(AppIcon::home, m_config.orderOnline ? styleConfig().accentGreen : kIconColor, 28, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = showingPlainText(new QLabel(m_config.name, this));
    name->setObjectName(QStringLiteral("restaurantConfigName"));
    name->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textSemiBold.css()));
    auto* address = showingPlainText(new QLabel(m_config.address, this));
    address->setObjectName(QStringLiteral("restaurantConfigAddress"));
    address->setWordWrap(true);
    address->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                               .arg(styleConfig().textRegular.withSize(13).css(), kAddressColor.name()));
    texts->addWidget(name);
    texts->addWidget(address);
    row->addLayout(texts, 1);
}

QString RestaurantConfigLine::confirmMessage(const RestaurantConfigModel& config) {
    const S& s = S::current();
    // All four texts go into one arg() call, which fills the places in a single pass: a "%2"
    // inside a restaurant's name stays as typed. Chained calls would replace it with the address.
    return QStringLiteral("🏠 %1\n\n\u26F3\uFE0E %2\n\n🌐 %3 %4\n            ")
        .arg(config.name, config.address, (config.orderOnline ? s.yes() : s.no()).toUpper(), s.orderOnline().toLower());
}

void RestaurantConfigLine::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the line before the release does nothing, which lets the user
    // back out.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        startDetached(confirmAndApply(Navigator::of(this), m_config, m_notifier));
}
