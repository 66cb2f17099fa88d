/*
 * Shows the survey in a dialog and carries the guest's answers to the notifier. Each question card
 * reports stars and notes by key, and the submit button starts a request whose progress comes back
 * as events, not as a return value. onEvent turns those events into the progress, error and
 * thank-you dialogs. The survey ends through closeRating, which rejects the surrounding dialog and
 * so lets showPaymentRating complete.
 */
#include "ui/pages/payment_rating/payment_rating_page.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/payment_rating/payment_rating_box_widget.h"
#include "ui/pages/payment_rating/payment_rating_notifier.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double kWidthFactor = 0.65;
constexpr int kVerticalMargin = 36;
const QColor kSkipColor = QColor::fromRgba(0xFF607D8B);

} // namespace

// Builds the fixed parts of the page and leaves the question area empty. The cards come later from
// initialize, which is queued on the event loop.
PaymentRatingPage::PaymentRatingPage(ProviderContainer& container, OrderModel order, QWidget* parent)
    : QWidget(parent), m_order(std::move(order)) {
    setObjectName(QStringLiteral("paymentRatingPage"));
    // The empty listener is there to hold the auto-disposed notifier while the page lives; it
    // comes before the read so that the instance read is the one being held.
    m_notifierHold = container.listen(paymentRatingPageProvider, [](const auto&) {});
    m_notifier = container.read(paymentRatingPageProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(S::current().customer_survey(), this);
    title->setObjectName(QStringLiteral("ratingTitle"));
    title->setFont(styleConfig().textSemiBold.withSize(20).font());
    header->addWidget(title, 1);
    auto* send = new ButtonSimpleWidget({.onTap = [this] { startDetached(submit()); },
                                         .text = S::current().submit_a_review(),
                                         .background = CustomStyle::bgButtonMain,
                                         .textColor = CustomStyle::tcButtonMain},
                                        this);
    send->setObjectName(QStringLiteral("ratingSubmit"));
    header->addWidget(send);
    column->addLayout(header);

    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 8, 0);
    list->setSpacing(12);
    // The questions get a layout of their own, so cards added later still land above the skip
    // link.
    m_questions = new QVBoxLayout;
    m_questions->setSpacing(12);
    list->addLayout(m_questions);
    auto* skipLink = new QPushButton(S::current().skip_review(), content);
    skipLink->setObjectName(QStringLiteral("ratingSkip"));
    skipLink->setFlat(true);
    skipLink->setCursor(Qt::PointingHandCursor);
    // The link can be reached with the Tab key, but a click on it does not take the focus out of a
    // note field.
    skipLink->setFocusPolicy(Qt::TabFocus);
    skipLink->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; text-decoration: underline; }").arg(kSkipColor.name()));
    connect(skipLink, &QPushButton::clicked, this, [this] { startDetached(skip()); });
    list->addWidget(skipLink, 0, Qt::AlignRight);
    list->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ratingScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    m_eventSubscription = m_notifier->listen(&PaymentRatingState::event,
                                             [this](PaymentRatingEvent event) { startDetached(onEvent(event)); });
    // Once the page is on screen.
    QMetaObject::invokeMethod(this, &PaymentRatingPage::initialize, Qt::QueuedConnection);
}

// Runs after the dialog's constructor has returned. Called directly from the page's constructor,
// the closeRating below would reject a dialog that had not been opened yet.
void PaymentRatingPage::initialize() {
    const QList<CustomerRating> ratings = m_notifier->initialize();
    if (ratings.isEmpty()) {
        auto* none = new QLabel(S::current().customer_rating_not_setup(), this);
        none->setObjectName(QStringLiteral("ratingNotSetUp"));
        m_questions->addWidget(none, 0, Qt::AlignRight);
        closeRating();
        return;
    }
    for (const CustomerRating& rating : ratings) {
        // The callbacks outlive this loop and its list, so they capture the key by value and not
        // the rating.
        const qint64 key = rating.key;
        m_questions->addWidget(new PaymentRatingBoxWidget(
            rating,
            {.onStar = [this, key](qint64 star) { m_notifier->changeDataCustomerRating(key, std::nullopt, star); },
             .onNote =
                 [this, key](const QString& note) {
                     m_notifier->changeDataCustomerRating(key, note);
                 }},
            this));
    }
}

// The page sits in the dialog's card, not directly in the dialog, so this climbs the parents to
// the nearest QDialog. Without one it does nothing.
void PaymentRatingPage::closeRating() {
    for (QWidget* each = parentWidget(); each; each = each->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(each)) {
            dialog->reject();
            return;
        }
    }
}

QCoro::Task<> PaymentRatingPage::submit() {
    const QPointer<PaymentRatingPage> self(this);
    auto asking = showConfirmAction(
        this, S::current().customer_reviews_hint(),
        {.destructive = true, .textCancel = S::current().come_back(), .title = S::current().submit_a_review()});
    const std::optional<bool> agreed = co_await std::move(asking);
    // The page may have been destroyed while the question was open, so self is tested before any
    // member is used. A question closed without an answer gives nullopt, which counts as a no just
    // like false.
    if (!self || agreed != true)
        co_return;
    auto sending = m_notifier->submitReview(m_order.id);
    // Nothing is left to do here after the wait: the outcome reaches the guest through onEvent.
    co_await std::move(sending);
}

QCoro::Task<> PaymentRatingPage::skip() {
    const QPointer<PaymentRatingPage> self(this);
    auto asking = showConfirmAction(
        this, S::current().skip_review_confirm(),
        {.destructive = true, .textCancel = S::current().come_back(), .title = S::current().skip_review()});
    const std::optional<bool> agreed = co_await std::move(asking);
    if (self && agreed == true)
        closeRating();
}

// Each event starts its own run of this coroutine. The progress dialog opened by sendRating is
// therefore kept in a member, where the later run for error or success can close it before showing
// its own dialog.
QCoro::Task<> PaymentRatingPage::onEvent(PaymentRatingEvent event) {
    const QPointer<PaymentRatingPage> self(this);
    switch (event) {
    case PaymentRatingEvent::normal:
        co_return;
    case PaymentRatingEvent::sendRating:
        m_progress = showProcessingDialog(this, S::current().submitting_your_review());
        co_return;
    case PaymentRatingEvent::error: {
        m_progress.close();
        auto telling = showMessageDialog(this, m_notifier->state().message);
        co_await std::move(telling);
        co_return;
    }
    case PaymentRatingEvent::success: {
        m_progress.close();
        auto thanking = showConfirmAction(
            this, S::current().customer_reviews_hint(),
            {.actionTitle = S::current().close(), .notCancel = true, .title = S::current().thank_for_rating()});
        const std::optional<bool> closed = co_await std::move(thanking);
        // The thank-you dialog has to be confirmed for the survey to close; any other result
        // leaves the page open.
        if (self && closed == true)
            closeRating();
        co_return;
    }
    }
}

PaymentRatingDialog::PaymentRatingDialog(ProviderContainer& container, const OrderModel& order, QSize windowSize,
                                         QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("paymentRatingDialog"));
    const QMargins shadow = dialogShadowMargins();
    // The shadow margins are added on top of the card's share of the window. For a window of 1280
    // by 800 the card gets 832 pixels plus the shadows, the dialog is at most 728 high and the
    // page at least 528.
    auto* frame = addCard(int(windowSize.width() * kWidthFactor) + shadow.left() + shadow.right());
    setMaximumHeight(windowSize.height() - 2 * kVerticalMargin);
    auto* page = new PaymentRatingPage(container, order, frame);
    page->setMinimumHeight(windowSize.height() * 3 / 4 - 2 * kVerticalMargin);
    frame->column()->addWidget(page, 1);
}

// The order is taken by value because the coroutine is still suspended after the caller's
// expression has ended.
QCoro::Task<void> showPaymentRating(QWidget* context, OrderModel order) {
    Navigator* navigator = Navigator::of(context);
    auto* dialog = new PaymentRatingDialog(navigator->container(), order, navigator->window()->size());
    auto opening = openAppDialog(navigator, dialog);
    co_await std::move(opening);
}
