/*
 * Shows one coupon as a scrolling read-only card. The constructor turns the model into labels from
 * top to bottom: conditions, excluded payment methods as chips, then a foldable list of discount
 * rules whose right-hand texts come from ruleAmountText(). The model is only read while building
 * and no reference to it is kept, so the coupon need not outlive the call that opens the dialog.
 * After that the only state that changes is whether the rules are unfolded.
 */
#include "ui/shared/dialogs/coupon_detail/coupon_detail_dialog.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/divider_line.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/title_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These two texts are fixed in Vietnamese and do not follow the language chosen for the texts
// taken from S.
const QString kAllMethodsAllowed = QStringLiteral("Tất cả PTTT đều được sử dụng");
const QString kComboSuffix = QStringLiteral(" áp dụng với món thành phần trong Set/Combo");
// The value is read as alpha, red, green, blue, so the leading FF makes the colour opaque.
const QColor kChipColor = QColor::fromRgba(0xFFEEEEEE);
const QColor kSubtitleColor = QColor::fromRgba(0xFF757575);

// Plain text is forced because QLabel otherwise guesses the format, and a coupon text that looks
// like markup would be rendered instead of shown as written.
QLabel* text(const QString& value, const QString& name, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& value, const QString& name, QWidget* parent) {
    auto* label = text(value, name, parent);
    label->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(15)).css());
    return label;
}

} // namespace

// The coupon's type is tested before the rule's: with isType 5 the promotion name is returned and
// the amount is ignored. Otherwise an amount of 10 gives "-10%" for rule type 1, and for any other
// rule type a minus sign followed by the amount in the configured currency format.
QString CouponDetailDialog::ruleAmountText(const CustomerPolicyModel& coupon, const DiscountPolicy& rule) {
    if (coupon.isType == 5)
        return rule.getNamePromotion();
    if (rule.type == 1)
        return QStringLiteral("-") + QString::number(rule.amount) + QLatin1Char('%');
    return QStringLiteral("-") + appConfig().currencyFormat.format(double(rule.amount));
}

CouponDetailDialog::CouponDetailDialog(const CustomerPolicyModel& coupon, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("couponDetailDialog"));
    setBackClosable(true);
    const S& s = S::current();
    DialogFrame* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();
    column->addWidget(new TitleDialogWithCloseWidget(s.discountCode() + QStringLiteral(": ") + coupon.name, frame));

    // Has no parent until the scroll area adopts it in setWidget(), near the end.
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 8, 8, 8);
    body->setSpacing(8);
    body->addWidget(heading(s.coupon_condition_apply(), QStringLiteral("couponDetailConditionsTitle"), content));
    auto* conditions = new QVBoxLayout;
    conditions->setContentsMargins(12, 0, 0, 0);
    // An empty list still gets one line, so the heading never stands above nothing. It has the
    // same object name as a real condition.
    if (coupon.conditionApplyMessage.isEmpty())
        conditions->addWidget(text(s.no_conditions(), QStringLiteral("couponDetailCondition"), content));
    for (const QString& condition : coupon.conditionApplyMessage)
        conditions->addWidget(text(condition, QStringLiteral("couponDetailCondition"), content));
    body->addLayout(conditions);
    body->addWidget(dividerLine(content));
    body->addSpacing(12);

    // The number counts the excluded methods, so it reads (0) exactly when the text saying that
    // all methods are allowed follows.
    body->addWidget(heading(s.payment_method_does_not_apply() + QStringLiteral(" (") +
                                QString::number(coupon.paymentNotAllowed.size()) + QLatin1Char(')'),
                            QStringLiteral("couponDetailMethodsTitle"), content));
    if (coupon.paymentNotAllowed.isEmpty()) {
        body->addWidget(text(kAllMethodsAllowed, QStringLiteral("couponDetailAllMethods"), content));
    } else {
        auto* chips = new QWidget(content);
        auto* flow = new FlowLayout(8, 8, chips);
        for (const PaymentMethod& method : coupon.paymentNotAllowed) {
            auto* chip = text(method.getNameView(), QStringLiteral("couponDetailMethod"), chips);
            // Turns off the wrapping set by text(), so a chip keeps its name on one line and the
            // flow layout moves whole chips to the next row.
            chip->setWordWrap(false);
            // name() gives the colour as #rrggbb without alpha, a form the style sheet accepts.
            chip->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 14px; padding: 6px 12px;").arg(kChipColor.name()));
            flow->addWidget(chip);
        }
        body->addWidget(chips);
    }
    body->addWidget(dividerLine(content));
    body->addSpacing(12);

    auto* section = new QToolButton(content);
    section->setObjectName(QStringLiteral("couponDetailRulesToggle"));
    section->setCheckable(true);
    section->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    section->setIcon(appIcon(AppIcon::expandMore, Qt::black));
    // One button carries two lines: the number of rules, and after the line break whether the
    // coupon reaches dishes inside combos. Only isCombo 1 reads as yes; every other value reads as
    // no.
    section->setText(s.applyProducts() + QStringLiteral(" (") + QString::number(coupon.discount.size()) +
                     QStringLiteral(")\n") + (coupon.isCombo == 1 ? S::current().yes() : S::current().no()) +
                     kComboSuffix);
    // Expanding across the width makes the whole row clickable, not just the text.
    section->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    section->setMinimumHeight(52);
    section->setAutoRaise(true);
    section->setStyleSheet(
        QStringLiteral("QToolButton { text-align: left; %1 }").arg(styleConfig().textSemiBold.css()));
    body->addWidget(section);
    auto* rules = new QWidget(content);
    rules->setObjectName(QStringLiteral("couponDetailRules"));
    auto* ruleColumn = new QVBoxLayout(rules);
    ruleColumn->setContentsMargins(12, 0, 0, 0);
    for (const DiscountPolicy& rule : coupon.discount) {
        auto* row = new QHBoxLayout;
        // A rule without a name is labelled as applying to the bill total. The stretch of 1 gives
        // the name the spare width and leaves the amount at the right edge.
        row->addWidget(text(rule.name.value_or(s.billTotal()), QStringLiteral("couponDetailRuleName"), rules), 1);
        auto* amount = text(ruleAmountText(coupon, rule), QStringLiteral("couponDetailRuleAmount"), rules);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(amount);
        ruleColumn->addLayout(row);
    }
    // A checkable button starts unchecked, so hiding the rules here matches it. From then on
    // toggled passes its boolean straight to setVisible, and the two stay in step.
    rules->hide();
    connect(section, &QToolButton::toggled, rules, &QWidget::setVisible);
    body->addWidget(rules);
    // Takes up the spare height, so a short coupon stays at the top of the area instead of being
    // spread over it.
    body->addStretch(1);

    auto* scroll = new QScrollArea(frame);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Keeps the area at a useful height even for a coupon with little content; the stretch given
    // below lets it grow further.
    scroll->setMinimumHeight(ScreenUtil::h(420));
    column->addWidget(scroll, 1);
}

// Does nothing when the context is no longer attached, since a navigator is looked up from it
// next. The opening task runs detached, so the caller does not wait for the dialog to close.
void showCouponDetailDialog(QWidget* context, const CustomerPolicyModel& coupon) {
    if (!isContextAttached(context))
        return;
    startDetached(openAppDialog(Navigator::of(context), new CouponDetailDialog(coupon), true));
}
