#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>

class MenuIdNotifier;
class ProviderContainer;
class QScrollArea;
class CategoryTreeView;
class ScrollController;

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
    CategoryTreeView* lines() const { return m_lines; }

private:
    void openMoreSheet();
    void pay();

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    QScrollArea* m_tree;
    CategoryTreeView* m_lines;
    ScrollController* m_controller;
    Subscription m_categoriesFollow;
    Subscription m_viewFollow;
};
