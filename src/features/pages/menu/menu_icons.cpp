/*
 * Draws the menu's icons from SVG path data in any colour and size. pathData supplies the outline,
 * and menuIconPixmap wraps it in a small SVG document, renders it at the device's resolution and
 * caches the result. menuIcon turns that same pixmap into a QIcon. All of this belongs on the GUI
 * thread, because QPixmap does and the shared cache has no lock.
 */
#include "features/pages/menu/menu_icons.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Path data on a 24 x 24 grid.
const char* pathData(MenuIcon icon) {
    switch (icon) {
    case MenuIcon::add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case MenuIcon::arrowRight:
        return "M10 17l5-5-5-5v10z";
    case MenuIcon::arrowUpward:
        return "M4 12l1.41 1.41L11 7.83V20h2V7.83l5.58 5.59L20 12l-8-8-8 8z";
    case MenuIcon::bell:
        // Adjacent literals join with nothing in between, so a break may fall inside the data.
        // Here "-1.5" meets ".67", which SVG still reads as two numbers, because a second decimal
        // point starts a new one.
        return "M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1.5"
               ".67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2z";
    case MenuIcon::cart:
        // The first break separates a minus sign from its number: "-" and ".25" join to "-.25".
        // Adding or losing a character at such a break changes the outline.
        return "M7 18c-1.1 0-1.99.9-1.99 2S5.9 22 7 22s2-.9 2-2-.9-2-2-2zM1 2v2h2l3.6 7.59-1.35 2.45c-.16.28-.25.61-"
               ".25.96 0 1.1.9 2 2 2h12v-2H7.42c-.14 0-.25-.11-.25-.25l.03-.12.9-1.63h7.45c.75 0 1.41-.41 "
               "1.75-1.03l3.58"
               "-6.49c.08-.14.12-.31.12-.48 0-.55-.45-1-1-1H5.21l-.94-2H1zm16 16c-1.1 0-1.99.9-1.99 2s.89 2 1.99 2 "
               "2-.9 "
               "2-2-.9-2-2-2z";
    case MenuIcon::close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case MenuIcon::deleteBin:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case MenuIcon::expandMore:
        return "M16.59 8.59L12 13.17 7.41 8.59 6 10l6 6 6-6z";
    case MenuIcon::fullscreen:
        return "M7 14H5v5h5v-2H7v-3zm-2-4h2V7h3V5H5v5zm12 7h-3v2h5v-5h-2v3zM14 5v2h3v3h2V5h-5z";
    case MenuIcon::fullscreenExit:
        return "M5 16h3v3h2v-5H5v2zm3-8H5v2h5V5H8v3zm6 11h2v-3h3v-2h-5v5zm2-11V5h-2v5h5V8h-3z";
    case MenuIcon::lock:
        return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-1.1"
               "-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1 3.1-3.1 1.71 0 "
               "3.1 1.39 3.1 3.1v2z";
    case MenuIcon::lockOpen:
        return "M12 17c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm6-9h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6h1.9c0-1.71 "
               "1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 "
               "2-2V10c0-1.1"
               "-.9-2-2-2zm0 12H6V10h12v10z";
    case MenuIcon::minusCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm5 11H7v-2h10v2z";
    case MenuIcon::refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08c"
               "-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case MenuIcon::remove:
        // The simplest outline shows how the data works: from (19, 13) left to x = 5, up 2 to y =
        // 11, right 14 to x = 19, down 2 and closed, which makes a bar 14 wide and 2 high.
        return "M19 13H5v-2h14v2z";
    case MenuIcon::search:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 "
               "16c1.61"
               " 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 "
               "7.01"
               " 14 9.5 11.99 14 9.5 14z";
    case MenuIcon::ticket:
        return "M22 10V6c0-1.11-.9-2-2-2H4c-1.1 0-1.99.89-1.99 2v4c1.1 0 1.99.9 1.99 2s-.89 2-2 2v4c0 1.1.9 2 2 "
               "2h16c1.1"
               " 0 2-.9 2-2v-4c-1.1 0-2-.9-2-2s.9-2 2-2zm-9 7.5h-2v-2h2v2zm0-4.5h-2v-2h2v2zm0-4.5h-2v-2h2v2z";
    case MenuIcon::visibility:
        return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 "
               "17c-2.76"
               " 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 "
               "3-3-1.34-3-3-3z";
    case MenuIcon::visibilityOff:
        return "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 "
               "3.43-4.75-1.73-4.39-6-7.5-11"
               "-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 1.78 "
               "10.02 "
               "1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 "
               "9.8l1.55"
               " 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 "
               "1.55c-.67.33-1.41.53-2.2.53-2.76"
               " 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z";
    }
    // Reached only by a value without a case above. As the switch has no default, compilers that
    // check enum switches can warn when a new icon has no path.
    return "";
}

} // namespace

QPixmap menuIconPixmap(MenuIcon icon, const QColor& color, int size) {
    // Lives as long as the program and drops nothing, so it grows with each new combination of
    // icon, colour, size and ratio.
    static QHash<QString, QPixmap> cache;
    // The application's ratio is the highest among its screens. Without an application object it
    // falls back to 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The key must hold everything that shapes the pixels. Icon 0 in opaque black at size 24 and
    // ratio 2 gives "0/4278190080/24/2"; the colour number includes alpha, so a translucent
    // variant gets its own entry.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(int(icon)).arg(color.rgba()).arg(size).arg(ratio);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // HexRgb leaves out the alpha, so it travels separately as the fill opacity: an alpha of 128
    // out of 255 becomes 0.502.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path fill='" +
                           color.name(QColor::HexRgb).toLatin1() + "' fill-opacity='" +
                           QByteArray::number(color.alphaF(), 'f', 3) + "' d='" + pathData(icon) + "'/></svg>";
    // Sized in device pixels: 24 at a ratio of 1.5 gives an image of 36 x 36.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the icon covers only part of it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    // Scales the 24 x 24 view box to the whole image, so the outline stays sharp at other sizes.
    renderer.render(&painter);
    // Painting must end before the image is converted.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Makes 48 device pixels at a ratio of 2 count as 24 in layouts. It is set before the insert,
    // so cached copies carry it too.
    pixmap.setDevicePixelRatio(ratio);
    cache.insert(key, pixmap);
    return pixmap;
}

// The icon holds a single pixmap, from which Qt derives the disabled look. QIcon does not enlarge
// pixmaps, so size should be the largest size at which the icon is shown.
QIcon menuIcon(MenuIcon icon, const QColor& color, int size) {
    return QIcon(menuIconPixmap(icon, color, size));
}
