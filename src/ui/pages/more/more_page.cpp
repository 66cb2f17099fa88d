/*
 * Lays out the More sheet as two scrolling columns of tiles and runs what their clicks start.
 * Tiles with a longer task start a detached coroutine that waits for a dialog or a reload and then
 * shows the outcome. The page can be destroyed during such a wait, so each coroutine holds a
 * QPointer to it and tests that before it touches the page again. The actions come from providers
 * read at the moment of the click, and the sell mode tile alone follows a provider while the page
 * is shown.
 */
#include "ui/pages/more/more_page.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/config/deployment_settings_provider.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/app_top_bar.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/url_launcher.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/more/more_lines.h"
#include "ui/pages/more/more_sheet_actions.h"
#include "ui/pages/update_app/update_app_windows_page.h"
#include "ui/session/selected_order_providers.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kDividerColor = QColor::fromRgba(0x1F000000);
// Fully opaque (alpha 0xFF), so name() without the alpha form is enough where the line between the
// columns is styled.
const QColor kColumnLineColor = QColor::fromRgba(0xFFE0E0E0);

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("moreDivider"));
    line->setFixedHeight(1);
    // The colour has an alpha of 0x1F, about 12 %, which survives only in the HexArgb form.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kDividerColor.name(QColor::HexArgb)));
    return line;
}

// The scroll area takes ownership of the content, which is why the columns can be built without a
// parent. Being resizable, it stretches the content to its own width, so with the horizontal bar
// off the lines have to fit by wrapping or cutting.
QWidget* scrollable(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

// A login that cannot be read is logged and treated as no login. The page still opens with the
// profile fallbacks, and logout stays within reach.
std::optional<LoginResponse> storedLogin() {
    try {
        return LocalStorage::getDataLogin();
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The stored login could not be read"), std::current_exception());
        return std::nullopt;
    }
}

// Used for the first title and for each later change, so both have the same form, the label, a
// colon and the mode's name in capitals.
QString sellModeTitle(SellMode mode) {
    return S::current().orderSellType() + QStringLiteral(": ") + sellModeName(mode).toUpper();
}

} // namespace

MorePage::MorePage(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("morePage"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new AppTopBar(appConfig().name, this);
    bar->setBackAllowed(false);
    page->addWidget(bar);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(scrollable(leftColumn(), this), 1);
    auto* between = new QFrame(this);
    between->setFixedWidth(1);
    between->setStyleSheet(QStringLiteral("background: %1;").arg(kColumnLineColor.name()));
    columns->addWidget(between);
    columns->addWidget(scrollable(rightColumn(), this), 1);
    page->addLayout(columns, 1);
}

// The tile has no parent yet; adding it to a column's layout hands it to the content widget of
// that column.
ListTileButton* MorePage::line(const QString& name, AppIcon icon, const QString& title, const QString& subtitle,
                               const QColor& iconColor) {
    auto* tile = new ListTileButton(icon, iconColor, title, subtitle);
    tile->setObjectName(name);
    return tile;
}

QWidget* MorePage::leftColumn() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    column->addWidget(new TitleLineWidget({.text = S::current().personal(), .color = QColor(Qt::black)}, content));
    column->addWidget(new ProfileLineWidget(storedLogin(), content));

    // Checked once while the column is built: a change of the setting shows only in a newly built
    // page.
    if (LocalStorage::getEnableOrderOnline()) {
        column->addWidget(divider(content));
        auto* sellMode =
            line(QStringLiteral("moreSellMode"), AppIcon::shoppingCart,
                 sellModeTitle(m_container.read(typeOrderWaiterProvider)), S::current().orderSellTypeInfo());
        // The listener holds a bare pointer to the tile. That works because m_typeOrder is a
        // member, and members are destroyed before QWidget deletes its children.
        m_typeOrder = m_container.listen(typeOrderWaiterProvider,
                                         [sellMode](SellMode mode) { sellMode->setTitle(sellModeTitle(mode)); });
        // A slot cannot await, so the coroutine is started detached; the same goes for the other
        // tiles that start one.
        connect(sellMode, &QAbstractButton::clicked, this, [this] { startDetached(switchSellMode()); });
        column->addWidget(sellMode);
    }

    column->addWidget(divider(content));
    auto* reload = line(QStringLiteral("moreUpdateData"), AppIcon::cloudDownload, S::current().updateData(),
                        S::current().updateDataInfo());
    connect(reload, &QAbstractButton::clicked, this, [this] { startDetached(reloadData()); });
    column->addWidget(reload);
    auto* cache = line(QStringLiteral("moreClearCache"), AppIcon::deleteForever, S::current().deleteCache());
    connect(cache, &QAbstractButton::clicked, this, [this] { startDetached(clearCache()); });
    column->addWidget(cache);

    column->addWidget(divider(content));
    auto* logoutLine =
        line(QStringLiteral("moreLogout"), AppIcon::logout, S::current().logout(), {}, CustomStyle::redColor);
    connect(logoutLine, &QAbstractButton::clicked, this, [this] { startDetached(logout()); });
    column->addWidget(logoutLine);
    column->addStretch(1);
    return content;
}

QWidget* MorePage::rightColumn() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    column->addWidget(new TitleLineWidget({.text = S::current().software(), .color = QColor(Qt::black)}, content));
    auto* about = line(QStringLiteral("moreAbout"), AppIcon::info, S::current().version(),
                       QStringLiteral("Zanthor Pos ") + appConfig().version);
    // Nothing is connected to this tile, so it gives up the hand cursor and the tab stop of a
    // clickable one.
    about->setCursor(Qt::ArrowCursor);
    about->setFocusPolicy(Qt::NoFocus);
    column->addWidget(about);
    auto* history =
        line(QStringLiteral("moreOrderOffline"), AppIcon::history, QStringLiteral("Lịch sử đơn bàn thao tác"));
    // The actions are read on the click and not kept from the time of building, so the ones in
    // force at that moment are used.
    connect(history, &QAbstractButton::clicked, this,
            [this] { m_container.read(moreSheetActionsProvider).openOrderOffline(this); });
    column->addWidget(history);
    column->addWidget(divider(content));
    auto* help = line(QStringLiteral("moreHelp"), AppIcon::help, S::current().help());
    connect(help, &QAbstractButton::clicked, this, &MorePage::openHelp);
    column->addWidget(help);
    column->addWidget(divider(content));
    auto* update = line(QStringLiteral("moreCheckForUpdate"), AppIcon::systemUpdate, S::current().checkForUpdate());
    connect(update, &QAbstractButton::clicked, this, &MorePage::openUpdatePage);
    column->addWidget(update);
    column->addStretch(1);
    return content;
}

// Walks up from the parent to the nearest QDialog and rejects it. A page that is not inside a
// dialog stays as it is.
void MorePage::closeSheet() {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* sheet = qobject_cast<QDialog*>(ancestor)) {
            sheet->reject();
            return;
        }
    }
}

QCoro::Task<> MorePage::switchSellMode() {
    const QPointer<MorePage> self(this);
    // The copy lives in the coroutine's frame, so the function that was called stays alive across
    // the wait.
    const auto actions = m_container.read(moreSheetActionsProvider);
    auto choosing = actions.selectOrderType(this);
    const bool chosen = co_await std::move(choosing);
    // The page must still exist, a type must have been chosen and the page must still be attached;
    // otherwise there is nothing to confirm or close. The pointer is tested first because the
    // other steps use the page.
    if (!self || !chosen || !isContextAttached(self))
        co_return;
    // The notice comes before the closing, while the page is still a valid context for it;
    // rejecting the dialog may end the page.
    showDoneSnackBar(this, S::current().success());
    closeSheet();
}

// Unlike the sell mode switch, this leaves the sheet open. When the reload yields false, no
// message is shown from here.
QCoro::Task<> MorePage::reloadData() {
    const QPointer<MorePage> self(this);
    const auto actions = m_container.read(moreSheetActionsProvider);
    auto reloading = actions.reloadData(this);
    const bool reloaded = co_await std::move(reloading);
    if (self && reloaded)
        showDoneSnackBar(this, S::current().success());
}

QCoro::Task<> MorePage::clearCache() {
    const QPointer<MorePage> self(this);
    auto asking = showConfirmAction(this, S::current().deleteCacheInfo(),
                                    {.destructive = true, .title = S::current().deleteCache()});
    const std::optional<bool> agreed = co_await std::move(asking);
    // An empty answer counts as a refusal, so only an explicit yes clears anything.
    if (!self || !agreed.value_or(false))
        co_return;
    // C++ allows no co_await inside a catch block, so the exception is carried out of it and
    // reported below.
    std::exception_ptr failure;
    try {
        LocalStorage::clearCache();
    } catch (...) {
        failure = std::current_exception();
    }
    // What was cleared before a failure is read again either way.
    m_container.invalidate(productsSelectingByOrderProvider);
    // With the actions from moreSheetActionsProvider this invalidates checkoutProvider, so the
    // checkout drops what it kept along with the product selection above.
    m_container.read(moreSheetActionsProvider).afterCacheCleared();
    if (failure) {
        logFailure(lcUi, QStringLiteral("The cache was not cleared"), failure);
        auto telling = showMessageDialog(this, S::current().cache_not_cleared());
        // Nothing after this wait touches the page, so the pointer needs no second test.
        co_await std::move(telling);
        co_return;
    }
    showDoneSnackBar(this, S::current().success());
}

// Asks first, and hands the naming of pending changes to the question. Without a clear yes, or
// without the page, the session goes on.
QCoro::Task<> MorePage::logout() {
    const QPointer<MorePage> self(this);
    auto asking = askLeaving(this, S::current().logoutConfirm(), {.destructive = true, .title = S::current().logout()},
                             pendingChangeNamingOf(m_container));
    const std::optional<bool> agreed = co_await std::move(asking);
    if (!self || !agreed.value_or(false))
        co_return;
    // Fetched before the sheet closes: closing may destroy the page and with it m_container, while
    // this local copy can still be called.
    const auto logoutAction = m_container.read(logoutActionProvider);
    closeSheet();
    logoutAction();
}

void MorePage::openHelp() {
    m_container.read(urlLauncherProvider)(QUrl(m_container.read(deploymentSettingsProvider).helpDocumentUrl));
}

void MorePage::openUpdatePage() {
    // The new page has no parent here and is handed to push; the coroutine runs on detached
    // because nothing waits for the page to be left.
    startDetached(push(this, new UpdateAppWindowsPage(m_container)));
}

// Declared with the services of the shared widgets, which cannot include a page.
const Provider<std::function<QWidget*()>> morePageProvider{
    QStringLiteral("morePageProvider"), [](Ref& ref) {
        // Each call builds a new page without a parent, so the caller has to take ownership. The
        // lambda keeps the container's address, so the container must outlive the function.
        return std::function<QWidget*()>(
            [container = &ref.container()]() -> QWidget* { return new MorePage(*container); });
    }};
