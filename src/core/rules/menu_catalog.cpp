#include "core/rules/menu_catalog.h"

#include "base/text/language.h"
#include "base/text/text_util.h"
#include "core/rules/product_helper.h"

#include <algorithm>

namespace {

// The first letter of each word.
QString acronymOf(const QString& searchName) {
    QString acronym;
    bool wordStart = true;
    for (const QChar c : searchName) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            acronym += c;
            wordStart = false;
        }
    }
    return acronym;
}

// A name in the chosen language, else the record's own (as getNameView gives it).
QString nameOr(const QString& view, const QString& own) {
    return view.isEmpty() ? own : view;
}

QString titleOrMenu(const QString& title) {
    return title.isEmpty() ? QStringLiteral("Menu") : title;
}

} // namespace

MenuCatalog::MenuCatalog(const QList<CategoryModel>& categories, const QList<ProductModel>& products)
    : MenuCatalog(categories, products, AppLanguageUtils::languageKey()) {}

MenuCatalog::MenuCatalog(const QList<CategoryModel>& categories, const QList<ProductModel>& products,
                         const QString& languageKey)
    : m_products(products) {
    const ProductHelper helper;
    m_entries.reserve(products.size());
    QHash<qint64, QList<int>> byCategory;
    for (int i = 0; i < products.size(); ++i) {
        const ProductModel& product = products[i];
        Entry entry;
        entry.searchName = TextUtil::normalizeText(
            nameOr(AppLanguageUtils::getNameComplex(product.language, languageKey), product.name));
        entry.acronym = acronymOf(entry.searchName);
        if (product.tags)
            entry.tags = QSet<qint64>(product.tags->cbegin(), product.tags->cend());
        entry.combo = helper.getComboDescription(product);
        m_entries.push_back(std::move(entry));
        if (!m_firstById.contains(product.id))
            m_firstById.insert(product.id, i);
        byCategory[product.categoryId].append(i);
    }

    QSet<qint64> seen;
    const auto addSection = [&](qint64 id, const QString& title) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        m_sections.append(MenuSection{id, titleOrMenu(title), byCategory.value(id)});
    };
    for (const CategoryModel& category : categories) {
        if (category.children.isEmpty()) {
            addSection(category.id,
                       nameOr(AppLanguageUtils::getNameNormal(category.language, languageKey), category.title));
            continue;
        }
        for (const SubCategoryModel& child : category.children)
            addSection(child.id, nameOr(AppLanguageUtils::getNameNormal(child.language, languageKey), child.title));
    }
}

std::optional<int> MenuCatalog::indexOf(qint64 id) const {
    const auto found = m_firstById.constFind(id);
    if (found == m_firstById.cend())
        return std::nullopt;
    return *found;
}

QStringList MenuCatalog::searchPieces(const QString& keyword) {
    const QString key = TextUtil::normalizeText(keyword);
    if (key.isEmpty())
        return {};
    return key.split(QLatin1Char(' '));
}

bool MenuCatalog::matchesSearch(int product, const QStringList& pieces) const {
    const Entry& entry = m_entries[product];
    return std::all_of(pieces.cbegin(), pieces.cend(), [&](const QString& piece) {
        return entry.searchName.contains(piece) || entry.acronym.contains(piece);
    });
}

OrderedDishes OrderedDishes::from(const QList<ProductCheckoutModel>& lines, const MenuCatalog& catalog) {
    OrderedDishes ordered;
    for (const ProductCheckoutModel& line : lines) {
        ordered.ids.insert(line.id);
        if (!ordered.called.contains(line.id))
            ordered.called.insert(line.id, line.quantity);
    }
    for (const ProductCheckoutModel& line : lines) {
        const auto dish = catalog.indexOf(line.id);
        if (!dish)
            continue;
        const auto& components = catalog.combo(*dish);
        if (!components)
            continue;
        for (const ComboItemModel& component : *components) {
            const qint64 id = component.id.value_or(-1);
            ordered.ids.insert(id);
            ordered.inOrderedCombo.insert(id);
        }
    }
    return ordered;
}
