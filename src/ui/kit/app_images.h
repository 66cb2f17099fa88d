#pragma once

#include <QColor>
#include <QPixmap>

#include <optional>

// The pictures of the app: the mark inside the progress disc, the error and empty-list illustrations,
// the stand-in for a missing picture, the printer cabling guide and the empty list of guests' requests.
enum class AppImage {
    loading,
    error,
    productEmpty,
    imageDefault,
    tipCardToPrinter,
    requestOrder,
};

// The picture `width` logical pixels wide, its height following its proportions; with a tint, every
// painted pixel takes that colour.
QPixmap appImagePixmap(AppImage image, int width, std::optional<QColor> tint = std::nullopt);
// Height over width of the picture.
double appImageAspect(AppImage image);
