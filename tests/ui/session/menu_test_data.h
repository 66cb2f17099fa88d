/*
 * Builds menu models from short strings and turns lists of them back into strings, so a test can
 * state a menu and compare the result as text. Only ids and their order survive the way back:
 * titles, names, a dish's category and its internal mark are not written out. The reply helpers
 * wrap such lists in responses with status 200.
 */
#pragma once

#include "models/responses/category_response.h"
#include "models/responses/product_response.h"

#include <QStringList>

// Menus written compactly for the menu tests.
namespace zanthor::test::menu {

// "1:2,3;4": category 1 with sub-categories 2 and 3, then the childless category 4.
inline QList<CategoryModel> categories(const QString& text) {
    QList<CategoryModel> list;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        CategoryModel category;
        // Text that is not a number becomes id 0 without an error.
        category.id = parts[0].toLongLong();
        category.title = QStringLiteral("Danh mục %1").arg(category.id);
        // An entry without a colon has one part, so value(1) gives an empty string and the loop
        // adds no children; parts[1] would be out of range.
        for (const QString& child : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            SubCategoryModel sub;
            sub.id = child.toLongLong();
            sub.title = QStringLiteral("Nhóm %1").arg(sub.id);
            category.children.append(sub);
        }
        list.append(category);
    }
    return list;
}

// The same form back from a list: "1:2,3;4".
inline QString categoriesText(const QList<CategoryModel>& list) {
    QStringList entries;
    for (const CategoryModel& category : list) {
        QStringList children;
        for (const SubCategoryModel& child : category.children)
            children.append(QString::number(child.id));
        // A childless category is written without the colon, so "1:" comes back as "1".
        entries.append(children.isEmpty()
                           ? QString::number(category.id)
                           : QString::number(category.id) + QLatin1Char(':') + children.join(QLatin1Char(',')));
    }
    return entries.join(QLatin1Char(';'));
}

inline ProductModel dish(qint64 id, qint64 categoryId, const QString& name = {}, bool internal = false) {
    ProductModel product;
    product.id = id;
    product.categoryId = categoryId;
    product.name = name.isEmpty() ? QStringLiteral("Món %1").arg(id) : name;
    product.internalUse = internal;
    return product;
}

// "10@2;11@2!": dish 10 in category 2, dish 11 in category 2 for internal use.
inline QList<ProductModel> dishes(const QString& text) {
    QList<ProductModel> list;
    // Taken by value because chop below changes the entry.
    for (QString entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const bool internal = entry.endsWith(QLatin1Char('!'));
        // The mark must go before the split: "2!" would convert to category 0.
        if (internal)
            entry.chop(1);
        const QStringList parts = entry.split(QLatin1Char('@'));
        // Each entry needs its "@", since parts[1] is read unchecked.
        list.append(dish(parts[0].toLongLong(), parts[1].toLongLong(), {}, internal));
    }
    return list;
}

// Keeps the list's order, so "10@2;11@2!" gives "10,11" and a reordered list compares unequal.
inline QString idsText(const QList<ProductModel>& list) {
    QStringList ids;
    for (const ProductModel& product : list)
        ids.append(QString::number(product.id));
    return ids.join(QLatin1Char(','));
}

// With tags left out the reply carries nullopt, not an empty list.
inline CategoryResponse categoryReply(QList<CategoryModel> list, std::optional<QList<TagProductModel>> tags = {}) {
    CategoryResponse reply;
    reply.data.status = 200;
    reply.data.data = std::move(list);
    reply.data.tags = std::move(tags);
    return reply;
}

inline ProductResponse productReply(QList<ProductModel> list) {
    ProductResponse reply;
    reply.data.status = 200;
    reply.data.data = std::move(list);
    return reply;
}

inline TagProductModel tag(qint64 id, const QString& name) {
    TagProductModel model;
    model.id = id;
    model.name = name;
    return model;
}

} // namespace zanthor::test::menu
