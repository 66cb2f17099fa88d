#pragma once

#include "base/state/subscription.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/pages/menu/product_image_cache.h"

#include <QWidget>

#include <memory>
#include <optional>

class MenuIdCategoriesWidget;
class MenuIdNotifier;
class MenuProductListView;
class ProductTileDelegate;
class ProviderContainer;
class QStackedWidget;
class QVBoxLayout;
class ScrollController;
class ScrollToId;
class SearchInputWidget;
class TagsSelectWidget;

// The placeholder of the whole menu page while the menu loads: a shimmering category column and product grid.
class MenuIdLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit MenuIdLoadingWidget(QWidget* parent = nullptr);
};

// The menu as the waiter works with it: the category column, and the search row, tag chips, product list
// and footer. A placeholder while the menu loads, the error panel when it failed. The page starts a load
// after its first frame unless online ordering is switched on or it is built anew on a menu that stands,
// keeps the column on the section in view and scrolls the list to a tapped category.
class MenuIdPage : public QWidget {
    Q_OBJECT
public:
    // How the page starts: loading the menu, or showing the menu as it stands (a page built anew in another
    // language, whose switch loads the menu itself).
    enum class Start { load, show };

    explicit MenuIdPage(ProviderContainer& container, QWidget* parent = nullptr, Start start = Start::load);
    ~MenuIdPage() override;

    std::shared_ptr<MenuIdNotifier> notifier() const { return m_notifier; }
    // Parts of the split view, made while the menu first loads.
    MenuProductListView* productList() const { return m_list; }
    MenuIdCategoriesWidget* categories() const { return m_categories; }
    SearchInputWidget* searchInput() const { return m_search; }
    std::shared_ptr<ScrollToId> scrollToId() const { return m_scrollToId; }
    const ProductImageCache& images() const { return m_images; }
    // Scrolls the product list to a section, after switching the filters off.
    void jumpToSection(const QString& id);

private:
    void checkLoadInit();
    void showState();
    void buildSplitView();
    // The tag chips of the menu's tags, made anew only when the tags are not those shown.
    void showTags();
    QCoro::Task<void> jump(QString id);

    ProviderContainer& m_container;
    std::shared_ptr<MenuIdNotifier> m_notifier;
    Start m_start;
    Subscription m_keepAlive;
    Subscription m_pageFollow;
    Subscription m_stateFollow;
    Subscription m_tagsFollow;
    std::vector<Subscription> m_orderFeed;
    ScrollController* m_listController;
    std::shared_ptr<ScrollToId> m_scrollToId;
    MenuSectionsModel m_model;
    ProductImageCache m_images;
    QStackedWidget* m_pages;
    QWidget* m_loading;
    QWidget* m_error = nullptr;
    QWidget* m_split = nullptr;
    QVBoxLayout* m_right = nullptr;
    MenuIdCategoriesWidget* m_categories = nullptr;
    SearchInputWidget* m_search = nullptr;
    // The search text the waiter was typing when the current reload began.
    std::optional<QString> m_typedSearch;
    TagsSelectWidget* m_tags = nullptr;
    ProductTileDelegate* m_delegate = nullptr;
    MenuProductListView* m_list = nullptr;
};
