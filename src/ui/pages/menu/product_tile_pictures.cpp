/*
 * Hashes what a tile shows and files the finished picture under it, charged by its bytes.
 */
#include "ui/pages/menu/product_tile_pictures.h"

size_t qHash(const TileContent& content, size_t seed) {
    return qHashMulti(seed, content.size.width(), content.size.height(), content.devicePixelRatio,
                      content.textGeneration, content.name, content.price, content.unit, content.origin, content.tags,
                      content.called, content.combo, content.quantity, content.outOfStock, content.pictureStatus,
                      content.picture);
}

ProductTilePictures::ProductTilePictures(qint64 maxBytes) : m_pictures(maxBytes) {}

QPixmap ProductTilePictures::insert(const TileContent& content, QImage drawn) {
    const QPixmap picture = QPixmap::fromImage(std::move(drawn), Qt::NoOpaqueDetection);
    const qint64 bytes = qint64(picture.width()) * picture.height() * picture.depth() / 8;
    // The cache owns this copy and deletes it at once if its cost alone exceeds the bound; the
    // caller's picture stays valid either way.
    m_pictures.insert(content, new QPixmap(picture), bytes);
    return picture;
}
