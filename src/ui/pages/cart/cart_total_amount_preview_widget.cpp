/*
 * Builds the totals column anew when the cart tab, the selection or the selected order changes.
 * The constructor subscribes to the three sources and then calls refresh once, so the first
 * content does not wait for a change. refresh empties the column, reads the current tab and adds
 * one widget: an amount computed here from the selection, or a bill widget that is handed its own
 * provider.
 */
#include "ui/pages/cart/cart_total_amount_preview_widget.h"

#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/kit/clear_layout.h"
#include "ui/pages/cart/cart_notifier.h"
#include "ui/session/home_providers.h"
#include "ui/session/selected_order_providers.h"
#include "ui/shared/widgets/bill_preview_widgets.h"
#include "ui/shared/widgets/cart_info_widget.h"

#include <QVBoxLayout>

CartTotalAmountPreviewWidget::CartTotalAmountPreviewWidget(ProviderContainer& container,
                                                           std::shared_ptr<CartNotifier> cart, QWidget* parent)
    : QWidget(parent), m_container(container), m_cart(std::move(cart)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("cartTotalAmountPreview"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_tab = m_cart->listen(&CartState::tabCartSelect, [this](int) { refresh(); });
    m_selection = container.listen(
        productsSelectingByOrderProvider,
        [this](const auto&) {
            // The selection feeds only the amount on tab 0, so a change made while another tab is
            // shown needs no rebuild here.
            if (m_cart->state().tabCartSelect == 0)
                refresh();
        },
        [this](std::exception_ptr) { refresh(); });
    m_order = container.listen(selectedOrderProvider, [this](const auto&) { refresh(); });
    refresh();
}

void CartTotalAmountPreviewWidget::refresh() {
    clearLayout(m_column);
    if (!m_container.read(selectedOrderProvider))
        return;
    switch (m_cart->state().tabCartSelect) {
    case 0: {
        std::optional<ProductSelectingModel> selection;
        try {
            // The read throws when the provider has failed. The failure is logged, selection stays
            // empty, and the amount line is still built from that empty selection.
            selection = m_container.read(productsSelectingByOrderProvider);
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The selection of the order could not be read"), std::current_exception());
        }
        auto* line = new LinePaymentResultWidget(S::current().totalAmountSelecting(),
                                                 CartSelectionSummary::of(selection).total, std::nullopt, false, this);
        line->setObjectName(QStringLiteral("cartTotalSelecting"));
        m_column->addWidget(line);
        break;
    }
    case 1: {
        auto* bill = new TotalAmountPaymentPreviewWidget(true, dataBillOrderPreviewProvider, m_container, this);
        bill->setObjectName(QStringLiteral("cartTotalBill"));
        m_column->addWidget(bill);
        break;
    }
    default:
        break;
    }
    m_column->addStretch(1);
}
