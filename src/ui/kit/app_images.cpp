/*
 * Draws the app's pictures from SVG text held in the code and hands them out as pixmaps.
 * appImagePixmap builds a key from the request and the screen's pixel ratio, and returns a stored
 * pixmap when one matches. Otherwise pictureOf gives the SVG and its proportions, the SVG is
 * rendered at device resolution, a tint is laid over it if asked for, and the result is stored.
 * The store has no lock because only the interface thread uses its entries.
 */
#include "ui/kit/app_images.h"

#include "ui/kit/pool_thread_drawing.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The shapes name no fill, so they come out black by the SVG default; a caller that wants another
// colour passes a tint.
const char* const kLoading = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                             "<circle cx='50' cy='24' r='6'/>"
                             "<path d='M14 70 A36 36 0 0 1 86 70 Z'/>"
                             "<rect x='8' y='74' width='84' height='8' rx='4'/>"
                             "</svg>";

const char* const kErrorPicture = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 220 160'>"
                                  "<ellipse cx='110' cy='146' rx='70' ry='8' fill='#ECEFF1'/>"
                                  "<circle cx='110' cy='76' r='64' fill='#FFEBEE'/>"
                                  "<circle cx='36' cy='30' r='6' fill='#FFCDD2'/>"
                                  "<circle cx='188' cy='46' r='9' fill='#FFCDD2'/>"
                                  "<circle cx='176' cy='122' r='4' fill='#EF9A9A'/>"
                                  "<path d='M110 34 L154 112 H66 Z' fill='#E57373' stroke='#E57373' stroke-width='10' "
                                  "stroke-linejoin='round'/>"
                                  "<rect x='105' y='60' width='10' height='30' rx='5' fill='#FFFFFF'/>"
                                  "<circle cx='110' cy='101' r='6' fill='#FFFFFF'/>"
                                  "</svg>";

const char* const kProductEmpty = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 220 160'>"
                                  "<ellipse cx='110' cy='144' rx='78' ry='9' fill='#ECEFF1'/>"
                                  "<circle cx='110' cy='78' r='60' fill='#CFD8DC'/>"
                                  "<circle cx='110' cy='78' r='50' fill='#ECEFF1'/>"
                                  "<circle cx='110' cy='78' r='36' fill='#F5F7F8'/>"
                                  "<rect x='26' y='22' width='6' height='112' rx='3' fill='#B0BEC5'/>"
                                  "<path d='M20 22 V54 Q20 64 29 64 Q38 64 38 54 V22' fill='none' stroke='#B0BEC5' "
                                  "stroke-width='5' stroke-linecap='round'/>"
                                  "<path d='M190 22 Q178 40 182 74 H192 V134' fill='#B0BEC5' stroke='#B0BEC5' "
                                  "stroke-width='6' stroke-linecap='round' stroke-linejoin='round'/>"
                                  "</svg>";

// The even-odd rule makes the inner rectangle a hole, so the first path is a frame 8 units thick
// around an opening of 84 by 64. A tint therefore colours the frame, the disc and the jagged shape
// but leaves the background clear.
const char* const kImageDefault = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 80'>"
                                  "<path fill-rule='evenodd' d='M8 0 H92 A8 8 0 0 1 100 8 V72 A8 8 0 0 1 92 80 H8 "
                                  "A8 8 0 0 1 0 72 V8 A8 8 0 0 1 8 0 Z M8 8 V72 H92 V8 Z'/>"
                                  "<circle cx='30' cy='26' r='9'/>"
                                  "<path d='M12 66 L36 40 L52 56 L68 34 L88 66 Z'/>"
                                  "</svg>";

const char* const kTipCardToPrinter =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 440 280' font-family='Noto Sans, sans-serif'>"
    "<rect width='440' height='280' rx='16' fill='#F5F7F8'/>"
    "<rect x='120' y='60' width='200' height='130' rx='18' fill='#37474F'/>"
    "<rect x='140' y='40' width='160' height='30' rx='8' fill='#546E7A'/>"
    "<rect x='150' y='44' width='140' height='10' rx='3' fill='#FFFFFF'/>"
    "<rect x='140' y='140' width='44' height='30' rx='4' fill='#263238'/>"
    "<rect x='148' y='148' width='28' height='16' rx='2' fill='#90A4AE'/>"
    "<rect x='250' y='138' width='44' height='34' rx='4' fill='#263238'/>"
    "<rect x='258' y='146' width='28' height='20' rx='2' fill='#FFD54F'/>"
    "<circle cx='236' cy='96' r='7' fill='#66BB6A'/>"
    "<circle cx='256' cy='96' r='7' fill='#FFA726'/>"
    "<path d='M162 170 V214 Q162 236 130 236 H40' fill='none' stroke='#2E7D32' stroke-width='10' "
    "stroke-linecap='round'/>"
    "<path d='M272 172 V214 Q272 236 304 236 H400' fill='none' stroke='#1565C0' stroke-width='10' "
    "stroke-linecap='round'/>"
    "<text x='40' y='266' font-size='17' font-weight='600' fill='#2E7D32'>D\u00e2y ngu\u1ed3n</text>"
    "<text x='300' y='266' font-size='17' font-weight='600' fill='#1565C0'>D\u00e2y m\u1ea1ng</text>"
    "<path d='M246 88 L300 30' stroke='#FFA726' stroke-width='3' stroke-dasharray='6 5'/>"
    "<text x='304' y='30' font-size='17' font-weight='600' fill='#E65100'>\u0110\u00e8n m\u1ea1ng</text>"
    "</svg>";

const char* const kRequestOrder = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 160 160'>"
                                  "<circle cx='80' cy='80' r='72' fill='#E3F2FD'/>"
                                  "<rect x='46' y='30' width='68' height='96' rx='8' fill='#FFFFFF' stroke='#90CAF9' "
                                  "stroke-width='4'/>"
                                  "<rect x='62' y='22' width='36' height='16' rx='6' fill='#64B5F6'/>"
                                  "<rect x='58' y='56' width='44' height='6' rx='3' fill='#BBDEFB'/>"
                                  "<rect x='58' y='72' width='36' height='6' rx='3' fill='#BBDEFB'/>"
                                  "<rect x='58' y='88' width='40' height='6' rx='3' fill='#BBDEFB'/>"
                                  "<circle cx='112' cy='112' r='20' fill='#42A5F5'/>"
                                  "<path d='M102 112 L110 120 L123 104' fill='none' stroke='#FFFFFF' stroke-width='5' "
                                  "stroke-linecap='round' stroke-linejoin='round'/>"
                                  "</svg>";

// Whatever changes the pixels of a picture must be part of the key, or two different requests
// would share one pixmap. `tinted` keeps a request without a tint, stored as 0, apart from one for
// a fully transparent colour, whose value can also be 0.
struct ImageKey {
    int image;
    int width;
    bool tinted;
    QRgb tint;
    qreal ratio;
    bool operator==(const ImageKey&) const = default;
};

// Takes in the same fields as the comparison: keys that compare equal must hash alike, or QHash
// would miss a stored picture.
size_t qHash(const ImageKey& key, size_t seed) {
    return qHashMulti(seed, key.image, key.width, key.tinted, key.tint, key.ratio);
}

// `size` repeats the width and height of the SVG's viewBox. Only their ratio is used, but it must
// match the viewBox: the renderer fills the whole canvas, so another ratio would stretch the
// picture.
struct Picture {
    const char* svg;
    QSizeF size;
};

Picture pictureOf(AppImage image) {
    // There is no default case, so a compiler can warn when a new picture has no entry here.
    switch (image) {
    case AppImage::loading:
        return {kLoading, {100, 100}};
    case AppImage::error:
        return {kErrorPicture, {220, 160}};
    case AppImage::productEmpty:
        return {kProductEmpty, {220, 160}};
    case AppImage::imageDefault:
        return {kImageDefault, {100, 80}};
    case AppImage::tipCardToPrinter:
        return {kTipCardToPrinter, {440, 280}};
    case AppImage::requestOrder:
        return {kRequestOrder, {160, 160}};
    }
    return {kLoading, {100, 100}};
}

} // namespace

double appImageAspect(AppImage image) {
    const QSizeF size = pictureOf(image).size;
    return size.height() / size.width();
}

QPixmap appImagePixmap(AppImage image, int width, std::optional<QColor> tint) {
    // Views ask for their pictures on every paint: the key is built without text.
    static QHash<ImageKey, QPixmap> cache;
    // The application reports the highest ratio among its screens, so with mixed screens the
    // picture is sharp on the densest one. Without an application object the ratio is 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const ImageKey key{int(image), width, tint.has_value(), tint ? tint->rgba() : QRgb(0), ratio};
    // The cache serves the interface thread only: a pixmap made elsewhere may be null, and is not kept.
    const bool kept = onInterfaceThread("A picture pixmap");
    if (const auto found = kept ? cache.constFind(key) : cache.constEnd(); found != cache.constEnd())
        return *found;
    const Picture picture = pictureOf(image);
    const QSize logical(width, qRound(width * appImageAspect(image)));
    // The error picture at width 200 has a height of 200 * 160 / 220, rounded to 145; with a ratio
    // of 2 the canvas is 400 by 290 pixels.
    QImage canvas(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, leftovers would show around the
    // shapes and take the tint as well.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(QByteArray(picture.svg));
    renderer.render(&painter);
    if (tint) {
        // SourceIn keeps the alpha already on the canvas and replaces the colour, so smoothed
        // edges stay smooth and empty pixels stay empty. A half-transparent tint halves the alpha
        // too.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(canvas.rect(), *tint);
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // Without the ratio, the 400 by 290 pixels of the example would count as logical ones and the
    // picture would show at twice its size.
    pixmap.setDevicePixelRatio(ratio);
    if (kept)
        cache.insert(key, pixmap);
    return pixmap;
}
