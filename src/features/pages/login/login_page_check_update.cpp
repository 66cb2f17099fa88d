/*
 * Shows a titled login page and starts the update and configuration checks at each build. A build
 * follows construction, a resize, a callback from the screen reference or an emission of the
 * shared login notifier.
 */
#include "features/pages/login/login_page_check_update.h"

#include "configs/style.h"
#include "core/async/start_detached.h"
#include "generated/l10n.h"

#include <QLabel>
#include <QVBoxLayout>

const Provider<std::shared_ptr<LoginNotifier>> loginProvider{"loginProvider", [](Ref&) {
                                                                 return std::make_shared<LoginNotifier>();
                                                             }};

LoginPageCheckUpdate::LoginPageCheckUpdate(QWidget* parent) : LoginPageCheckUpdate(ProviderContainer::app(), parent) {}

LoginPageCheckUpdate::LoginPageCheckUpdate(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_ref(container, this, [this] { build(); }) {
    setObjectName(QStringLiteral("loginPageCheckUpdate"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(S::current().login(), this);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setFont(styleConfig().textSemiBold.withSize(24).font());
    column->addWidget(title, 0, Qt::AlignCenter);
    // LoginState has no fields, so the emission itself is the message to build again. The callback
    // captures this, which is why the subscription is kept in a member of the page.
    m_loginSubscription = container.read(loginProvider)->listen([this](const LoginState&) { build(); });
    build();
}

void LoginPageCheckUpdate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    build();
}

// Both checks run detached: the configuration check starts without waiting for the update check to
// finish.
void LoginPageCheckUpdate::build() {
    startDetached(checkUpdateApp(m_ref, this));
    startDetached(checkConfigApi(m_ref, this));
}
