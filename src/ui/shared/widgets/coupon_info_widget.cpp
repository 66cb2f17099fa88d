/*
 * Lists coupons with the discount each one gives on the checkout lines. The coupons and lines come
 * in through the constructor, while the menu products and the number of adults may change later;
 * either change runs rebuild, which throws all entries away and builds them again from
 * coupon_rules. Choosing a promotion or removing a coupon is just reported through the callbacks
 * in m_source: this code doesn't alter m_coupons itself, so the owner has to act on the report.
 */
#include "ui/shared/widgets/coupon_info_widget.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/rules/coupon_rules.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/count_stepper.h"
#include "ui/kit/divider_line.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/shared/dialogs/coupon_detail/coupon_detail_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kLimitedMethods = QStringLiteral("- Mã có giới hạn Phương thức thanh toán");
const QString kReapplyPerGuest = QStringLiteral("- Khi thay đổi số khách, vui lòng áp dụng lại");
// The accent of the notes under a coupon's name.
const QColor kNoteColor = QColor::fromRgba(0xFFEF6C00);
const QColor kCouponChipColor = QColor::fromRgba(0xFFEEEEEE);
const QColor kCouponGrey = QColor::fromRgba(0xFF616161);

QString money(double amount) {
    return appConfig().currencyFormat.format(amount);
}

// A dense row: the label at the left, the amount at the right, indented 16 pixels.
QWidget* amountRow(const QString& label, const QString& amount, const QString& name, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 2, 0, 2);
    layout->addWidget(plainWrappedLabel(label, name + QStringLiteral("Label"), row), 1);
    auto* right = plainWrappedLabel(amount, name + QStringLiteral("Amount"), row);
    // The amount stays on one line, so a long label is the one that wraps.
    right->setWordWrap(false);
    right->setStyleSheet(
        QStringLiteral("color: %1; %2").arg(CustomStyle::redColor.name(), styleConfig().textSemiBold.css()));
    layout->addWidget(right);
    return row;
}

} // namespace

CouponInfoWidget::CouponInfoWidget(ProviderContainer& container, QList<CustomerPolicyModel> coupons,
                                   QList<ProductCheckoutModel> lines, CouponInfoSource source, QWidget* parent)
    : QWidget(parent), m_container(container), m_coupons(std::move(coupons)), m_lines(std::move(lines)),
      m_source(std::move(source)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("couponInfo"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    const std::shared_ptr<MenuIdNotifier> menu = m_container.read(menuIdProvider);
    // The listener does nothing on a change; its purpose is the subscription itself, which
    // m_menuHold keeps on the provider for as long as the widget holds it.
    m_menuHold = m_container.listen(menuIdProvider, [](const auto&) {});
    // couponEntry matches the rules against the menu, so a new product list can change which rows
    // appear.
    m_menuProducts = menu->listen(&MenuIdState::products, [this](const auto&) { rebuild(); });
    if (m_source.followAdults) {
        m_adults = m_source.followAdults([this](qint64 adults) {
            // Stored before the rebuild, because couponEntry reads the count from m_source.
            m_source.adults = adults;
            rebuild();
        });
    }
    // The first build doesn't wait for either subscription to report.
    rebuild();
}

// Rebuilds everything from the current members, so nothing kept only in an entry's widgets
// survives. Dividers go between entries: three coupons get two, and none stands above the first.
void CouponInfoWidget::rebuild() {
    clearLayout(m_column);
    for (qsizetype index = 0; index < m_coupons.size(); ++index) {
        if (index > 0)
            m_column->addWidget(dividerLine(this));
        m_column->addWidget(couponEntry(m_coupons.at(index)));
    }
}

// Builds the head with name, notes and buttons, then the discount rows according to isType: 5
// gives rows to choose from, 6 gives one row per discounted dish for the guests, and other types
// give one row per matched rule. A coupon that matches nothing ends after its head.
QWidget* CouponInfoWidget::couponEntry(const CustomerPolicyModel& coupon) {
    const S& s = S::current();
    const QList<ProductModel> menu = m_container.read(menuIdProvider)->state().products;
    const QList<DiscountPolicy> matched = coupon_rules::matchedRules(coupon, m_lines, menu);
    // False just for a type 6 coupon whose adult count isn't known yet. It holds back the "no
    // products" message, which would be premature then. A count of 0 is a known count.
    const bool perGuestKnown = coupon.isType != 6 || m_source.adults;
    // The check of adults guards the dereference below; without a count the list stays empty.
    const QList<ProductModel> perGuest =
        coupon.isType == 6 && m_source.adults
            ? coupon_rules::perGuestEntries(coupon, m_coupons, m_lines, menu, *m_source.adults)
            : QList<ProductModel>();
    const bool nothing = matched.isEmpty() && perGuest.isEmpty();

    auto* entry = new QWidget(this);
    entry->setObjectName(QStringLiteral("couponEntry"));
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    auto* headText = new QVBoxLayout;
    auto* name = plainWrappedLabel(coupon.name + QLatin1Char(' '), QStringLiteral("couponName"), entry);
    name->setStyleSheet(styleConfig().textMedium.withSize(ScreenUtil::sp(15)).css());
    headText->addWidget(name);
    const QString noteCss =
        QStringLiteral("color: %1; font-size: %2px;").arg(kNoteColor.name()).arg(ScreenUtil::sp(12));
    if (!coupon.paymentNotAllowed.isEmpty()) {
        auto* note = plainWrappedLabel(kLimitedMethods, QStringLiteral("couponLimitedMethods"), entry);
        note->setStyleSheet(noteCss);
        headText->addWidget(note);
    }
    if (coupon.isType == 6) {
        auto* note = plainWrappedLabel(kReapplyPerGuest, QStringLiteral("couponReapplyNote"), entry);
        note->setStyleSheet(noteCss);
        headText->addWidget(note);
    }
    headText->addSpacing(8);
    auto* chip = new FilledButton(entry);
    chip->setObjectName(QStringLiteral("couponConditions"));
    chip->setLabel(s.conditions_and_products_apply());
    chip->setIconKind(AppIcon::search, 16);
    chip->setBackground([] { return kCouponChipColor; });
    chip->setForeground([] { return kCouponGrey; });
    chip->setTextStyle(styleConfig().textRegular.withSize(ScreenUtil::sp(13)));
    chip->setPadding(QMargins(12, 8, 12, 8));
    chip->setCornerRadius(16);
    // The coupon is captured by value, so the tap doesn't depend on the list element this entry
    // was built from.
    chip->setOnTap([chip, coupon] { showCouponDetailDialog(chip, coupon); });
    headText->addWidget(chip, 0, Qt::AlignLeft);
    // The message takes precedence over the count, so a type 5 coupon without matching rules shows
    // the message alone.
    if (nothing && perGuestKnown) {
        headText->addWidget(
            plainWrappedLabel(s.messageAddCouponNoProducts(), QStringLiteral("couponNoProducts"), entry));
    } else if (coupon.isType == 5) {
        // %1 occurs twice and one arg call fills both places: with a maximum of 3 and 1 chosen,
        // the text ends in "1/3".
        headText->addWidget(plainWrappedLabel(QStringLiteral("Chọn tối đa %1 sản phẩm. Đã chọn %2/%1")
                                                  .arg(coupon.maxNumberSelected)
                                                  .arg(coupon_rules::chosenCount(coupon)),
                                              QStringLiteral("couponChosenCount"), entry));
    }
    head->addLayout(headText, 1);
    // Without a remove callback the entry has no delete button, which makes the list read-only in
    // that respect.
    if (m_source.remove) {
        auto* remove = new FilledButton(entry);
        remove->setObjectName(QStringLiteral("couponRemove"));
        remove->setLabel(QString());
        remove->setIconKind(AppIcon::deleteBin, 22);
        remove->setBackground([] { return CustomStyle::redColor; });
        remove->setPadding(QMargins(11, 11, 11, 11));
        remove->setMinimumButtonWidth(44);
        remove->setOnTap([onRemove = m_source.remove, coupon] { onRemove(coupon); });
        head->addWidget(remove, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    if (nothing)
        return entry;

    if (coupon.isType == 5) {
        for (const DiscountPolicy& rule : matched)
            addChoiceRow(column, coupon, rule);
    } else if (coupon.isType == 6) {
        // The amount is the reduction per unit, not the price paid: a dish at 100000 discounted to
        // 80000 with quantity 2 shows 20000 off, times 2.
        for (const ProductModel& dish : perGuest) {
            column->addWidget(amountRow(dish.name,
                                        QStringLiteral("-") +
                                            money(dish.getUnitPriceNum() - double(dish.unitPriceDiscount)) +
                                            QStringLiteral(" x ") + QString::number(dish.quantityDiscount),
                                        QStringLiteral("couponPerGuestRow"), entry));
        }
    } else {
        for (const DiscountPolicy& rule : matched) {
            QString amount;
            // Tested before the coupon's type, so a percentage rule shows as a percentage even in
            // a type 3 coupon: amount 10 becomes "-10%", with no count.
            if (rule.type == 1) {
                amount = QStringLiteral("-") + QString::number(rule.amount) + QLatin1Char('%');
            } else if (coupon.isType == 3) {
                const qint64 count = coupon_rules::quantityRuleCount(coupon, rule, m_lines, menu);
                // A matched rule that applies less than once gets no row, since "x 0" would
                // announce a discount that isn't given.
                if (count < 1)
                    continue;
                amount =
                    QStringLiteral("-") + money(double(rule.amount)) + QStringLiteral(" x ") + QString::number(count);
            } else {
                // Any other fixed amount counts once, whatever the quantities in the lines.
                amount = QStringLiteral("-") + money(double(rule.amount)) + QStringLiteral(" x 1");
            }
            // A rule without a name is labelled as applying to the bill total.
            column->addWidget(
                amountRow(rule.name.value_or(s.billTotal()), amount, QStringLiteral("couponDiscountRow"), entry));
        }
    }
    return entry;
}

// Adds the row for one promotion of a type 5 coupon. promotionChoice also receives the full coupon
// list and decides whether the row exists, whether it is chosen and how far it may be changed;
// without a result nothing is added.
void CouponInfoWidget::addChoiceRow(QVBoxLayout* column, const CustomerPolicyModel& coupon,
                                    const DiscountPolicy& rule) {
    const std::optional<coupon_rules::PromotionChoice> choice =
        coupon_rules::promotionChoice(coupon, rule, m_coupons, m_lines);
    if (!choice)
        return;
    // The column is the entry's own layout, so parentWidget is the entry.
    auto* row = new QWidget(column->parentWidget());
    row->setObjectName(QStringLiteral("couponChoiceRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* check = new QCheckBox(row);
    check->setObjectName(QStringLiteral("couponChoiceCheck"));
    // Set before toggled is connected below, so showing the current state isn't reported as a
    // choice by the user.
    check->setChecked(choice->chosen);
    // Both conditions must hold: the rules allow the change and there is a callback to receive it.
    check->setEnabled(choice->checkEnabled && m_source.choose);
    check->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 26px; height: 26px; }"));
    layout->addWidget(check);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainWrappedLabel(rule.name.value_or(QString()), QStringLiteral("couponChoiceName"), row));
    auto* promotion = plainWrappedLabel(rule.namePromotion, QStringLiteral("couponChoicePromotion"), row);
    promotion->setStyleSheet(QStringLiteral("color: %1;").arg(kCouponGrey.name()));
    texts->addWidget(promotion);
    layout->addLayout(texts, 1);
    // Shared by the checkbox and the stepper, with copies of all it needs. Calling an empty
    // std::function would throw, hence the test inside.
    const auto select = [choose = m_source.choose, coupon, rule](qint64 value) {
        if (choose)
            choose(coupon, rule, value);
    };
    // Ticking reports a quantity of 1 and unticking reports 0, so the owner gets the same kind of
    // value as from the stepper.
    connect(check, &QCheckBox::toggled, row, [select](bool on) { select(on ? 1 : 0); });
    if (choice->chosen) {
        // Shown just for a chosen promotion. Stepping down to 0 reports the same value as
        // unticking the box, and with a maximum of 1 the buttons are left out because the checkbox
        // already covers both values.
        auto* stepper = new CountStepper({.minimum = 0,
                                          .maximum = choice->maximum,
                                          .value = rule.numberSelect,
                                          .enabled = choice->spinEnabled && bool(m_source.choose),
                                          .showButtons = choice->maximum > 1,
                                          .onChanged = select},
                                         row);
        stepper->setObjectName(QStringLiteral("couponChoiceCount"));
        stepper->setFixedWidth(150);
        layout->addWidget(stepper);
    }
    column->addWidget(row);
}
