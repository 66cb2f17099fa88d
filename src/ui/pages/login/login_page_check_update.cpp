/*
 * Keeps one login page filling the widget and starts the update check, then the configuration
 * check, awaiting neither, when it is constructed, on each resize event and from the callback
 * handed to m_ref, which shares build().
 */
#include "ui/pages/login/login_page_check_update.h"

#include "base/async/start_detached.h"
#include "ui/pages/login/login_page.h"

#include <QVBoxLayout>

LoginPageCheckUpdate::LoginPageCheckUpdate(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_ref(container, this, [this] { build(); }), m_page(new LoginPage(container, this)) {
    setObjectName(QStringLiteral("loginPageCheckUpdate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_page);
    build();
}

void LoginPageCheckUpdate::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    build();
}

void LoginPageCheckUpdate::build() {
    startDetached(checkUpdateApp(m_ref, this));
    startDetached(checkConfigApi(m_ref, this));
}
