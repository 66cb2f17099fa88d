/*
 * Draws the kit's vector icons: a fixed shape is wrapped in a small SVG document in the wanted
 * colour, rendered at the screen's pixel density and returned as a pixmap, an icon or the content
 * of a label. Control runs from appIcon() or IconLabel::drawIcon() into appIconPixmap(), which
 * looks in a function-local cache first and otherwise goes through svgOf() and pathData(). The
 * cache is the only state shared between callers; it is used on the interface thread alone, and
 * nothing here removes entries from it. IconLabel puts its drawing off until it is visible, with
 * m_drawn telling whether the current pixmap matches the chosen icon and colour.
 */
#include "ui/kit/app_icons.h"

#include "ui/kit/pool_thread_drawing.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Everything that changes the rendered pixels is in the key, so two requests share a pixmap only
// when it would come out the same. Anything new that influences the drawing has to be added here
// too, or the cache would hand out a pixmap made for another request.
struct IconKey {
    int icon;
    QRgb color;
    int size;
    qreal ratio;
    // Compares all four fields, the ratio exactly. A field added to the struct joins this
    // comparison by itself.
    bool operator==(const IconKey&) const = default;
};

// QHash finds this overload through the key's own namespace. It must mix only fields that
// operator== compares, so that equal keys hash equally. A new field has to be added here by hand;
// left out, keys that differ only in it would still be told apart, but would all collide.
size_t qHash(const IconKey& key, size_t seed) {
    return qHashMulti(seed, key.icon, key.color, key.size, key.ratio);
}

// Path data on a 24 x 24 grid.
const char* pathData(AppIcon icon) {
    // The results are string literals, so the pointer stays valid for the whole run and nobody
    // frees it. Under SVG's default nonzero fill rule, an inner outline that runs in the opposite
    // direction to the outer one becomes a hole, so the direction of each subpath matters when a
    // shape is edited.
    switch (icon) {
    case AppIcon::arrowBack:
        return "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z";
    case AppIcon::attachFile:
        // The adjacent literals are joined with nothing between them, so a space at the end of a
        // piece is part of the data. Here the second piece ends in "7 " and the next starts with
        // "5v12.5": without that space the coordinates 7 and 5 would be read as 75.
        return "M16.5 6v11.5c0 2.21-1.79 4-4 4s-4-1.79-4-4V5c0-1.38 1.12-2.5 2.5-2.5s2.5 1.12 2.5 2.5v10.5c0 .55-.45 "
               "1-1 1s-1-.45-1-1V6H10v9.5c0 1.38 1.12 2.5 2.5 2.5s2.5-1.12 2.5-2.5V5c0-2.21-1.79-4-4-4S7 2.79 7 "
               "5v12.5c0 3.04 2.46 5.5 5.5 5.5s5.5-2.46 5.5-5.5V6h-1.5z";
    case AppIcon::calendar:
        return "M17 12h-5v5h5v-5zM16 1v2H8V1H6v2H5c-1.11 0-1.99.9-1.99 2L3 19c0 1.1.89 2 2 2h14c1.1 0 2-.9 "
               "2-2V5c0-1.1-.9-2-2-2h-1V1h-2zm3 18H5V8h14v11z";
    case AppIcon::chat:
        return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 9h12v2H6V9zm8 "
               "5H6v-2h8v2zm4-6H6V6h12"
               "v2z";
    case AppIcon::cloudDownload:
        return "M19.35 10.04C18.67 6.59 15.64 4 12 4 9.11 4 6.6 5.64 5.35 8.04 2.34 8.36 0 10.91 0 14c0 3.31 2.69 6 6 "
               "6h13c2.76 0 5-2.24 5-5 0-2.64-2.05-4.78-4.65-4.96zM17 13l-5 5-5-5h3V9h4v4h3z";
    case AppIcon::deleteBin:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case AppIcon::deleteForever:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zm2.46-7.12l1.41-1.41L12 12.59l2.12-2.12 1.41 1.41L13.41 "
               "14l2.12 2.12-1.41 1.41L12 15.41l-2.12 2.12-1.41-1.41L10.59 14l-2.13-2.12zM15.5 4l-1-1h-5l-1 "
               "1H5v2h14V4z";
    case AppIcon::download:
        return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case AppIcon::error:
        // The circle runs from the top over the left side, and the two bars inside it run the
        // other way, so they are cut out and show what lies behind the icon. The first bar starts
        // at 13,17: closing the circle returns to 12,2, and the relative move adds 1 and 15.
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-2h2v2zm0-4h-2V7h2v6z";
    case AppIcon::help:
        return "M11 18h2v-2h-2v2zm1-16C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.41 "
               "0-8-3.59-8-8s3.59-8 8-8 8 3.59 8 8-3.59 8-8 8zm0-14c-2.21 0-4 1.79-4 4h2c0-1.1.9-2 2-2s2 .9 2 2c0 2-3 "
               "1.75-3 5h2c0-2.25 3-2.5 3-5 0-2.21-1.79-4-4-4z";
    case AppIcon::history:
        return "M13 3c-4.97 0-9 4.03-9 9H1l3.89 3.89.07.14L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 7c-1.93 "
               "0-3.68-.79-4.94-2.06l-1.42 1.42C8.27 19.99 10.51 21 13 21c4.97 0 9-4.03 9-9s-4.03-9-9-9zm-1 5v5l4.28 "
               "2.54.72-1.21-3.5-2.08V8H12z";
    case AppIcon::home:
        return "M10 20v-6h4v6h5v-8h3L12 3 2 12h3v8z";
    case AppIcon::locationPin:
        return "M12 2C8.13 2 5 5.13 5 9c0 5.25 7 13 7 13s7-7.75 7-13c0-3.87-3.13-7-7-7zm0 9.5c-1.38 "
               "0-2.5-1.12-2.5-2.5s1.12-2.5 2.5-2.5 2.5 1.12 2.5 2.5-1.12 2.5-2.5 2.5z";
    case AppIcon::share:
        return "M18 16.08c-.76 0-1.44.3-1.96.77L8.91 12.7c.05-.23.09-.46.09-.7s-.04-.47-.09-.7l7.05-4.11c.54.5 1.25.81 "
               "2.04.81 1.66 0 3-1.34 3-3s-1.34-3-3-3-3 1.34-3 3c0 .24.04.47.09.7L8.04 9.81C7.5 9.31 6.79 9 6 9c-1.66 "
               "0-3 1.34-3 3s1.34 3 3 3c.79 0 1.5-.31 2.04-.81l7.12 4.16c-.05.21-.08.43-.08.65 0 1.61 1.31 2.92 2.92 "
               "2.92 1.61 0 2.92-1.31 2.92-2.92s-1.31-2.92-2.92-2.92z";
    case AppIcon::shoppingCart:
        return "M7 18c-1.1 0-1.99.9-1.99 2S5.9 22 7 22s2-.9 2-2-.9-2-2-2zM1 2v2h2l3.6 7.59-1.35 "
               "2.45c-.16.28-.25.61-.25.96 0 1.1.9 2 2 2h12v-2H7.42c-.14 0-.25-.11-.25-.25l.03-.12.9-1.63h7.45c.75 0 "
               "1.41-.41 1.75-1.03l3.58-6.49c.08-.14.12-.31.12-.48 0-.55-.45-1-1-1H5.21l-.94-2H1zm16 16c-1.1 "
               "0-1.99.9-1.99 2s.89 2 1.99 2 2-.9 2-2-.9-2-2-2z";
    case AppIcon::systemUpdate:
        return "M12 16.5l4-4h-3v-9h-2v9H8l4 4zm9-13h-6v1.99h6v14.03H3V5.49h6V3.5H3c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 "
               "2h18c1.1 0 2-.9 2-2v-14c0-1.1-.9-2-2-2z";
    case AppIcon::verifiedUser:
        return "M12 1L3 5v6c0 5.55 3.84 10.74 9 12 5.16-1.26 9-6.45 9-12V5l-9-4zm-2 16l-4-4 1.41-1.41L10 "
               "14.17l6.59-6.59L18 9l-8 8z";
    case AppIcon::accountCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 3c1.66 0 3 1.34 3 3s-1.34 3-3 "
               "3-3-1.34-3-3 1.34-3 3-3zm0 14.2c-2.5 0-4.71-1.28-6-3.22.03-1.99 4-3.08 6-3.08 1.99 0 5.97 1.09 6 "
               "3.08-1.29 1.94-3.5 3.22-6 3.22z";
    case AppIcon::bookmark:
        return "M17 3H7c-1.1 0-1.99.9-1.99 2L5 21l7-3 7 3V5c0-1.1-.9-2-2-2z";
    case AppIcon::edit:
        return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 "
               "0-1.41l-2.34-2.34c-.39-.39-1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case AppIcon::list:
        return "M3 13h2v-2H3v2zm0 4h2v-2H3v2zm0-8h2V7H3v2zm4 4h14v-2H7v2zm0 4h14v-2H7v2zM7 7v2h14V7H7z";
    case AppIcon::lock:
        return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 "
               "2-2V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1 "
               "3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z";
    case AppIcon::ticket:
        return "M22 10V6c0-1.11-.9-2-2-2H4c-1.1 0-1.99.89-1.99 2v4c1.1 0 1.99.9 1.99 2s-.89 2-2 2v4c0 1.1.9 2 2 "
               "2h16c1.1 0 2-.9 2-2v-4c-1.1 0-2-.9-2-2s.9-2 2-2zm-9 7.5h-2v-2h2v2zm0-4.5h-2v-2h2v2zm0-4.5h-2v-2h2v2z";
    case AppIcon::visibility:
        return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 "
               "17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 "
               "3-3-1.34-3-3-3z";
    case AppIcon::visibilityOff:
        return "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 "
               "3.43-4.75-1.73-4.39-6-7.5-11-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 "
               "2.28.46.46C3.08 8.3 1.78 10.02 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 "
               "20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 "
               ".44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 "
               "3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z";
    case AppIcon::add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case AppIcon::arrowRight:
        return "M10 17l5-5-5-5v10z";
    case AppIcon::arrowUpward:
        return "M4 12l1.41 1.41L11 7.83V20h2V7.83l5.58 5.59L20 12l-8-8-8 8z";
    case AppIcon::bell:
        return "M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1.5"
               ".67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2z";
    case AppIcon::expandMore:
        return "M16.59 8.59L12 13.17 7.41 8.59 6 10l6 6 6-6z";
    case AppIcon::fullscreen:
        return "M7 14H5v5h5v-2H7v-3zm-2-4h2V7h3V5H5v5zm12 7h-3v2h5v-5h-2v3zM14 5v2h3v3h2V5h-5z";
    case AppIcon::fullscreenExit:
        return "M5 16h3v3h2v-5H5v2zm3-8H5v2h5V5H8v3zm6 11h2v-3h3v-2h-5v5zm2-11V5h-2v5h5V8h-3z";
    case AppIcon::lockOpen:
        return "M12 17c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm6-9h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6h1.9c0-1.71 "
               "1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 "
               "2-2V10c0-1.1"
               "-.9-2-2-2zm0 12H6V10h12v10z";
    case AppIcon::minusCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm5 11H7v-2h10v2z";
    case AppIcon::remove:
        return "M19 13H5v-2h14v2z";
    case AppIcon::search:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 "
               "16c1.61"
               " 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 "
               "7.01"
               " 14 9.5 11.99 14 9.5 14z";
    case AppIcon::check:
        return "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";
    case AppIcon::close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 "
               "12z";
    case AppIcon::gift:
        return "M20 6h-2.18c.11-.31.18-.65.18-1 0-1.66-1.34-3-3-3-1.05 0-1.96.54-2.5 1.35l-.5.67-.5-.68C10.96 2.54 "
               "10.05 2 9 2 7.34 2 6 3.34 6 5c0 .35.07.69.18 1H4c-1.11 0-1.99.89-1.99 2L2 19c0 1.11.89 2 2 2h16c1.11 0 "
               "2-.89 2-2V8c0-1.11-.89-2-2-2zm-5-2c.55 0 1 .45 1 1s-.45 1-1 1-1-.45-1-1 .45-1 1-1zM9 4c.55 0 1 .45 1 "
               "1s-.45 1-1 1-1-.45-1-1 .45-1 1-1zm11 15H4v-2h16v2zm0-5H4V8h5.08L7 10.83 8.62 12 11 8.76l1-1.36 1 "
               "1.36L15.38 "
               "12 17 10.83 14.92 8H20v6z";
    case AppIcon::image:
        return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 13.5l2.5 3.01L14.5 "
               "12l4.5 6H5l3.5-4.5z";
    case AppIcon::info:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-6h2v6zm0-8h-2V7h2v2z";
    case AppIcon::language:
        return "M11.99 2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zm6.93 "
               "6h-2.95c-.32-1.25-.78-2.45-1.38-3.56 1.84.63 3.37 1.91 4.33 3.56zM12 4.04c.83 1.2 1.48 2.53 1.91 "
               "3.96h-3.82c.43-1.43 1.08-2.76 1.91-3.96zM4.26 14C4.1 13.36 4 12.69 4 12s.1-1.36.26-2h3.38c-.08.66-.14 "
               "1.32-.14 2 0 .68.06 1.34.14 2H4.26zm.82 2h2.95c.32 1.25.78 2.45 1.38 "
               "3.56-1.84-.63-3.37-1.9-4.33-3.56zm2.95-"
               "8H5.08c.96-1.66 2.49-2.93 4.33-3.56C8.81 5.55 8.35 6.75 8.03 8zM12 19.96c-.83-1.2-1.48-2.53-1.91-"
               "3.96h3.82c-.43 1.43-1.08 2.76-1.91 3.96zM14.34 14H9.66c-.09-.66-.16-1.32-.16-2 "
               "0-.68.07-1.35.16-2h4.68c."
               "09.65.16 1.32.16 2 0 .68-.07 1.34-.16 2zm.25 5.56c.6-1.11 1.06-2.31 1.38-3.56h2.95c-.96 1.65-2.49 "
               "2.93-4.33 3.56zM16.36 14c.08-.66.14-1.32.14-2 0-.68-.06-1.34-.14-2h3.38c.16.64.26 1.31.26 2s-.1 "
               "1.36-.26 2h-3.38z";
    case AppIcon::logout:
        return "M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 "
               "2h8v-2H4V5z";
    case AppIcon::outgoingMail:
        return "M20 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h9v-2H4V8l8 5 8-5v5h2V6c0-1.1-.9-2-2-2zm-8 7L4 6h16l-8 "
               "5zm7 4l4 4-4 4v-3h-4v-2h4v-3z";
    case AppIcon::person:
        return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 "
               "4v2h16v-2c0-2.66-5.33-4-8-"
               "4z";
    case AppIcon::phoneAndroid:
        return "M16 1H8C6.34 1 5 2.34 5 4v16c0 1.66 1.34 3 3 3h8c1.66 0 3-1.34 3-3V4c0-1.66-1.34-3-3-3zm-2 "
               "20h-4v-1h4v1z"
               "m3.25-3H6.75V4h10.5v14z";
    case AppIcon::power:
        return "M13 3h-2v10h2V3zm4.83 2.17l-1.42 1.42C17.99 7.86 19 9.81 19 12c0 3.87-3.13 7-7 7s-7-3.13-7-7c0-2.19 "
               "1.01-4.14 2.58-5.42L6.17 5.17C4.23 6.82 3 9.26 3 12c0 4.97 4.03 9 9 9s9-4.03 9-9c0-2.74-1.23-5.18-3.17-"
               "6.83z";
    case AppIcon::printer:
    // Shares the plain printer's shape; the stroke that crosses it out is added in svgOf(),
    // because this function can only deliver one filled path.
    case AppIcon::printerDisabled:
        return "M19 8H5c-1.66 0-3 1.34-3 3v6h4v4h12v-4h4v-6c0-1.66-1.34-3-3-3zm-3 11H8v-5h8v5zm3-7c-.55 "
               "0-1-.45-1-1s.45-1 "
               "1-1 1 .45 1 1-.45 1-1 1zm-1-9H6v4h12V3z";
    case AppIcon::qrCode:
        return "M3 11h8V3H3v8zm2-6h4v4H5V5zM3 21h8v-8H3v8zm2-6h4v4H5v-4zM13 3v8h8V3h-8zm6 6h-4V5h4v4zM19 "
               "19h2v2h-2zM13 13h2v2h-2zM15 15h2v2h-2zM13 17h2v2h-2zM15 19h2v2h-2zM17 17h2v2h-2zM17 13h2v2h-2zM19 "
               "15h2v2h-2z";
    case AppIcon::refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 "
               "7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 "
               "11h7V4l-2.35 2.35z";
    case AppIcon::schedule:
        return "M11.99 2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 "
               "0-8-3.58"
               "-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8zm.5-13H11v6l5.25 3.15.75-1.23-4.5-2.67z";
    case AppIcon::settingsSuggest:
        return "M3 17v2h6v-2H3zM3 5v2h10V5H3zm10 16v-2h8v-2h-8v-2h-2v6h2zM7 9v2H3v2h4v2h2V9H7zm14 4v-2H11v2h10zm-6-4h2V"
               "7h4V5h-4V3h-2v6z";
    case AppIcon::tag:
        return "M21.41 11.58l-9-9C12.05 2.22 11.55 2 11 2H4c-1.1 0-2 .9-2 2v7c0 .55.22 1.05.59 1.42l9 9c.36.36.86.58 "
               "1.41.58.55 0 1.05-.22 1.41-.59l7-7c.37-.36.59-.86.59-1.41 0-.55-.23-1.06-.59-1.42zM5.5 7C4.67 7 4 6.33 "
               "4 "
               "5.5S4.67 4 5.5 4 7 4.67 7 5.5 6.33 7 5.5 7z";
    case AppIcon::sortDescending:
        return "M3 18h6v-2H3v2zM3 6v2h18V6H3zm0 7h12v-2H3v2zM19 12v6h-2l3 3 3-3h-2v-6z";
    case AppIcon::sortAscending:
        return "M3 6h6v2H3V6zm0 12v-2h18v2H3zm0-7h12v2H3v-2zM19 12V6h-2l3-3 3 3h-2v6z";
    case AppIcon::markChatRead:
        return "M17.34 20l-3.54-3.54 1.41-1.41 2.12 2.12 4.24-4.24L23 14.34 17.34 20zM12 17c0-3.87 3.13-7 7-7 1.08 "
               "0 2.09.25 3 .68V4c0-1.1-.9-2-2-2H4c-1.1 0-2 .9-2 2v18l4-4h6v-1z";
    case AppIcon::forum:
        return "M21 6h-2v9H6v2c0 .55.45 1 1 1h11l4 4V7c0-.55-.45-1-1-1zm-4 6V3c0-.55-.45-1-1-1H3c-.55 0-1 .45-1 "
               "1v14l4-4h10c.55 0 1-.45 1-1z";
    case AppIcon::checkCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 "
               "14.17l7.59-7.59L19 8l-9 9z";
    case AppIcon::payment:
        return "M20 4H4c-1.11 0-1.99.89-1.99 2L2 18c0 1.11.89 2 2 2h16c1.11 0 2-.89 2-2V6c0-1.11-.89-2-2-2zm0 "
               "14H4v-6h16v6zm0-10H4V6h16v2z";
    case AppIcon::hourglass:
        return "M6 2v6h.01L6 8.01 10 12l-4 4 .01.01H6V22h12v-5.99h-.01L18 16l-4-4 4-3.99-.01-.01H18V2H6zm10 "
               "14.5V20H8v-3.5l4-4 4 4zm-4-5l-4-4V4h8v3.5l-4 4z";
    case AppIcon::alarm:
        return "M22 5.72l-4.6-3.86-1.29 1.53 4.6 3.86L22 5.72zM7.88 3.39L6.6 1.86 2 5.71l1.29 1.53 4.59-3.85zM12.5 "
               "8H11v6l4.75 2.85.75-1.23-4-2.37V8zM12 4c-4.97 0-9 4.03-9 9s4.02 9 9 9c4.97 0 9-4.03 9-9s-4.03-9-9-9zm0 "
               "16c-3.87 0-7-3.13-7-7s3.13-7 7-7 7 3.13 7 7-3.13 7-7 7z";
    case AppIcon::cancelCircle:
        return "M12 2C6.47 2 2 6.47 2 12s4.47 10 10 10 10-4.47 10-10S17.53 2 12 2zm5 13.59L15.59 17 12 13.41 8.41 17 "
               "7 15.59 10.59 12 7 8.41 8.41 7 12 10.59 15.59 7 17 8.41 13.41 12 17 15.59z";
    case AppIcon::comment:
        return "M21.99 4c0-1.1-.89-2-1.99-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h14l4 4-.01-18zM18 "
               "14H6v-2h12v2zm0-3H6V9h12"
               "v2zm0-3H6V6h12v2z";
    case AppIcon::addPhoto:
        return "M3 4V1h2v3h3v2H5v3H3V6H0V4h3zm3 6V7h3V4h7l1.83 2H21c1.1 0 2 .9 2 2v12c0 1.1-.9 2-2 2H5c-1.1 "
               "0-2-.9-2-2V10h3zm7 9c2.76 0 5-2.24 5-5s-2.24-5-5-5-5 2.24-5 5 2.24 5 5 5zm-3.2-5c0 1.77 1.43 3.2 "
               "3.2 3.2s3.2-1.43 3.2-3.2-1.43-3.2-3.2-3.2-3.2 1.43-3.2 3.2z";
    case AppIcon::camera:
        return "M12 15.2a3.2 3.2 0 1 0 0-6.4 3.2 3.2 0 0 0 0 6.4zM9 2L7.17 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 "
               "2h16c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2h-3.17L15 2H9zm3 15c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 "
               "5-5 5z";
    case AppIcon::imageSearch:
        return "M18 13v7H4V6h5.02c.05-.71.22-1.38.48-2H4c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 "
               "2-2v-5l-2-2zm-1.5 5h-11l2.75-3.53 1.96 2.36 2.75-3.54zm2.8-9.11c.44-.7.7-1.51.7-2.39C20 4.01 17.99 2 "
               "15.5 2S11 4.01 11 6.5s2.01 4.5 4.49 4.5c.88 0 1.7-.26 2.39-.7L21 13.42 22.42 12 19.3 8.89zM15.5 "
               "9C14.12 "
               "9 13 7.88 13 6.5S14.12 4 15.5 4 18 5.12 18 6.5 16.88 9 15.5 9z";
    case AppIcon::qrCodeScanner:
        return "M9.5 6.5v3h-3v-3h3M11 5H5v6h6V5zm-1.5 9.5v3h-3v-3h3M11 13H5v6h6v-6zm6.5-6.5v3h-3v-3h3M19 "
               "5h-6v6h6V5zm-6 8h1.5v1.5H13V13zm1.5 1.5H16V16h-1.5v-1.5zM16 13h1.5v1.5H16V13zm-3 3h1.5v1.5H13V16zm1.5 "
               "1.5H16V19h-1.5v-1.5zM16 16h1.5v1.5H16V16zm1.5-1.5H19V16h-1.5v-1.5zm0 3H19V19h-1.5v-1.5zM22 "
               "7h-2V4h-3V2h5v5zm0 15v-5h-2v3h-3v2h5zM2 22h5v-2H4v-3H2v5zM2 2v5h2V4h3V2H2z";
    case AppIcon::star:
        return "M12 17.27L18.18 21l-1.64-7.03L22 9.24l-7.19-.61L12 2 9.19 8.63 2 9.24l5.46 4.73L5.82 21z";
    case AppIcon::starBorder:
        // The second subpath is a smaller star wound against the first, which cuts the middle out
        // and leaves only the border.
        return "M22 9.24l-7.19-.62L12 2 9.19 8.63 2 9.24l5.46 4.73L5.82 21 12 17.27 18.18 21l-1.63-7.03L22 "
               "9.24zM12 15.4l-3.76 2.27 1-4.28-3.32-2.88 4.38-.38L12 6.1l1.71 4.04 4.38.38-3.32 2.88 1 4.28L12 15.4z";
    case AppIcon::wifi:
        return "M1 9l2 2c4.97-4.97 13.03-4.97 18 0l2-2C16.93 2.93 7.08 2.93 1 9zm8 8l3 3 3-3c-1.65-1.66-4.34-1.66-6 "
               "0zm-4-4l2 2c2.76-2.76 7.24-2.76 10 0l2-2C15.14 9.14 8.87 9.14 5 13z";
    }
    // Reached only when the value matches no case. The switch has no default label, so a compiler
    // that checks enum switches can point out an enumerator that was added without a shape.
    return "";
}

// Builds the document in memory for QSvgRenderer. The attributes are in single quotes, and none of
// the inserted parts (a #rrggbb colour, a plain number, the path data) contains a quote or a
// markup character, so nothing has to be escaped.
QByteArray svgOf(AppIcon icon, const QColor& color) {
    // HexRgb leaves the alpha out, so the opacity has to travel separately: a red with alpha 128
    // becomes "#ff0000" here and "0.502" in the next line.
    const QByteArray fill = color.name(QColor::HexRgb).toLatin1();
    // QByteArray::number() writes a decimal point whatever the locale, as SVG requires. Three
    // decimals keep all 256 alpha steps apart, since neighbouring steps differ by about 0.004.
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    // The view box matches the 24 x 24 grid of the path data, so the renderer scales the shape to
    // any pixel size. The two opacities are inherited by each path in the group and apply to each
    // one separately, not to the group as a whole: where paths overlap in a translucent colour,
    // the lower one shows through.
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><g fill-opacity='" + opacity +
                     "' stroke-opacity='" + opacity + "'><path fill='" + fill + "' d='" + pathData(icon) + "'/>";
    // Later elements paint over earlier ones, so the white line must come before the coloured one.
    // It is 4 units wide against 2, which leaves (4 - 2) / 2 = 1 unit of white on either side and
    // separates the stroke from the printer's body. The white is fixed and does not follow the
    // icon's colour, so it looks like a gap only on a white surface.
    if (icon == AppIcon::printerDisabled)
        svg += "<path stroke='#ffffff' stroke-width='4' d='M2.5 2.5L21.5 21.5'/><path stroke='" + fill +
               "' stroke-width='2' stroke-linecap='round' d='M3 3L21 21'/>";
    return svg + "</g></svg>";
}

} // namespace

// Returns a square pixmap of `size` logical pixels, from the cache when the same request was drawn
// before. Off the interface thread it renders afresh on every call, and the caller must be ready
// for a null pixmap.
QPixmap appIconPixmap(AppIcon icon, const QColor& color, int size) {
    // Views ask for their icons on every paint: the key is built without text.
    static QHash<IconKey, QPixmap> cache;
    // The application's ratio is the highest among its screens, so the icon is sharp on the
    // densest one and is scaled down on the others. Without an application object the icon is
    // drawn at 1.0.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // rgba() includes the alpha, so the same colour at two opacities gets two entries. The ratio
    // is in the key as well: after a change of screens, icons are drawn anew and not reused at the
    // old density.
    const IconKey key{int(icon), color.rgba(), size, ratio};
    // The cache serves the interface thread only: a pixmap made elsewhere may be null, and is not kept.
    const bool kept = onInterfaceThread("An icon pixmap");
    // When the cache may not be used, `found` is set to the end iterator, so the condition fails
    // and the code falls through to drawing. On a hit the returned copy shares its pixel data with
    // the cached pixmap, which makes it cheap.
    if (const auto found = kept ? cache.constFind(key) : cache.constEnd(); found != cache.constEnd())
        return *found;
    // Painting goes to a QImage because, unlike a QPixmap, it can be painted outside the interface
    // thread. The size is in device pixels, rounded to whole ones: 24 at a ratio of 1.25 gives 30,
    // and 15 at 1.5 gives 22.5, hence 23.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content. Without this, the area around the shape would show
    // leftover memory, and the smoothed edges would blend with it.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svgOf(icon, color));
    QPainter painter(&image);
    // Without a target rectangle the drawing fills the painter's whole viewport. The image has no
    // pixel ratio set at this point, so that is its full size in device pixels.
    renderer.render(&painter);
    // Ends the painting before the image is converted, so the pixmap is made from finished pixels
    // and no painter still holds the image.
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Tells Qt that the pixels are denser than logical ones: 48 pixels at a ratio of 2 are shown
    // 24 wide. Without it the icon would appear enlarged by the ratio.
    pixmap.setDevicePixelRatio(ratio);
    // The same flag guards reading and writing, so the static hash needs no lock. It is set after
    // the pixel ratio, so that a later hit returns the pixmap ready for use.
    if (kept)
        cache.insert(key, pixmap);
    return pixmap;
}

// The icon holds this single pixmap. QIcon scales a pixmap down when asked for less but not up, so
// `size` should be the largest at which the icon will be shown. Other looks, such as the disabled
// one, are left to Qt to derive from it.
QIcon appIcon(AppIcon icon, const QColor& color, int size) {
    return QIcon(appIconPixmap(icon, color, size));
}

// Only remembers what to draw. The pixmap is made in showEvent(), so a label that is never shown
// does not cost a rendering.
IconLabel::IconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent)
    : QLabel(parent), m_icon(icon), m_color(color), m_size(size) {
    // Holds the label's place while it has no pixmap yet, so the layout around it does not move
    // when the icon arrives or is changed later.
    setFixedSize(size, size);
    // Keeps the label from filling its own background, so the parent shows through the transparent
    // parts of the icon.
    setAttribute(Qt::WA_TranslucentBackground);
}

// Changes the shape and colour but not the size, which stays as given to the constructor. On a
// hidden label, several calls in a row lead to one drawing, that of the last values, when the
// label is shown.
void IconLabel::setIcon(AppIcon icon, const QColor& color) {
    m_icon = icon;
    m_color = color;
    // Has to come before the drawing below, since drawIcon() sets the flag back to true; in the
    // reverse order the label would be drawn once more at its next show.
    m_drawn = false;
    // A label that is already on screen gets no new show event, so it must be redrawn at once.
    // isVisible() is also false while a parent is hidden; the show event that follows the parent's
    // showing then does the work.
    if (isVisible())
        drawIcon();
}

// Runs at each show, also when the window comes back after being minimised. The flag limits the
// drawing to the first time and to shows that follow a setIcon() on the hidden label.
void IconLabel::showEvent(QShowEvent* event) {
    if (!m_drawn)
        drawIcon();
    // The base class still gets the event, after the pixmap is in place.
    QLabel::showEvent(event);
}

// The one place where the label's pixmap is set, shared by setIcon() and showEvent(). Labels with
// the same icon, colour and size share the cached pixels, so a further one costs only a lookup.
void IconLabel::drawIcon() {
    setPixmap(appIconPixmap(m_icon, m_color, m_size));
    // Marks the pixmap as matching m_icon and m_color; code that changes either of them must clear
    // the flag, as setIcon() does.
    m_drawn = true;
}
