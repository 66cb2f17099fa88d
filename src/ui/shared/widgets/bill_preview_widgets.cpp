/*
 * Draws the amounts of a bill and the dishes that promotions add to it.
 * TotalAmountPaymentPreviewWidget listens to the bill provider and replaces its one child on each
 * change: a loading view, an error view whose retry invalidates the provider, or a
 * PriceDataBillPreviewWidget made of LinePaymentResultWidget lines. PromotionItemWidget follows no
 * state; it builds its rows once from the list it is given.
 */
#include "ui/shared/widgets/bill_preview_widgets.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/style.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

const QColor kDarkRed = QColor::fromRgba(0xFFB71C1C);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kBorder = QColor::fromRgba(0xFFE0E0E0);
constexpr int kGiftIcon = 24;

// A text of at most `lines` lines, the last one cut with an ellipsis.
class ElidedText : public QWidget {
public:
    ElidedText(const QString& text, int lines, const TextStyle& style, QWidget* parent)
        : QWidget(parent), m_text(text), m_lines(lines) {
        setFont(style.font(font()));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString& text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    // The height follows the number of lines the text really takes at this width, so a short text
    // reserves no blank second line.
    int heightForWidth(int width) const override { return int(shown(width).size()) * fontMetrics().lineSpacing(); }
    // No width is known yet, so the hint assumes 240 px; heightForWidth() corrects the height once
    // the layout has settled the width.
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // drawText() at a point takes the baseline, so the first line starts one ascent below the
        // top. The lines come from the same shown() that heightForWidth() counts, which keeps the
        // drawn text within the reserved height.
        int y = fontMetrics().ascent();
        for (const QString& line : shown(width())) {
            painter.drawText(0, y, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    // Lets QTextLayout break the text at the given width and collects the lines. Those before the
    // last allowed one are taken as broken; the last allowed one receives all the text that
    // remains and is elided. With two lines allowed, a name that needs three ends in an ellipsis
    // on the second.
    QStringList shown(int width) const {
        QStringList result;
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of 0 is raised to 1, so that breaking and eliding work with a positive
            // width.
            line.setLineWidth(std::max(1, width));
            if (result.size() == m_lines - 1) {
                // The text is taken to its very end, not just to the end of this line:
                // elidedText() adds the ellipsis only when what it gets is too wide.
                result << fontMetrics().elidedText(m_text.mid(line.textStart()), Qt::ElideRight, std::max(1, width));
                break;
            }
            // The space at which a line breaks belongs to that line; trimming drops it.
            result << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return result;
    }

    QString m_text;
    int m_lines;
};

QFrame* outlinedCard(QWidget* parent) {
    auto* frame = new QFrame(parent);
    // The style rule below selects by this name, so the border and background stay off the labels
    // inside the card, which would inherit a rule without a selector.
    frame->setObjectName(QStringLiteral("promotionCard"));
    frame->setStyleSheet(
        QStringLiteral("#promotionCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(kBorder.name()));
    return frame;
}

} // namespace

QString LinePaymentResultWidget::amountText(double amount, bool minus) {
    const QString formatted = appConfig().currencyFormat.format(amount);
    return minus && amount > 0 ? QStringLiteral("-") + formatted : formatted;
}

LinePaymentResultWidget::LinePaymentResultWidget(const QString& label, double amount, std::optional<QColor> color,
                                                 bool minus, QWidget* parent)
    : QWidget(parent), m_amount(new QLabel(amountText(amount, minus), this)) {
    setObjectName(QStringLiteral("linePaymentResult"));
    const StyleConfig& style = styleConfig();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    auto* name = new QLabel(label, this);
    name->setObjectName(QStringLiteral("linePaymentLabel"));
    name->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.textBold.css()));
    // The stretch gives the label all the spare width and so pushes the amount to the right edge.
    row->addWidget(name, 1);
    m_amount->setObjectName(QStringLiteral("linePaymentAmount"));
    TextStyle amountStyle = style.textSemiBold;
    if (color)
        amountStyle = amountStyle.withColor(*color);
    m_amount->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(amountStyle.css()));
    row->addWidget(m_amount);
}

QString LinePaymentResultWidget::amount() const {
    return m_amount->text();
}

PriceDataBillPreviewWidget::PriceDataBillPreviewWidget(const PriceDataBill& price, bool selectedDishes, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("priceDataBillPreview"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new LinePaymentResultWidget(selectedDishes ? s.total_amount_dish_selected() : s.total_amount(),
                                                  price.totalPrice.toDouble(), std::nullopt, false, this));
    // The one line with the minus flag: a positive voucher amount reads as a deduction, and 0
    // shows no sign.
    column->addWidget(new LinePaymentResultWidget(s.discount_money(), price.totalPriceVoucher.toDouble(),
                                                  CustomStyle::tcPriceDiscount, true, this));
    column->addWidget(
        new LinePaymentResultWidget(s.tax_money(), price.totalPriceTax.toDouble(), std::nullopt, false, this));
    column->addWidget(new LinePaymentResultWidget(s.totalAmountPayment(), price.totalPriceFinal.toDouble(),
                                                  QColor(Qt::black), false, this));
}

TotalAmountPaymentPreviewWidget::TotalAmountPaymentPreviewWidget(bool selectedDishes,
                                                                 const FutureProvider<DataBillResponseData>& bill,
                                                                 ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_selectedDishes(selectedDishes), m_bill(bill), m_container(container),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("totalAmountPaymentPreview"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // The callback ignores its argument because showValue() reads the provider itself; the direct
    // call below fills the view for the first time. The bill provider and the container are held
    // by reference and must outlive this widget.
    m_subscription = m_container.listen(m_bill, [this](const auto&) { showValue(); });
    showValue();
}

void TotalAmountPaymentPreviewWidget::showValue() {
    // The retry button of an error view rebuilds from inside its own click: views go once that is over.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding takes the old view off the screen at once, while its deletion waits for the
            // event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget, so the item is
        // deleted separately.
        delete item;
    }
    const AsyncValue<DataBillResponseData> value = m_container.read(m_bill);
    // Loading is asked first, so a value or an error that the state may still carry is not shown
    // during a reload.
    if (value.isLoading()) {
        m_shown = Shown::loading;
        m_column->addWidget(new AppLoadingSimpleWidget(std::nullopt, this));
    } else if (value.hasError()) {
        m_shown = Shown::error;
        const S& s = S::current();
        const QString text = s.error_loading_invoice_data() + QLatin1Char('\n') + s.ex_problem() +
                             QStringLiteral(": ") + value.errorText();
        // The retry does not touch the views itself: it invalidates the provider, and the listener
        // from the constructor brings the new state to showValue().
        m_column->addWidget(
            new AppErrorSimpleWidget([this] { m_container.invalidate(m_bill); }, text, std::nullopt, this), 0,
            Qt::AlignCenter);
    } else {
        m_shown = Shown::data;
        m_column->addWidget(new PriceDataBillPreviewWidget(value.value().price, m_selectedDishes, this));
    }
}

// The item "Tea" with the promotion "Lunch" gives "Tea (Lunch)"; without a promotion name the
// result is "Tea" followed by a space.
QString PromotionItemWidget::titleOf(const PromotionItem& item) {
    const QString promotion = item.getNamePromotionView();
    return item.getNameView() + QLatin1Char(' ') +
           (promotion.isEmpty() ? QString() : QStringLiteral("(") + promotion + QStringLiteral(")"));
}

PromotionItemWidget::PromotionItemWidget(const QList<PromotionItem>& items, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("promotionItems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (items.isEmpty()) {
        // With no rows the widget is pinned to height 0, so that it takes up no height in the
        // layout around it.
        setFixedHeight(0);
        return;
    }
    const StyleConfig& style = styleConfig();
    // The gift column is as wide as the icon or the measured text, whichever is wider; the 16
    // added further down covers the card's margins of 8 on both sides. A text of 70 px gives a
    // gift card of 86, one of 20 px gives 24 + 16 = 40.
    const int checkColumn =
        std::max(kGiftIcon, QFontMetrics(style.textRegular.font(font())).horizontalAdvance(S::current().check_items()));
    for (const PromotionItem& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QFrame* card = outlinedCard(this);
        // All cards share one object name, so this property is what ties a card to its dish.
        card->setProperty("menuItemId", item.menuItemId);
        auto* cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(14, 10, 14, 10);
        cardRow->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* title = new ElidedText(titleOf(item), 2, style.textMedium, card);
        title->setObjectName(QStringLiteral("promotionTitle"));
        // ElidedText paints its text itself and may cut it; the accessible name carries the whole
        // title.
        title->setAccessibleName(titleOf(item));
        texts->addWidget(title);
        auto* price = new QLabel(appConfig().currencyFormat.format(item.getUnitPriceNum()), card);
        price->setObjectName(QStringLiteral("promotionPrice"));
        price->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.textSemiBold.withColor(kDarkRed).css()));
        texts->addWidget(price);
        cardRow->addLayout(texts, 1);
        auto* quantity =
            new QLabel(S::current().quantityCut() + QStringLiteral(": ") + QString::number(item.quantity), card);
        quantity->setObjectName(QStringLiteral("promotionQuantity"));
        quantity->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.textSemiBold.css()));
        cardRow->addWidget(quantity);
        row->addWidget(card, 1);

        QFrame* gift = outlinedCard(this);
        auto* giftLayout = new QVBoxLayout(gift);
        giftLayout->setContentsMargins(8, 8, 8, 8);
        giftLayout->addWidget(new IconLabel(AppIcon::gift, kOrange, kGiftIcon, gift), 0, Qt::AlignCenter);
        gift->setFixedWidth(checkColumn + 16);
        row->addWidget(gift);
        // The row was made without a parent; addLayout() makes the column its owner.
        column->addLayout(row);
    }
}
