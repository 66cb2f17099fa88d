/*
 * Builds the customer card of an order in one pass inside the constructor: avatar, personal texts,
 * accumulated money, then one tappable row per policy with its discount rules below. The static
 * helpers turn a customer model into display texts and a drawn portrait, and they keep no state.
 * Taps don't alter what is shown: the callbacks carry the request to the owner, and the chosen
 * policy is fixed at construction, so a new choice appears once the owner builds a new widget.
 * Without editing, the remove button is absent and the rows ignore taps.
 */
#include "ui/shared/widgets/customer_info_widget.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QColor kCardColor = QColor::fromRgba(0xFFF5F5F5);
const QColor kManColor = QColor::fromRgba(0xFF1E88E5);
const QColor kWomanColor = QColor::fromRgba(0xFFD81B60);
const QColor kUnknownColor = QColor::fromRgba(0xFF9E9E9E);
constexpr int kAvatarSide = 36;
const QColor kIconColor = QColor::fromRgba(0xFF757575);

QHBoxLayout* iconLine(AppIcon icon, QLabel* text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new IconLabel(icon, kIconColor, 18));
    row->addWidget(text, 1);
    return row;
}

// Type 1 is a percentage, so an amount of 10 gives "-10%". Any other type is taken as money and
// goes through the configured currency format. The minus sign is added here, so the amount is
// expected to be positive.
QString policyAmount(const DiscountPolicy& rule) {
    if (rule.type == 1)
        return QStringLiteral("-") + QString::number(rule.amount) + QLatin1Char('%');
    return QStringLiteral("-") + appConfig().currencyFormat.format(double(rule.amount));
}

// A radio row: tapping it chooses the policy, tapping the chosen one again clears the choice.
class PolicyRow : public QWidget {
public:
    // The row handles the click itself and the radio only mirrors `chosen`. An empty `onTap` is
    // allowed, as it is tested before the call.
    PolicyRow(const CustomerPolicyModel& policy, bool chosen, bool editing, std::function<void()> onTap,
              QWidget* parent)
        : QWidget(parent), m_editing(editing), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("customerPolicyRow"));
        setMinimumHeight(44);
        if (editing)
            setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(plainWrappedLabel(policy.name + QLatin1Char(' '), QStringLiteral("customerPolicyName"), this),
                       1);
        m_radio = new QRadioButton(this);
        m_radio->setObjectName(QStringLiteral("customerPolicyRadio"));
        // An auto-exclusive radio can't be unchecked on its own and is linked to siblings of the
        // same parent. Here the checked state has to follow `chosen` alone.
        m_radio->setAutoExclusive(false);
        m_radio->setChecked(chosen);
        // Clicks pass through to the row, so the whole row is one target and the radio can't
        // toggle itself ahead of the owner's decision. Refusing focus on the next line does the
        // same for the keyboard.
        m_radio->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_radio->setFocusPolicy(Qt::NoFocus);
        m_radio->setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 24px; height: 24px; }"));
        row->addWidget(m_radio);
    }

    QRadioButton* radio() const { return m_radio; }

protected:
    // A tap counts on release and only inside the row, so dragging off before letting go cancels
    // it. The base handler runs after the callback, so the callback must leave this row alive
    // until it returns.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_editing && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    bool m_editing;
    std::function<void()> m_onTap;
    QRadioButton* m_radio;
};

} // namespace

QString CustomerInfoWidget::birthdayText(const CustomerModel& customer) {
    if (!customer.dob)
        return S::current().noBOD();
    // Any text that is present goes to the parser, and what it rejects is shown unchanged, so odd
    // data stays visible to the staff.
    const std::optional<DateTime> date = DateTime::tryParse(*customer.dob);
    return date ? appConfig().dateFormatView.format(*date) : *customer.dob;
}

// The space after the level is there even without an approval date; the bracketed date is appended
// straight after it.
QString CustomerInfoWidget::rankText(const CustomerModel& customer) {
    const S& s = S::current();
    QString text = s.rank() + QStringLiteral(": ") + customer.level.value_or(s.notAvailableYet()) + QLatin1Char(' ');
    if (customer.levelApprove)
        text += QLatin1Char('(') + appConfig().dateTimeFormat.format(*customer.levelApprove) + QLatin1Char(')');
    return text;
}

// Draws in a fixed 36 by 36 coordinate system and scales it to `side`. With side 72 on a display
// of ratio 2 the pixmap has 144 by 144 real pixels, and the painter scale is 72 / 36 = 2.
QPixmap CustomerInfoWidget::avatarPicture(Avatar avatar, int side) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(QSize(side, side) * ratio);
    // Must be set before the painter is opened, so that painting works in logical units and the
    // picture keeps its logical size in a label.
    picture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content; the fill leaves the corners outside the round badge
    // see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 36.0, side / 36.0);
    const QColor color = avatar == Avatar::man ? kManColor : avatar == Avatar::woman ? kWomanColor : kUnknownColor;
    // A round badge with a bust: short hair for the man, long hair for the woman, a question mark otherwise.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.lighter(185));
    painter.drawEllipse(QRectF(0, 0, 36, 36));
    // Long hair goes down before the head, so that the face painted next covers its middle and
    // only the sides and top stay visible.
    if (avatar == Avatar::woman) {
        painter.setBrush(color.darker(130));
        painter.drawRoundedRect(QRectF(9, 7, 18, 20), 8, 8);
    }
    painter.setBrush(color);
    painter.drawEllipse(QRectF(12, 8, 12, 13));
    QPainterPath shoulders;
    shoulders.moveTo(6, 33);
    // The curve peaks at y = 25.5 halfway (33 / 4 + 23 * 3 / 4), which leaves a gap below the
    // head, whose lower edge is at 8 + 13 = 21. Closing the path gives the flat bottom edge.
    shoulders.cubicTo(7, 23, 29, 23, 30, 33);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    if (avatar == Avatar::man) {
        painter.setBrush(color.darker(150));
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn. Starting from 0
        // it covers the upper half of the ellipse, a cap of hair painted over the head.
        painter.drawChord(QRectF(12, 7, 12, 9), 0, 180 * 16);
    }
    if (avatar == Avatar::unknown) {
        // The shapes above are painted without a pen, but text is drawn with the pen, so one has
        // to be set here.
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(12, 8, 12, 13), Qt::AlignCenter, QStringLiteral("?"));
    }
    return picture;
}

// Only the customer's value is lowercased, so the configured genders must be in lower case. The
// list needs at least two entries, the man's first and the woman's second; a missing gender is
// compared as an empty string.
CustomerInfoWidget::Avatar CustomerInfoWidget::avatarOf(const CustomerModel& customer) {
    const QString gender = customer.gender.value_or(QString()).toLower();
    if (gender == appConfig().genders.at(0))
        return Avatar::man;
    if (gender == appConfig().genders.at(1))
        return Avatar::woman;
    return Avatar::unknown;
}

CustomerInfoWidget::CustomerInfoWidget(const CustomerModel& customer, QList<CustomerPolicyModel> policies,
                                       QList<CustomerPolicyModel> selected, std::function<void()> onRemove,
                                       std::function<void(std::optional<CustomerPolicyModel>)> onToggle, bool editing,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("customerInfo"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("customerCard"));
    // The selector names the card, so its background and radius don't spread to the labels inside
    // it.
    card->setStyleSheet(
        QStringLiteral("#customerCard { background: %1; border-radius: 12px; }").arg(kCardColor.name()));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(12);
    const Avatar avatar = avatarOf(customer);
    auto* picture = new QLabel(card);
    picture->setPixmap(avatarPicture(avatar, kAvatarSide));
    picture->setFixedSize(kAvatarSide, kAvatarSide);
    picture->setObjectName(QStringLiteral("customerAvatar"));
    // Keeps the avatar kind readable from the widget, since the pixmap alone doesn't tell it.
    picture->setProperty("avatar", int(avatar));
    cardRow->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = plainWrappedLabel(customer.name, QStringLiteral("customerName"), card);
    name->setStyleSheet(
        QStringLiteral("color: %1; %2")
            .arg(CustomStyle::secondColor.name(), styleConfig().textMedium.withSize(ScreenUtil::sp(16)).css()));
    texts->addWidget(name);
    texts->addLayout(iconLine(AppIcon::calendar,
                              plainWrappedLabel(birthdayText(customer), QStringLiteral("customerBirthday"), card)));
    texts->addLayout(iconLine(AppIcon::phoneAndroid,
                              plainWrappedLabel(customer.phoneNumber, QStringLiteral("customerPhone"), card)));
    auto* rank = plainWrappedLabel(rankText(customer), QStringLiteral("customerRank"), card);
    rank->setWordWrap(false);
    texts->addLayout(iconLine(AppIcon::verifiedUser, rank));
    cardRow->addLayout(texts, 1);
    if (editing) {
        auto* remove = new FilledButton(card);
        remove->setObjectName(QStringLiteral("customerRemove"));
        remove->setLabel(QString());
        remove->setIconKind(AppIcon::close, 22);
        remove->setBackground([] { return CustomStyle::redColor; });
        remove->setPadding(QMargins(11, 11, 11, 11));
        // The width matches the icon with its padding: 22 + 2 * 11 = 44.
        remove->setMinimumButtonWidth(44);
        // Calling an empty std::function throws, hence the test before the call.
        remove->setOnTap([onRemove] {
            if (onRemove)
                onRemove();
        });
        cardRow->addWidget(remove, 0, Qt::AlignTop);
    }
    column->addWidget(card);

    auto* money = new QHBoxLayout;
    money->setContentsMargins(4, 0, 4, 0);
    money->addWidget(plainWrappedLabel(s.accumulated_money(), QStringLiteral("customerMoneyLabel"), this), 1);
    auto* amount = plainWrappedLabel(appConfig().currencyFormat.format(customer.accumulatedMoney),
                                     QStringLiteral("customerMoney"), this);
    amount->setStyleSheet(styleConfig().textBold.css());
    money->addWidget(amount);
    column->addLayout(money);

    // Of the selected policies only the first counts; an empty list means that no row is checked.
    const std::optional<CustomerPolicyModel> chosen =
        selected.isEmpty() ? std::nullopt : std::optional<CustomerPolicyModel>(selected.first());
    for (const CustomerPolicyModel& policy : policies) {
        // Compares whole models, so a policy equal to the chosen one is checked too if it is
        // listed twice.
        const bool isChosen = chosen && *chosen == policy;
        auto* row = new PolicyRow(
            policy, isChosen, editing,
            [onToggle, policy, isChosen] {
                if (onToggle)
                    onToggle(isChosen ? std::nullopt : std::optional<CustomerPolicyModel>(policy));
            },
            this);
        column->addWidget(row);
        for (const DiscountPolicy& rule : policy.discount) {
            // Rule lines are placed under the row and not inside it, so a tap on them chooses
            // nothing. A rule without a name is labelled as applying to the bill total.
            auto* line = new QHBoxLayout;
            line->setContentsMargins(16, 0, 0, 0);
            line->addWidget(
                plainWrappedLabel(rule.name.value_or(s.billTotal()), QStringLiteral("customerPolicyRuleName"), this),
                1);
            line->addWidget(plainWrappedLabel(policyAmount(rule), QStringLiteral("customerPolicyRuleAmount"), this));
            column->addLayout(line);
        }
    }
}
