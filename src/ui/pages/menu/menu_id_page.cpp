/*
 * Runs the menu page as a stack of three screens: a loading placeholder, an error screen and the
 * split view of categories and products. The notifier's page state picks the screen in
 * showState(), while its full state feeds the sections model that the product list draws. The
 * split view is built once and kept across reloads; the error screen is made anew for each error.
 * A chosen category goes through jump() to the shared ScrollToId, and scrolling the list starts
 * the follower that works from the section in view.
 */
#include "ui/pages/menu/menu_id_page.h"

#include "base/async/start_detached.h"
#include "base/state/provider_container.h"
#include "core/storages/local_storage.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/shimmer.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_categories_widget.h"
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/menu_model_feed.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/menu_scroll_steps.h"
#include "ui/pages/menu/product_control_actions.h"
#include "ui/pages/menu/search_input_widget.h"
#include "ui/pages/menu/tags_select_widget.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kShimmerBase = QColor::fromRgba(0xFFE0E0E0);
const QColor kShimmerHighlight = QColor::fromRgba(0xFFF5F5F5);
constexpr double kSmallDeviceRatio = 2.05;
constexpr double kMenuCellRatio = 2.2;

// The right column: the list's colour behind the search row, the chips and the footer.
class ListColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), CustomStyle::bgListProduct); }
};

// Prefers the screen the widget is on, then the primary one, then a height of 800, so the caller
// gets a usable number even without a screen.
double screenHeight(const QWidget* widget) {
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : 800;
}

} // namespace

// The columns share the width 1 to 3, as in the split view, so the layout keeps its proportions
// when the menu replaces the placeholder.
MenuIdLoadingWidget::MenuIdLoadingWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menuIdLoading"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shimmer = new Shimmer(kShimmerBase, kShimmerHighlight, this);
    auto* row = new QHBoxLayout(shimmer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CategoryMenuLoadingWidget(shimmer), 1);
    // The cards below the fold are cut off: the placeholder never scrolls.
    auto* products = new ListProductMenuLoadingWidget(shimmer);
    products->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    row->addWidget(products, 3);
    layout->addWidget(shimmer);
}

// The empty listener in m_keepAlive does nothing with the state; it keeps the menu provider in use
// for as long as the page holds it. The model is filled before the first showState(), which may
// already build the list on it.
MenuIdPage::MenuIdPage(ProviderContainer& container, QWidget* parent, Start start)
    : QWidget(parent), m_container(container), m_notifier(container.read(menuIdProvider)), m_start(start),
      m_keepAlive(container.listen(menuIdProvider, [](const auto&) {})), m_listController(new ScrollController(this)),
      m_scrollToId(std::make_shared<ScrollToId>(m_listController)), m_pages(new QStackedWidget(this)),
      m_loading(new MenuIdLoadingWidget(m_pages)) {
    setObjectName(QStringLiteral("menuIdPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    m_pages->addWidget(m_loading);

    m_model.applyState(m_notifier->state());
    m_orderFeed = feedSelectedOrder(m_container, m_model);
    // The categories column does not exist until the split view is built, hence the null
    // controller before that.
    connect(m_listController, &ScrollController::offsetChanged, this, [this] {
        startDetached(
            followSectionInView(m_notifier, m_scrollToId, m_categories ? m_categories->scrollController() : nullptr));
    });
    m_stateFollow = m_notifier->listen([this](const MenuIdState& state) { m_model.applyState(state); });
    // A menu swapped in behind the shown one brings its tags without a change of the page's state.
    m_tagsFollow = m_notifier->listen(&MenuIdState::tags, [this](const QList<TagProductModel>& tags) {
        // While another screen is up there is nothing to refresh: showState() sets the tags when
        // it brings the split view back.
        if (!m_split || m_pages->currentWidget() != m_split)
            return;
        showTags();
        m_list->delegate()->setTags(tags);
    });
    // The message is part of the watched pair, so a second error with another text replaces the
    // error screen although the page state stays the same.
    m_pageFollow =
        m_notifier->listen([](const MenuIdState& state) { return std::pair(state.pageState, state.errorMessage); },
                           [this](const auto&) { showState(); });
    // Shows the state the notifier is already in; the listener above covers the changes after it.
    showState();

    const QPointer<MenuIdPage> self(this);
    // Put off until the event loop runs, so loading and building start after the constructor has
    // returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->checkLoadInit();
    });
}

// The stack is a child widget, which the base class would delete after this class's members.
// Deleting it here keeps the list from outliving the model and the image cache it points to.
MenuIdPage::~MenuIdPage() {
    // The views go before the model and the pictures they draw.
    delete m_pages;
}

// Loads the menu when the page was started for loading and online ordering is off; in other cases
// it shows what the notifier has. The split view may exist already if the first showState() found
// a finished menu.
void MenuIdPage::checkLoadInit() {
    if (m_start == Start::load && !LocalStorage::getEnableOrderOnline())
        startDetached(m_notifier->init());
    // The menu's screen is made while the menu loads, behind the placeholder.
    if (!m_split)
        buildSplitView();
    if (const auto view = m_notifier->categoryIdView())
        m_scrollToId->jumpTo(QString::number(*view));
}

void MenuIdPage::showState() {
    const MenuIdState& state = m_notifier->state();
    switch (state.pageState) {
    case MenuIdPageState::loading:
        // What the waiter is typing when a reload begins filters the menu it brings.
        if (m_pages->currentWidget() != m_loading) {
            // Done before the switch below, because hiding the split view takes the focus from the
            // search box. The test around it keeps a repeated loading state from wiping the saved
            // text.
            m_typedSearch.reset();
            if (m_search && m_search->ctrlSearch()->hasFocus() && !m_search->ctrlSearch()->text().trimmed().isEmpty())
                m_typedSearch = m_search->ctrlSearch()->text();
        }
        // Each load starts from an empty list of sections.
        m_scrollToId->scrollContentsList().clear();
        m_pages->setCurrentWidget(m_loading);
        return;
    case MenuIdPageState::errorLoading: {
        m_typedSearch.reset();
        // Deleted later, not at once, because the retry that led here may still be running inside
        // the old screen's handler.
        if (m_error)
            m_error->deleteLater();
        AppErrorWidget::Params params;
        const std::shared_ptr<MenuIdNotifier> notifier = m_notifier;
        // Holds the notifier itself, not the page, so the retry does not depend on the page's
        // lifetime.
        params.onRetry = [notifier] {
            startDetached(notifier->init());
        };
        params.showLogout = true;
        params.showPersonal = true;
        params.message = state.errorMessage;
        m_error = new AppErrorWidget(params, m_container, m_pages);
        m_error->setObjectName(QStringLiteral("menuError"));
        m_pages->addWidget(m_error);
        m_pages->setCurrentWidget(m_error);
        return;
    }
    case MenuIdPageState::normal:
        // The notifier may have a menu ready when the page is constructed, before checkLoadInit()
        // has built anything. The steps below need the search box, the column and the list.
        if (!m_split)
            buildSplitView();
        showTags();
        // A new menu starts at its top, with an empty search box (blanks included), unless the waiter was typing.
        m_list->verticalScrollBar()->setValue(0);
        // The exchange takes the text and empties the member, so it is restored once. The box gets
        // it as typed and the filter gets it trimmed: " tea " stays in the box while the search
        // runs on "tea".
        if (const std::optional<QString> typed = std::exchange(m_typedSearch, std::nullopt)) {
            m_search->ctrlSearch()->setText(*typed);
            m_search->ctrlSearch()->setFocus();
            m_notifier->changeSearch(typed->trimmed());
        } else {
            m_search->ctrlSearch()->clear();
        }
        m_list->delegate()->setTags(state.tags);
        // Shown last, when the tags, the scroll position and the search box are already set.
        m_pages->setCurrentWidget(m_split);
        return;
    }
}

// Both callers check that m_split is null; a second call would add another view to the stack and
// overwrite these pointers.
void MenuIdPage::buildSplitView() {
    m_split = new QWidget(m_pages);
    m_split->setObjectName(QStringLiteral("menuSplitView"));
    auto* row = new QHBoxLayout(m_split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QPointer<MenuIdPage> self(this);
    m_categories = new MenuIdCategoriesWidget(
        m_container, m_notifier,
        [self](QString id) {
            if (self)
                self->jumpToSection(id);
        },
        m_split);
    row->addWidget(m_categories, 1);

    auto* right = new ListColumn(m_split);
    right->setObjectName(QStringLiteral("menuIdListProduct"));
    m_right = new QVBoxLayout(right);
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(0);
    m_search = new SearchInputWidget(m_container, m_notifier, right);
    m_right->addWidget(m_search);

    m_delegate = new ProductTileDelegate(TileVariant::split, &m_images, this);
    m_list = new MenuProductListView(&m_model, m_delegate, right);
    // A larger ratio for ordinary devices, 2.2, and 2.05 for small ones.
    m_list->setCellRatio(m_container.read(menuSmallDeviceProvider) ? kSmallDeviceRatio : kMenuCellRatio);
    // Six tenths of the screen's height: 900 gives 540.
    m_list->setTailHeight(screenHeight(this) * 0.6);
    // The list gets a plain pointer; the page's shared pointer keeps the object alive.
    m_list->setScrollToId(m_scrollToId.get());
    connect(&m_images, &ProductImageCache::imageChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_list, &MenuProductListView::tileTapped, this, [this](const ProductModel& product, TileHit hit) {
        startDetached(onTileTapped(this, m_container, product, hit));
    });
    connect(m_list, &MenuProductListView::tileLongPressed, this, [this](const ProductModel& product, TileHit hit) {
        startDetached(onTileLongPressed(this, m_container, product, hit));
    });
    const std::shared_ptr<MenuIdNotifier> notifier = m_notifier;
    // Pulling at the leading edge reloads the menu whatever start mode the page was given.
    auto* refresh = new RefreshDataWidget(
        m_list, [notifier] { startDetached(notifier->init()); }, RefreshEdge::leading, right);
    m_right->addWidget(refresh, 1);
    m_right->addWidget(new MenuFooterWidget(m_container, right));
    row->addWidget(right, 3);
    m_pages->addWidget(m_split);
}

// Equal tags keep the present row, and with it whatever state the widget holds. Otherwise a new
// row is made, with the search row's parent, and takes the old one's place.
void MenuIdPage::showTags() {
    if (m_tags && m_tags->tags() == m_notifier->state().tags)
        return;
    auto* tags = new TagsSelectWidget(m_container, m_notifier, m_search->parentWidget());
    if (m_tags) {
        // replaceWidget() hands back the old layout item, which the caller owns, and leaves the
        // old widget alive; so both are deleted here.
        delete m_right->replaceWidget(m_tags, tags);
        delete m_tags;
    } else {
        // The row goes under the search row.
        m_right->insertWidget(1, tags);
    }
    m_tags = tags;
}

// Starts the jump without waiting for it; the reference is copied into the coroutine's own
// parameter.
void MenuIdPage::jumpToSection(const QString& id) {
    startDetached(jump(id));
}

// The step on the notifier is awaited before the scroll, so the animation starts from the list as
// that step leaves it. If the page is destroyed meanwhile, nothing is scrolled.
QCoro::Task<void> MenuIdPage::jump(QString id) {
    const QPointer<MenuIdPage> self(this);
    auto clearing = checkAfterScrollToId(m_notifier);
    co_await std::move(clearing);
    if (self)
        m_scrollToId->animateTo(id);
}
