/*
 * Redraws the ordered tab from scratch when the ordered data or the chosen view changes. refresh
 * reads the provider's current state, fills the scroll area's column with the fitting content and
 * records its kind in m_shown. Retry, pulling down and the empty page's refresh merely invalidate
 * the provider; its listener then brings the new state back into refresh. The view switch takes
 * the same round trip through the CartNotifier.
 */
#include "ui/pages/cart/product_selected_widget.h"

#include "base/state/provider_container.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/empty_widget.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/refresh_data_widget.h"
#include "ui/pages/cart/cart_notifier.h"
#include "ui/pages/cart/product_selected_lines.h"
#include "ui/session/home_providers.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/error_widgets.h"
#include "ui/shared/widgets/order_history_widgets.h"
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include <QScrollArea>
#include <QVBoxLayout>

ProductSelectedWidget::ProductSelectedWidget(ProviderContainer& container, std::shared_ptr<CartNotifier> cart,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_cart(std::move(cart)), m_scroll(new QScrollArea) {
    setObjectName(QStringLiteral("productSelectedTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("productSelectedScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_scroll->setWidget(content);
    layout->addWidget(new RefreshDataWidget(
        m_scroll, [this] { m_container.invalidate(productCheckoutProvider); }, RefreshEdge::leading, this));
    // The provider hands out an AsyncValue, so loading and failure arrive as ordinary values and
    // refresh tells them apart.
    m_ordered = container.listen(productCheckoutProvider, [this](const auto&) { refresh(); });
    m_view = m_cart->listen(&CartState::viewProductSelected, [this](ViewProductSelected) { refresh(); });
    refresh();
}

// Searches the widget tree under the scroll area instead of keeping a list, so there is no second
// record for refresh to maintain.
QList<ProductCheckoutLineWidget*> ProductSelectedWidget::lines() const {
    return m_scroll->widget()->findChildren<ProductCheckoutLineWidget*>();
}

void ProductSelectedWidget::refresh() {
    clearLayout(m_column);
    QWidget* content = m_scroll->widget();
    const AsyncValue<ProductCheckoutResponse> ordered = m_container.read(productCheckoutProvider);
    // Loading is tested before the error and the value, so a reload shows the loading widget even
    // if the state also carries an earlier result. value() is read only after both tests have
    // passed.
    if (ordered.isLoading()) {
        m_shown = Shown::loading;
        m_column->addWidget(new AppLoadingSimpleWidget(std::nullopt, content), 1);
        return;
    }
    if (ordered.hasError()) {
        m_shown = Shown::error;
        m_column->addWidget(new AppErrorWidget({.onRetry =
                                                    [this] {
                                                        m_container.invalidate(productCheckoutProvider);
                                                    }},
                                               m_container, content),
                            1);
        return;
    }
    const SelectedTabLines data = SelectedTabLines::of(ordered.value());
    // The test uses every ordered line, not the filtered ones: an order whose lines are all
    // granted by promotions is not empty and still shows the switch and the promotion items.
    if (data.lines.isEmpty()) {
        m_shown = Shown::empty;
        m_column->addWidget(new EmptyWidget({.onRefresh =
                                                 [this] {
                                                     m_container.invalidate(productCheckoutProvider);
                                                 }},
                                            content),
                            1);
        return;
    }
    const ViewProductSelected view = m_cart->state().viewProductSelected;
    // The switch's callback holds its own shared pointer, so the notifier stays alive for as long
    // as the callback exists, independent of this widget.
    const std::shared_ptr<CartNotifier> cart = m_cart;
    auto* toggle = new ButtonSwitchViewProductSelectedWidget(
        view, [cart](bool) { cart->changViewProductSelected(); }, content);
    toggle->setObjectName(QStringLiteral("productSelectedViewSwitch"));
    m_column->addWidget(toggle);
    if (view == ViewProductSelected::orderHistory) {
        m_shown = Shown::history;
        m_column->addWidget(new ViewOrderHistoryWidget(data.history, m_container, content), 1);
        return;
    }
    m_shown = Shown::lines;
    m_column->addWidget(new PromotionItemWidget(data.promotionItems, content));
    for (const ProductCheckoutModel& line : data.shown)
        m_column->addWidget(new ProductCheckoutLineWidget(m_container, line, false, {}, false, true, content));
    // The stretch takes the spare height, which keeps a short list at the top.
    m_column->addStretch(1);
}
