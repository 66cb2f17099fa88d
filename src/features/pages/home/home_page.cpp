/*
 * Shows the configured name and starts the update and order-type checks. They start on
 * construction, at each resize and whenever the screen reference calls back, so one page can start
 * them many times. Both run detached, so build returns without waiting for an answer.
 */
#include "features/pages/home/home_page.h"

#include "configs/app_config.h"
#include "configs/style.h"
#include "core/async/start_detached.h"

#include <QLabel>
#include <QVBoxLayout>

HomePage::HomePage(QWidget* parent) : HomePage(ProviderContainer::app(), parent) {}

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_ref(container, this, [this] { build(); }) {
    setObjectName(QStringLiteral("homePage"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(appConfig().name, this);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setFont(styleConfig().textSemiBold.withSize(24).font());
    column->addWidget(title, 0, Qt::AlignCenter);
    build();
}

HomePage::~HomePage() {
    kTypeOrderShown = false;
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    build();
}

void HomePage::build() {
    startDetached(checkUpdateApp(m_ref, this));
    startDetached(checkTypeOrder(this));
}
