/*
 * Builds a page with a logo button above the configured name, both centred. A click on the logo
 * opens the restaurant information with the surface as its context. The button and the title are
 * children of the surface, which belongs to the given parent.
 */
#include "features/pages/home/home_menu_surface.h"

#include "configs/app_config.h"
#include "configs/style.h"
#include "features/dialogs/info_restaurant/info_restaurant_dialog.h"
#include "features/widgets/app_images.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QWidget* buildHomeMenuSurface(ProviderContainer& container, QWidget* parent) {
    auto* surface = new QWidget(parent);
    surface->setObjectName(QStringLiteral("homeMenuSurface"));
    auto* column = new QVBoxLayout(surface);
    auto* logo = new QToolButton(surface);
    logo->setObjectName(QStringLiteral("homeLogoButton"));
    logo->setAutoRaise(true);
    logo->setIcon(QIcon(appImagePixmap(AppImage::loading, 96, QColor(CustomStyle::mainColor))));
    logo->setIconSize({96, 96});
    // With the surface as context object, the connection ends when the surface is destroyed. The
    // container is captured by reference and must outlive it.
    QObject::connect(logo, &QToolButton::clicked, surface,
                     [surface, &container] { showInfoRestaurantDialog(surface, container); });
    auto* title = new QLabel(appConfig().name, surface);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setFont(styleConfig().textSemiBold.withSize(24).font());
    // This stretch and the one after the title share the spare height equally, which centres the
    // pair vertically.
    column->addStretch();
    column->addWidget(logo, 0, Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignCenter);
    column->addStretch();
    return surface;
}
