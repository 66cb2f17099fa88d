#pragma once

#include "models/tag_product_model.h"
#include "ui/pages/menu/product_image_cache.h"
#include "ui/pages/menu/product_tile_pictures.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QHash>
#include <QRectF>

class ProductModel;

// Which tile: the split view's or the full-screen grid's (larger name and label, rounder combo mark).
enum class TileVariant { split, fullScreen };

// What a press on a tile reaches.
enum class TileHit { none, card, plus, left };

// Where the parts of a tile lie within its cell.
struct TileLayout {
    QRectF card;
    QRectF picture;
    QRectF text;
    QRectF name;
    QRectF price;
    QRectF called;
    QRectF control;
    QRectF left;
    QRectF middle;
    QRectF plus;

    explicit TileLayout(const QRectF& cell);
};

// The name lines of a tile: the font between the bounds that lets the text fit the box in at most
// `maxLines` lines, the last cut with an ellipsis when even the smallest size does not fit.
struct FittedText {
    QFont font;
    QStringList lines;
};

// Draws the product tiles of a MenuSectionsModel: picture, tags, combo mark, sold-out badge, name, prices,
// "Called" line and the quantity control (0: plus; 1: delete, 1, plus; 2 or more: minus, n, plus; none when
// sold out). No widget per tile: a view paints each visible cell and asks hitTest where a press lands. A tile
// drawn once is kept as a picture of what it shows and copied while that stays the same.
class ProductTileDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    ProductTileDelegate(TileVariant variant, ProductImageCache* images, QObject* parent = nullptr);

    // The restaurant's tags, in the order the labels follow.
    void setTags(QList<TagProductModel> tags) { m_tags = std::move(tags); }
    TileVariant variant() const { return m_variant; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints the tiles of these cells. Those not kept yet are drawn all at once on a pool thread (see
    // drawOnPoolThread) and kept; then every tile is a copy of its kept picture.
    void paintTiles(QPainter& painter, const QList<std::pair<QModelIndex, QRect>>& cells) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What a press at `point` in the cell reaches; the control's buttons only where they are drawn.
    static TileHit hitTest(const QRectF& cell, const QModelIndex& index, QPointF point);
    // The size a tile's picture is decoded at, in device pixels.
    static QSize pictureDecodeSize(const QRectF& cell, double devicePixelRatio);

private:
    // The icons a tile shows, made on the interface thread before any drawing on a pool thread: the plus button's,
    // the left button's (by the quantity) and the stand-in of a picture that failed.
    struct TileIcons {
        QImage plus;
        QImage left;
        QImage fallback;
    };
    static TileIcons iconsOf(const TileLayout& layout, const ProductModel& product, const QModelIndex& index,
                             ProductImageCache::Status status);
    // What the tile of that row shows in a cell of that size, its picture as the image cache holds it now.
    TileContent contentOf(const ProductModel& product, const QModelIndex& index, QSize size, double devicePixelRatio,
                          const ProductImageCache::Entry& picture) const;
    void paintTile(QPainter& painter, const TileLayout& layout, const ProductModel& product, const QModelIndex& index,
                   const ProductImageCache::Entry& picture, const TileIcons& icons) const;
    // What every tile of a size, picture status and stock shows alike, drawn first: the card, the picture's
    // stand-in, the name's plate and the plus button.
    void paintBackdrop(QPainter& painter, const TileLayout& layout, ProductImageCache::Status status, bool outOfStock,
                       const TileIcons& icons) const;
    // The kept picture of the backdrop. Cells of a row or column differ by a pixel where the list's width does not
    // divide evenly, so a few sizes are kept, dropped together when more come.
    QImage backdrop(const TileLayout& layout, QSize size, double devicePixelRatio, ProductImageCache::Status status,
                    bool outOfStock, const TileIcons& icons) const;
    // The sold-out badge, drawn once per pixel ratio and text scale.
    const QImage& outOfStockBadge(double devicePixelRatio) const;
    // A tag's label, drawn once per pixel ratio, text scale and palette.
    const QImage& tagLabel(const QString& name, double devicePixelRatio) const;
    // The rest of the tile, over its backdrop.
    void paintContent(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                      const QModelIndex& index, const ProductImageCache::Entry& picture, const TileIcons& icons) const;
    void paintPicture(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                      const QModelIndex& index, const ProductImageCache::Entry& picture) const;
    void paintText(QPainter& painter, const TileLayout& layout, const ProductModel& product,
                   const QModelIndex& index) const;
    void paintControl(QPainter& painter, const TileLayout& layout, qint64 quantity, const QImage& leftIcon) const;
    const FittedText& fittedName(const QString& text, const QSizeF& box) const;

    TileVariant m_variant;
    ProductImageCache* m_images;
    QList<TagProductModel> m_tags;
    mutable QSizeF m_fittedBox;
    mutable quint64 m_fittedGeneration = 0;
    mutable QHash<QString, FittedText> m_fittedNames;
    mutable ProductTilePictures m_pictures;
    struct BackdropKey {
        QSize size;
        double devicePixelRatio;
        int status;
        bool outOfStock;
        bool operator==(const BackdropKey&) const = default;
    };
    friend size_t qHash(const BackdropKey& key, size_t seed) {
        return qHashMulti(seed, key.size.width(), key.size.height(), key.devicePixelRatio, key.status, key.outOfStock);
    }
    static constexpr qsizetype kMaxBackdrops = 12;
    mutable QHash<BackdropKey, QImage> m_backdrops;
    mutable QImage m_badge;
    mutable QHash<QString, QImage> m_tagLabels;
    mutable quint64 m_tagLabelsGeneration = 0;
    mutable double m_tagLabelsRatio = 0;
    mutable quint64 m_badgeGeneration = 0;
};
FittedText fitText(const QString& text, const QFont& base, const QSizeF& box, int maxLines, double minSize,
                   double maxSize);
