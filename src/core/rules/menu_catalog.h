#pragma once

#include "models/category_model.h"
#include "models/combo_item_model.h"
#include "models/product_checkout_model.h"
#include "models/product_model.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// One section of the product list: a childless category or a sub-category, its products by position in
// the catalog's product list, in menu order.
struct MenuSection {
    qint64 id = -1;
    QString title;
    QList<int> products;
};

// What every filter step needs of one load of the menu, worked out once: the sections and the search keys of
// each product; its combo components when first asked for. Copies share their data.
class MenuCatalog {
public:
    MenuCatalog() = default;
    // From the categories and products that the menu shows, their names in the current language. An id
    // that would make a second section (the same sub-category twice, a sub-category with a category's id)
    // adds none: the first holds the same products already.
    MenuCatalog(const QList<CategoryModel>& categories, const QList<ProductModel>& products);
    // The same with the names in the language of that map key ("vi", "en", "zh", "jp"); reads nothing of
    // the message catalogue, so it may run on a worker thread.
    MenuCatalog(const QList<CategoryModel>& categories, const QList<ProductModel>& products,
                const QString& languageKey);

    const QList<ProductModel>& products() const { return m_products; }
    const QList<MenuSection>& sections() const { return m_sections; }
    // The position of the first product with that id.
    std::optional<int> indexOf(qint64 id) const;
    // The components of a combo product; none for any other. Read from the description when first asked for, by
    // whichever copy and thread asks first.
    const std::optional<QList<ComboItemModel>>& combo(int product) const;

    // The search keyword cut into the pieces that must each occur in a product's name or acronym; empty
    // when the keyword matches everything.
    static QStringList searchPieces(const QString& keyword);
    bool matchesSearch(int product, const QStringList& pieces) const;
    bool hasTag(int product, qint64 tagId) const;

private:
    struct Entry {
        QString searchName;
        // Where its acronym stands in m_acronyms.
        qsizetype acronymFrom = 0;
        qsizetype acronymSize = 0;
        // Its place in m_combos when its description may describe a combo; -1 when it cannot.
        int comboSlot = -1;
    };
    struct ComboSlot {
        std::once_flag read;
        std::optional<QList<ComboItemModel>> combo;
    };

    QList<ProductModel> m_products;
    QList<Entry> m_entries;
    // The acronyms of all products, one after another.
    QString m_acronyms;
    QHash<qint64, int> m_firstById;
    QList<MenuSection> m_sections;
    std::shared_ptr<ComboSlot[]> m_combos;
};

// What the product list reads of the selected order's ordered lines, worked out once per reply.
struct OrderedDishes {
    // The ids of the ordered lines and of the components of ordered combos (-1 for a component without id).
    QSet<qint64> ids;
    // The quantity of the first ordered line of each dish.
    QHash<qint64, qint64> called;
    // Dishes that are a component of an ordered combo.
    QSet<qint64> inOrderedCombo;

    static OrderedDishes from(const QList<ProductCheckoutModel>& lines, const MenuCatalog& catalog);
};
