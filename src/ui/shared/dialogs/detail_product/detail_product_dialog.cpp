/*
 * Shows one product in a dialog: picture, name and price, then the parts of a combo or the
 * description, then the order history. The constructor builds everything once from the product it
 * is given. The sections share one scroll area on a white card, while the close button sits on the
 * dialog itself and stays in place as the content scrolls. Card and button are laid out by hand,
 * so resizeEvent has to follow the dialog's size.
 */
#include "ui/shared/dialogs/detail_product/detail_product_dialog.h"

#include "base/async/start_detached.h"
#include "base/config/currency_format.h"
#include "base/l10n/l10n.h"
#include "core/rules/product_helper.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/network_image.h"
#include "ui/kit/safe_rich_text_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/home_providers.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"
#include "ui/shared/widgets/order_history_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 12;
constexpr int kPadding = 16;
const QColor kCloseBackground = QColor(0, 0, 0, 110);

QLabel* detailHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The colour is added last, so it wins over a colour that the style's own rules may set.
    label->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(15)).css() +
                         QStringLiteral("color: %1;").arg(CustomStyle::mainColor.name()));
    return label;
}

// The white card with rounded corners that holds the content.
class DetailCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only the rounded shape is filled; the corners outside it are left unpainted.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), kRadius, kRadius);
    }
};

// One component of a combo: its name and quantity, and its picture, which opens in the picture viewer.
QWidget* comboRow(const ComboItemModel& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailComboRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    // Gives the name followed by the quantity word and number in brackets, such as "name (word:
    // 2)".
    auto* text = new QLabel(item.getNameView() + QStringLiteral(" (") + S::current().quantityCut() +
                                QStringLiteral(": ") + QString::number(item.quantity) + QLatin1Char(')'),
                            row);
    text->setObjectName(QStringLiteral("detailComboName"));
    // The name is shown literally, even if it contains something that looks like markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(styleConfig().textMedium.withSize(ScreenUtil::sp(14)).font());
    layout->addWidget(text, 1);
    AppImageCacheNetworkWidget::Params params;
    params.url = item.image;
    params.width = 100;
    params.height = 50;
    params.radius = styleConfig().borderRadiusSmall;
    params.memCacheWidth = 350;
    params.memCacheHeight = 250;
    auto* picture = new AppImageCacheNetworkWidget(params, row);
    picture->setObjectName(QStringLiteral("detailComboPicture"));
    picture->setCursor(Qt::PointingHandCursor);
    layout->addWidget(picture);
    // A tap on the picture opens it large.
    class TapFilter : public QObject {
    public:
        TapFilter(QString url, QObject* parent) : QObject(parent), m_url(std::move(url)) {}
        // Returning true ends the handling of the release here; other events go on to the picture
        // as usual.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonRelease) {
                ImageWidgetOptions options;
                options.imageUrl = m_url;
                showImageWidget(qobject_cast<QWidget*>(watched), options);
                return true;
            }
            return false;
        }

    private:
        QString m_url;
    };
    // The filter is a child of the picture, so the two are destroyed together, and it keeps its
    // own copy of the url because the item belongs to the caller.
    picture->installEventFilter(new TapFilter(params.url, picture));
    return row;
}

} // namespace

DetailProductDialog::DetailProductDialog(const ProductModel& product, ProviderContainer& container, QSize windowSize,
                                         QWidget* parent)
    : AppDialog(parent), m_card(new DetailCard(this)) {
    setObjectName(QStringLiteral("detailProductDialog"));
    setBackClosable(true);
    // Half the window's width and 95 percent of its height, fractions cut off: a window of 1366 by
    // 768 gives 683 by 729.
    const int width = windowSize.width() / 2;
    const int height = int(windowSize.height() * 0.95);
    setFixedSize(width, height);
    // A hidden widget gets its resize event only when it is shown, so the card receives its first
    // geometry here.
    m_card->setGeometry(rect());

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_card);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the scroll area and its content could paint their own background over the
    // card's white and its round corners.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    cardLayout->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kPadding);
    column->setSpacing(0);
    scroll->setWidget(content);

    AppImageCacheNetworkWidget::Params picture;
    picture.url = product.image.value_or(QString());
    // Measured from the window's width, not the dialog's: a window 1366 wide gives 409.
    picture.height = int(windowSize.width() * 0.3);
    picture.fit = BoxFit::fitHeight;
    picture.radius = BorderRadius{kRadius, kRadius, 0, 0};
    auto* image = new AppImageCacheNetworkWidget(picture, content);
    image->setObjectName(QStringLiteral("detailPicture"));
    column->addWidget(image);

    auto* info = new QWidget(content);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    infoColumn->setSpacing(10);
    auto* titleRow = new QHBoxLayout();
    auto* name = new QLabel(info);
    name->setObjectName(QStringLiteral("detailName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFont nameFont = styleConfig().textBold.withSize(ScreenUtil::sp(18)).font();
    name->setFont(nameFont);
    // At most five lines, the last cut with an ellipsis.
    const QFontMetrics metrics(nameFont);
    // Leaves out both side paddings and 160 pixels more: a dialog 683 wide gives 683 - 32 - 160 =
    // 491.
    const int nameWidth = width - 2 * kPadding - 160;
    // Put into capitals before measuring, since the measured text must be the one shown.
    const QString upper = product.getNameView().toUpper();
    QString shown = upper;
    const int fiveLines = 5 * metrics.lineSpacing();
    // Each pass drops two characters and adds an ellipsis, so the text gets one shorter. From the
    // second pass on, one of the two is the former ellipsis, so there is never more than one:
    // "ABCDE" becomes "ABC…", then "AB…". The size check ends the loop at a lone ellipsis.
    while (metrics.boundingRect(QRect(0, 0, nameWidth, 100000), Qt::TextWordWrap, shown).height() > fiveLines &&
           shown.size() > 1)
        shown = shown.left(shown.size() - 2) + QStringLiteral("…");
    name->setText(shown);
    titleRow->addWidget(name, 1);
    auto* price = new QLabel(info);
    price->setObjectName(QStringLiteral("detailPrice"));
    // The label reads markup, so the price and the unit are escaped. The unit is filled in last,
    // so a percent sign with a digit in it cannot be taken for a marker by a later arg.
    price->setTextFormat(Qt::RichText);
    price->setText(QStringLiteral("<span style='color:%1; font-size:%2px; font-weight:700'>%3</span>"
                                  "<span style='color:#757575; font-size:%4px'> / %5</span>")
                       .arg(CustomStyle::redColor.name())
                       .arg(int(ScreenUtil::sp(18)))
                       .arg(CurrencyFormat().format(product.getUnitPriceNum()).toHtmlEscaped())
                       .arg(int(ScreenUtil::sp(14)))
                       .arg(product.getUnitView().toHtmlEscaped()));
    price->setAlignment(Qt::AlignRight | Qt::AlignTop);
    titleRow->addWidget(price, 0, Qt::AlignTop);
    infoColumn->addLayout(titleRow);
    infoColumn->addWidget(detailHeading(S::current().detail(), info));

    // A combo shows its parts in place of the description, even if the product has one; an empty
    // list of parts leaves the space under the heading blank.
    const auto combo = ProductHelper().getComboDescription(product);
    if (combo) {
        for (const ComboItemModel& item : *combo)
            infoColumn->addWidget(comboRow(item, info));
    } else {
        auto* description = new QLabel(info);
        description->setObjectName(QStringLiteral("detailDescription"));
        description->setWordWrap(true);
        description->setFont(styleConfig().textRegular.withSize(ScreenUtil::sp(14)).font());
        const QString text = product.description.value_or(QString());
        // A missing description and one of nothing but whitespace both give the "no information"
        // text; any other is passed on untrimmed.
        if (text.trimmed().isEmpty())
            description->setText(S::current().noInfo());
        else
            setSafeRichText(description, text);
        infoColumn->addWidget(description);
    }
    column->addWidget(info);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    auto* history = new QWidget(content);
    auto* historyColumn = new QVBoxLayout(history);
    // No bottom margin here, because the surrounding column already ends with one.
    historyColumn->setContentsMargins(kPadding, kPadding, kPadding, 0);
    historyColumn->addWidget(detailHeading(S::current().requestHistory(), history));
    auto* lines = new ProductHistoryWidget(product.id, productCheckoutProvider, container, history);
    lines->setObjectName(QStringLiteral("detailHistory"));
    historyColumn->addWidget(lines);
    column->addWidget(history);
    // Takes up the spare height when the content is shorter than the view, so the sections stay
    // together at the top.
    column->addStretch(1);

    ButtonCirMenuWidget::Params close;
    close.icon = AppIcon::close;
    close.background = kCloseBackground;
    close.radius = 20;
    close.onTap = [this] {
        reject();
    };
    // Its parent is the dialog and not the scrolled content; raising it below keeps it above the
    // card, which covers the whole dialog.
    auto* closeButton = new ButtonCirMenuWidget(close, this);
    closeButton->setObjectName(QStringLiteral("detailClose"));
    m_close = closeButton;
    m_close->raise();
}

// Uses the card and the close button unchecked. Both exist by then, because Qt holds back the
// resize event of a widget that is not yet shown.
void DetailProductDialog::resizeEvent(QResizeEvent* event) {
    AppDialog::resizeEvent(event);
    m_card->setGeometry(rect());
    const QSize size = m_close->sizeHint();
    // Keeps the button 8 pixels from the top and right edges: one 40 wide in a dialog 683 wide
    // starts at x = 635.
    m_close->setGeometry(width() - size.width() - 8, 8, size.width(), size.height());
}

// Returns without waiting for the dialog to close, and the caller gets no result.
void showDetailProductWidget(QWidget* context, ProviderContainer& container, const ProductModel& product) {
    // The size comes from the top-level window, so a small context widget does not shrink the
    // dialog.
    QWidget* window = context->window();
    auto* dialog = new DetailProductDialog(product, container, window->size());
    startDetached(showDialog(context, dialog, true));
}
