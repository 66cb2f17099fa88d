#include "ui/pages/menu/product_tile_pictures.h"

#include <QPainter>

size_t qHash(const TileContent& content, size_t seed) {
    return qHashMulti(seed, content.size.width(), content.size.height(), content.devicePixelRatio,
                      content.textGeneration, content.name, content.price, content.unit, content.origin, content.tags,
                      content.called, content.combo, content.quantity, content.outOfStock, content.pictureStatus,
                      content.picture);
}

ProductTilePictures::ProductTilePictures(qint64 maxBytes) : m_pictures(maxBytes) {}

QPixmap ProductTilePictures::picture(const TileContent& content, const std::function<QPixmap()>& start,
                                     const std::function<void(QPainter&)>& draw) {
    if (const QPixmap* held = m_pictures.object(content))
        return *held;
    QPixmap drawn = start().copy();
    drawn.setDevicePixelRatio(content.devicePixelRatio);
    {
        QPainter painter(&drawn);
        draw(painter);
    }
    const qint64 bytes = qint64(drawn.width()) * drawn.height() * drawn.depth() / 8;
    m_pictures.insert(content, new QPixmap(drawn), bytes);
    return drawn;
}
