/*
 * Prepares one load of the menu for filtering and works out what an order already holds. The
 * constructor builds the sections, then a search name and an acronym per product, then the id
 * index; products are referred to by position in m_products throughout. Combo descriptions are
 * read later, on the first call of combo, into slots that copies of the catalog share.
 * OrderedDishes::from uses indexOf and combo to add the components of ordered combos to the
 * ordered ids.
 */
#include "core/rules/menu_catalog.h"

#include "base/text/language.h"
#include "base/text/text_util.h"
#include "core/rules/product_helper.h"

#include <algorithm>
#include <vector>

namespace {

// Appends the first letter of each word.
void appendAcronym(const QString& searchName, QString& acronyms) {
    const qsizetype from = acronyms.size();
    // Room for a letter per unit of the name; what is left over is cut off below.
    acronyms.resize(from + searchName.size());
    // Taken after the resize, which may move the buffer. For "pho bo tai" the loop writes "pbt",
    // and the truncate below cuts the other seven places.
    QChar* const start = acronyms.data() + from;
    QChar* out = start;
    bool wordStart = true;
    for (const QChar c : searchName) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            *out++ = c;
            wordStart = false;
        }
    }
    acronyms.truncate(from + (out - start));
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
    // The sections first, so that each product finds its own in a table of sections, not of products.
    QHash<qint64, int> sectionOf;
    const auto addSection = [&](qint64 id, const QString& title) {
        // The first section with an id also keeps its title; later ones are dropped.
        if (sectionOf.contains(id))
            return;
        sectionOf.insert(id, int(m_sections.size()));
        m_sections.append(MenuSection{id, titleOrMenu(title), {}});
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

    const qsizetype count = products.size();
    m_entries.reserve(count);
    m_acronyms.reserve(count * 4);
    // Per product its section, -1 for none; then each section's list is made at its final size.
    std::vector<int> sectionOfProduct(size_t(count), -1);
    std::vector<qsizetype> sectionSizes(size_t(m_sections.size()), 0);
    int combos = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const ProductModel& product = products[i];
        Entry entry;
        entry.searchName = TextUtil::normalizeText(
            nameOr(AppLanguageUtils::getNameComplex(product.language, languageKey), product.name));
        // A position is stored, not a view, because m_acronyms still grows and may move.
        entry.acronymFrom = m_acronyms.size();
        appendAcronym(entry.searchName, m_acronyms);
        entry.acronymSize = m_acronyms.size() - entry.acronymFrom;
        // Slots are numbered without gaps for these products only, so the final count is the size
        // of m_combos.
        if (ProductHelper::mayDescribeCombo(product))
            entry.comboSlot = combos++;
        m_entries.push_back(std::move(entry));
        const auto section = sectionOf.constFind(product.categoryId);
        if (section != sectionOf.cend()) {
            sectionOfProduct[size_t(i)] = *section;
            ++sectionSizes[size_t(*section)];
        }
    }
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        if (sectionSizes[size_t(s)] > 0)
            m_sections[s].products.reserve(sectionSizes[size_t(s)]);
    }
    // Running in product order keeps each section in menu order. Products without a section are
    // skipped here but stay in m_products and the id index.
    for (qsizetype i = 0; i < count; ++i) {
        if (const int section = sectionOfProduct[size_t(i)]; section >= 0)
            m_sections[section].products.append(int(i));
    }
    // A once_flag can be neither copied nor moved, so the slots live in a shared array, which also
    // lets copies of the catalog reuse a description already read.
    m_combos = std::shared_ptr<ComboSlot[]>(new ComboSlot[size_t(combos)]);
    // From the last product to the first, so the first of an id is the one kept.
    m_firstById.reserve(count);
    // insert replaces an earlier value: for one id at positions 2 and 5, 5 goes in first and 2
    // then takes its place.
    for (qsizetype i = count - 1; i >= 0; --i)
        m_firstById.insert(products[i].id, int(i));
}

const std::optional<QList<ComboItemModel>>& MenuCatalog::combo(int product) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::optional<QList<ComboItemModel>> none;
    const int slot = m_entries[product].comboSlot;
    if (slot < 0)
        return none;
    ComboSlot& entry = m_combos[slot];
    // Threads asking at the same time wait for the first to finish reading. An empty result is
    // kept too, so the description is not read again.
    std::call_once(entry.read, [&] { entry.combo = ProductHelper().getComboDescription(m_products[product]); });
    return entry.combo;
}

std::optional<int> MenuCatalog::indexOf(qint64 id) const {
    const auto found = m_firstById.constFind(id);
    if (found == m_firstById.cend())
        return std::nullopt;
    return *found;
}

QStringList MenuCatalog::searchPieces(const QString& keyword) {
    const QString key = TextUtil::normalizeText(keyword);
    // Splitting an empty string would give one empty piece; the empty list makes matchesSearch
    // accept every product instead.
    if (key.isEmpty())
        return {};
    return key.split(QLatin1Char(' '));
}

bool MenuCatalog::hasTag(int product, qint64 tagId) const {
    const std::optional<QList<qint64>>& tags = m_products[product].tags;
    return tags && tags->contains(tagId);
}

bool MenuCatalog::matchesSearch(int product, const QStringList& pieces) const {
    const Entry& entry = m_entries[product];
    // The slice keeps the match inside this product's acronym. With "pb" and "cs" stored as
    // "pbcs", the piece "bc" would otherwise be found across the two.
    return std::all_of(pieces.cbegin(), pieces.cend(), [&](const QString& piece) {
        return entry.searchName.contains(piece) ||
               QStringView(m_acronyms).sliced(entry.acronymFrom, entry.acronymSize).contains(piece);
    });
}

OrderedDishes OrderedDishes::from(const QList<ProductCheckoutModel>& lines, const MenuCatalog& catalog) {
    OrderedDishes ordered;
    for (const ProductCheckoutModel& line : lines) {
        ordered.ids.insert(line.id);
        // Tested first because insert would overwrite the quantity of an earlier line of the same
        // dish.
        if (!ordered.called.contains(line.id))
            ordered.called.insert(line.id, line.quantity);
    }
    for (const ProductCheckoutModel& line : lines) {
        // A dish not in the catalog adds no components; its own id is already in ids from the
        // first loop.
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
