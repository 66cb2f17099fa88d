/*
 * Shows a page that waits for the server to report an order's payment and closes once with the
 * outcome. The first show starts the listener, whose signals redraw the status cards and bring
 * payments in. A payment that covers the bill finishes the page directly; another one is put to
 * the cashier, as is closing by hand, and one confirmation is open at a time. These ways out meet
 * in finish, which sets m_finished before it does anything else. The dialog coroutines test that
 * flag when they resume, so a late answer cannot close the page a second time.
 */
#include "ui/pages/payment_gateway/payment_wait_page.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "core/rules/pqc_bill_format.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/pages/payment_gateway/confirm_close_gateway_widget.h"
#include "ui/pages/payment_gateway/payment_result_listener.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The returned card has a QVBoxLayout, which the constructor relies on when it casts layout(). The
// Maximum policy keeps the card from growing taller than its content.
QWidget* statusCard(QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("background: #F2F2F2; border-radius: 12px;"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    return card;
}

QLabel* centredText(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(css);
    return label;
}

} // namespace

// Builds the widgets, connects the listener and sets the first state, but does not contact the
// server; showEvent does that. The status cards get their place in the grid in setBody, so a
// derived page has to call it.
PaymentWaitPage::PaymentWaitPage(const QString& title, PaymentWaitCloseTexts closeTexts, qint64 orderId,
                                 double billTotal, QWidget* parent)
    : QWidget(parent), m_closeTexts(std::move(closeTexts)), m_billTotal(billTotal),
      m_listener(new PaymentResultListener(orderId, this)) {
    setAttribute(Qt::WA_StyledBackground);
    // The type selector also matches derived pages and keeps the white background off the child
    // widgets. A QWidget subclass paints such a background only with WA_StyledBackground set.
    setStyleSheet(QStringLiteral("PaymentWaitPage { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(CustomStyle::bgButtonMain).name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("paymentWaitClose"));
    close->setAutoRaise(true);
    close->setIcon(appIcon(AppIcon::close, CustomStyle::tcButtonMain, 28));
    close->setIconSize(QSize(28, 28));
    close->setToolTip(S::current().close());
    connect(close, &QToolButton::clicked, this, [this] { startDetached(closeByHand()); });
    row->addWidget(close);
    auto* heading = new QLabel(title, bar);
    heading->setObjectName(QStringLiteral("paymentWaitTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;")
                               .arg(QColor(CustomStyle::tcButtonMain).name())
                               .arg(ScreenUtil::sp(18)));
    row->addWidget(heading, 1);
    column->addWidget(bar);

    // Sits above the body area and not inside it, so the warning stays readable together with the
    // page's own view after a reconnection.
    m_gapNotice = centredText(S::current().payment_link_interrupted(),
                              QStringLiteral("color: #D32F2F; font-style: italic; padding: 8px 24px 0 24px;"), this);
    m_gapNotice->setObjectName(QStringLiteral("paymentWaitGapNotice"));
    column->addWidget(m_gapNotice);

    m_bodyArea = new QWidget(this);
    auto* grid = new QGridLayout(m_bodyArea);
    grid->setContentsMargins(24, 24, 24, 24);
    column->addWidget(m_bodyArea, 1);

    m_connectingCard = statusCard(m_bodyArea);
    m_connectingCard->setObjectName(QStringLiteral("paymentWaitConnecting"));
    auto* spinnerRow = new QHBoxLayout;
    spinnerRow->setAlignment(Qt::AlignCenter);
    spinnerRow->addWidget(new CircularSpinner(24, 3, m_connectingCard));
    spinnerRow->addWidget(centredText(QStringLiteral("Đang kết nối máy chủ xác minh thanh toán..."),
                                      QStringLiteral("font-size: 15px;"), m_connectingCard));
    static_cast<QVBoxLayout*>(m_connectingCard->layout())->addLayout(spinnerRow);

    m_failedCard = statusCard(m_bodyArea);
    m_failedCard->setObjectName(QStringLiteral("paymentWaitFailed"));
    auto* failedColumn = static_cast<QVBoxLayout*>(m_failedCard->layout());
    failedColumn->addWidget(centredText(QStringLiteral("Kết nối máy chủ xác minh thanh toán thất bại"),
                                        QStringLiteral("color: #D32F2F; font-size: 16px; font-weight: 600;"),
                                        m_failedCard));
    m_failedText = centredText({}, QStringLiteral("color: #D32F2F; font-style: italic;"), m_failedCard);
    m_failedText->setObjectName(QStringLiteral("paymentWaitError"));
    failedColumn->addWidget(m_failedText);
    failedColumn->addWidget(centredText(
        QStringLiteral("Nếu không thể kết nối, vui lòng sử dụng hình thức thanh toán khác!"), QString(), m_failedCard));
    // Tapping again while an attempt is running is harmless: connectToServer then does nothing.
    auto* reconnect = new ButtonWithIconWidget({.onTap = [this] { startDetached(m_listener->connectToServer()); },
                                                .text = QStringLiteral("Kết nối lại"),
                                                .background = CustomStyle::bgButtonMain,
                                                .foreground = CustomStyle::tcButtonMain,
                                                .icon = AppIcon::share},
                                               m_failedCard);
    reconnect->setObjectName(QStringLiteral("paymentWaitReconnect"));
    failedColumn->addWidget(reconnect, 0, Qt::AlignCenter);

    connect(m_listener, &PaymentResultListener::stateChanged, this, &PaymentWaitPage::updateCard);
    // m_listened is set before updateCard, which shows the body by it; onConnected therefore runs
    // with the body already shown.
    connect(m_listener, &PaymentResultListener::connected, this, [this] {
        m_listened = true;
        updateCard();
        onConnected();
    });
    connect(m_listener, &PaymentResultListener::paymentReceived, this, &PaymentWaitPage::onPayment);
    updateCard();
}

PaymentWaitPage::~PaymentWaitPage() {
    // The listener is a child object and is deleted after this body has run. Closing it here ends
    // its reports before the page's members are gone.
    m_listener->close();
}

// Puts the body and both cards into the same grid cell. The body joins the area last and would
// cover the cards, hence the raise calls. body must not be null.
void PaymentWaitPage::setBody(QWidget* body) {
    m_body = body;
    auto* grid = static_cast<QGridLayout*>(m_bodyArea->layout());
    grid->addWidget(body, 0, 0, Qt::AlignCenter);
    m_body->setVisible(m_listened);
    grid->addWidget(m_connectingCard, 0, 0, Qt::AlignVCenter);
    grid->addWidget(m_failedCard, 0, 0, Qt::AlignVCenter);
    m_connectingCard->raise();
    m_failedCard->raise();
}

// Being hidden and shown again does not start another attempt. m_started is set before connecting
// because updateCard, which runs on the listener's signals, reads it.
void PaymentWaitPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    startDetached(m_listener->connectToServer());
}

// Derives what is visible from the listener's state and the page's flags. m_listened is not reset
// when the link drops, so the body stays visible behind the failed card.
void PaymentWaitPage::updateCard() {
    m_connectingCard->setVisible(m_listener->isConnecting());
    // Before the first show the listener is idle too, and without m_started that would appear as a
    // failure.
    const bool failed = m_started && !m_listener->isConnecting() && !m_listener->isConnected();
    m_failedText->setText(m_listener->errorMessage());
    m_failedText->setVisible(!m_listener->errorMessage().isEmpty());
    m_failedCard->setVisible(failed);
    m_gapNotice->setVisible(m_listener->wasInterrupted());
    // Nothing to pay with is shown before the result channel listens: a result sent earlier would be lost.
    if (m_body)
        m_body->setVisible(m_listened);
}

void PaymentWaitPage::onPayment(const PaymentReceived& received) {
    if (m_finished)
        return;
    // An amount that is missing or unreadable does not cover the bill, so it takes the path to the
    // cashier below.
    if (amountCoversBill(received.amount, m_billTotal)) {
        finish({received.amount, true});
        return;
    }
    // A low or unreadable amount waits for the cashier; a covering payment may still close the page.
    m_pendingPayment = received;
    // With a dialog open the payment stays in m_pendingPayment, and the coroutine of that dialog
    // asks about it when it ends. There is one slot, so a later payment replaces one still
    // waiting.
    if (!dialogOpen())
        askPendingPayment();
}

void PaymentWaitPage::askPendingPayment() {
    if (m_finished || !m_pendingPayment)
        return;
    const PaymentReceived received = *m_pendingPayment;
    // Emptied before asking, so that the same payment is not asked about again when the dialog
    // ends.
    m_pendingPayment.reset();
    startDetached(confirmLowAmount(received));
}

// Takes the payment by value: the coroutine outlives the call that started it, and a reference to
// the caller's local would dangle after the first suspension.
QCoro::Task<> PaymentWaitPage::confirmLowAmount(PaymentReceived received) {
    const QPointer<PaymentWaitPage> self(this);
    const S& s = S::current();
    const QString total = formatBillTotal(Json(m_billTotal));
    const std::optional<JsonNumber> amount = reportedAmount(received.amount);
    // Both amounts are written with their decimals. For a bill of 195400 and a payment of
    // 195399.5, the cashier sees two different numbers.
    const QString message =
        amount ? s.paymentAmountShort(formatReportedAmount(amount->toDouble()), formatReportedAmount(m_billTotal))
               : s.payment_amount_unreadable(total);
    auto* dialog = new ConfirmActionDialog(
        message, {.destructive = true,
                  .textCancel = s.keepWaiting(),
                  .title = amount ? s.amountReceivedShort() : s.payment_amount_unreadable_title()});
    dialog->setObjectName(QStringLiteral("paymentLowAmountDialog"));
    // Lets dialogOpen hold back further questions, and lets finish reject this dialog when a
    // covering payment arrives meanwhile.
    m_openDialog = dialog;
    auto showing = showDialog<int>(this, dialog, false);
    const std::optional<int> code = co_await std::move(showing);
    // The page may have been deleted or finished while the dialog was open. self is tested first
    // because m_finished is a member of the page.
    if (!self || m_finished)
        co_return;
    // What the cashier confirmed is what is recorded: the short amount, or the bill for an unreadable one.
    if (code == ConfirmActionDialog::kActionCode)
        finish({amount ? received.amount : std::nullopt, true, true});
    else
        askPendingPayment();
}

// Asks whether to close and whether the customer has paid. It does nothing while another
// confirmation is on screen, so a second click on the close button opens no second dialog.
QCoro::Task<> PaymentWaitPage::closeByHand() {
    if (m_finished || dialogOpen())
        co_return;
    const QPointer<PaymentWaitPage> self(this);
    auto* content = new ConfirmCloseGatewayWidget(m_closeTexts.firstLine, m_closeTexts.secondLine,
                                                  [this](bool paid) { m_isPaid = paid; });
    auto* dialog = new ConfirmActionDialog(content, {.destructive = true});
    m_openDialog = dialog;
    auto showing = showDialog<int>(this, dialog, false);
    const std::optional<int> code = co_await std::move(showing);
    if (!self || m_finished)
        co_return;
    if (code == ConfirmActionDialog::kActionCode) {
        // No amount is recorded here, since nothing was reported; the cashier's choice alone says
        // whether the order is paid.
        finish({std::nullopt, m_isPaid});
        co_return;
    }
    // Forgets the choice made in a dismissed dialog, which would otherwise carry over into the
    // next one.
    m_isPaid = false;
    askPendingPayment();
}

bool PaymentWaitPage::dialogOpen() const {
    // The pointer alone is not enough: a dialog that has been closed may exist for a while before
    // it is deleted.
    return m_openDialog && m_openDialog->isVisible();
}

void PaymentWaitPage::closeOpenDialog() {
    if (dialogOpen())
        m_openDialog->reject();
    m_openDialog.clear();
}

// The order matters. m_finished comes first because rejecting the dialog resumes the coroutine
// that waits on it, and that must find the page finished. m_result has to be set before
// leaveIfOnTop, which dereferences it.
void PaymentWaitPage::finish(PaymentGatewayResult result) {
    if (m_finished)
        return;
    m_finished = true;
    m_result = std::move(result);
    m_listener->close();
    closeOpenDialog();
    if (leaveIfOnTop())
        return;
    // Another route is over the page: it leaves once the page is on top again.
    auto* following = new QObject(this);
    // The helper object is the connection's context, so deleting it ends the connection.
    // deleteLater is used because this lambda is still running on its behalf; as a child it also
    // goes when the page does.
    connect(Navigator::of(this), &Navigator::routesChanged, following, [this, following] {
        if (leaveIfOnTop())
            following->deleteLater();
    });
}

bool PaymentWaitPage::leaveIfOnTop() {
    Navigator* navigator = Navigator::of(this);
    // pop takes no page as an argument, so the top route must be checked to be this one; otherwise
    // the result would go to another route.
    if (!navigator->topRoute() || navigator->topRoute()->widget() != this)
        return false;
    navigator->pop(QVariant::fromValue(*m_result));
    return true;
}

QCoro::Task<std::optional<PaymentGatewayResult>> pushPaymentWaitPage(QWidget* context, PaymentWaitPage* page) {
    // The navigator is looked up from context because the page has not been pushed yet. The
    // awaited type must stay the one that leaveIfOnTop puts into its QVariant.
    return navigator_detail::await<PaymentGatewayResult>(
        Navigator::of(context)->pushRoute(std::make_unique<Route>(Route::Kind::page, page, false)));
}
