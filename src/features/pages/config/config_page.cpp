/*
 * Builds a page with a title bar above empty space. When the page was not opened at start-up, the
 * bar begins with a back button that pops the page.
 */
#include "features/pages/config/config_page.h"

#include "configs/style.h"
#include "features/widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfigPage::ConfigPage(bool isStartup, QWidget* parent) : QWidget(parent), m_isStartup(isStartup) {
    setObjectName(QStringLiteral("configPage"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    if (!isStartup) {
        auto* back = new QPushButton(QStringLiteral("←"), this);
        back->setObjectName(QStringLiteral("configBack"));
        connect(back, &QPushButton::clicked, this, [this] { pop(this); });
        bar->addWidget(back);
    }
    auto* title = new QLabel(QStringLiteral("Thiết lập cấu hình nhà hàng"), this);
    title->setFont(styleConfig().textSemiBold.font());
    // The stretch factor gives the title the width that the back button leaves.
    bar->addWidget(title, 1);
    column->addLayout(bar);
    // Takes up the remaining height, which holds the bar at the top.
    column->addStretch();
}
