#pragma once

#include <QByteArray>
#include <QHash>

namespace demo {

// Small PNG pictures of dishes, drawn on first request: a bowl on a plate in the colour of the category.
class DishPictures {
public:
    QByteArray png(qint64 productId, qint64 categoryId);

private:
    QHash<qint64, QByteArray> cache_;
};

} // namespace demo
