/*
 * Builds the full-screen menu dialog from a horizontal category bar, the product grid and the cart
 * button. The menu notifier drives it: its state fills the sections model behind the grid, its
 * categories rebuild the bar's buttons, and its category in view decides which button is
 * highlighted. A tap on a button travels through a callback to the page, which awaits a step on
 * the notifier and then animates the grid. Scrolling the grid works in the other direction,
 * through the follower started on each offset change.
 */
#include "ui/pages/menu/menu_full_screen_page.h"

#include "base/async/start_detached.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/button_text.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_footer_widget.h"
#include "ui/pages/menu/menu_model_feed.h"
#include "ui/pages/menu/menu_product_list_view.h"
#include "ui/pages/menu/menu_scroll_steps.h"
#include "ui/pages/menu/product_control_actions.h"
#include "ui/session/menu_id_notifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kCellRatio = 2.2;

// A button that was never styled lacks the property, so its first call goes through even for the
// unselected look. From then on the property records the look in force, and a call that would not
// change it returns before setting a style sheet, which would make Qt restyle the widget.
void styleButton(QPushButton* button, bool selected) {
    const QVariant was = button->property("selected");
    if (was.isValid() && was.toBool() == selected)
        return;
    button->setProperty("selected", selected);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 0 16px; %3 }")
                              .arg(selected ? CustomStyle::bgLineMenu.name() : QStringLiteral("transparent"),
                                   selected ? QStringLiteral("white") : CustomStyle::tcMenuUnSelect.name(),
                                   styleConfig().textSemiBold.withSize(ScreenUtil::sp(14)).css()));
}

} // namespace

FScreenCategoryHoriWidget::FScreenCategoryHoriWidget(std::shared_ptr<MenuIdNotifier> notifier,
                                                     std::function<void()> onExit, std::function<void(QString)> jump,
                                                     QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_jump(std::move(jump)), m_bar(new QScrollArea(this)),
      m_controller(new ScrollController(this)) {
    setObjectName(QStringLiteral("fScreenCategoryBar"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#fScreenCategoryBar { background: %1; }").arg(CustomStyle::bgMenu.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("fScreenExit"));
    exit->setIcon(appIcon(AppIcon::fullscreenExit, CustomStyle::tcMenuParent, 30));
    exit->setIconSize(QSize(30, 30));
    exit->setFixedSize(kHeight, kHeight);
    exit->setCursor(Qt::PointingHandCursor);
    exit->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(exit, &QToolButton::clicked, this, [onExit = std::move(onExit)] { onExit(); });
    row->addWidget(exit);
    m_bar->setFrameShape(QFrame::NoFrame);
    m_bar->setWidgetResizable(true);
    m_bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bar->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The scroll area keeps its scroll bar when its widget is replaced, so the controller stays
    // attached across rebuilds.
    m_controller->attach(m_bar->horizontalScrollBar());
    row->addWidget(m_bar, 1);
    m_categoriesFollow = m_notifier->listen(&MenuIdState::categories, [this](const auto&) { rebuild(); });
    m_viewFollow = m_notifier->listen(&MenuIdState::categoryIdView, [this](const auto&) { mark(); });
    // The two listeners cover later changes; this call draws the categories the notifier already
    // holds.
    rebuild();
}

// Searches the buttons of the latest rebuild and gives null for an id without one. Don't keep the
// pointer: the next rebuild deletes the button.
QPushButton* FScreenCategoryHoriWidget::button(qint64 id) const {
    for (const auto& [category, button] : m_buttons)
        if (category == id)
            return button;
    return nullptr;
}

void FScreenCategoryHoriWidget::rebuild() {
    // Cleared first because setWidget() below deletes the previous row together with its buttons,
    // which would leave dangling pointers in the list.
    m_buttons.clear();
    auto* line = new QWidget(m_bar);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(8);
    for (const CategoryModel& category : m_notifier->state().categories) {
        auto* button = new QPushButton(buttonText(category.title), line);
        button->setObjectName(QStringLiteral("fScreenCategory_%1").arg(category.id));
        button->setCursor(Qt::PointingHandCursor);
        // The row's margins of 8 above and below leave 50 - 16 = 34 pixels for a button.
        button->setMinimumHeight(kHeight - 16);
        const QString id = QString::number(category.id);
        connect(button, &QPushButton::clicked, this, [this, id] { m_jump(id); });
        row->addWidget(button);
        m_buttons.append({category.id, button});
    }
    row->addStretch(1);
    // The row has its layout and buttons by now; QScrollArea needs the layout in place before it
    // takes the widget.
    m_bar->setWidget(line);
    mark();
}

// With no category in view each button gets the unselected look. Testing the optional first keeps
// that case apart from a category whose id is 0.
void FScreenCategoryHoriWidget::mark() {
    const auto view = m_notifier->state().categoryIdView;
    for (const auto& [id, button] : std::as_const(m_buttons))
        styleButton(button, view && *view == id);
}

// The order matters: the model is filled before the grid is made on it, and the bar exists before
// the scroll handler that asks for its controller. The bar's callbacks and the deferred jump hold
// a QPointer, so they do nothing once the page is gone.
MenuFullScreenPage::MenuFullScreenPage(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                                       QWidget* parent)
    : QDialog(parent), m_container(container), m_notifier(std::move(notifier)),
      m_gridController(new ScrollController(this)), m_scrollToId(std::make_shared<ScrollToId>(m_gridController)),
      m_body(new QWidget(this)) {
    setObjectName(QStringLiteral("menuFullScreenPage"));
    m_body->setObjectName(QStringLiteral("menuFullScreenGrid"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_body->setStyleSheet(
        QStringLiteral("#menuFullScreenGrid { background: %1; }").arg(CustomStyle::bgListProduct.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QPointer<MenuFullScreenPage> self(this);
    m_bar = new FScreenCategoryHoriWidget(
        m_notifier,
        [self] {
            if (self)
                self->reject();
        },
        [self](QString id) {
            if (self)
                startDetached(self->jump(id));
        },
        m_body);
    column->addWidget(m_bar);

    m_model.applyState(m_notifier->state());
    m_orderFeed = feedSelectedOrder(m_container, m_model);
    m_delegate = new ProductTileDelegate(TileVariant::fullScreen, &m_images, this);
    m_delegate->setTags(m_notifier->state().tags);
    // Follows the whole state, so the model and the delegate's tags are updated together from the
    // same snapshot.
    m_stateFollow = m_notifier->listen([this](const MenuIdState& state) {
        m_model.applyState(state);
        m_delegate->setTags(state.tags);
    });
    m_grid = new MenuProductListView(&m_model, m_delegate, m_body);
    m_grid->setObjectName(QStringLiteral("fScreenProductGrid"));
    m_grid->setCellRatio(kCellRatio);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Six tenths of the primary screen's height: 1080 gives 648, and the fallback of 800 gives
    // 480.
    m_grid->setTailHeight((screen ? screen->size().height() : 800) * 0.6);
    m_grid->setScrollToId(m_scrollToId.get());
    // Repaints the whole viewport whichever picture changed; the empty qOverload picks the
    // update() that takes no arguments.
    connect(&m_images, &ProductImageCache::imageChanged, m_grid->viewport(), qOverload<>(&QWidget::update));
    connect(m_grid, &MenuProductListView::tileTapped, this, [this](const ProductModel& product, TileHit hit) {
        startDetached(onTileTapped(this, m_container, product, hit));
    });
    connect(m_grid, &MenuProductListView::tileLongPressed, this, [this](const ProductModel& product, TileHit hit) {
        startDetached(onTileLongPressed(this, m_container, product, hit));
    });
    column->addWidget(m_grid, 1);
    connect(m_gridController, &ScrollController::offsetChanged, this,
            [this] { startDetached(followSectionInView(m_notifier, m_scrollToId, m_bar->scrollController())); });

    // The cart stands in a strip of its own below the grid: it covers no tile.
    auto* cartStrip = new QHBoxLayout;
    cartStrip->setContentsMargins(16, 8, 16, 8);
    cartStrip->addStretch(1);
    m_cart = new FScreenCartInfoWidget(m_container, m_body);
    cartStrip->addWidget(m_cart);
    column->addLayout(cartStrip);

    // Opens at the section the split view showed.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (const auto view = self->m_notifier->categoryIdView())
            self->m_scrollToId->jumpTo(QString::number(*view));
    });
}

// Members are destroyed before the QWidget base deletes its children. Left to the base, the grid
// would still be there when the model and the image cache are already gone.
MenuFullScreenPage::~MenuFullScreenPage() {
    // The views go before the model and the pictures they draw.
    delete m_body;
}

// Takes the size of the parent's top-level window, so the page covers it; without a parent it
// falls back to the screen's available area, then to 1280 x 800.
QSize MenuFullScreenPage::sizeHint() const {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window)
        return window->size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize(1280, 800);
}

// The id is taken by value because the coroutine may outlive the caller's string. The page can be
// closed during the wait, so the pointer is tested before any member is touched again.
QCoro::Task<void> MenuFullScreenPage::jump(QString id) {
    const QPointer<MenuFullScreenPage> self(this);
    auto clearing = checkAfterScrollToId(m_notifier);
    co_await std::move(clearing);
    if (self)
        m_scrollToId->animateTo(id);
}
