#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The icons that only the menu screens use, drawn from vector paths in any colour and size.
enum class MenuIcon {
    add,
    arrowRight,
    arrowUpward,
    bell,
    cart,
    close,
    deleteBin,
    expandMore,
    fullscreen,
    fullscreenExit,
    lock,
    lockOpen,
    minusCircle,
    refresh,
    remove,
    search,
    ticket,
    visibility,
    visibilityOff,
};

// The icon as a square picture of `size` logical pixels, sharp on high-density screens.
QPixmap menuIconPixmap(MenuIcon icon, const QColor& color, int size);
QIcon menuIcon(MenuIcon icon, const QColor& color, int size = 24);
