#pragma once

#include "base/state/subscription.h"
#include "models/category_model.h"
#include "ui/pages/menu/product_tile_delegate.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MenuIdNotifier;
class ProviderContainer;
class QScrollArea;
class QVBoxLayout;
class ScrollController;

// One line of the category column: a category, a sub-category, or a category with sub-categories that
// opens and closes. Selected lines stand on the menu line colour in white.
class CategoryEntryWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { plain, child, parent };
    CategoryEntryWidget(Kind kind, qint64 id, QString title, std::function<void()> onTap, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    qint64 id() const { return m_id; }
    QString title() const { return m_title; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const FittedText& fittedTitle(const QSizeF& box, int weight) const;

    Kind m_kind;
    qint64 m_id;
    QString m_title;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_expanded = false;
    mutable std::optional<FittedText> m_fitted;
    mutable QSizeF m_fittedBox;
    mutable int m_fittedWeight = 0;
    mutable quint64 m_fittedGeneration = 0;
};

// The left column of the split view: the restaurant's logo (tap: restaurant information; long press: the
// "More" sheet after the waiter code), the category tree that marks the section in view, and "Payment now".
class MenuIdCategoriesWidget : public QWidget {
    Q_OBJECT
public:
    // `jump` scrolls the product list to a section id.
    MenuIdCategoriesWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                           std::function<void(QString sectionId)> jump, QWidget* parent = nullptr);
    ~MenuIdCategoriesWidget() override;

    ScrollController* scrollController() const { return m_controller; }
    QScrollArea* tree() const { return m_tree; }
    CategoryEntryWidget* entry(qint64 id) const { return m_entries.value(id); }

private:
    void rebuild();
    void mark();
    void openMoreSheet();
    void pay();

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    std::function<void(QString)> m_jump;
    QScrollArea* m_tree;
    QVBoxLayout* m_column = nullptr;
    ScrollController* m_controller;
    QHash<qint64, CategoryEntryWidget*> m_entries;
    // Sub-category entries by the id of their category.
    QHash<qint64, QList<CategoryEntryWidget*>> m_children;
    QList<CategoryModel> m_categories;
    Subscription m_categoriesFollow;
    Subscription m_viewFollow;
};
