/*
 * Puts the login screen together and turns the notifier's event into dialogs and navigation. The
 * form and the page share one notifier: the form starts the login, and the page answers the event
 * in listenEvent. The help button lies outside the layout and is placed by hand after a resize.
 */
#include "ui/pages/login/login_page.h"

#include "base/async/start_detached.h"
#include "base/config/deployment_settings_provider.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/start_routes.h"
#include "ui/pages/login/brand_restaurant_widget.h"
#include "ui/pages/login/login_form_widget.h"
#include "ui/pages/login/login_top_widget.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kHelpMargin = 20;
const QColor kHelpColor = QColor::fromRgba(0xFF424242);

} // namespace

LoginPage::LoginPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(loginProvider)) {
    setObjectName(QStringLiteral("loginPage"));
    // Keeps the notifier for as long as the screen shows.
    m_keepNotifier = container.listen(loginProvider, [](const auto&) {});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new LoginTopWidget(container, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The stretch factors 1 and 2 share the width: of 1200 px the banner gets 400 and the form
    // 800, minimum sizes permitting.
    row->addWidget(new BrandRestaurantWidget(container, this), 1);
    row->addWidget(new LoginFormWidget(container, m_notifier, this), 2);
    column->addLayout(row, 1);

    m_help = new FilledButton(this);
    m_help->setObjectName(QStringLiteral("loginHelp"));
    m_help->setLabel(S::current().help());
    m_help->setIconKind(AppIcon::help, 22);
    m_help->setBackground([] { return QColor(Qt::white); });
    m_help->setForeground([] { return kHelpColor; });
    m_help->setCornerRadius(16);
    m_help->setPadding(QMargins(16, 14, 20, 14));
    // The address is read at the tap, not when the page is built.
    m_help->setOnTap(
        [this] { QDesktopServices::openUrl(QUrl(m_container.read(deploymentSettingsProvider).helpDocumentUrl)); });
    m_help->raise();

    m_eventSubscription = m_notifier->listen(&LoginState::event, [this](LoginEvent event) { listenEvent(event); });
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHelp();
}

// In a page of 1280 by 800 a button of 120 by 48 goes to (1140, 732), 20 px from the right and
// bottom edges. It overlaps the form, hence the raise.
void LoginPage::placeHelp() {
    m_help->resize(m_help->sizeHint());
    m_help->move(width() - m_help->width() - kHelpMargin, height() - m_help->height() - kHelpMargin);
    m_help->raise();
}

void LoginPage::listenEvent(LoginEvent event) {
    switch (event) {
    case LoginEvent::processing:
        m_processing = showProcessingDialog(this, S::current().verifying());
        break;
    case LoginEvent::error:
    case LoginEvent::errorOther:
        // The progress dialog closes first, so that it does not cover the message.
        m_processing.close();
        startDetached(showMessageDialog(this, m_notifier->state().messageResult));
        break;
    case LoginEvent::success:
        m_processing.close();
        // Drops the earlier login check before the home route is made, so that a later read works
        // it out from the new login.
        m_container.invalidate(checkLoginProvider);
        startDetached(pushReplacement(this, m_container.read(homeRouteProvider)()));
        break;
    case LoginEvent::normal:
        break;
    }
}
