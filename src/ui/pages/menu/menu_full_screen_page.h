#pragma once

#include "base/state/subscription.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/product_image_cache.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <memory>

class MenuIdNotifier;
class MenuProductListView;
class ProductTileDelegate;
class ProviderContainer;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class ScrollController;
class ScrollToId;

// The bar of the full-screen menu: the exit button and one button per top-level category (its title as the
// back end gives it), the category in view highlighted.
class FScreenCategoryHoriWidget : public QWidget {
    Q_OBJECT
public:
    FScreenCategoryHoriWidget(std::shared_ptr<MenuIdNotifier> notifier, std::function<void()> onExit,
                              std::function<void(QString id)> jump, QWidget* parent = nullptr);
    static constexpr int kHeight = 50;

    ScrollController* scrollController() const { return m_controller; }
    QPushButton* button(qint64 id) const;

private:
    void rebuild();
    void mark();

    std::shared_ptr<MenuIdNotifier> m_notifier;
    std::function<void(QString)> m_jump;
    QScrollArea* m_bar;
    ScrollController* m_controller;
    QList<std::pair<qint64, QPushButton*>> m_buttons;
    Subscription m_categoriesFollow;
    Subscription m_viewFollow;
};

// The full-screen menu, shown in a bottom sheet: the category bar over the product grid, with the cart button
// in a strip below it. It shares the menu state with the split view and never loads the menu itself.
class MenuFullScreenPage : public QDialog {
    Q_OBJECT
public:
    MenuFullScreenPage(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                       QWidget* parent = nullptr);
    ~MenuFullScreenPage() override;

    QSize sizeHint() const override;
    MenuProductListView* productGrid() const { return m_grid; }
    FScreenCategoryHoriWidget* categoryBar() const { return m_bar; }
    std::shared_ptr<ScrollToId> scrollToId() const { return m_scrollToId; }
    const ProductImageCache& images() const { return m_images; }

private:
    QCoro::Task<void> jump(QString id);

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    MenuSectionsModel m_model;
    ProductImageCache m_images;
    ScrollController* m_gridController;
    std::shared_ptr<ScrollToId> m_scrollToId;
    QWidget* m_body;
    FScreenCategoryHoriWidget* m_bar;
    ProductTileDelegate* m_delegate;
    MenuProductListView* m_grid;
    QWidget* m_cart;
    Subscription m_stateFollow;
    std::vector<Subscription> m_orderFeed;
};
