/*
 * Shows the e-invoice block in one of three forms: a loading line, an error line with a retry, or
 * the check box with the buyer's data. The widget keeps no copy of that data: its subscriptions to
 * the payment dialog's state and to the checkout's state call rebuild, which reads both afresh and
 * swaps in new content. A tap changes a notifier or opens the form, and the resulting state change
 * comes back through the same subscriptions.
 */
#include "ui/pages/checkout/payment_qr_code/order_invoice_check_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "models/restaurant_model.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

OrderInvoiceCheckWidget::OrderInvoiceCheckWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(paymentQrCodeProvider)) {
    setObjectName(QStringLiteral("orderInvoiceCheck"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the grey card would be missing.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, so the child widgets do not take the background and rounded
    // corners too.
    setStyleSheet(QStringLiteral("#orderInvoiceCheck { background: #F3F3F3; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    // The generic parameter lets one handler serve fields of different types; the value is ignored
    // because rebuild reads the whole state.
    const auto again = [this](const auto&) {
        rebuild();
    };
    // Each notifier field that rebuild reads needs a subscription here, or the screen would go
    // stale. The restaurant has none, so a change to it shows only at the next rebuild.
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::invoice, again));
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::orderInvoiceState, again));
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::messageErrorInvoice, again));
    CheckoutNotifier& checkout = m_notifier->checkout();
    m_subscriptions.push_back(checkout.listen(&CheckoutState::flagInvoice, again));
    m_subscriptions.push_back(checkout.listen(&CheckoutState::statusPaymentGateway, again));
    rebuild();
}

void OrderInvoiceCheckWidget::rebuild() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const S& s = S::current();
    const PaymentQRCodeState& state = m_notifier->state();
    const CheckoutState& checkout = m_notifier->checkout().state();
    const auto restaurant = m_notifier->restaurant();
    // False also when no restaurant is known. loadOrderInvoice then reports success without a
    // request, so the check box still appears, but without buyer data or buttons.
    const bool issuesInvoices = restaurant && restaurant->invoiceStatus;
    switch (state.orderInvoiceState) {
    case PageStateInitializeCommon::loading:
        column->addWidget(new AppLoadingLineWidget(s.loading_order_invoice(), content));
        break;
    case PageStateInitializeCommon::error:
        // The retry captures the shared notifier, not this widget, so the notifier stays alive for
        // as long as the button can call it.
        column->addWidget(new ErrorLineWidget(
            s.error_loading_order_invoice() + QStringLiteral("\n") + s.ex_problem() + QStringLiteral(": ") +
                state.messageErrorInvoice,
            [notifier = m_notifier] { startDetached(notifier->loadOrderInvoice()); }, content));
        break;
    case PageStateInitializeCommon::success: {
        auto* row = new QHBoxLayout;
        auto* check = new QCheckBox(s.customer_gets_invoice(), content);
        check->setObjectName(QStringLiteral("invoiceCheck"));
        check->setChecked(checkout.flagInvoice);
        check->setEnabled(!checkout.statusPaymentGateway);
        // clicked comes from the user and is not emitted by setChecked, so drawing the current
        // flag does not change it.
        connect(check, &QCheckBox::clicked, this, [this] {
            // The method and account are dropped before the flag changes, because accounts are
            // filtered by that flag: one whose useInvoice is true no longer fits once the flag is
            // off.
            m_notifier->resetPaymentAndBank();
            m_notifier->checkout().changeFlagInvoice();
        });
        row->addWidget(check);
        row->addStretch(1);
        const bool editable = issuesInvoices && !checkout.statusPaymentGateway && checkout.flagInvoice;
        // The add button needs empty data and the summary below needs filled data, so the two do
        // not appear together. When the invoice is filled, its subscription rebuilds and the
        // summary takes the button's place.
        if (editable && state.invoice.isEmpty()) {
            auto* add = new ButtonWithIconWidget(
                {.onTap = [this] { startDetached(showCreateInvoiceOrderDialog(this, m_container)); },
                 .text = s.add_invoice_information(),
                 .icon = AppIcon::add,
                 .padding = {10, 6, 10, 6},
                 .cornerRadius = 8},
                content);
            add->setObjectName(QStringLiteral("invoiceAdd"));
            row->addWidget(add);
        }
        column->addLayout(row);
        // The summary does not depend on the gateway status. With statusPaymentGateway true and
        // data present, the text stays and only the update button goes.
        if (issuesInvoices && checkout.flagInvoice && !state.invoice.isEmpty()) {
            auto* line = new QHBoxLayout;
            line->addWidget(new IconLabel(AppIcon::list, QColor(0x757575), 22, content));
            auto* text = new QLabel(content);
            text->setObjectName(QStringLiteral("invoiceSummary"));
            // The buyer's data is free text, so markup in it is shown as written; the line break
            // below still works in plain text.
            text->setTextFormat(Qt::PlainText);
            text->setText(state.invoice.name + QStringLiteral(" | ") + state.invoice.companyName +
                          QStringLiteral("\n") + state.invoice.email);
            line->addWidget(text, 1);
            if (!checkout.statusPaymentGateway) {
                auto* update = new ButtonWithIconWidget({.onTap =
                                                             [this] {
                                                                 // The invoice is read at the moment of the tap, so
                                                                 // the form opens with the current record. The add
                                                                 // button passes none, which makes the form start
                                                                 // without a record.
                                                                 startDetached(showCreateInvoiceOrderDialog(
                                                                     this, m_container, m_notifier->state().invoice));
                                                             },
                                                         .text = s.view_and_update(),
                                                         .icon = AppIcon::edit,
                                                         .padding = {10, 6, 10, 6},
                                                         .cornerRadius = 8},
                                                        content);
                update->setObjectName(QStringLiteral("invoiceUpdate"));
                line->addWidget(update);
            }
            column->addLayout(line);
        }
        break;
    }
    }
    replaceContent(this, m_content, content);
}
