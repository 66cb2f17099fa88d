/*
 * Builds the column beside the product list: logo, scrolling categories, a place for the chat
 * bubble and the payment button. The category lines mirror two fields of the shared
 * MenuIdNotifier, the list and the section in view, and taps on them go straight to the `jump`
 * callback. The logo and the button reach other pages through providers read at the moment of use.
 * Callbacks handed to child widgets and dialogs hold a guarded pointer and check it before
 * touching the column.
 */
#include "ui/pages/menu/menu_categories_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/colored_label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/scroll_to_id.h"
#include "ui/kit/style.h"
#include "ui/kit/thin_scroll_bar.h"
#include "ui/pages/menu/category_tree_view.h"
#include "ui/pages/menu/menu_home_links.h"
#include "ui/pages/menu/press_area.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kLogoHeight = 160;

// Takes the logo's place when the image widget asks for its error widget, showing the app's
// configured name. The label belongs to `parent`.
QWidget* logoStandIn(QWidget* parent) {
    QLabel* label =
        coloredLabel(CustomStyle::tcMenuParent, styleConfig().textBold.withSize(ScreenUtil::sp(20)), parent);
    label->setText(appConfig().name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The scroll area is created before the lines because they take it as their parent. Initialisers
// run in the order the members are declared, so m_tree has to stay declared ahead of m_lines.
MenuIdCategoriesWidget::MenuIdCategoriesWidget(ProviderContainer& container, std::shared_ptr<MenuIdNotifier> notifier,
                                               std::function<void(QString)> jump, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)), m_tree(new QScrollArea(this)),
      m_lines(new CategoryTreeView(std::move(jump), m_tree)), m_controller(new ScrollController(this)) {
    setObjectName(QStringLiteral("menuCategories"));
    // Its colour through the palette, which the lines below are drawn on.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, CustomStyle::bgMenu);
    setPalette(colors);
    // A plain widget paints its Window colour only with this switched on; without it the palette
    // change above would not show.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPointer<MenuIdCategoriesWidget> self(this);
    // The first callback answers a tap, the second a long press. The long press checks the pointer
    // twice, since the column may be gone by the time the code has been confirmed.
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
    // Read once, so the logo stays the one known when the column was built. The address is left
    // empty when there is no restaurant or it has no logo.
    const auto login = m_container.read(userInfoProvider);
    AppImageCacheNetworkWidget::Params params;
    params.url = login.restaurant && login.restaurant->logo ? *login.restaurant->logo : QString();
    params.height = kLogoHeight;
    params.fit = BoxFit::cover;
    params.errorWidget = [logo] {
        return logoStandIn(logo);
    };
    auto* image = new AppImageCacheNetworkWidget(params, logo);
    // The image covers the whole press area, so it lets mouse events through; otherwise it could
    // take the presses meant for the area beneath.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    logoLayout->addWidget(image);
    column->addWidget(logo);

    m_tree->setObjectName(QStringLiteral("categoryTree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    // The lines follow the width of the viewport, while the height they fix for themselves decides
    // how far the area scrolls.
    m_tree->setWidgetResizable(true);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area drops its former bar when given a new one, so the controller must be
    // attached after this, as it is below.
    m_tree->setVerticalScrollBar(new ThinScrollBar(m_tree));
    // See-through without a style sheet of its own: the column's palette shows through it.
    m_tree->viewport()->setAutoFillBackground(false);
    m_tree->setWidget(m_lines);
    // Has to come after setWidget, which switches the background fill on for the widget it is
    // given. Set earlier, it would be undone.
    m_lines->setAutoFillBackground(false);
    m_controller->attach(m_tree->verticalScrollBar());
    column->addWidget(m_tree, 1);
    // Room below the categories for the home page's chat bubble; it shows only while the bubble waits in it.
    auto* chatDock = new QWidget(this);
    chatDock->setObjectName(QStringLiteral("menuChatDock"));
    // A hidden widget takes no room in the layout, so the categories use the full height until the
    // dock is shown.
    chatDock->hide();
    column->addWidget(chatDock);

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

    // The section in view is read from the state together with a new list, so the right category
    // is open from the first paint and does not wait for the other subscription.
    m_categoriesFollow = m_notifier->listen(&MenuIdState::categories, [this](const QList<CategoryModel>& categories) {
        m_lines->setCategories(categories, m_notifier->state().categoryIdView);
    });
    m_viewFollow = m_notifier->listen(&MenuIdState::categoryIdView,
                                      [this](const std::optional<qint64>& view) { m_lines->setSelected(view); });
    // Shows the state as it is now; the two subscriptions above bring the later changes.
    m_lines->setCategories(m_notifier->state().categories, m_notifier->state().categoryIdView);
}

MenuIdCategoriesWidget::~MenuIdCategoriesWidget() = default;

// Builds a new sheet on each call. The provider yields a function that makes the page, hence the
// second pair of parentheses, and the page then belongs to the sheet.
void MenuIdCategoriesWidget::openMoreSheet() {
    // The "More" page in a bottom sheet, nine tenths of the window high.
    auto* sheet = new QDialog();
    sheet->setObjectName(QStringLiteral("menuMoreSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 12, 0, 0);
    QWidget* page = m_container.read(morePageProvider)();
    page->setParent(sheet);
    layout->addWidget(page);
    // Multiplying before dividing keeps the whole-number result close: a window 1000 high gives
    // 900, where 9 / 10 alone would be 0.
    sheet->setFixedHeight(window()->height() * 9 / 10);
    startDetached(showModalBottomSheet(this, sheet));
}

// Checkout opens only with an order selected; otherwise a message says so and nothing else
// happens. The order is read at the tap, so the button needs no enabled state to keep in step.
void MenuIdCategoriesWidget::pay() {
    if (!m_container.read(selectedOrderProvider)) {
        startDetached(showMessageDialog(this, S::current().noOrderSelect()));
        return;
    }
    m_container.read(menuHomeLinksProvider)->openCheckout(this);
}
