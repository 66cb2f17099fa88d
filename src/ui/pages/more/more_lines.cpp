/*
 * Builds the lines of the More sheet as buttons filled with child labels and an icon, and the
 * profile block that heads it. A tile takes its size from its row layout, its children let the
 * mouse through so that the button itself is hovered and clicked, and painting adds only a tint
 * behind them. An info line is the same tile with the hand cursor and the keyboard focus taken
 * back. The profile block reads the login once, while it is built, and puts fallbacks where data
 * is missing, so another login needs a new widget.
 */
#include "ui/pages/more/more_lines.h"

#include "base/l10n/l10n.h"
#include "ui/kit/network_image.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Width and height of the picture; half of it, 49, is the corner radius, which turns the square
// into a circle.
constexpr int kPictureSize = 98;
// fromRgba keeps the alpha byte, which the plain QRgb constructor of QColor drops: 0x0A is 10 of
// 255, about 4 % black.
const QColor kHoverColor = QColor::fromRgba(0x0A000000);
const QColor kSubtitleColor = QColor::fromRgba(0x8A000000);

// The colour rule is written only when the style carries a colour; otherwise the label keeps the
// palette's text colour.
QLabel* passiveLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.font());
    if (style.color)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(style.color->name(QColor::HexArgb)));
    label->setWordWrap(true);
    // The tile under the label gets the mouse events, so a click on the text is a click on the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// One line of text, cut with an ellipsis when it is wider than the label; the whole text is its tool tip.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text) {
        setTextFormat(Qt::PlainText);
        setPlainToolTip(this, text);
        // Ignored keeps a long name from widening the row: the layout hands out the width and
        // resizeEvent cuts the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel::setText(text);
    }

protected:
    // Cuts from m_full and not from the text on show, so characters lost in a narrow label come
    // back when it grows. The new text changes the size hint, but the Ignored policy keeps that
    // from altering the width again.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

} // namespace

ListTileButton::ListTileButton(std::optional<AppIcon> icon, const QColor& iconColor, const QString& title,
                               const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(24);
    if (icon) {
        auto* leading = new IconLabel(*icon, iconColor, 24, this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = passiveLabel(title, styleConfig().textRegular.withSize(15), this);
    m_title->setObjectName(QStringLiteral("listTileTitle"));
    texts->addWidget(m_title);
    m_subtitle = passiveLabel(subtitle, styleConfig().textRegular.withSize(13).withColor(kSubtitleColor), this);
    m_subtitle->setObjectName(QStringLiteral("listTileSubtitle"));
    // A hidden widget takes no room in the layout, so a tile without a subtitle has neither a
    // blank second line nor the spacing of 2 before it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
}

void ListTileButton::setTitle(const QString& title) {
    m_title->setText(title);
}

QString ListTileButton::titleText() const {
    return m_title->text();
}

QString ListTileButton::subtitleText() const {
    return m_subtitle->text();
}

// Both size methods rely on the layout that the constructor installs, so a longer title or a
// wrapped line reaches the tile's size through it.
QSize ListTileButton::sizeHint() const {
    return layout()->sizeHint();
}

QSize ListTileButton::minimumSizeHint() const {
    return layout()->minimumSize();
}

// An idle tile paints nothing and lets its parent show through. The icon and the labels are child
// widgets that paint themselves on top of the tint.
void ListTileButton::paintEvent(QPaintEvent*) {
    if (!isDown() && !underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), isDown() ? kHoverColor.darker(150) : kHoverColor);
}

// The empty subtitle hides the second label. Cursor and focus are set here, after the base
// constructor has chosen those of a clickable tile.
InfoLineWidget::InfoLineWidget(AppIcon icon, const QString& text, const QColor& iconColor, QWidget* parent)
    : ListTileButton(icon, iconColor, text, {}, parent) {
    setObjectName(QStringLiteral("infoLine"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

ProfileLineWidget::ProfileLineWidget(const std::optional<LoginResponse>& login, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profileLine"));
    // User and restaurant are flattened to one optional each, so no login and a login without that
    // part take the same fallbacks below.
    const std::optional<UserModel> user = login ? login->user : std::nullopt;
    const std::optional<RestaurantModel> restaurant = login ? login->restaurant : std::nullopt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    auto* picture = new AppImageCacheNetworkWidget({.url = user && user->image ? *user->image : QString(),
                                                    .radius = BorderRadius::circular(kPictureSize / 2.0),
                                                    .width = kPictureSize,
                                                    .height = kPictureSize},
                                                   this);
    picture->setObjectName(QStringLiteral("profilePicture"));
    picture->setFixedSize(kPictureSize, kPictureSize);
    row->addWidget(picture);
    auto* names = new QVBoxLayout;
    names->setSpacing(8);
    // This stretch and the one after the e-mail share the spare height and centre the two lines
    // beside the picture.
    names->addStretch(1);
    // An empty name counts as missing, so the line is not left blank.
    const QString name = user && user->name && !user->name->isEmpty() ? *user->name : QStringLiteral("User");
    auto* nameLabel = new ElidedLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("profileName"));
    nameLabel->setFont(styleConfig().textBold.withSize(ScreenUtil::sp(15)).font());
    names->addWidget(nameLabel);
    auto* email = showingPlainText(new QLabel(user && user->email ? *user->email : S::current().email(), this));
    email->setObjectName(QStringLiteral("profileEmail"));
    email->setFont(styleConfig().textRegular.font());
    // HexArgb writes #8a000000 and keeps the transparency; the default form of name() would give
    // #000000, opaque black.
    email->setStyleSheet(QStringLiteral("color: %1;").arg(kSubtitleColor.name(QColor::HexArgb)));
    names->addWidget(email);
    names->addStretch(1);
    row->addLayout(names, 1);
    column->addLayout(row);
    column->addSpacing(24);

    auto* house = new InfoLineWidget(AppIcon::home, restaurant ? restaurant->name.value_or(QString()) : QString(),
                                     CustomStyle::mainColor, this);
    // Replaces the name "infoLine" from the constructor, so the two lines can be told apart.
    house->setObjectName(QStringLiteral("profileRestaurantName"));
    column->addWidget(house);
    auto* pin =
        new InfoLineWidget(AppIcon::locationPin, restaurant ? restaurant->address.value_or(QString()) : QString(),
                           CustomStyle::secondColor, this);
    pin->setObjectName(QStringLiteral("profileRestaurantAddress"));
    column->addWidget(pin);
}
