/*
 * Builds the checkout's inputs for the guest counts, the waiter's note and the customer portrait
 * as thin views over CheckoutNotifier. An edit goes to the notifier, and for the counts and the
 * portrait a listener brings the state's value back into the control, so the state decides what is
 * shown. The note takes its text from the state once, at construction, and does not follow it
 * afterwards. The widget for adults and children also works out its locks from the state, once
 * when built and again whenever a value it listens to changes.
 */
#include "ui/pages/checkout/checkout_people_widgets.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/count_stepper.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/checkout/checkout_provider.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The upper end of all three steppers; each of them starts at 0.
constexpr qint64 kMostGuests = 200;
const QString kGuests = QStringLiteral("Số khách");
const QString kGuestsNote = QStringLiteral(" (SL người lớn)");
const QString kAdultsLocked = QStringLiteral("Không thể thay đổi SL người lớn vì đơn bàn có mã giảm theo số khách");
// fromRgba() reads the value as alpha, red, green, blue, so the leading FF makes it opaque. The
// style sheet below uses name(), which drops the alpha and gives #ef6c00.
const QColor kLockColor = QColor::fromRgba(0xFFEF6C00);

QLabel* title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text shows a < in the title as it is instead of reading it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css());
    return label;
}

// One coupon whose isType is 6 is enough; an empty list gives false.
bool hasPerGuestCoupon(const QList<CustomerPolicyModel>& coupons) {
    return std::any_of(coupons.begin(), coupons.end(),
                       [](const CustomerPolicyModel& coupon) { return coupon.isType == 6; });
}

} // namespace

CheckoutBeforeNumberOfPeopleWidget::CheckoutBeforeNumberOfPeopleWidget(ProviderContainer& container, bool enabled,
                                                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("checkoutGuests"));
    const std::shared_ptr<CheckoutNotifier> checkout = container.read(checkoutProvider);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // Both texts are escaped because the label is rich text, which leaves the span as its only
    // markup.
    auto* label = new QLabel(QStringLiteral("%1<span style=\"font-size: %2px; color: #757575;\">%3</span>")
                                 .arg(kGuests.toHtmlEscaped())
                                 .arg(ScreenUtil::sp(12))
                                 .arg(kGuestsNote.toHtmlEscaped()),
                             this);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css());
    row->addWidget(label, 1);
    // The handler keeps the container's address and reads the notifier anew at each change, so it
    // does not hold on to the notifier itself. The container has to outlive this widget.
    ProviderContainer* holder = &container;
    auto* stepper = new CountStepper({.minimum = 0,
                                      .maximum = kMostGuests,
                                      .value = checkout->state().beforeNumberOfAdults,
                                      .enabled = enabled,
                                      .onChanged =
                                          [holder](qint64 value) {
                                              holder->read(checkoutProvider)->changeBeforeNumberOfAdults(value);
                                          }},
                                     this);
    stepper->setObjectName(QStringLiteral("checkoutGuestsStepper"));
    stepper->setFixedWidth(170);
    row->addWidget(stepper);
    // Brings in counts that were changed elsewhere. The listener uses the stepper, a child of this
    // widget, so the subscription is kept as a member beside it.
    m_count =
        checkout->listen(&CheckoutState::beforeNumberOfAdults, [stepper](qint64 value) { stepper->setValue(value); });
}

CheckoutNumberOfPeopleWidget::CheckoutNumberOfPeopleWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("checkoutPeople"));
    const S& s = S::current();
    const std::shared_ptr<CheckoutNotifier> checkout = container.read(checkoutProvider);
    const CheckoutState& state = checkout->state();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title(s.number_of_people(), this));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    ProviderContainer* holder = &container;
    auto* adultsBox = new QVBoxLayout;
    adultsBox->addWidget(new QLabel(s.number_of_adults(), this));
    // A change here passes only the adults, with std::nullopt for the children; the children's
    // stepper does the reverse. Neither handler has to know the other's current count.
    m_adults = new CountStepper({.minimum = 0,
                                 .maximum = kMostGuests,
                                 .value = state.numberOfAdults,
                                 .onChanged =
                                     [holder](qint64 value) {
                                         holder->read(checkoutProvider)->changeNumberOfPeople(value, std::nullopt);
                                     }},
                                this);
    m_adults->setObjectName(QStringLiteral("checkoutAdultsStepper"));
    adultsBox->addWidget(m_adults);
    // The text set here is provisional: showLock() picks the text and the visibility before the
    // constructor ends.
    m_lockNote = new QLabel(kAdultsLocked, this);
    m_lockNote->setObjectName(QStringLiteral("checkoutAdultsLocked"));
    m_lockNote->setWordWrap(true);
    m_lockNote->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(kLockColor.name()).arg(ScreenUtil::sp(12)));
    row->addLayout(adultsBox, 1);
    auto* childrenBox = new QVBoxLayout;
    childrenBox->addWidget(new QLabel(s.number_of_children(), this));
    m_children = new CountStepper({.minimum = 0,
                                   .maximum = kMostGuests,
                                   .value = state.numberOfChildren,
                                   .onChanged =
                                       [holder](qint64 value) {
                                           holder->read(checkoutProvider)->changeNumberOfPeople(std::nullopt, value);
                                       }},
                                  this);
    m_children->setObjectName(QStringLiteral("checkoutChildrenStepper"));
    childrenBox->addWidget(m_children);
    childrenBox->addStretch(1);
    row->addLayout(childrenBox, 1);
    column->addLayout(row);
    // Across both counts: a frozen bill locks them both.
    column->addWidget(m_lockNote);
    m_adultCount =
        checkout->listen(&CheckoutState::numberOfAdults, [this](qint64 value) { m_adults->setValue(value); });
    m_childCount =
        checkout->listen(&CheckoutState::numberOfChildren, [this](qint64 value) { m_children->setValue(value); });
    // The note says what the bill's state leaves to do.
    m_coupons = checkout->listen(
        [](const CheckoutState& state) {
            // showLock() itself reads only the coupons from the state; the other values are
            // watched because the notifier's frozen-bill answers can turn on them. If those
            // answers come to depend on another state field, it has to be added here, or the locks
            // and the note go stale.
            return std::tuple(state.coupons, state.statusPaymentGateway, state.paymentUnreadable, state.products,
                              state.priceDataBill, state.priceDataBillState, state.readBackDiffers);
        },
        [this](const auto&) { showLock(); });
    // Sets the first locks. It comes last because it uses both steppers and the note label.
    showLock();
}

// A frozen bill locks both counts, a per-guest coupon only the adults. With an isType 6 coupon on
// a bill that is not frozen, locked is true and frozen false: the adults go grey, the children
// stay open and the note shows kAdultsLocked.
void CheckoutNumberOfPeopleWidget::showLock() {
    const std::shared_ptr<CheckoutNotifier> checkout = m_container.read(checkoutProvider);
    const bool frozen = checkout->billFrozen();
    const bool locked = frozen || hasPerGuestCoupon(checkout->state().coupons);
    m_adults->setEnabled(!locked);
    m_children->setEnabled(!frozen);
    // The frozen reason takes precedence over the coupon's when both apply. On an unlocked bill
    // the coupon text is set too, but the next line hides it.
    m_lockNote->setText(frozen ? checkout->refuseFrozenBill().value_or(QString()) : kAdultsLocked);
    m_lockNote->setVisible(locked);
}

CheckoutNoteForWaiterWidget::CheckoutNoteForWaiterWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("checkoutNote"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title(s.notes(), this));
    ProviderContainer* holder = &container;
    // The state receives the trimmed text while the field keeps the spaces as typed, so trimming
    // does not disturb someone in the middle of a sentence.
    auto* field = new TextFieldSimpleWidget(
        {.hint = s.enter_note_content(),
         .onChanged = [holder](const QString& text) { holder->read(checkoutProvider)->changeNote(text.trimmed()); },
         // A field built again shows the note that the bill will carry.
         .initialValue = container.read(checkoutProvider)->state().note,
         .multiLine = true,
         .minLines = 2},
        this);
    field->setObjectName(QStringLiteral("checkoutNoteField"));
    column->addWidget(field);
}

CheckoutCustomerPortraitSelectWidget::CheckoutCustomerPortraitSelectWidget(ProviderContainer& container,
                                                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("checkoutPortrait"));
    const S& s = S::current();
    const std::shared_ptr<CheckoutNotifier> checkout = container.read(checkoutProvider);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("%1<span style=\"color: %2;\"> *</span>")
                                   .arg(s.customer_portrait().toHtmlEscaped(), CustomStyle::redColor.name()),
                               this);
    heading->setTextFormat(Qt::RichText);
    heading->setStyleSheet(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css());
    column->addWidget(heading);
    const QList<CustomerPortrait> portraits = checkout->getCustomerPortrait();
    // With no portraits set up the constructor ends here: m_choices stays null and nothing is
    // listened to, so code added to this class must allow for a missing chooser.
    if (portraits.isEmpty()) {
        auto* none = new QLabel(s.customer_portrait_not_setup(), this);
        none->setObjectName(QStringLiteral("checkoutPortraitNotSetup"));
        none->setWordWrap(true);
        column->addWidget(none);
        return;
    }
    m_choices = new QComboBox(this);
    m_choices->setObjectName(QStringLiteral("checkoutPortraitChoice"));
    m_choices->setMinimumHeight(44);
    m_choices->setPlaceholderText(s.customer_portrait_select_portrait_group());
    for (const CustomerPortrait& portrait : portraits)
        m_choices->addItem(portrait.value);
    // Turns a portrait into its row. The captured list is the one that filled the box, so
    // positions match: the second portrait gives index 1. No choice, or one that is not in the
    // list, gives -1, which selects nothing and shows the placeholder.
    const auto showChoice = [this, portraits](const std::optional<CustomerPortrait>& chosen) {
        const qsizetype index = chosen ? portraits.indexOf(*chosen) : -1;
        m_choices->setCurrentIndex(int(index));
    };
    // Run once the rows exist, since an index can only be selected after its item has been added.
    showChoice(checkout->getCustomerPortraitSelect());
    ProviderContainer* holder = &container;
    // activated fires only for the user's own choice, not for setCurrentIndex(), so showChoice()
    // does not write the state's value back to the notifier. The range check guards the lookup in
    // the captured list.
    connect(m_choices, &QComboBox::activated, this, [holder, portraits](int index) {
        if (index >= 0 && index < portraits.size())
            holder->read(checkoutProvider)->onChangeCustomerPortraitSelect(portraits.at(index));
    });
    m_choice = checkout->listen(&CheckoutState::customerPortraitSelect, showChoice);
    column->addWidget(m_choices);
}
