/*
 * Builds the banner once as a column of a round logo, brand name, one-line slogan, bar, restaurant
 * name and address, at first without texts or palette colours. showBrand then fills them from the
 * stored style, the stored configuration and the current palette, and runs again in full when one
 * of these reports a change. It ends in fitSlogan, which also runs after a resize, because the
 * slogan's font size depends on both its text and the banner's width. The logo keeps no colour of
 * its own and takes the palette's while painting.
 */
#include "ui/pages/login/brand_restaurant_widget.h"

#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_images.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kLogoSize = 150;
constexpr int kRingWidth = 4;
constexpr int kBarWidth = 56;
constexpr int kBarHeight = 5;
constexpr double kSloganMaxSp = 14;
constexpr double kSloganMinSp = 10;
const QColor kRestaurantNameColor = QColor::fromRgba(0xFF212121);
const QColor kRestaurantAddressColor = QColor::fromRgba(0xFF616161);

// The app's mark tinted with the palette's main colour on a white disc inside a ring of the same colour.
class BrandLogo : public QWidget {
public:
    explicit BrandLogo(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("brandLogo"));
        setFixedSize(kLogoSize, kLogoSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so the circle is drawn in by half the ring width: 2
        // px per side leave a circle of 146 px, whose 4 px stroke just reaches the edges of the
        // 150 px widget. Without this the outer half of the ring would be clipped.
        const QRectF disc =
            QRectF(rect()).adjusted(kRingWidth / 2.0, kRingWidth / 2.0, -kRingWidth / 2.0, -kRingWidth / 2.0);
        painter.setPen(QPen(CustomStyle::mainColor, kRingWidth));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        // int(150 * 0.62) asks for a mark of 93 px, which leaves white between it and the ring.
        const int side = int(kLogoSize * 0.62);
        const QPixmap mark = appImagePixmap(AppImage::loading, side, CustomStyle::mainColor);
        // Centring needs logical pixels, as a pixmap for a dense screen holds more device pixels:
        // 186 at a ratio of 2 count as 93, and the mark starts at (150 - 93) / 2 = 28.5.
        const QSizeF shown = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), mark);
    }
};

QLabel* centredLabel(const QString& name, QWidget* parent) {
    auto* label = showingPlainText(new QLabel(parent));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The texts are in the language current at the call, so a kept result does not follow a later
// change of language. The switch has no default label, which lets a compiler warn of a style added
// without a case.
BrandTexts brandTexts(RestaurantStyle style) {
    const S& s = S::current();
    switch (style) {
    case RestaurantStyle::fistrel:
        return {s.fistrel(), s.fistrelSlogan()};
    case RestaurantStyle::ambrelo:
        return {s.ambrelo(), s.ambreloSlogan()};
    case RestaurantStyle::dunesk:
        return {s.dunesv(), s.dunesv_slogan()};
    case RestaurantStyle::kelvaro:
        return {s.kelvaro(), s.kelvaroSlogan()};
    case RestaurantStyle::osmeric:
        return {s.osmeric(), s.restaurant_slogan()};
    case RestaurantStyle::trindal:
        return {s.trindal(), s.trindalSlogan()};
    case RestaurantStyle::pellimor:
        return {s.pellimor(), s.pellimorSlogan()};
    case RestaurantStyle::varro:
        return {s.varro(), s.varroSlogan()};
    case RestaurantStyle::other:
        break;
    }
    // Reached by other and by a value outside the enumeration.
    return {QStringLiteral("Zanthor Pos"), s.restaurant_slogan()};
}

BrandRestaurantWidget::BrandRestaurantWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("brandRestaurant"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch();
    m_logo = new BrandLogo(this);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_name = centredLabel(QStringLiteral("brandName"), this);
    column->addWidget(m_name);
    column->addSpacing(6);
    m_slogan = centredLabel(QStringLiteral("brandSlogan"), this);
    // fitSlogan measures the text as a single line, so the wrapping that centredLabel turns on
    // must be off here.
    m_slogan->setWordWrap(false);
    column->addWidget(m_slogan);
    column->addSpacing(14);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("brandBar"));
    m_bar->setFixedSize(kBarWidth, kBarHeight);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    m_restaurantName = centredLabel(QStringLiteral("brandRestaurantName"), this);
    column->addWidget(m_restaurantName);
    column->addSpacing(4);
    m_restaurantAddress = centredLabel(QStringLiteral("brandRestaurantAddress"), this);
    column->addWidget(m_restaurantAddress);
    column->addStretch();

    // The first fill: without it the labels would stay empty until one of the three sources below
    // changes.
    showBrand();
    m_subscriptions.push_back(container.listen(styleAppProvider, [this](const auto&) { showBrand(); }));
    m_subscriptions.push_back(container.listen(restaurantConfigLocalProvider, [this](const auto&) { showBrand(); }));
    connect(CustomStyle::notifier(), &CustomStyleNotifier::styleChanged, this, &BrandRestaurantWidget::showBrand);
}

void BrandRestaurantWidget::showBrand() {
    const StyleConfig& style = styleConfig();
    const BrandTexts brand = brandTexts(m_container.read(styleAppProvider));
    m_name->setText(brand.name);
    m_name->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                              .arg(style.textBold.withSize(ScreenUtil::sp(26)).css(), CustomStyle::mainColor.name()));
    m_slogan->setText(brand.slogan);
    // The colour goes through the palette because a font in a style sheet on this label would win
    // over the one fitSlogan sets.
    QPalette sloganPalette = m_slogan->palette();
    sloganPalette.setColor(QPalette::WindowText, CustomStyle::secondColor);
    m_slogan->setPalette(sloganPalette);
    m_bar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(CustomStyle::secondColor.name())
                             .arg(kBarHeight / 2.0));
    const auto config = m_container.read(restaurantConfigLocalProvider);
    m_restaurantName->setText(config ? config->name : QString());
    m_restaurantName->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; }").arg(style.textSemiBold.css(), kRestaurantNameColor.name()));
    m_restaurantAddress->setText(config ? config->address : QString());
    m_restaurantAddress->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; }").arg(style.textRegular.css(), kRestaurantAddressColor.name()));
    // A repaint is enough for a new palette, as paintEvent reads the main colour afresh.
    m_logo->update();
    // Comes last because it measures the slogan set above.
    fitSlogan();
}

void BrandRestaurantWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSlogan();
}

// One line: the type shrinks from 14 to 10 scaled points until the slogan fits the width. Only the font
// changes here: a style sheet set while the widget is laid out would be applied in the middle of it.
void BrandRestaurantWidget::fitSlogan() {
    // The 48 stands for the column layout's left and right margins of 24 each, which
    // contentsMargins() of the widget does not include. A banner 400 px wide with no margins of
    // its own leaves 352 px.
    const int room = width() - contentsMargins().left() - contentsMargins().right() - 48;
    double size = ScreenUtil::sp(kSloganMaxSp);
    const double smallest = ScreenUtil::sp(kSloganMinSp);
    const TextStyle base = styleConfig().textMedium;
    // With a scale of 1 this tries 14, 13.5 and so on, at most eight steps down to 10. A slogan
    // too wide even then keeps the smallest size.
    while (size > smallest && QFontMetricsF(base.withSize(size).font()).horizontalAdvance(m_slogan->text()) > room)
        size -= 0.5;
    // The last step can pass the lower bound: with a scale of 1.1 the size goes from 15.4 to 11.4
    // and then 10.9, and max brings it back to 11.
    const QFont font = base.withSize(std::max(size, smallest)).font();
    // A new font makes the layout work again, possibly from within a resize, so an equal one is
    // not set.
    if (m_slogan->font() != font)
        m_slogan->setFont(font);
}
