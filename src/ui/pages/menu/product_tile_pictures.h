#pragma once

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// What a product tile shows, as it is drawn: two tiles of equal content paint the same pixels.
struct TileContent {
    QSize size;
    double devicePixelRatio = 1;
    // The text scale and application font the texts were measured with.
    quint64 textGeneration = 0;
    QString name;
    QString price;
    QString unit;
    // The original price; empty without a discount.
    QString origin;
    // The tag labels in the order they are drawn.
    QStringList tags;
    // The "called" line and the combo mark; empty when not shown.
    QString called;
    QString combo;
    qint64 quantity = 0;
    bool outOfStock = false;
    int pictureStatus = 0;
    qint64 picture = 0;

    bool operator==(const TileContent&) const = default;
};
size_t qHash(const TileContent& content, size_t seed = 0);

// Finished tile pictures by what they show, so that a tile drawn before is copied instead of drawn again (a
// search typed and erased, a scroll back, a repaint of the whole list for one changed tile). Bounded by the
// bytes of its pictures, the least recently used going first.
class ProductTilePictures {
public:
    static constexpr qint64 kMaxBytes = 24 * 1024 * 1024;
    explicit ProductTilePictures(qint64 maxBytes = kMaxBytes);

    // The picture of that content, when one is held.
    const QPixmap* find(const TileContent& content) const { return m_pictures.object(content); }
    // Keeps a picture drawn of that content (a premultiplied image of the content's size and pixel ratio) and gives
    // it back.
    QPixmap insert(const TileContent& content, QImage drawn);
    void clear() { m_pictures.clear(); }
    qint64 heldBytes() const { return m_pictures.totalCost(); }

private:
    QCache<TileContent, QPixmap> m_pictures;
};
