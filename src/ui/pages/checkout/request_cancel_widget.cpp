/*
 * Lists the checkout's pending cancellation requests and lets the user recall one. The column is
 * cleared and built again whenever the watched part of the checkout state changes; tiles are not
 * updated in place. A tap starts recall, a free coroutine that gets guarded pointers and its own
 * copy of the request, because a rebuild can delete the tile while it waits. When the call ends,
 * recall starts a reload of the checkout and invalidates the product provider.
 */
#include "ui/pages/checkout/request_cancel_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/session/home_providers.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Works without the widget's members: context and button may turn null during any wait and are
// tested before use, while the container is a plain pointer and must outlive the whole call.
QCoro::Task<> recall(ProviderContainer* container, QPointer<QWidget> context, QPointer<QWidget> button,
                     ProductCancelModel request) {
    const S& s = S::current();
    auto asking = showConfirmAction(context,
                                    s.revoke_the_order_cancellation_request() + QStringLiteral(" \"") +
                                        request.getNameView() + QStringLiteral("\"?"),
                                    {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(asking);
    // Closing the question without an answer leaves the optional empty, which ends the recall just
    // as a refusal does.
    if (agreed != true)
        co_return;
    // Disabled while the call runs, so a second tap cannot send the same request again.
    if (button)
        button->setEnabled(false);
    const std::shared_ptr<CheckoutNotifier> checkout = container->read(checkoutProvider);
    auto recalling = checkout->recallCancel(request);
    const std::optional<QString> failure = co_await std::move(recalling);
    // The bill may have been frozen during the call, so the button comes back only if it is not.
    // After a rebuild the old button is gone and this step is skipped.
    if (button)
        button->setEnabled(!checkout->billFrozen());
    if (context) {
        if (failure)
            startDetached(showMessageDialog(context, *failure));
        else
            showDoneSnackBar(context, s.success());
    }
    // Reached after success and failure alike, so a failed recall also refreshes the data. A
    // disposed checkout ends the work here, before the reload.
    if (checkout->isDisposed())
        co_return;
    startDetached(checkout->init());
    container->invalidate(productCheckoutProvider);
}

} // namespace

RequestCancelWidget::RequestCancelWidget(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), m_container(container), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("requestCancel"));
    setStyleSheet(QStringLiteral("#requestCancel { border: 1px solid %1; border-radius: 12px; background: white; }")
                      .arg(CustomStyle::redColor.name()));
    m_column->setContentsMargins(12, 10, 12, 10);
    m_requests =
        m_container.read(checkoutProvider)
            ->listen(
                // The frozen bill's note follows what the bill's state leaves to do.
                [](const CheckoutState& state) {
                    // The redraw depends on these values alone: a field that affects the tiles or
                    // the frozen note but is left out here would not cause a redraw by itself.
                    return std::tuple(state.productCancels, state.statusPaymentGateway, state.paymentUnreadable,
                                      state.products, state.priceDataBill, state.readBackDiffers);
                },
                [this](const auto&) { showRequests(); });
    showRequests();
}

// Builds the list from the current state, so it can be called at any time. With two requests the
// title ends in "(2)"; with none it ends in "(0)" and no tiles follow.
void RequestCancelWidget::showRequests() {
    // Without this the new title and tiles would be added below the old ones.
    clearLayout(m_column);
    const S& s = S::current();
    const std::shared_ptr<CheckoutNotifier> checkout = m_container.read(checkoutProvider);
    const QList<ProductCancelModel> requests = checkout->state().productCancels;
    // A recall puts the dish back on the bill: refused once the guest has paid.
    const std::optional<QString> frozen = checkout->refuseFrozenBill();
    auto* title = plainWrappedLabel(s.cancellation_request_is_pending() + QStringLiteral(" (") +
                                        QString::number(requests.size()) + QLatin1Char(')'),
                                    QStringLiteral("requestCancelTitle"), this);
    title->setStyleSheet(
        QStringLiteral("color: %1; %2").arg(CustomStyle::redColor.name(), styleConfig().textBold.css()));
    m_column->addWidget(title);
    // The tap handlers copy this pointer instead of capturing the widget, so a running recall does
    // not depend on the widget's life.
    ProviderContainer* container = &m_container;
    for (const ProductCancelModel& request : requests) {
        auto* tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("requestCancelTile"));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        row->addWidget(plainWrappedLabel(s.quantityCut() + QStringLiteral(": ") + QString::number(request.quantity),
                                         QStringLiteral("requestCancelQuantity"), tile));
        auto* texts = new QVBoxLayout;
        auto* name = plainWrappedLabel(request.getNameView(), QStringLiteral("requestCancelName"), tile);
        name->setStyleSheet(styleConfig().textSemiBold.css());
        texts->addWidget(name);
        auto* note = plainWrappedLabel(request.note, QStringLiteral("requestCancelNote"), tile);
        note->setStyleSheet(QStringLiteral("color: #757575;"));
        texts->addWidget(note);
        row->addLayout(texts, 1);
        // One optional drives the button's colour, its enabled state and its tooltip, so a frozen
        // bill shows a disabled button that carries the reason.
        auto* button = new ButtonSimpleWidget(
            {.text = s.recall(), .background = frozen ? CustomStyle::bgButtonSecond : CustomStyle::redColor}, tile);
        button->setObjectName(QStringLiteral("requestCancelRecall"));
        button->setEnabled(!frozen);
        button->setToolTip(frozen.value_or(QString()));
        const QPointer<QWidget> self(this);
        const QPointer<QWidget> pressed(button);
        // The request is captured by value, since the loop's reference and the local list end with
        // this method, long before a tap.
        button->setOnTap(
            [container, self, pressed, request] { startDetached(recall(container, self, pressed, request)); });
        row->addWidget(button);
        m_column->addWidget(tile);
    }
    // The reason appears once under all the tiles, in the same words as the tooltips, and also
    // when the list is empty.
    if (frozen) {
        auto* note = plainWrappedLabel(*frozen, QStringLiteral("requestCancelFrozen"), this);
        note->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
        m_column->addWidget(note);
    }
}
