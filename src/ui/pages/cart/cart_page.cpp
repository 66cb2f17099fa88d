/*
 * Shows the cart of the selected order, with two tabs of dishes beside the invoice and the send
 * button. The tab index lives in the cart notifier: header presses and the stack write to it, and
 * one listener paints it back. The send button runs processOrder(), which asks for a note, has the
 * cart selection send the dishes and answers the outcome with a dialog or snack bar. An unknown
 * outcome goes to askAboutPendingSend(), which may call processOrder() again. m_processing allows
 * one send at a time, and after a wait the coroutines check that the page still exists before they
 * touch it.
 */
#include "ui/pages/cart/cart_page.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/show_snackbar.h"
#include "ui/kit/style.h"
#include "ui/kit/tab_custom_widget.h"
#include "ui/pages/cart/cart_notifier.h"
#include "ui/pages/cart/cart_total_amount_preview_widget.h"
#include "ui/pages/cart/product_selected_widget.h"
#include "ui/pages/cart/product_selecting_widget.h"
#include "ui/session/cart_selection.h"
#include "ui/session/home_providers.h"
#include "ui/session/order_selection.h"
#include "ui/session/selected_order_providers.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/error_dialog/error_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_change_names.h"
#include "ui/shared/dialogs/print_retry/print_retry_dialog.h"
#include "ui/shared/dialogs/printer_connect_fail/printer_connect_fail_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kProcessOrderTicket = QStringLiteral("Lỗi gọi món");
const QColor kDivider = QColor::fromRgba(0xFFE0E0E0);

// A provider that throws is logged and becomes nullopt, which the callers treat as an empty cart.
// The exception therefore doesn't escape into a listener or a running send.
std::optional<ProductSelectingModel> readSelection(ProviderContainer& container) {
    try {
        return container.read(productsSelectingByOrderProvider);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The selection of the order could not be read"), std::current_exception());
        return std::nullopt;
    }
}

// Without a selected order the title is the cart text alone; with one, " · " and the order's name
// follow. It is read once, while the page is built.
QString titleText(ProviderContainer& container) {
    const std::optional<OrderModel> order = container.read(selectedOrderProvider);
    return S::current().cart() + (order ? QStringLiteral(" · ") + order->getOrderNameMisc() : QString());
}

} // namespace

CartPage::CartPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_tabs(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("cartPage"));
    // A QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cartPage { background: white; }"));
    // The empty listener keeps the auto-disposed provider alive for as long as the page. It is
    // taken before the read, so that m_cart is the notifier being held.
    m_cartHold = container.listen(cartProvider, [](const auto&) {});
    m_cart = container.read(cartProvider);
    const S& s = S::current();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(titleText(container), this);
    m_title->setObjectName(QStringLiteral("cartTitle"));
    // An order name that looks like markup is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setContentsMargins(20, 14, 20, 14);
    m_title->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(18)).css() +
                           QStringLiteral("color: %1;").arg(CustomStyle::secondColor.name()));
    column->addWidget(m_title);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    auto* headers = new QHBoxLayout;
    headers->setSpacing(0);
    m_selectingHeader = new TabCustomWidget(true, QString(), this);
    m_selectingHeader->setObjectName(QStringLiteral("cartTabSelecting"));
    m_selectedHeader = new TabCustomWidget(false, QString(), this);
    m_selectedHeader->setObjectName(QStringLiteral("cartTabSelected"));
    for (TabCustomWidget* header : {m_selectingHeader, m_selectedHeader}) {
        header->setMinimumHeight(52);
        header->setCursor(Qt::PointingHandCursor);
        // The presses on the headers are handled in eventFilter() of this page.
        header->installEventFilter(this);
        headers->addWidget(header, 1);
    }
    left->addLayout(headers);
    // showCartPage() uses this object name to place the dialogs over the tabs, so both strings
    // have to stay the same.
    m_tabs->setObjectName(QStringLiteral("cartTabs"));
    m_selecting = new ProductSelectingWidget(container, m_tabs);
    // The order of adding sets the indexes: 0 for the dishes being selected, 1 for those already
    // ordered. tabHeader(), showTab(), eventFilter() and refreshProcessButton() rely on it.
    m_tabs->addWidget(m_selecting);
    m_tabs->addWidget(new ProductSelectedWidget(container, m_cart, m_tabs));
    left->addWidget(m_tabs, 1);
    body->addLayout(left, 2);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(kDivider.name()));
    body->addWidget(divider);

    auto* invoicePanel = new QWidget(this);
    invoicePanel->setObjectName(QStringLiteral("cartInvoicePanel"));
    auto* panel = new QVBoxLayout(invoicePanel);
    panel->setContentsMargins(16, 16, 16, 20);
    panel->setSpacing(0);
    auto* heading = new QLabel(s.invoiceDetail(), this);
    heading->setObjectName(QStringLiteral("cartInvoiceDetail"));
    heading->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(17)).css() + QStringLiteral("color: black;"));
    panel->addWidget(heading);
    panel->addSpacing(36);
    panel->addWidget(new CartTotalAmountPreviewWidget(container, m_cart, this), 1);
    // The tap handler holds a guarded pointer, so a tap that arrives after the page is gone does
    // nothing.
    const QPointer<CartPage> self(this);
    m_process = new ButtonMainWidget({.widthFactor = 0.85,
                                      .text = s.processOrder(),
                                      .onTap =
                                          [self] {
                                              if (self)
                                                  startDetached(self->processOrder());
                                          },
                                      .height = 56},
                                     this);
    m_process->setObjectName(QStringLiteral("cartProcessOrder"));
    m_process->button()->setObjectName(QStringLiteral("cartProcessOrderButton"));
    QSizePolicy keep = m_process->sizePolicy();
    // A hidden button keeps its place, so the invoice above doesn't change its height when the tab
    // changes.
    keep.setRetainSizeWhenHidden(true);
    m_process->setSizePolicy(keep);
    panel->addWidget(m_process);
    body->addWidget(invoicePanel, 1);
    column->addLayout(body, 1);

    // The tab controller: each change of its index goes to the state, which the headers follow.
    connect(m_tabs, &QStackedWidget::currentChanged, this, [this](int index) { m_cart->changeTabSelect(index); });
    // showTab() sets the index of the stack, whose signal writes the same index back to the state.
    // The stack signals only a real change, so the circle ends there.
    m_tab = m_cart->listen(&CartState::tabCartSelect, [this](int index) { showTab(index); });
    // An error refreshes too: the count then falls to 0 instead of showing the last good
    // selection.
    m_selection = container.listen(
        productsSelectingByOrderProvider, [this](const auto&) { refreshSelection(); },
        [this](std::exception_ptr) { refreshSelection(); });
    m_ordered = container.listen(productCheckoutProvider, [this](const auto&) { refreshOrderedCount(); });
    // The first fill has to follow the building of the widgets, since these calls reach both
    // headers, m_process and m_selecting.
    refreshSelection();
    refreshOrderedCount();
    showTab(m_cart->state().tabCartSelect);
    // After the first frame: the ordered lines are loaded afresh at every opening.
    QTimer::singleShot(0, this, [this] { m_container.invalidate(productCheckoutProvider); });
}

TabCustomWidget* CartPage::tabHeader(int index) const {
    return index == 0 ? m_selectingHeader : m_selectedHeader;
}

bool CartPage::processShown() const {
    // isVisibleTo() tells whether the button would show along with the page, so the answer holds
    // even before the page itself is on screen.
    return m_process->isVisibleTo(this);
}

bool CartPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_selectingHeader || watched == m_selectedHeader)) {
        // Only the state is changed here; the headers and the stack follow through the listener
        // that calls showTab(). Returning true ends the event at this point.
        m_cart->changeTabSelect(watched == m_selectingHeader ? 0 : 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// An index outside the stack, such as 2, marks neither header and leaves the page on show as it
// is.
void CartPage::showTab(int index) {
    m_selectingHeader->setSelected(index == 0);
    m_selectedHeader->setSelected(index == 1);
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
    refreshProcessButton();
}

void CartPage::refreshSelection() {
    const std::optional<ProductSelectingModel> selection = readSelection(m_container);
    // Keeps the list for refreshProcessButton() and processOrder(), so it must be set before the
    // button is refreshed. The title counts list entries: three products give "(3)".
    m_shownProducts = selection ? selection->products : QList<ProductModel>();
    m_selectingHeader->setTitle(S::current().selectingDish() + QStringLiteral(" (") +
                                QString::number(m_shownProducts.size()) + QLatin1Char(')'));
    refreshProcessButton();
}

void CartPage::refreshOrderedCount() {
    const AsyncValue<ProductCheckoutResponse> ordered = m_container.read(productCheckoutProvider);
    // value() is asked only when the lines are loaded without an error; until then the count is 0.
    const qsizetype count =
        ordered.isLoading() || ordered.hasError() ? 0 : ordered.value().dataCheckout().orderItem.size();
    m_selectedHeader->setTitle(S::current().selectedDish() + QStringLiteral(" (") + QString::number(count) +
                               QLatin1Char(')'));
}

// Decides whether the button shows and what it says. With an empty cart and a pending send, tab 0
// shows it with check_again, while tab 1 hides it in every case. For the text, a pending send
// comes before m_notFound, and m_notFound before the plain wording.
void CartPage::refreshProcessButton() {
    const std::optional<OrderModel> order = m_container.read(orderSelectionProvider)->getOrderSelect();
    const bool pendingSend = order && KitchenSend::hasPending(order->id);
    // A pending send stays reachable even once its dishes left the cart (its ticket may be due).
    m_process->setVisible((!m_shownProducts.isEmpty() || pendingSend) && m_cart->state().tabCartSelect != 1);
    const S& s = S::current();
    // While a send is pending, a press settles it and sends nothing new.
    m_process->button()->setText(pendingSend ? s.check_again() : m_notFound ? s.send_again() : s.processOrder());
    m_selecting->refreshNoteLocks();
}

// Carries one press from the check of the cart to the message about its outcome. A press made
// while another is being handled returns at once.
QCoro::Task<> CartPage::processOrder() {
    if (m_processing)
        co_return;
    const QPointer<CartPage> self(this);
    ProviderContainer& container = m_container;
    const S& s = S::current();
    const std::optional<OrderModel> order = container.read(orderSelectionProvider)->getOrderSelect();
    // A pending send is settled as it was sent, whatever the cart holds now: no note is asked for.
    const bool pendingSend = order && KitchenSend::hasPending(order->id);
    if (m_shownProducts.isEmpty() && !pendingSend) {
        auto shown = showMessageDialog(this, s.noProducts());
        co_await std::move(shown);
        co_return;
    }
    // Set before the first wait, so a second press can't open another note dialog. Each way out
    // below that leaves the page alive has to clear it.
    m_processing = true;
    // A pending send skips the dialog and goes on with the unsent note, or with an empty text.
    // From here on nullopt can only come from the dialog, and it ends the press without sending.
    std::optional<QString> note = m_unsentNote.value_or(QString());
    if (!pendingSend) {
        ConfirmInputOptions options;
        options.message = s.orderConfirm();
        options.labelInput = s.notes();
        options.maxLineInput = 3;
        options.keyboardType = TextInputType::multiline;
        // A note typed for a send that didn't get through is offered again.
        options.initialValue = m_unsentNote;
        auto asking = showConfirmInputDialog(this, s.notes(), s.agree(), s.confirm(), options);
        note = co_await std::move(asking);
        if (!self)
            co_return;
    }
    if (!note) {
        m_processing = false;
        co_return;
    }
    // The selection may have changed while the note was typed (a menu change re-bases it): send it as it is now.
    const std::optional<ProductSelectingModel> current = readSelection(container);
    const QList<ProductModel> products = current ? current->products : QList<ProductModel>();
    // The first check saw the cart before the dialog, so the fresh list is tested again. The flag
    // is cleared before the message, which would otherwise block the next press while it is open.
    if (products.isEmpty() && !pendingSend) {
        m_processing = false;
        auto shown = showMessageDialog(this, s.noProducts());
        co_await std::move(shown);
        co_return;
    }
    // Stored before the send, so the note survives an outcome that leaves the dishes unsent. It is
    // reset further down, once the lines are with the kitchen.
    m_unsentNote = *note;
    const std::shared_ptr<CartSelection> cart = container.read(cartSelectionProvider);
    // The sheet stays while the send runs: its questions and results belong to it.
    setSheetDismissible(false);
    // A QCoro task starts running at the call, so the send has already begun when the note locks
    // are refreshed, ahead of the co_await.
    auto sending = cart->sendToKitchen(printRetryDialog(this), *note, products);
    // The notes being sent stay as they are until the send settles.
    m_selecting->refreshNoteLocks();
    const KitchenSendOutcome outcome = co_await std::move(sending);
    if (!self)
        co_return;
    setSheetDismissible(true);
    // Cleared before the outcome is handled: askAboutPendingSend() may call processOrder() again,
    // which would return at once if the flag were still set.
    m_processing = false;
    using Kind = KitchenSendOutcome::Kind;
    // Any outcome but notReceived takes the send_again wording off the button.
    m_notFound = outcome.kind == Kind::notReceived;
    refreshProcessButton();
    // Once the lines are with the kitchen, their note goes with them.
    if (outcome.kind == Kind::sent || outcome.kind == Kind::ticketNotPrinted)
        m_unsentNote.reset();
    switch (outcome.kind) {
    case Kind::sent: {
        // The lines just sent now belong to the ordered tab, so its list is loaded afresh.
        m_container.invalidate(productCheckoutProvider);
        showDoneSnackBar(this, s.processOrderSuccess());
        break;
    }
    case Kind::printerUnreachable: {
        // The printer is read without a test, so an outcome of this kind has to carry one.
        auto shown = showPrinterConnectFail(this, *outcome.printer);
        co_await std::move(shown);
        break;
    }
    case Kind::unknown: {
        auto asking = askAboutPendingSend(outcome.text);
        co_await std::move(asking);
        break;
    }
    case Kind::declined: {
        auto shown = showMessageDialog(this, outcome.text);
        co_await std::move(shown);
        break;
    }
    // These three share one error dialog. Only ticketNotPrinted means that the lines reached the
    // kitchen, so only then is the ordered list loaded again.
    case Kind::ticketNotPrinted:
    case Kind::refused:
    case Kind::notReceived: {
        if (outcome.kind == Kind::ticketNotPrinted)
            m_container.invalidate(productCheckoutProvider);
        auto shown = showErrorDialog(this, outcome.text, {.titleTicket = kProcessOrderTicket});
        co_await std::move(shown);
        break;
    }
    }
    // An earlier send settled by this press leaves the dishes added since for the next one.
    if (self && outcome.earlier && outcome.kind == Kind::sent && !m_shownProducts.isEmpty())
        showDoneSnackBar(this, s.earlier_send_settled());
}

// Asks the waiter what became of a send whose outcome is unknown and acts on the answer. Without a
// selected order there is nothing to ask about.
QCoro::Task<> CartPage::askAboutPendingSend(QString detail) {
    const QPointer<CartPage> self(this);
    const std::optional<OrderModel> order = m_container.read(orderSelectionProvider)->getOrderSelect();
    if (!order)
        co_return;
    std::optional<PendingKitchenSend> pending;
    // If the read fails, pending stays empty: the question is then asked without a time, and the
    // answer that the send arrived ends in the reached_send_unread message.
    try {
        pending = KitchenSend::pendingOf(order->id);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The pending kitchen send was not read"), std::current_exception());
    }
    const S& s = S::current();
    const PendingChangeQuestion question =
        kitchenSendQuestion(*order, pending ? std::optional(pending->sentAt) : std::nullopt);
    const std::shared_ptr<CartSelection> cart = m_container.read(cartSelectionProvider);
    // A copy, so the answer is given for the order that was asked about even if another one is
    // selected while the dialog is open.
    const OrderModel asked = *order;
    auto asking =
        askPendingChange(this, m_container, question, detail, [cart, asked](bool reached, ConfirmAnswer confirm) {
            return cart->answerPendingSend(asked, reached, std::move(confirm));
        });
    const PendingChangeChoice choice = co_await std::move(asking);
    // Closing the dialog answers nothing, so neither the cart nor the button is touched here.
    if (!self || choice == PendingChangeChoice::close)
        co_return;
    if (choice != PendingChangeChoice::checkAgain) {
        // The answer may have changed the cart, so the list is read again before the button is
        // refreshed or the send goes on.
        refreshSelection();
        // Not reached: the dishes are sent again by the next press.
        if (choice == PendingChangeChoice::notArrived) {
            // Set by hand, since this path doesn't go through processOrder(), which otherwise sets
            // the flag from the outcome.
            m_notFound = true;
            refreshProcessButton();
            co_return;
        }
        // Reached, but what it sent could not be read: the cart is left for the waiter to look at, and nothing goes.
        if (!pending) {
            auto shown = showMessageDialog(this, s.reached_send_unread());
            co_await std::move(shown);
            co_return;
        }
    }
    // Checked again, or reached with its ticket to ask about.
    auto again = processOrder();
    // If the outcome is unknown again, processOrder() comes back here with a new question; the
    // round ends with a known outcome or a closed dialog.
    co_await std::move(again);
}

// The page lies inside the sheet, so the climb goes on to the ancestor that is a direct child of
// the Navigator, which is the widget looked up among its routes. With no Navigator above, or no
// route for that widget, nothing changes.
void CartPage::setSheetDismissible(bool dismissible) {
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(widget->parentWidget())) {
            if (Route* route = navigator->routeOf(widget))
                route->setBarrierDismissible(dismissible);
            return;
        }
    }
}

// An empty since means that the time of the send isn't known, as when the pending send could not
// be read.
PendingChangeQuestion kitchenSendQuestion(const OrderModel& order, std::optional<DateTime> since) {
    const S& s = S::current();
    return {.what = pendingChangeName(s.pending_kitchen_send(), order.getNameView()),
            .since = since,
            .arrivedTitle = s.answer_reached_kitchen(),
            .notArrivedTitle = s.answer_not_reached_kitchen(),
            .finding = KitchenSend::findingOf(order.id)};
}

void showCartPage(QWidget* context, ProviderContainer& container) {
    auto* sheet = new QDialog();
    sheet->setObjectName(QStringLiteral("cartSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CartPage(container, sheet));
    // Measured on the top-level window, not on the widget that opened the cart: a window 800 high
    // gives a sheet of 736.
    sheet->setFixedHeight(int(context->window()->height() * 0.92));
    // The questions of the cart and the send's cover stand over its lines, clear of the invoice panel.
    setSheetDialogArea(sheet, QStringLiteral("cartTabs"));
    startDetached(showModalBottomSheet(context, sheet));
}
