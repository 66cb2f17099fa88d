/*
 * Presents the menu as a two-level tree, sections with their shown dishes and a tail row at the
 * end, together with the pixel extents a view needs to paint it. Menu and filter changes run
 * through filtered() and showRows(), which resets the model when the rows differ; changes of the
 * selection or the ordered lines that leave the rows alone go through announce(), which signals
 * the dishes concerned. m_rows holds positions in the catalog's product list, and m_ends is worked
 * out from m_rows and the geometry, so it is recomputed when either changes.
 */
#include "ui/pages/menu/menu_sections_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The menu state replaces its lists only on a load or a change of the lock; copies of one list share
// their data, so the same data means the same menu. The model keeps its copy, so the data cannot be
// freed and reused for another list meanwhile.
template <typename T>
bool sameList(const QList<T>& a, const QList<T>& b) {
    return a.size() == b.size() && a.constData() == b.constData();
}

// The same dishes in the same sections under the same titles: only the dishes themselves may differ.
bool sameLayout(const MenuCatalog& a, const MenuCatalog& b) {
    const auto& aSections = a.sections();
    const auto& bSections = b.sections();
    const auto& aProducts = a.products();
    const auto& bProducts = b.products();
    if (aSections.size() != bSections.size() || aProducts.size() != bProducts.size())
        return false;
    for (qsizetype i = 0; i < aSections.size(); ++i) {
        if (aSections[i].id != bSections[i].id || aSections[i].title != bSections[i].title ||
            aSections[i].products != bSections[i].products)
            return false;
    }
    // Compared position by position, because m_rows refers to dishes by position: the same dishes
    // in another order are another layout.
    for (qsizetype i = 0; i < aProducts.size(); ++i) {
        if (aProducts[i].id != bProducts[i].id)
            return false;
    }
    return true;
}

} // namespace

MenuSectionsModel::MenuSectionsModel(QObject* parent) : QAbstractItemModel(parent) {
    // Puts the tail's entry into m_ends from the start; totalHeight() reads the last entry and
    // needs one to exist.
    computeExtents();
}

void MenuSectionsModel::applyState(const MenuIdState& state) {
    // A loaded menu brings the catalog of its lists; for lists without one it is worked out here.
    const bool changed = state.catalog
                             ? state.catalog != m_catalogSource
                             : !sameList(state.categories, m_categories) || !sameList(state.products, m_products);
    if (changed) {
        m_catalogSource = state.catalog;
        setMenu(state.categories, state.products,
                state.catalog ? *state.catalog : MenuCatalog(state.categories, state.products));
    }
    // Comes after the menu, so a new filter is applied to the new catalog.
    setFilter({state.keywordSearch, state.tagSelect ? std::optional(state.tagSelect->id) : std::nullopt,
               state.onlyDishOrderCurrent});
}

void MenuSectionsModel::setMenu(const QList<CategoryModel>& categories, const QList<ProductModel>& products,
                                MenuCatalog catalog) {
    // Must run before the new catalog is moved into m_catalog, as must the comparison of the
    // dishes below.
    const bool sameDishes = sameLayout(m_catalog, catalog);
    QSet<qint64> changed;
    if (sameDishes) {
        for (qsizetype i = 0; i < catalog.products().size(); ++i)
            if (catalog.products()[i] != m_catalog.products()[i])
                changed.insert(catalog.products()[i].id);
    }
    m_categories = categories;
    m_products = products;
    m_catalog = std::move(catalog);
    // Search hits are bits by product position, so those of the former catalog must not be reused.
    m_search = MenuSearch();
    const OrderedDishes before = m_ordered.value_or(OrderedDishes());
    if (m_orderedLines)
        m_ordered = OrderedDishes::from(*m_orderedLines, m_catalog);
    // A changed combo marks other dishes as its components.
    const OrderedDishes after = m_ordered.value_or(OrderedDishes());
    // The dishes that are in one set but not in both: {1, 2} before and {2, 3} after give 1 and 3.
    changed += (before.inOrderedCombo - after.inOrderedCombo) + (after.inOrderedCombo - before.inOrderedCombo);
    // A menu of the same layout redraws only its changed dishes, unless the filters now show other ones.
    if (!showRows(filtered(), !sameDishes))
        announce(changed, {});
}

// The signal goes out when the shown rows really changed, so a further letter that finds the same
// dishes leaves the list where it is scrolled.
void MenuSectionsModel::setFilter(const MenuFilter& filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (showRows(filtered(), false))
        Q_EMIT filterChanged();
}

void MenuSectionsModel::setOrderedLines(std::optional<QList<ProductCheckoutModel>> lines) {
    const OrderedDishes before = m_ordered.value_or(OrderedDishes());
    m_orderedLines = std::move(lines);
    m_ordered.reset();
    if (m_orderedLines)
        m_ordered = OrderedDishes::from(*m_orderedLines, m_catalog);
    // A reset already makes views read all values again, so no single dishes need announcing.
    if (m_filter.onlyDishOrderCurrent && showRows(filtered(), false))
        return;

    const OrderedDishes after = m_ordered.value_or(OrderedDishes());
    QSet<qint64> changed =
        (before.inOrderedCombo - after.inOrderedCombo) + (after.inOrderedCombo - before.inOrderedCombo);
    const auto compare = [&](const QHash<qint64, qint64>& some, const QHash<qint64, qint64>& other) {
        for (auto it = some.cbegin(); it != some.cend(); ++it) {
            const auto match = other.constFind(it.key());
            if (match == other.cend() || *match != it.value())
                changed.insert(it.key());
        }
    };
    // Run both ways to catch dishes found on one side alone: from {7: 2} to {7: 3, 9: 1} the first
    // pass finds 7 and the second adds 9.
    compare(before.called, after.called);
    compare(after.called, before.called);
    announce(changed, {CalledQuantityRole, InOrderedComboRole});
}

void MenuSectionsModel::setSelection(const std::optional<ProductSelectingModel>& selection) {
    QHash<qint64, qint64> quantities;
    if (selection) {
        // When a dish has several lines, the first one gives the quantity.
        for (const ProductModel& line : selection->products)
            if (!quantities.contains(line.id))
                quantities.insert(line.id, line.numberSelecting);
    }
    QSet<qint64> changed;
    // A missing dish counts as 0, so going from 2 to absent is a change, while going from absent
    // to 0 is not. The second loop finds the dishes that are new.
    for (auto it = m_selected.cbegin(); it != m_selected.cend(); ++it)
        if (quantities.value(it.key(), 0) != it.value())
            changed.insert(it.key());
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        if (m_selected.value(it.key(), 0) != it.value())
            changed.insert(it.key());
    // Stored before the signal, since views read the quantity through data() while handling it.
    m_selected = std::move(quantities);
    announce(changed, {SelectedQuantityRole});
}

void MenuSectionsModel::setGeometry(const MenuGeometry& geometry) {
    if (geometry == m_geometry)
        return;
    m_geometry = geometry;
    computeExtents();
    const int sections = rowCount();
    // The tail row exists even in an empty menu, so both indexes are valid. They have no parent,
    // which tells the product list to repaint as a whole.
    Q_EMIT dataChanged(index(0, 0), index(sections - 1, 0), {SectionHeightRole, SectionOffsetRole});
}

// Returns one list for each catalog section, empty ones included, so a row number here stays the
// section's position in the catalog.
QList<QList<int>> MenuSectionsModel::filtered() {
    const QStringList pieces =
        m_filter.keywordSearch.isEmpty() ? QStringList() : MenuCatalog::searchPieces(m_filter.keywordSearch);
    // A search text that yields no pieces does not filter at all.
    const QBitArray* found = pieces.isEmpty() ? nullptr : &m_search.hits(m_catalog, pieces);
    // While the ordered lines are unknown, the filter for ordered dishes has no effect and leaves
    // the dishes in view.
    const QSet<qint64>* orderedIds = m_filter.onlyDishOrderCurrent && m_ordered ? &m_ordered->ids : nullptr;
    const auto& products = m_catalog.products();
    QList<QList<int>> rows;
    rows.reserve(m_catalog.sections().size());
    // Without a filter each section shows all of its products: its list is shared, not copied.
    const bool everything = !found && !m_filter.tagId && !orderedIds;
    for (const MenuSection& section : m_catalog.sections()) {
        if (everything) {
            rows.append(section.products);
            continue;
        }
        QList<int> shown;
        for (const int product : section.products) {
            if (found && !found->testBit(product))
                continue;
            if (m_filter.tagId && !m_catalog.hasTag(product, *m_filter.tagId))
                continue;
            if (orderedIds && !orderedIds->contains(products[product].id))
                continue;
            shown.append(product);
        }
        rows.append(std::move(shown));
    }
    return rows;
}

// Returns whether the model was reset. Force is for a new layout, where equal positions may stand
// for other dishes.
bool MenuSectionsModel::showRows(QList<QList<int>> rows, bool force) {
    if (!force && rows == m_rows)
        return false;
    beginResetModel();
    m_rows = std::move(rows);
    // The lookup holds places in the former rows; announce() builds it again when it is next
    // needed.
    m_rowsById.clear();
    m_rowsByIdMade = false;
    computeExtents();
    endResetModel();
    return true;
}

void MenuSectionsModel::computeExtents() {
    const double cellWidth = std::max(0.0, (m_geometry.width - 2 * kGridSidePadding) / 2);
    const double cellHeight = m_geometry.cellRatio > 0 ? cellWidth / m_geometry.cellRatio : 0;
    m_ends.clear();
    m_ends.reserve(size_t(m_rows.size()) + 1);
    double end = 0;
    // Each entry is where a section ends. Heights of 300, 0 and 200 with a tail of 50 give 300,
    // 300, 500, 550: an empty section ends where it starts.
    for (const QList<int>& shown : std::as_const(m_rows)) {
        if (!shown.isEmpty()) {
            // An odd last dish takes a grid row of its own: five dishes make ceil(2.5) = 3 rows.
            const double gridRows = std::ceil(double(shown.size()) / 2);
            end += kSectionGap + m_geometry.titleHeight + kGridTopPadding + gridRows * cellHeight;
        }
        m_ends.push_back(end);
    }
    m_ends.push_back(end + m_geometry.tailHeight);
}

void MenuSectionsModel::announce(const QSet<qint64>& ids, const QList<int>& roles) {
    if (ids.isEmpty())
        return;
    // Built on the first change after a reset, so resets that no change follows do not pay for it.
    if (!m_rowsByIdMade) {
        m_rowsById.reserve(std::accumulate(m_rows.cbegin(), m_rows.cend(), qsizetype(0),
                                           [](qsizetype sum, const QList<int>& shown) { return sum + shown.size(); }));
        const auto& products = m_catalog.products();
        for (int section = 0; section < m_rows.size(); ++section)
            for (int row = 0; row < m_rows[section].size(); ++row)
                m_rowsById.insert(products[m_rows[section][row]].id, {section, row});
        m_rowsByIdMade = true;
    }
    for (const qint64 id : ids) {
        // A dish may stand in several places, and each of them gets its own signal.
        const auto [first, last] = m_rowsById.equal_range(id);
        for (auto it = first; it != last; ++it) {
            const QModelIndex changed = index(it->second, 0, index(it->first, 0));
            Q_EMIT dataChanged(changed, changed, roles);
        }
    }
}

// Null for a section, the tail or an invalid index. The pointer leads into the catalog, so it must
// not be kept across a change of the menu.
const ProductModel* MenuSectionsModel::product(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    return &m_catalog.products()[m_rows[int(index.internalId()) - 1][index.row()]];
}

double MenuSectionsModel::sectionHeight(int row) const {
    if (row < 0 || size_t(row) >= m_ends.size())
        return 0;
    return m_ends[size_t(row)] - sectionOffset(row);
}

double MenuSectionsModel::sectionOffset(int row) const {
    // A section starts where the one before it ends. The row just past the tail is accepted too
    // and gives the total height.
    if (row <= 0 || size_t(row) > m_ends.size())
        return 0;
    return m_ends[size_t(row) - 1];
}

double MenuSectionsModel::totalHeight() const {
    return m_ends.back();
}

std::optional<QString> MenuSectionsModel::idPosition(double offset) const {
    // Finds the first end strictly greater than the offset: with ends 300, 300, 500, 550 an offset
    // of 300 gives row 2, passing over the empty row 1. At 550 or beyond there is no section.
    const auto found = std::upper_bound(m_ends.cbegin(), m_ends.cend(), offset);
    if (found == m_ends.cend())
        return std::nullopt;
    return data(index(int(found - m_ends.cbegin()), 0), SectionIdRole).toString();
}

std::optional<double> MenuSectionsModel::scrollTarget(const QString& id, double maxExtent) const {
    const auto& sections = m_catalog.sections();
    int row = -1;
    if (id == kTailId) {
        row = int(sections.size());
    } else {
        bool numeric = false;
        const qint64 sectionId = id.toLongLong(&numeric);
        const auto found = std::find_if(sections.cbegin(), sections.cend(),
                                        [&](const MenuSection& section) { return section.id == sectionId; });
        // A failed conversion yields 0, which could match a section's id, so the flag is checked
        // as well.
        if (!numeric || found == sections.cend())
            return std::nullopt;
        row = int(found - sections.cbegin());
    }
    // A section near the end may start lower than the list can scroll: an offset of 900 with a
    // maximum of 700 gives 700.
    return std::min(sectionOffset(row), maxExtent);
}

QModelIndex MenuSectionsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || row >= rowCount(parent))
        return {};
    // The internal id carries the parent: 0 marks a section, and a dish has its section's row plus
    // 1. Without the 1, dishes of section 0 would pass for sections.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex MenuSectionsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int MenuSectionsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_rows.size()) + 1;
    if (parent.internalId() != 0 || isTail(parent.row()))
        return 0;
    return int(m_rows[parent.row()].size());
}

int MenuSectionsModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant MenuSectionsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (index.internalId() == 0) {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            // A section without shown dishes keeps its row but gives no title.
            return isTail(row) || m_rows[row].isEmpty() ? QString() : m_catalog.sections()[row].title;
        case SectionIdRole:
            return isTail(row) ? kTailId : QString::number(m_catalog.sections()[row].id);
        case SectionHeightRole:
            return sectionHeight(row);
        case SectionOffsetRole:
            return sectionOffset(row);
        default:
            return {};
        }
    }
    const int dish = m_rows[int(index.internalId()) - 1][index.row()];
    const ProductModel& product = m_catalog.products()[dish];
    switch (role) {
    case Qt::DisplayRole:
        return product.getNameView();
    case ProductIdRole:
        return product.id;
    case SelectedQuantityRole:
        return m_selected.value(product.id, 0);
    case CalledQuantityRole:
        // A dish that was not ordered gives an empty value, which a view can tell from a quantity
        // of 0.
        if (m_ordered && m_ordered->called.contains(product.id))
            return m_ordered->called.value(product.id);
        return {};
    case InOrderedComboRole:
        // A combo is not marked as a component, even if its id is in the set.
        return !m_catalog.combo(dish) && m_ordered && m_ordered->inOrderedCombo.contains(product.id);
    case IsComboRole:
        return m_catalog.combo(dish).has_value();
    default:
        return {};
    }
}
