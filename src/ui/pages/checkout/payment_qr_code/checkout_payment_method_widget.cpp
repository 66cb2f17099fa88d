/*
 * Draws the payment method column in two layers that follow the same notifier, read from
 * paymentQrCodeProvider. The outer widget watches how the methods load and swaps between a loading
 * line, an error line with a retry and a PaymentMethodView. The inner view listens to the notifier
 * and to its checkout and rebuilds its content from both states. Its button starts the choice of a
 * method under a hold, and what that choice changes in the states reaches the screen through the
 * subscriptions, not through a direct call.
 */
#include "ui/pages/checkout/payment_qr_code/checkout_payment_method_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"
#include "ui/pages/checkout/checkout_notifier.h"
#include "ui/pages/checkout/payment_qr_code/info_bank_qr_widget.h"
#include "ui/pages/checkout/payment_qr_code/payment_qr_code_notifier.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Runs one choice of the payment method, holding its mark until it ends.
QCoro::Task<> chooseOnce([[maybe_unused]] SingleRun::Hold hold, QCoro::Task<> choosing) {
    // The hold is never read: as a by-value parameter it lives in the coroutine frame and is
    // destroyed with it, also when the choice throws. Taking it by reference would let it end
    // while the choice is still running.
    co_await std::move(choosing);
}

} // namespace

CheckoutPaymentMethodWidget::CheckoutPaymentMethodWidget(ProviderContainer& container,
                                                         std::function<void()> closePayment, QWidget* parent)
    : QWidget(parent), m_container(container), m_closePayment(std::move(closePayment)),
      m_notifier(container.read(paymentQrCodeProvider)) {
    setObjectName(QStringLiteral("checkoutPaymentMethod"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The selector narrows the state to the two values that rebuild uses here: the load state and
    // the error text shown with it.
    m_state = m_notifier->listen(
        [](const PaymentQRCodeState& state) {
            return std::pair{state.paymentMethodState, state.messageErrorPaymentMethod};
        },
        [this](const auto&) { rebuild(); });
    rebuild();
}

void CheckoutPaymentMethodWidget::rebuild() {
    const S& s = S::current();
    const PaymentQRCodeState& state = m_notifier->state();
    QWidget* content = nullptr;
    switch (state.paymentMethodState) {
    case PageStateInitializeCommon::loading:
        content = new AppLoadingLineWidget(s.loading_payment_method(), this);
        break;
    case PageStateInitializeCommon::error:
        // The retry has its own shared pointer to the notifier and does not go through this
        // widget. The new load state arrives through m_state, which replaces this line.
        content = new ErrorLineWidget(
            s.error_payment_method() + QStringLiteral("\n") + s.ex_problem() + QStringLiteral(": ") +
                state.messageErrorPaymentMethod,
            [notifier = m_notifier] { startDetached(notifier->loadPaymentMethod()); }, this);
        break;
    case PageStateInitializeCommon::success:
        // The callback is copied, not moved, because a later reload builds another view from it.
        content = new PaymentMethodView(m_container, m_closePayment, this);
        break;
    }
    replaceContent(this, m_content, content);
}

PaymentMethodView::PaymentMethodView(ProviderContainer& container, std::function<void()> closePayment, QWidget* parent)
    : QWidget(parent), m_container(container), m_closePayment(std::move(closePayment)),
      m_notifier(container.read(paymentQrCodeProvider)) {
    setObjectName(QStringLiteral("paymentMethodView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto again = [this](const auto&) {
        rebuild();
    };
    // The method list and the bank belong to this notifier's state, the chosen method and the
    // gateway status to the checkout's. These four are what rebuild reads, so another field used
    // there needs its own subscription here.
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::paymentMethods, again));
    m_subscriptions.push_back(m_notifier->listen(&PaymentQRCodeState::bankSelect, again));
    CheckoutNotifier& checkout = m_notifier->checkout();
    m_subscriptions.push_back(checkout.listen(&CheckoutState::paymentMethodSelected, again));
    m_subscriptions.push_back(checkout.listen(&CheckoutState::statusPaymentGateway, again));
    rebuild();
}

void PaymentMethodView::rebuild() {
    const S& s = S::current();
    const PaymentQRCodeState& state = m_notifier->state();
    const CheckoutState& checkout = m_notifier->checkout().state();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(10);
    // An empty list ends the build early: the retry line is shown alone, even if the checkout
    // still has a method selected.
    if (state.paymentMethods.isEmpty()) {
        column->addWidget(new ErrorLineWidget(
            s.payment_method_is_empty(), [notifier = m_notifier] { startDetached(notifier->loadPaymentMethod()); },
            content));
        column->addStretch(1);
        replaceContent(this, m_content, content);
        return;
    }
    column->addWidget(new TitleLineWidget({.text = s.payment_method(), .color = QColor(Qt::black)}, content));
    // While statusPaymentGateway is set the button is left out, so no new choice can be started
    // from this view.
    if (!checkout.statusPaymentGateway) {
        auto* choose =
            new ButtonWithIconWidget({.onTap =
                                          [this] {
                                              // Without a hold the press does nothing. With one,
                                              // the hold moves into chooseOnce and stays taken
                                              // until the choice ends.
                                              if (auto hold = m_notifier->startMethodChoice())
                                                  startDetached(chooseOnce(std::move(*hold), onSelectPaymentMethod()));
                                          },
                                      .text = s.select_a_payment_method(),
                                      .background = CustomStyle::bgButtonMain,
                                      .foreground = CustomStyle::tcButtonMain,
                                      .icon = AppIcon::qrCode},
                                     content);
        choose->setObjectName(QStringLiteral("selectPaymentMethodButton"));
        column->addWidget(choose);
    }
    // Created without a parent because setWidget below passes it to the scroll area, which then
    // owns it.
    auto* area = new QWidget;
    auto* inner = new QVBoxLayout(area);
    inner->setAlignment(Qt::AlignTop);
    const auto& method = checkout.paymentMethodSelected;
    if (!method) {
        auto* none = new QLabel(s.payment_method_not_select(), area);
        none->setObjectName(QStringLiteral("paymentMethodNotSelected"));
        none->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 15px;"));
        inner->addWidget(none);
    } else {
        auto* name = new QLabel(method->getNameView(), area);
        name->setObjectName(QStringLiteral("paymentMethodChosen"));
        // By default a QLabel guesses whether its text is rich text; plain text shows a name with
        // markup characters as it is.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
        inner->addWidget(name, 0, Qt::AlignHCenter);
        // Only a bank method has a second part: the QR details when a bank is selected, or a red
        // notice when none is. Any other method shows its name alone.
        if (method->isBank) {
            if (state.bankSelect) {
                inner->addWidget(new InfoBankQRWidget(*state.bankSelect, area));
            } else {
                auto* noBank = new QLabel(s.bank_not_select(), area);
                noBank->setObjectName(QStringLiteral("bankNotSelected"));
                noBank->setStyleSheet(QStringLiteral("color: #D32F2F;"));
                inner->addWidget(noBank, 0, Qt::AlignHCenter);
            }
        }
    }
    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the area follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(area);
    column->addWidget(scroll, 1);
    replaceContent(this, m_content, content);
}
