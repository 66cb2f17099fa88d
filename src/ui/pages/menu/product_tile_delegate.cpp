/*
 * Draws product tiles and tells which part of one a point falls on. Painting runs in passes: the
 * visible content of each cell is gathered into a key, tiles already drawn with an equal key are
 * reused, the others are drawn into images on a pool thread, and the results are then copied to
 * the painter. A tile is a backdrop, shared by tiles of the same size and state, with the picture,
 * texts and quantity control over it. Drawing and hit testing take their rectangles from the same
 * layout, so they agree.
 */
#include "ui/pages/menu/product_tile_delegate.h"

#include "base/config/currency_format.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/app_images.h"
#include "ui/kit/paint_text_cache.h"
#include "ui/kit/pool_thread_drawing.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/product_image_cache.h"
#include "ui/pages/menu/tag_view_widget.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double kCardInset = 4;
constexpr double kRadius = 12;
constexpr double kTagGap = 6;
constexpr double kButtonRadius = 20;
constexpr int kErrorPictureWidth = 66;
const QColor kTileBlueGrey = QColor::fromRgba(0xFF607D8B);
const QColor kPlaceholder = QColor::fromRgba(0xFFE0E0E0);
// The picture and its plates come with their corners rounded; what lies over them stays within the picture.
constexpr BorderRadius kPictureCorners{kRadius, 0, 0, kRadius};

// Null for an invalid index or one of another model type, a proxy included, so callers must test
// the result before using it.
const ProductModel* productOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const MenuSectionsModel*>(index.model());
    return model ? model->product(index) : nullptr;
}

QPainterPath rounded(const QRectF& rect, BorderRadius radius) {
    return RoundedRectangleBorder{radius}.path(rect);
}

// The logical size of a round button's icon.
int buttonIconSize(const QRectF& button) {
    // Used both to make an icon and to place it, so the two sizes agree. A button 36 wide gets 21:
    // 21.6 cut to a whole number.
    return int(button.width() * 0.6);
}

// A button's icon as an image: made here, on the interface thread, it can be drawn on any thread.
QImage buttonIcon(const QRectF& button, AppIcon icon) {
    return appIconPixmap(icon, Qt::white, buttonIconSize(button)).toImage();
}

void paintButton(QPainter& painter, const QRectF& rect, const QColor& fill, const QImage& icon) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
    const int size = buttonIconSize(rect);
    // The icon is centred, then its rectangle is rounded to whole logical pixels; the whole image
    // is drawn into it, whatever its pixel density.
    const QRectF iconRect(rect.center() - QPointF(size / 2.0, size / 2.0), QSizeF(size, size));
    painter.drawImage(QRectF(iconRect.toRect()), icon, QRectF(icon.rect()));
}

// The sold-out badge's picture is this wide, its circles centred in it.
constexpr int kBadgeSize = 86;

// The outer circle is 84 across, which leaves one pixel on each side within the 86 of kBadgeSize;
// a larger circle needs a larger badge.
void paintOutOfStock(QPainter& painter, QPointF centre) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 138));
    painter.drawEllipse(centre, 42, 42);
    painter.setBrush(QColor(0, 0, 0, 138));
    painter.drawEllipse(centre, 38, 38);
    painter.setPen(Qt::white);
    painter.setFont(PaintTextCache::shared().font(styleConfig().textSemiBold, ScreenUtil::sp(12)).font);
    painter.drawText(QRectF(centre.x() - 38, centre.y() - 38, 76, 76), Qt::AlignCenter, QStringLiteral("Hết món"));
}

// A line of wrapped text, with the width it was measured at when it was.
struct WrappedLine {
    QString text;
    // Empty for a line of a single word, which wrap() does not measure; fitText() measures it when
    // it needs to.
    std::optional<double> width;
};

// Breaks the text into lines no wider than `width`, word by word (a word too long for a line stands alone).
QList<WrappedLine> wrap(const QString& text, const QFontMetricsF& metrics, double width) {
    QList<WrappedLine> lines;
    WrappedLine line;
    // Runs of spaces count as one break, and a blank text gives no lines at all.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.text.isEmpty()) {
            line = {word, std::nullopt};
            continue;
        }
        QString candidate = line.text + QLatin1Char(' ') + word;
        const double advance = metrics.horizontalAdvance(candidate);
        if (advance > width) {
            // The finished line goes out with its width, and the word that did not fit starts the
            // next. At width 100, with spaces of 5, words of 60, 30 and 50 give a first line of
            // 95; the third word would make it 150, so it begins a new line.
            lines.append(std::exchange(line, WrappedLine{word, std::nullopt}));
        } else {
            line = {std::move(candidate), advance};
        }
    }
    if (!line.text.isEmpty())
        lines.append(line);
    return lines;
}

QStringList textsOf(const QList<WrappedLine>& lines) {
    QStringList texts;
    texts.reserve(lines.size());
    for (const WrappedLine& line : lines)
        texts.append(line.text);
    return texts;
}

} // namespace

// Tries whole pixel sizes from the largest down and returns the first at which the wrapped text
// fits; if none does, the text is cut at the smallest. Limits of 13.7 and 10.2 try 13, 12, 11 and
// 10. A blank text fits at the first size tried, with no lines. maxLines must be at least 1, as it
// is the upper bound of a clamp that starts at 1.
FittedText fitText(const QString& text, const QFont& base, const QSizeF& box, int maxLines, double minSize,
                   double maxSize) {
    QFont font = base;
    for (double size = std::floor(maxSize); size >= std::floor(minSize); size -= 1) {
        font.setPixelSize(int(size));
        const QFontMetricsF metrics(font);
        const QList<WrappedLine> lines = wrap(text, metrics, box.width());
        // Line count and height rule a size out before single words are measured; up to one pixel
        // of excess height is tolerated.
        if (lines.size() > maxLines || lines.size() * metrics.lineSpacing() > box.height() + 1)
            continue;
        // A line is measured once: wrapping measured every line of more than one word.
        const bool fitsWidth = std::all_of(lines.cbegin(), lines.cend(), [&](const WrappedLine& line) {
            return (line.width ? *line.width : metrics.horizontalAdvance(line.text)) <= box.width();
        });
        if (fitsWidth)
            return {font, textsOf(lines)};
    }
    // The font still has the last size tried, the smallest one, so the text is wrapped again at
    // that size.
    const QFontMetricsF metrics(font);
    QStringList lines = textsOf(wrap(text, metrics, box.width()));
    const qsizetype wrapped = lines.size();
    // One line is kept even when the box is lower than a line. A box 30 high with a spacing of 14
    // has room for two, if maxLines allows it.
    const int room = std::clamp(int(box.height() / metrics.lineSpacing()), 1, maxLines);
    if (lines.size() > room) {
        // The lines beyond the room are joined to the last one kept, so that its text runs to the
        // right edge before it is cut. With four lines and room for two, the first stays and the
        // other three become one.
        const QString rest = lines.mid(room - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, room - 1);
        lines.append(rest);
    }
    // This also shortens a single word wider than the box, which wrap() leaves whole.
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, box.width());
    if (lines.size() == room && lines.size() < wrapped)
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, box.width());
    return {font, lines};
}

// Splits a cell into the rectangles that painting and hit testing share. A cell of 308x158 gives a
// card of 300x150, a picture 180 wide and a text column of 120 with the name's plate 45 high. The
// name stands at the top of the column and the buttons at its bottom; the called line sits just
// above the buttons, and the price takes what is left between.
TileLayout::TileLayout(const QRectF& cell) {
    card = cell.adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    const double pictureWidth = std::round(card.width() * 3 / 5);
    picture = QRectF(card.left(), card.top(), pictureWidth, card.height());
    text = QRectF(picture.right(), card.top(), card.width() - pictureWidth, card.height());
    const double nameHeight = std::clamp(card.height() * 0.3, 30.0, 56.0);
    name = QRectF(text.left(), text.top(), text.width(), nameHeight);
    // Between the bounds of 10 and 20, this leaves the number a third of the column: for 120 the
    // radius is 18, the two buttons take 72 of the control's 112, and the middle keeps 40.
    const double radius = std::max(10.0, std::min(kButtonRadius, (text.width() - 12) / 6));
    control = QRectF(text.left() + 4, text.bottom() - 2 * radius - 6, text.width() - 8, 2 * radius);
    left = QRectF(control.left(), control.top(), 2 * radius, 2 * radius);
    plus = QRectF(control.right() - 2 * radius, control.top(), 2 * radius, 2 * radius);
    middle = QRectF(left.right(), control.top(), plus.left() - left.right(), 2 * radius);
    // The called line's height is set aside on every tile, with or without a called quantity, so
    // the price stands at the same place on tiles of one size.
    const double calledHeight =
        PaintTextCache::shared().font(styleConfig().textMedium, ScreenUtil::sp(12)).metrics.height();
    called = QRectF(text.left() + 4, control.top() - calledHeight - 2, text.width() - 8, calledHeight);
    price = QRectF(text.left() + 4, name.bottom() + 2, text.width() - 8, called.top() - name.bottom() - 2);
}

// The image cache is used without a null test for each product painted, so it must be given and
// must outlive the painting.
ProductTileDelegate::ProductTileDelegate(TileVariant variant, ProductImageCache* images, QObject* parent)
    : QAbstractItemDelegate(parent), m_variant(variant), m_images(images) {
    // The palette is read when a tile is drawn: the drawn tiles go with it.
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, [this] {
        // The fitted names can stay: they hold fonts and line breaks, not colours.
        m_pictures.clear();
        m_backdrops.clear();
        m_badge = QImage();
        m_tagLabels.clear();
    });
}

// The cell's size is the view's choice; the delegate gives back the rectangle it was offered.
QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return option.rect.size();
}

// Repeats the arithmetic by which paintTiles() sizes a picture. The size is part of the image
// cache's key, so the two must change together, or a picture asked for with this size would not be
// the one painted.
QSize ProductTileDelegate::pictureDecodeSize(const QRectF& cell, double devicePixelRatio) {
    return (TileLayout(cell).picture.size() * devicePixelRatio).toSize();
}

// The card is tested first, so the margin around a button does not reach outside it. Plus is
// tested before left and wins where their margins meet on a very narrow tile. A sold-out tile, or
// the left button's place at quantity 0, counts as the card.
TileHit ProductTileDelegate::hitTest(const QRectF& cell, const QModelIndex& index, QPointF point) {
    const ProductModel* product = productOf(index);
    const TileLayout layout(cell);
    if (!product || !layout.card.contains(point))
        return TileHit::none;
    if (!product->outOfStock) {
        // A little room around the buttons for a finger.
        if (layout.plus.adjusted(-4, -4, 4, 4).contains(point))
            return TileHit::plus;
        const qint64 quantity = index.data(MenuSectionsModel::SelectedQuantityRole).toLongLong();
        if (quantity > 0 && layout.left.adjusted(-4, -4, 4, 4).contains(point))
            return TileHit::left;
    }
    return TileHit::card;
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintTiles(*painter, {{index, option.rect}});
}

void ProductTileDelegate::paintTiles(QPainter& painter, const QList<std::pair<QModelIndex, QRect>>& cells) const {
    // Must come before the keys are built: they carry the text cache's generation, as do the
    // checks on the kept labels, badge and names.
    PaintTextCache::shared().revalidate();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Kept pictures serve raster targets (the screen, a grab); any other device (a printer, a recording) gets the
    // drawing itself.
    const bool kept = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // What one cell needs across the passes; the icons are filled in just for tiles that have to
    // be drawn.
    struct Tile {
        const ProductModel* product;
        QModelIndex index;
        QRect cell;
        TileLayout layout;
        ProductImageCache::Entry picture;
        TileContent content;
        QPixmap drawn;
        TileIcons icons;
    };
    std::vector<Tile> tiles;
    std::vector<Tile*> missing;
    // The reserve is needed for correctness, not just speed: `missing` holds pointers into this
    // vector, and a reallocation would leave them dangling.
    tiles.reserve(cells.size());
    for (const auto& [index, cell] : cells) {
        const ProductModel* product = productOf(index);
        if (!product)
            continue;
        // Laid out from the origin rather than at the cell's place, so that a drawn tile can be
        // reused wherever it scrolls to.
        const TileLayout layout(QRectF(QPointF(), cell.size()));
        ProductImageCache::Entry picture = m_images->image(
            product->image.value_or(QString()), (layout.picture.size() * ratio).toSize(), ratio, kPictureCorners);
        if (!kept) {
            // The layout starts at the origin, so the painter is moved to the cell and put back
            // afterwards.
            painter.save();
            painter.translate(cell.topLeft());
            paintTile(painter, layout, *product, index, picture, iconsOf(layout, *product, index, picture.status));
            painter.restore();
            continue;
        }
        TileContent content = contentOf(*product, index, cell.size(), ratio, picture);
        // The pixmap found is copied into the tile below, which then does not depend on this
        // pointer when later inserts change the cache.
        const QPixmap* held = m_pictures.find(content);
        tiles.push_back({product, index, cell, layout, std::move(picture), std::move(content), held ? *held : QPixmap(),
                         TileIcons()});
        if (!held) {
            // Icons are turned into images here, before the work moves to the pool thread, and a
            // tile that is already held skips that cost.
            tiles.back().icons = iconsOf(layout, *product, index, tiles.back().picture.status);
            missing.push_back(&tiles.back());
        }
    }
    if (!missing.empty()) {
        std::vector<QImage> drawn(missing.size());
        // The lambda works on locals by reference, reads the model and fills the delegate's kept
        // backdrops, labels, badge and names without a lock. This thread must therefore wait until
        // it is done, and nothing else may touch them meanwhile.
        drawOnPoolThread([&] {
            for (std::size_t i = 0; i < missing.size(); ++i) {
                const Tile& tile = *missing[i];
                // The image shares its pixels with the kept backdrop until the painter opens on
                // it; it then gets its own copy, so the kept one stays free of this tile's
                // content.
                drawn[i] = backdrop(tile.layout, tile.cell.size(), ratio, tile.picture.status, tile.product->outOfStock,
                                    tile.icons);
                QPainter tilePainter(&drawn[i]);
                paintContent(tilePainter, tile.layout, *tile.product, tile.index, tile.picture, tile.icons);
            }
        });
        // Conversion to pixmaps and insertion happen back on the calling thread, in the order the
        // images were drawn.
        for (std::size_t i = 0; i < missing.size(); ++i)
            missing[i]->drawn = m_pictures.insert(missing[i]->content, std::move(drawn[i]));
    }
    for (const Tile& tile : tiles)
        painter.drawPixmap(tile.cell.topLeft(), tile.drawn);
}

// Builds the key under which a drawn tile is kept. Whatever paintBackdrop() and paintContent()
// show that can differ between tiles must be in it, or a tile would go on showing an old picture
// after a change. Colours are left out because a style change empties the cache.
TileContent ProductTileDelegate::contentOf(const ProductModel& product, const QModelIndex& index, QSize size,
                                           double devicePixelRatio, const ProductImageCache::Entry& picture) const {
    const CurrencyFormat currency;
    TileContent content;
    content.size = size;
    content.devicePixelRatio = devicePixelRatio;
    content.textGeneration = PaintTextCache::shared().generation();
    content.name = product.getNameView();
    content.price = currency.format(product.getUnitPriceNum());
    content.unit = product.getUnitView();
    if (const double discount = product.getDiscountPriceNum(); discount != 0)
        content.origin = currency.format(discount);
    if (product.tags) {
        // Goes through the tags in the order in which paintPicture() draws them, so the same
        // labels give the same list.
        for (const TagProductModel& tag : m_tags)
            if (product.tags->contains(tag.id))
                content.tags.append(tag.getNameView());
    }
    if (const QVariant called = index.data(MenuSectionsModel::CalledQuantityRole); called.isValid())
        content.called = S::current().called() + QStringLiteral(": ") + QString::number(called.toLongLong());
    if (index.data(MenuSectionsModel::InOrderedComboRole).toBool())
        content.combo = S::current().included_in_the_ordered_combo();
    content.outOfStock = product.outOfStock;
    // A sold-out tile shows no control, so its quantity is left out and a change of it does not
    // cause a new drawing.
    if (!product.outOfStock)
        content.quantity = index.data(MenuSectionsModel::SelectedQuantityRole).toLongLong();
    content.pictureStatus = int(picture.status);
    // The pixmap's cache key tells one loaded picture from another without comparing pixels.
    // Loading and failed tiles both have 0 here, which is why the status is stored as well.
    content.picture = picture.status == ProductImageCache::Status::ready ? picture.picture.cacheKey() : 0;
    return content;
}

// Makes just the icons that this tile's state will draw; the others stay null. The conditions must
// match those in paintBackdrop() and paintControl(), which draw the icons without testing them.
ProductTileDelegate::TileIcons ProductTileDelegate::iconsOf(const TileLayout& layout, const ProductModel& product,
                                                            const QModelIndex& index,
                                                            ProductImageCache::Status status) {
    TileIcons icons;
    if (status == ProductImageCache::Status::failed)
        icons.fallback = appImagePixmap(AppImage::imageDefault, kErrorPictureWidth, kTileBlueGrey).toImage();
    if (product.outOfStock)
        return icons;
    icons.plus = buttonIcon(layout.plus, AppIcon::add);
    const qint64 quantity = index.data(MenuSectionsModel::SelectedQuantityRole).toLongLong();
    // At quantity 1 a tap removes the line, so the button shows a bin instead of a minus.
    if (quantity > 0)
        icons.left = buttonIcon(layout.left, quantity == 1 ? AppIcon::deleteBin : AppIcon::remove);
    return icons;
}

void ProductTileDelegate::paintTile(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                                    const QModelIndex& index, const ProductImageCache::Entry& picture,
                                    const TileIcons& icons) const {
    paintBackdrop(painter, layout, picture.status, product.outOfStock, icons);
    paintContent(painter, layout, product, index, picture, icons);
}

// Draws what depends on nothing but size, pixel ratio, status and stock, because backdrop() keeps
// the result under those four. Anything particular to a product belongs in paintContent().
void ProductTileDelegate::paintBackdrop(QPainter& painter, const TileLayout& layout, ProductImageCache::Status status,
                                        bool outOfStock, const TileIcons& icons) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::bgBoxProduct);
    painter.drawRoundedRect(layout.card, kRadius, kRadius);
    painter.save();
    // Intersecting keeps a clip that the caller's painter already has; the restore below lifts
    // this one before the name and button are drawn outside the picture.
    painter.setClipRect(layout.picture, Qt::IntersectClip);
    switch (status) {
    case ProductImageCache::Status::ready:
        break;
    case ProductImageCache::Status::loading:
        painter.fillPath(rounded(layout.picture, kPictureCorners), kPlaceholder);
        break;
    case ProductImageCache::Status::failed: {
        painter.fillPath(rounded(layout.picture, kPictureCorners), CustomStyle::bgBoxProduct);
        const QSizeF size = icons.fallback.deviceIndependentSize();
        painter.drawImage(QRectF(layout.picture.center() - QPointF(size.width() / 2, size.height() / 2), size),
                          icons.fallback, QRectF(icons.fallback.rect()));
        painter.setPen(QPen(CustomStyle::bgTitleProduct, 1));
        // Half a pixel inside the edge, a pen one wide covers exactly the last column of the
        // picture and is not halved by the clip.
        painter.drawLine(layout.picture.topRight() - QPointF(0.5, 0), layout.picture.bottomRight() - QPointF(0.5, 0));
        break;
    }
    }
    painter.restore();
    // The name's plate and the plus button stand alike on every tile that can be ordered.
    painter.fillPath(rounded(layout.name, {0, kRadius, 0, 0}), CustomStyle::bgTitleProduct);
    if (!outOfStock)
        paintButton(painter, layout.plus, CustomStyle::secondColor, icons.plus);
}

// Returns the backdrop for this state, drawing it on first use. The layout must be that of `size`
// taken from the origin, since only the size is in the key.
QImage ProductTileDelegate::backdrop(const TileLayout& layout, QSize size, double devicePixelRatio,
                                     ProductImageCache::Status status, bool outOfStock, const TileIcons& icons) const {
    const BackdropKey key{size, devicePixelRatio, int(status), outOfStock};
    auto found = m_backdrops.constFind(key);
    if (found == m_backdrops.constEnd()) {
        // When full, the whole store is emptied rather than one entry picked out; backdrops still
        // needed are drawn again on demand.
        if (m_backdrops.size() >= kMaxBackdrops)
            m_backdrops.clear();
        QImage drawn((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(devicePixelRatio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        paintBackdrop(painter, layout, status, outOfStock, icons);
        // Painting has to end before the image is shared with the hash, as copying an image under
        // an active painter copies its pixels.
        painter.end();
        found = m_backdrops.insert(key, drawn);
    }
    return *found;
}

// Keeps each label as an image under its name, for one text generation and one pixel ratio at a
// time; a change of either drops them all. The reference holds until the next call, which may
// insert or clear, so it should be drawn at once.
const QImage& ProductTileDelegate::tagLabel(const QString& name, double ratio) const {
    const quint64 generation = PaintTextCache::shared().generation();
    if (m_tagLabelsGeneration != generation || m_tagLabelsRatio != ratio) {
        m_tagLabels.clear();
        m_tagLabelsGeneration = generation;
        m_tagLabelsRatio = ratio;
    }
    auto found = m_tagLabels.find(name);
    if (found == m_tagLabels.end()) {
        // toSize() rounds to the nearest, which may cut a fraction off; the extra pixel makes up
        // for it. A width of 40.3 at ratio 1.5 is 60.45, rounded to 60 and widened to 61.
        QImage label((TagViewWidget::labelSize(name) * ratio).toSize() + QSize(1, 1),
                     QImage::Format_ARGB32_Premultiplied);
        label.setDevicePixelRatio(ratio);
        label.fill(Qt::transparent);
        QPainter painter(&label);
        TagViewWidget::paintLabel(painter, {0, 0}, name);
        painter.end();
        found = m_tagLabels.insert(name, label);
    }
    return *found;
}

// One badge serves all sold-out tiles. It is drawn again when the pixel ratio or text generation
// changes, or after a style change has left it null.
const QImage& ProductTileDelegate::outOfStockBadge(double devicePixelRatio) const {
    const quint64 generation = PaintTextCache::shared().generation();
    if (m_badge.isNull() || m_badge.devicePixelRatio() != devicePixelRatio || m_badgeGeneration != generation) {
        m_badge = QImage(QSize(kBadgeSize, kBadgeSize) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_badge.setDevicePixelRatio(devicePixelRatio);
        m_badge.fill(Qt::transparent);
        QPainter painter(&m_badge);
        painter.setRenderHint(QPainter::Antialiasing);
        paintOutOfStock(painter, QPointF(kBadgeSize / 2.0, kBadgeSize / 2.0));
        m_badgeGeneration = generation;
    }
    return m_badge;
}

void ProductTileDelegate::paintContent(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                                       const QModelIndex& index, const ProductImageCache::Entry& picture,
                                       const TileIcons& icons) const {
    // The painter as the card left it.
    painter.setRenderHint(QPainter::Antialiasing);
    // Reached both with a fresh painter on a copied backdrop and with the one paintBackdrop() has
    // just used; setting the state here makes both ways draw alike.
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::bgBoxProduct);
    paintPicture(painter, layout, product, index, picture);
    paintText(painter, layout, product, index);
    if (!product.outOfStock)
        paintControl(painter, layout, index.data(MenuSectionsModel::SelectedQuantityRole).toLongLong(), icons.left);
}

// Layers go from bottom to top: picture, tags, combo strip, sold-out badge. The clip holds them
// all within the picture's rectangle, and a change of order would let one hide another.
void ProductTileDelegate::paintPicture(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                                       const QModelIndex& index, const ProductImageCache::Entry& entry) const {
    painter.save();
    painter.setClipRect(layout.picture, Qt::IntersectClip);
    if (entry.status == ProductImageCache::Status::ready)
        painter.drawPixmap(layout.picture, entry.picture, QRectF(entry.picture.rect()));

    // Tag labels, wrapping from the top-left corner.
    if (product.tags && !product.tags->isEmpty()) {
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        QPointF at = layout.picture.topLeft() + QPointF(kTagGap, kTagGap);
        double rowHeight = 0;
        for (const TagProductModel& tag : m_tags) {
            if (!product.tags->contains(tag.id))
                continue;
            const QString name = tag.getNameView();
            const QSizeF size = TagViewWidget::labelSize(name);
            // The first label of a row never wraps, so one wider than the picture is clipped
            // instead of moving down forever. In a picture 180 wide, labels of 80 stand at 6 and
            // 92; the third would start at 178 and pass 174, so it opens a new row.
            if (at.x() > layout.picture.left() + kTagGap && at.x() + size.width() > layout.picture.right() - kTagGap) {
                at = QPointF(layout.picture.left() + kTagGap, at.y() + rowHeight + kTagGap);
                rowHeight = 0;
            }
            // Whole coordinates keep the label's image from being blurred by drawing it between
            // pixels.
            painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), tagLabel(name, ratio));
            at.rx() += size.width() + kTagGap;
            rowHeight = std::max(rowHeight, size.height());
        }
    }

    if (index.data(MenuSectionsModel::InOrderedComboRole).toBool()) {
        PaintTextCache& texts = PaintTextCache::shared();
        const PaintTextCache::Font& font = texts.font(styleConfig().textSemiBold, ScreenUtil::sp(11));
        const double height = font.metrics.height() + 8;
        const QRectF mark(layout.picture.left(), layout.picture.bottom() - height, layout.picture.width(), height);
        // The strip lies along the picture's bottom edge, and its lower left corner is rounded
        // more on the full-screen variant.
        const double bottomLeft = m_variant == TileVariant::fullScreen ? 18 : 12;
        QColor fill = CustomStyle::mainColor;
        fill.setAlpha(173);
        painter.fillPath(rounded(mark, {0, 12, 0, bottomLeft}), fill);
        painter.setPen(Qt::white);
        painter.setFont(font.font);
        painter.drawText(mark, Qt::AlignCenter,
                         texts.elided(font, S::current().included_in_the_ordered_combo(), mark.width() - 8));
    }
    if (product.outOfStock) {
        const QImage& badge = outOfStockBadge(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        const QPointF corner = layout.picture.center() - QPointF(kBadgeSize / 2.0, kBadgeSize / 2.0);
        painter.drawImage(QPointF(std::round(corner.x()), std::round(corner.y())), badge);
    }
    painter.restore();
}

void ProductTileDelegate::paintText(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                                    const QModelIndex& index) const {
    const bool full = m_variant == TileVariant::fullScreen;
    // The name is fitted to this inset box and drawn in the same one; if the two differed, lines
    // that fit could be cut.
    const QRectF nameBox = layout.name.adjusted(6, 3, -6, -3);
    const FittedText& name = fittedName(product.getNameView(), nameBox.size());
    painter.setPen(Qt::white);
    painter.setFont(name.font);
    painter.drawText(nameBox, Qt::AlignCenter, name.lines.join(QLatin1Char('\n')));

    // The price block, scaled down as a whole when it does not fit.
    const CurrencyFormat currency;
    const double discount = product.getDiscountPriceNum();
    PaintTextCache& texts = PaintTextCache::shared();
    const PaintTextCache::Font& priceFont = texts.font(styleConfig().textBold, ScreenUtil::sp(13));
    const PaintTextCache::Font& unitFont = texts.font(styleConfig().textMedium, ScreenUtil::sp(12));
    const QString price = currency.format(product.getUnitPriceNum());
    const QString unit = QStringLiteral(" / ") + product.getUnitView();
    const double priceAdvance = texts.advance(priceFont, price);
    const double priceWidth = priceAdvance + texts.advance(unitFont, unit);
    const PaintTextCache::Font& labelFont = texts.font(styleConfig().textRegular, full ? ScreenUtil::sp(12) : 11);
    const PaintTextCache::Font& originFont =
        texts.font(styleConfig().textMedium, ScreenUtil::sp(12), PaintTextCache::italic | PaintTextCache::strikeOut);
    const QString label = QStringLiteral("Giá gốc");
    const QString origin = currency.format(discount);
    // The 10 is the label's padding of 6 and the gap of 4 used when the row is drawn below; they
    // must change together. The 4 added to the block's height is likewise the gap under this row.
    const double originWidth =
        discount != 0 ? texts.advance(labelFont, label) + 10 + texts.advance(originFont, origin) : 0;
    const double blockHeight = priceFont.metrics.height() + (discount != 0 ? originFont.metrics.height() + 4 : 0);
    // The tightest of width and height decides, and the block is never enlarged. A price 140 wide
    // and 40 high in a box of 112x60 gives min(1, 0.8, 1.5), so 0.8.
    const double scale =
        std::min({1.0, layout.price.width() / std::max(priceWidth, originWidth), layout.price.height() / blockHeight});
    // The price stands on a plate of the name's colour, on which the palette's price colours read well.
    const QSizeF plate(std::max(priceWidth, originWidth) * scale + 16, blockHeight * scale + 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::bgTitleProduct);
    painter.drawRoundedRect(QRectF(layout.price.center() - QPointF(plate.width() / 2, plate.height() / 2), plate), 8,
                            8);
    painter.save();
    // With the origin at the centre of the price box, the block is laid out around zero in
    // unscaled units and shrinks towards the middle.
    painter.translate(layout.price.center());
    painter.scale(scale, scale);
    double y = -blockHeight / 2;
    if (discount != 0) {
        const double rowHeight = originFont.metrics.height();
        double x = -originWidth / 2;
        QColor plate = CustomStyle::tcOriginPriceProduct;
        plate.setAlphaF(0.2);
        const QRectF labelRect(x, y, texts.advance(labelFont, label) + 6, rowHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(labelRect, 4, 4);
        painter.setPen(CustomStyle::tcOriginPriceProduct);
        painter.setFont(labelFont.font);
        painter.drawText(labelRect, Qt::AlignCenter, label);
        x = labelRect.right() + 4;
        painter.setFont(originFont.font);
        // The box is as wide as the whole row, more than the text needs, so left alignment places
        // it without cutting it.
        painter.drawText(QRectF(x, y, originWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, origin);
        y += rowHeight + 4;
    }
    double x = -priceWidth / 2;
    // Drawing at a point takes the baseline, not the top, so the ascent is added; price and unit
    // share this baseline although their fonts differ.
    const double baseline = y + priceFont.metrics.ascent();
    painter.setPen(CustomStyle::tcPriceProduct);
    painter.setFont(priceFont.font);
    painter.drawText(QPointF(x, baseline), price);
    x += priceAdvance;
    painter.setFont(unitFont.font);
    painter.drawText(QPointF(x, baseline), unit);
    painter.restore();

    const QVariant called = index.data(MenuSectionsModel::CalledQuantityRole);
    // An invalid value means no line at all, while a valid 0 is still shown. contentOf() makes the
    // same test for the key.
    if (called.isValid()) {
        painter.setPen(CustomStyle::tcProductSelected);
        painter.setFont(texts.font(styleConfig().textMedium, ScreenUtil::sp(12)).font);
        painter.drawText(layout.called, Qt::AlignCenter,
                         S::current().called() + QStringLiteral(": ") + QString::number(called.toLongLong()));
    }
}

const FittedText& ProductTileDelegate::fittedName(const QString& text, const QSizeF& box) const {
    // Fitting tries size after size; a name is fitted once per box size and text scale rather than on every
    // paint.
    const quint64 generation = PaintTextCache::shared().generation();
    // Names are kept for one box size at a time, so painting tiles of differing sizes in turn
    // would fit them anew. The returned reference holds until the next call.
    if (box != m_fittedBox || generation != m_fittedGeneration) {
        m_fittedNames.clear();
        m_fittedBox = box;
        m_fittedGeneration = generation;
    }
    auto found = m_fittedNames.find(text);
    if (found == m_fittedNames.end()) {
        // The variant sets the range of sizes: 12 to 14 on full screen, 10 to 13 otherwise, scaled
        // and cut to whole pixels, over at most two lines.
        const bool full = m_variant == TileVariant::fullScreen;
        found = m_fittedNames.insert(text, fitText(text, styleConfig().textSemiBold.font(), box, 2,
                                                   std::floor(ScreenUtil::sp(full ? 12 : 10)),
                                                   std::floor(ScreenUtil::sp(full ? 14 : 13))));
    }
    return *found;
}

void ProductTileDelegate::paintControl(QPainter& painter, const TileLayout& layout, qint64 quantity,
                                       const QImage& leftIcon) const {
    // With nothing selected the tile has just its plus button, which the backdrop has already
    // drawn.
    if (quantity <= 0)
        return;
    // Red goes with the bin that iconsOf() chooses at quantity 1; both tests must stay the same,
    // or colour and icon would disagree.
    paintButton(painter, layout.left, quantity == 1 ? CustomStyle::redColor : CustomStyle::secondColor, leftIcon);
    painter.setPen(CustomStyle::tcProductNumberSelect);
    painter.setFont(PaintTextCache::shared().font(styleConfig().textBold, ScreenUtil::sp(16)).font);
    painter.drawText(layout.middle, Qt::AlignCenter, QString::number(quantity));
}
