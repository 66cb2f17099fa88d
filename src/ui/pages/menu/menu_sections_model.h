#pragma once

#include "core/rules/menu_catalog.h"
#include "core/rules/menu_search.h"
#include "models/product_checkout_model.h"
#include "models/product_selecting_model.h"
#include "ui/session/menu_id_state.h"

#include <QAbstractItemModel>

#include <optional>
#include <vector>

// The three menu filters as the product list applies them: search, then tag, then the current order.
struct MenuFilter {
    QString keywordSearch;
    std::optional<qint64> tagId;
    bool onlyDishOrderCurrent = false;

    bool operator==(const MenuFilter&) const = default;
};

// The measures from which the sections' heights follow: the list's width, a cell's width-to-height ratio
// (two cells a row, padded 8 left and right), the height of a section title and of the tail.
struct MenuGeometry {
    double width = 0;
    double cellRatio = 2.2;
    double titleHeight = 32;
    double tailHeight = 0;

    bool operator==(const MenuGeometry&) const = default;
};

// The product list of the menu: one top-level row per section (childless category or sub-category, then
// the tail "more"), whose children are the section's products that pass the filters. Heights and offsets
// of the sections are worked out from the geometry, so the section at a scroll offset and the offset of a
// section need no laid-out view. A filter change resets the model; a change of the selection or of the
// ordered lines changes only the rows of the dishes concerned.
class MenuSectionsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        SectionIdRole = Qt::UserRole + 1, // sections: the id text
        SectionHeightRole,                // sections: height in the list
        SectionOffsetRole,                // sections: where the section starts
        ProductIdRole,                    // products
        SelectedQuantityRole,             // products: quantity in the selected order's selection, 0 when none
        CalledQuantityRole,               // products: quantity of its first ordered line; none when not ordered
        InOrderedComboRole,               // products: not a combo itself, and a component of an ordered combo
        IsComboRole,                      // products
    };
    static inline const QString kTailId = QStringLiteral("more");
    // Between sections, above the title; the grid's top padding; its left and right padding.
    static constexpr double kSectionGap = 12;
    static constexpr double kGridTopPadding = 8;
    static constexpr double kGridSidePadding = 8;

    explicit MenuSectionsModel(QObject* parent = nullptr);

    // Follows the menu state: the shown lists and the filters.
    void applyState(const MenuIdState& state);
    // The ordered lines of the selected order; none while they load or after their load failed (the
    // current-order filter then keeps every product).
    void setOrderedLines(std::optional<QList<ProductCheckoutModel>> lines);
    // The selection of the selected order; none without one.
    void setSelection(const std::optional<ProductSelectingModel>& selection);
    void setGeometry(const MenuGeometry& geometry);

    // The dish of a product row; none for a section row.
    const ProductModel* product(const QModelIndex& index) const;

    double sectionHeight(int row) const;
    double sectionOffset(int row) const;
    double totalHeight() const;
    // The id of the first section that ends beyond the offset; none past the end.
    std::optional<QString> idPosition(double offset) const;
    // Where the section starts, no further than maxExtent; none for an unknown id.
    std::optional<double> scrollTarget(const QString& id, double maxExtent) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A change of the filters reset the list to other dishes.
    void filterChanged();

private:
    void setMenu(const QList<CategoryModel>& categories, const QList<ProductModel>& products, MenuCatalog catalog);
    void setFilter(const MenuFilter& filter);
    // The products of each section that pass the filters.
    QList<QList<int>> filtered();
    // Replaces the visible rows; resets only when they differ (or when forced). Whether it reset.
    bool showRows(QList<QList<int>> rows, bool force);
    void computeExtents();
    // Tells the views of each row of these dishes that the roles changed.
    void announce(const QSet<qint64>& ids, const QList<int>& roles);
    bool isTail(int row) const { return row == m_catalog.sections().size(); }

    QList<CategoryModel> m_categories;
    QList<ProductModel> m_products;
    MenuCatalog m_catalog;
    MenuSearch m_search;
    // The state's catalog that m_catalog shares; none for lists that came without one.
    std::shared_ptr<const MenuCatalog> m_catalogSource;
    MenuFilter m_filter;
    MenuGeometry m_geometry;
    std::optional<OrderedDishes> m_ordered;
    std::optional<QList<ProductCheckoutModel>> m_orderedLines;
    QHash<qint64, qint64> m_selected;
    // Per section, the positions in the catalog of its shown products.
    QList<QList<int>> m_rows;
    // Where each shown product id stands: section and row. Made when a change of a dish is told, not at every
    // change of the shown rows.
    QMultiHash<qint64, std::pair<int, int>> m_rowsById;
    bool m_rowsByIdMade = false;
    // The end of each section (the tail last) in the list.
    std::vector<double> m_ends;
};
