#include "ui/pages/menu/menu_categories_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/paint_text_cache.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/style.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/press_area.h"
#include "ui/pages/menu/product_tile_delegate.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kLogoHeight = 160;
constexpr int kEntryHeight = 48;

QWidget* logoStandIn(QWidget* parent) {
    auto* label = new QLabel(appConfig().name, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; %2")
            .arg(CustomStyle::tcMenuParent.name(), styleConfig().textBold.withSize(ScreenUtil::sp(20)).css()));
    return label;
}

} // namespace

CategoryEntryWidget::CategoryEntryWidget(Kind kind, qint64 id, QString title, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), m_kind(kind), m_id(id), m_title(std::move(title)), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("categoryEntry_%1").arg(id));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kEntryHeight);
}

void CategoryEntryWidget::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void CategoryEntryWidget::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    update();
}

QSize CategoryEntryWidget::sizeHint() const {
    return {120, kEntryHeight};
}

void CategoryEntryWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 3, -6, -3);
    if (m_selected && m_kind != Kind::parent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CustomStyle::bgLineMenu);
        painter.drawRoundedRect(box, 10, 10);
    }
    const double indent = m_kind == Kind::child ? 22 : 10;
    const double arrow = m_kind == Kind::parent ? 28 : 0;
    const QRectF textBox = box.adjusted(indent, 0, -6 - arrow, 0);
    const int weight = m_kind == Kind::child ? (m_selected ? 700 : 500) : 600;
    const FittedText& fitted = fittedTitle(textBox.size(), weight);
    const QColor color = m_kind == Kind::parent ? CustomStyle::tcMenuParent
                         : m_selected           ? CustomStyle::tcMenuSelect
                                                : CustomStyle::tcMenuUnSelect;
    painter.setPen(color);
    painter.setFont(fitted.font);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, fitted.lines.value(0));
    if (m_kind == Kind::parent) {
        const QColor arrowColor =
            m_expanded ? QColor(CustomStyle::bgIconMenu) : QColor(CustomStyle::bgIconMenuCollapsed);
        painter.translate(box.right() - 16, box.center().y());
        painter.rotate(m_expanded ? 180 : 0);
        painter.drawPixmap(QPointF(-12, -12), appIconPixmap(AppIcon::expandMore, arrowColor, 24));
    }
}

const FittedText& CategoryEntryWidget::fittedTitle(const QSizeF& box, int weight) const {
    // Fitting tries size after size: once per box, weight and text scale rather than on every paint.
    PaintTextCache& texts = PaintTextCache::shared();
    texts.revalidate();
    if (!m_fitted || box != m_fittedBox || weight != m_fittedWeight || texts.generation() != m_fittedGeneration) {
        m_fitted = fitText(m_title.trimmed(), styleConfig().textRegular.withWeight(weight).font(), box, 1,
                           ScreenUtil::sp(10), ScreenUtil::sp(14));
        m_fittedBox = box;
        m_fittedWeight = weight;
        m_fittedGeneration = texts.generation();
    }
    return *m_fitted;
}

void CategoryEntryWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

MenuIdCategoriesWidget::MenuIdCategoriesWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                                               std::function<void(QString)> jump, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_jump(std::move(jump)),
      m_tree(new QScrollArea(this)), m_controller(new ScrollController(this)) {
    setObjectName(QStringLiteral("menuCategories"));
    // Its colour through the palette: a style sheet here would style each of the many entries below.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, CustomStyle::bgMenu);
    setPalette(colors);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPointer<MenuIdCategoriesWidget> self(this);
    auto* logo = new PressArea(
        [self] {
            if (self)
                self->m_container.read(menuHomeLinksProvider)->openRestaurantInfo(self);
        },
        [self] {
            if (!self)
                return;
            startDetached(showConfirmCodeDialog(self, self->m_container, [self] {
                if (self)
                    self->openMoreSheet();
            }));
        },
        this);
    logo->setObjectName(QStringLiteral("menuLogo"));
    logo->setFixedHeight(kLogoHeight);
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    const auto login = m_container.read(userInfoProvider);
    AppImageCacheNetworkWidget::Params params;
    params.url = login.restaurant && login.restaurant->logo ? *login.restaurant->logo : QString();
    params.height = kLogoHeight;
    params.fit = BoxFit::cover;
    params.errorWidget = [logo] {
        return logoStandIn(logo);
    };
    auto* image = new AppImageCacheNetworkWidget(params, logo);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    logoLayout->addWidget(image);
    column->addWidget(logo);

    m_tree->setObjectName(QStringLiteral("categoryTree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setWidgetResizable(true);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // See-through without a style sheet of its own, for the same reason.
    m_tree->viewport()->setAutoFillBackground(false);
    m_controller->attach(m_tree->verticalScrollBar());
    column->addWidget(m_tree, 1);

    ButtonMainWidget::Params pay;
    pay.widthFactor = 0.85;
    pay.background = CustomStyle::bgButtonPayment;
    pay.textColor = CustomStyle::tcButtonPayment;
    pay.text = S::current().paymentNow();
    pay.onTap = [self] {
        if (self)
            self->pay();
    };
    auto* payButton = new ButtonMainWidget(pay, this);
    payButton->setObjectName(QStringLiteral("menuPaymentNow"));
    column->addSpacing(12);
    column->addWidget(payButton);
    column->addSpacing(12);

    m_categoriesFollow = m_notifier->listen(&MenuIdState::categories, [this](const auto&) { rebuild(); });
    m_viewFollow = m_notifier->listen(&MenuIdState::categoryIdView, [this](const auto&) { mark(); });
    rebuild();
}

MenuIdCategoriesWidget::~MenuIdCategoriesWidget() = default;

void MenuIdCategoriesWidget::rebuild() {
    m_categories = m_notifier->state().categories;
    m_entries.clear();
    m_children.clear();
    auto* list = new QWidget(m_tree);
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(0, 6, 0, 6);
    m_column->setSpacing(0);
    for (const CategoryModel& category : std::as_const(m_categories)) {
        const QString id = QString::number(category.id);
        if (category.children.isEmpty()) {
            auto* entry = new CategoryEntryWidget(
                CategoryEntryWidget::Kind::plain, category.id, category.getNameView(), [this, id] { m_jump(id); },
                list);
            m_column->addWidget(entry);
            m_entries.insert(category.id, entry);
            continue;
        }
        const qint64 parentId = category.id;
        const QString first = QString::number(category.children.first().id);
        auto* parentEntry =
            new CategoryEntryWidget(CategoryEntryWidget::Kind::parent, category.id, category.getNameView(), {}, list);
        m_column->addWidget(parentEntry);
        m_entries.insert(category.id, parentEntry);
        QList<CategoryEntryWidget*> children;
        for (const SubCategoryModel& child : category.children) {
            const QString childId = QString::number(child.id);
            auto* entry = new CategoryEntryWidget(
                CategoryEntryWidget::Kind::child, child.id, child.getNameView(), [this, childId] { m_jump(childId); },
                list);
            entry->setVisible(false);
            m_column->addWidget(entry);
            m_entries.insert(child.id, entry);
            children.append(entry);
        }
        m_children.insert(parentId, children);
        // Opening scrolls to the first sub-category; closing only closes.
        auto toggle = [this, parentEntry, parentId, first] {
            const bool open = !parentEntry->isExpanded();
            parentEntry->setExpanded(open);
            for (CategoryEntryWidget* child : m_children.value(parentId))
                child->setVisible(open);
            if (open)
                m_jump(first);
        };
        parentEntry->setOnTap(toggle);
    }
    m_column->addStretch(1);
    m_tree->setWidget(list);
    list->setAutoFillBackground(false);
    mark();
}

void MenuIdCategoriesWidget::mark() {
    const auto view = m_notifier->state().categoryIdView;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setSelected(view && it.key() == *view);
    // Only the category that holds the section in view stands open.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        const bool open = view && std::any_of(it.value().cbegin(), it.value().cend(),
                                              [&](const CategoryEntryWidget* child) { return child->id() == *view; });
        m_entries.value(it.key())->setExpanded(open);
        for (CategoryEntryWidget* child : it.value())
            child->setVisible(open);
    }
}

void MenuIdCategoriesWidget::openMoreSheet() {
    // The "More" page in a bottom sheet, nine tenths of the window high.
    auto* sheet = new QDialog();
    sheet->setObjectName(QStringLiteral("menuMoreSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 12, 0, 0);
    QWidget* page = m_container.read(morePageProvider)();
    page->setParent(sheet);
    layout->addWidget(page);
    sheet->setFixedHeight(window()->height() * 9 / 10);
    startDetached(showModalBottomSheet(this, sheet));
}

void MenuIdCategoriesWidget::pay() {
    if (!m_container.read(selectedOrderProvider)) {
        startDetached(showMessageDialog(this, S::current().noOrderSelect()));
        return;
    }
    m_container.read(menuHomeLinksProvider)->openCheckout(this);
}
