/*
 * Builds the row of one ordered line and the dialog behind it. The constructor makes the cards
 * once from its own copy of the line, so quantities and the minus button stay as built; only the
 * latest request and the check mark change later, each through a provider subscription that calls
 * showLatestRequest or showCheck. A quantity to cancel leaves through the m_onQuantity callback
 * and is not written back into the line. A tick goes round by storage: onCheckFood writes it and
 * invalidates the provider, and the listener then repaints the mark.
 */
#include "ui/shared/widgets/product_checkout_line_widget.h"

#include "base/async/start_detached.h"
#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/rules/product_helper.h"
#include "core/storages/local_storage.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/home_providers.h"
#include "ui/session/menu_id_notifier.h"
#include "ui/session/selected_order_providers.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/detail_product/detail_product_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"
#include "ui/shared/widgets/order_history_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shown, in this order, for a typed cancel quantity that does not parse, for one above
// remaining(), and for a dish that the menu does not hold.
const QString kInvalidValue = QStringLiteral("Giá trị không hợp lệ");
const QString kTooMany = QStringLiteral("Vượt quá số lượng");
const QString kNoProduct = QStringLiteral("Không tìm thấy sản phẩm\nTrở lại menu để tìm kiếm");
// The colours are written as 0xAARRGGBB, so the leading FF makes each of them opaque.
const QColor kCardBorder = QColor::fromRgba(0xFFE0E0E0);
const QColor kLineMuted = QColor::fromRgba(0xFF757575);
const QColor kCheckGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kCheckGrey = QColor::fromRgba(0xFF9E9E9E);
constexpr int kCheckCardWidth = 150;

// A white card with a thin border that runs an action when tapped.
class TapCard : public QFrame {
public:
    explicit TapCard(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_StyledBackground); }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // The object name doubles as the style selector. QLabel is a QFrame too, so a rule on QFrame
    // alone would also draw the border round the labels inside the card; the name must therefore
    // differ from those of its children.
    void setName(const QString& name) {
        setObjectName(name);
        setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                          .arg(name, kCardBorder.name()));
    }

protected:
    // A press that is dragged off the card and released outside it does not count as a tap, nor
    // does another button than the left one.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// A text of at most `lines` lines, the last one cut with an ellipsis when it does not fit.
class ElidedLinesLabel : public QWidget {
public:
    ElidedLinesLabel(QString text, int lines, QWidget* parent)
        : QWidget(parent), m_text(std::move(text)), m_lines(lines) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    const QString& text() const { return m_text; }
    // Asks for the width of the whole text on one line, but for the height that the text needs at
    // the width the label has now.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(m_text), metrics.lineSpacing() * shownLines(width())};
    }
    // The small minimum lets a narrow row squeeze the name and wrap it, rather than being held
    // open by a long one.
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).lineSpacing()}; }
    bool hasHeightForWidth() const override { return true; }
    // Layouts ask this for the height at a given width; it breaks the text just as paintEvent
    // does, so the room reserved matches the lines drawn.
    int heightForWidth(int width) const override { return QFontMetrics(font()).lineSpacing() * shownLines(width); }

protected:
    // Breaks the text anew at the current width and draws it line by line. With m_lines at 2 and a
    // text that needs three lines, the first is drawn as it broke, while the second ends before
    // the text does, so everything from its start on is elided into one line. A text that ends on
    // the second line is drawn whole.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        int y = 0;
        for (int shown = 0; shown < m_lines; ++shown) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the start and length of the line are read, since it
            // decides where the line breaks.
            line.setLineWidth(width());
            const QString rest = m_text.mid(line.textStart());
            if (shown == m_lines - 1 && line.textStart() + line.textLength() < m_text.size()) {
                painter.drawText(QPoint(0, y + metrics.ascent()), metrics.elidedText(rest, Qt::ElideRight, width()));
                break;
            }
            painter.drawText(QPoint(0, y + metrics.ascent()), m_text.mid(line.textStart(), line.textLength()));
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }

private:
    // Counts the lines the text takes at this width, stopping at m_lines. The result is never
    // below 1, so an empty text or a label that has no width yet still keeps the height of one
    // line.
    int shownLines(int width) const {
        if (width <= 0)
            return 1;
        QTextLayout layout(m_text, font());
        layout.beginLayout();
        int count = 0;
        while (count < m_lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        return std::max(1, count);
    }

    QString m_text;
    int m_lines;
};

// A one-line text whose font shrinks, down to a floor, until it fits its width.
class FitTextLabel : public QLabel {
public:
    // The ignored horizontal policy makes the layout hand out the width without regard to the
    // text. The font then follows the width, and a long text cannot push its neighbours aside.
    FitTextLabel(double size, QWidget* parent) : QLabel(parent), m_size(size) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }
    // A font set from outside, for instance by a style sheet, is fitted again; the change that
    // fit() itself causes is skipped, or the two would call each other without end.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange && !m_fitting)
            fit();
    }

private:
    // Starts from the full size on each run and goes down a pixel at a time, so the text grows
    // back when the label widens. From 13 it tries 12, 11 and so on, and stops at 8 even if the
    // text is still too wide.
    void fit() {
        m_fitting = true;
        QFont shrunk = font();
        double size = m_size;
        shrunk.setPixelSize(int(size));
        while (size > 8 && QFontMetrics(shrunk).horizontalAdvance(text()) > width()) {
            size -= 1;
            shrunk.setPixelSize(int(size));
        }
        setFont(shrunk);
        m_fitting = false;
    }

    // The largest pixel size, kept apart from font(), which holds the shrunk one after a fit.
    double m_size;
    bool m_fitting = false;
};

// A square check box: ticked on green, or an empty grey outline.
class CheckBoxMark : public QWidget {
public:
    explicit CheckBoxMark(QWidget* parent) : QWidget(parent) { setFixedSize(30, 30); }
    void setChecked(bool checked) {
        m_checked = checked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 3 keeps the 2.5 wide outline inside the widget. It leaves a box of 24 from
        // the 30, and the further inset of 2 below leaves 20, the size at which the tick is
        // rendered.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (!m_checked) {
            painter.setPen(QPen(kCheckGrey, 2.5));
            painter.drawRoundedRect(box, 3, 3);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCheckGreen);
        painter.drawRoundedRect(box, 3, 3);
        painter.drawPixmap(box.adjusted(2, 2, -2, -2).toRect(), appIconPixmap(AppIcon::check, Qt::white, 20));
    }

private:
    bool m_checked = false;
};

// Plain text format shows names and notes as typed, even if they contain markup characters. The
// caller's css comes last in the rule, so it can override the transparent background and the
// missing border.
QLabel* textLabel(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; %1 }").arg(css));
    return label;
}

// The detail of one ordered line: its request history and a way to the menu dish.
class DetailProductCheckoutDialog : public AppDialog {
public:
    // Sizes itself from the window it opens over: with 1600 by 1000 the card is 800 wide and the
    // dialog 950 high. The size is taken once and does not follow a later resize of the window.
    DetailProductCheckoutDialog(ProviderContainer& container, const ProductCheckoutModel& line, QSize window)
        : m_container(container), m_line(line) {
        setObjectName(QStringLiteral("detailProductCheckoutDialog"));
        setBackClosable(true);
        DialogFrame* frame = addCard(window.width() / 2);
        setFixedHeight(int(window.height() * 0.95));
        QVBoxLayout* column = frame->column();
        auto* head = new QHBoxLayout;
        auto* title = textLabel(S::current().requestHistory(),
                                styleConfig().textBold.withSize(ScreenUtil::sp(16)).css() +
                                    QStringLiteral("color: %1;").arg(CustomStyle::mainColor.name()),
                                frame);
        title->setObjectName(QStringLiteral("detailProductCheckoutTitle"));
        head->addWidget(title, 1);
        QColor tonal = CustomStyle::mainColor;
        tonal.setAlphaF(0.18);
        auto* info = new ButtonWithIconWidget({.onTap = [this] { openProduct(); },
                                               .text = S::current().food_information(),
                                               .background = tonal,
                                               .foreground = CustomStyle::secondColor,
                                               .icon = AppIcon::info,
                                               .padding = QMargins(14, 10, 14, 10)},
                                              frame);
        info->setObjectName(QStringLiteral("detailProductCheckoutFoodInfo"));
        head->addWidget(info);
        auto* close =
            new ButtonCirMenuWidget({.onTap = [this] { reject(); }, .background = CustomStyle::redColor}, frame);
        close->setObjectName(QStringLiteral("detailProductCheckoutClose"));
        head->addWidget(close);
        column->addLayout(head);
        auto* scroll = new QScrollArea(frame);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The history reads the same provider as the row behind the dialog, so both draw on one
        // reply. The scroll area takes ownership of the widget.
        scroll->setWidget(new ProductHistoryWidget(line.id, productCheckoutProvider, container));
        column->addWidget(scroll, 1);
    }

private:
    // Looks the dish up in the menu by the id of the line. A menu that cannot be read is logged
    // and then treated like a dish that is not there, so the user gets the same message in both
    // cases. The dialog stays open underneath either way.
    void openProduct() {
        std::optional<ProductModel> product;
        try {
            product = m_container.read(menuIdProvider)->getProductById(m_line.id);
        } catch (...) {
            logFailure(lcUi, QStringLiteral("The menu could not be read"), std::current_exception());
        }
        if (!product) {
            startDetached(showMessageDialog(this, kNoProduct));
            return;
        }
        showDetailProductWidget(this, m_container, *product);
    }

    ProviderContainer& m_container;
    ProductCheckoutModel m_line;
};

} // namespace

// The cards come before the subscriptions, because the listeners write into labels that
// buildLineCard and buildCheckCard create. The direct calls of showCheck and showLatestRequest
// fill in the first state without waiting for a change.
ProductCheckoutLineWidget::ProductCheckoutLineWidget(ProviderContainer& container, ProductCheckoutModel line,
                                                     bool cancelMode, QuantityChange onQuantity, bool checkTappable,
                                                     bool withCheckCard, QWidget* parent)
    : QWidget(parent), m_container(container), m_line(std::move(line)), m_cancelMode(cancelMode),
      m_onQuantity(std::move(onQuantity)), m_checkTappable(checkTappable) {
    setObjectName(QStringLiteral("productCheckoutLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(buildLineCard(), 1);
    if (withCheckCard) {
        m_checkCard = buildCheckCard();
        row->addWidget(m_checkCard);
        // Read once and not listened to: a row keeps the kitchen display setting it was built
        // with.
        m_useKds = container.read(checkUseKDSProvider);
        m_mark = container.listen(checkFoodForProductByOrderId(m_line.id), [this](const bool&) { this->showCheck(); });
        this->showCheck();
    }
    m_history = container.listen(productCheckoutProvider,
                                 [this](const AsyncValue<ProductCheckoutResponse>&) { showLatestRequest(); });
    showLatestRequest();
}

// Outside cancel mode the right side is the quantity alone. In cancel mode it becomes a column
// with the minus button beside the quantity and the amount marked for cancelling below.
QWidget* ProductCheckoutLineWidget::buildLineCard() {
    auto* card = new TapCard(this);
    card->setName(QStringLiteral("productCheckoutLineCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setOnTap([this] { openDetail(); });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* name = new ElidedLinesLabel(m_line.getNameView(), 2, card);
    name->setObjectName(QStringLiteral("productCheckoutLineName"));
    name->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).font());
    left->addWidget(name);
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(10);
    bool isNumber = false;
    // The unit price arrives as text; one that is not a number is shown as a price of 0.
    const double price = m_line.unitPrice.toDouble(&isNumber);
    auto* unitPrice = textLabel(appConfig().currencyFormat.format(isNumber ? price : 0),
                                styleConfig().textMedium.withSize(ScreenUtil::sp(14)).css() +
                                    QStringLiteral("color: %1;").arg(CustomStyle::redColor.name()),
                                card);
    unitPrice->setObjectName(QStringLiteral("productCheckoutLinePrice"));
    priceRow->addWidget(unitPrice);
    m_request = new FitTextLabel(ScreenUtil::sp(13), card);
    m_request->setObjectName(QStringLiteral("productCheckoutLineRequest"));
    m_request->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; color: %1; }").arg(kLineMuted.name()));
    priceRow->addWidget(m_request, 1);
    left->addLayout(priceRow);
    row->addLayout(left, 1);

    const S& s = S::current();
    const QString quantityCss = styleConfig().textBold.withSize(ScreenUtil::sp(15)).css();
    auto* quantity =
        textLabel(s.quantityCut() + QStringLiteral(": ") + QString::number(remaining()), quantityCss, card);
    quantity->setObjectName(QStringLiteral("productCheckoutLineQuantity"));
    if (!m_cancelMode) {
        row->addWidget(quantity, 0, Qt::AlignVCenter);
        return card;
    }
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->setSpacing(10);
    quantityRow->addWidget(quantity, 0, Qt::AlignVCenter);
    // The button exists only while there are units left to mark. With 5 remaining and 3 marked it
    // is there, with 5 marked it is not, and a line with nothing remaining never gets one. The
    // sign of quantityCancel plays no part.
    if (std::abs(m_line.quantityCancel) < remaining()) {
        // A tap passes on one more unit, while a long press asks for a number that replaces the
        // marked amount. The guarded pointer turns either into nothing once the row is gone.
        const QPointer<ProductCheckoutLineWidget> self(this);
        auto* minus = new ButtonSquareMenuWidget({.onTap =
                                                      [self] {
                                                          if (self && self->m_onQuantity)
                                                              self->m_onQuantity(1, false);
                                                      },
                                                  .onLongPress =
                                                      [self] {
                                                          if (self)
                                                              startDetached(self->onChangeQuantity());
                                                      },
                                                  .icon = AppIcon::remove},
                                                 card);
        minus->setObjectName(QStringLiteral("productCheckoutLineMinus"));
        quantityRow->addWidget(minus);
    }
    right->addLayout(quantityRow);
    auto* cancel = textLabel(s.cancel() + QStringLiteral(": ") + QString::number(m_line.quantityCancel),
                             styleConfig().textSemiBold.withSize(ScreenUtil::sp(14)).css() +
                                 QStringLiteral("color: %1;").arg(CustomStyle::redColor.name()),
                             card);
    cancel->setObjectName(QStringLiteral("productCheckoutLineCancel"));
    right->addWidget(cancel, 0, Qt::AlignRight);
    row->addLayout(right);
    return card;
}

QWidget* ProductCheckoutLineWidget::buildCheckCard() {
    auto* card = new TapCard(this);
    card->setName(QStringLiteral("productCheckoutLineCheck"));
    card->setFixedWidth(kCheckCardWidth);
    // Whether the card reacts is asked at the tap, by the same rule that showCheck uses for the
    // cursor.
    card->setOnTap([this] {
        if (checkReacts())
            onCheckFood();
    });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    auto* mark = new CheckBoxMark(card);
    m_checkIcon = mark;
    column->addWidget(m_checkIcon, 0, Qt::AlignHCenter);
    m_checkText = textLabel(QString(), QString(), card);
    m_checkText->setObjectName(QStringLiteral("productCheckoutLineCheckText"));
    m_checkText->setAlignment(Qt::AlignCenter);
    m_checkText->setWordWrap(true);
    column->addWidget(m_checkText);
    return card;
}

// Needs the card from buildCheckCard. A mark that cannot be read is logged and shown as unticked,
// so the row stays usable.
void ProductCheckoutLineWidget::showCheck() {
    try {
        m_checked = m_container.read(checkFoodForProductByOrderId(m_line.id));
    } catch (...) {
        m_checked = false;
        logFailure(lcUi, QStringLiteral("The check marks could not be read"), std::current_exception());
    }
    // The cast holds because buildCheckCard is the only place that sets m_checkIcon, and it sets a
    // CheckBoxMark.
    static_cast<CheckBoxMark*>(m_checkIcon)->setChecked(m_checked);
    // The weight and the colour of the text are independent: bold follows the mark, green follows
    // the kitchen. With a quantity of 5 and 1 granted by promotion, 4 completed units turn the
    // text green and 3 do not.
    const bool broughtUp = m_useKds && m_line.quantityCompleted >= remaining();
    const TextStyle style =
        (m_checked ? styleConfig().textBold : styleConfig().textRegular).withSize(ScreenUtil::sp(13));
    const QString color = broughtUp ? QStringLiteral("color: %1;").arg(kCheckGreen.name()) : QString();
    m_checkText->setText(checkLabel());
    m_checkText->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; border: none; %1 %2 }").arg(style.css(), color));
    m_checkCard->setCursor(checkReacts() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Empty on a row without the check card. With the kitchen display it counts the completed units,
// otherwise it is a fixed caption.
QString ProductCheckoutLineWidget::checkLabel() const {
    if (!m_checkCard)
        return {};
    if (m_useKds)
        return S::current().bring_up() + QStringLiteral(": ") + QString::number(m_line.quantityCompleted);
    return S::current().check_items();
}

// With the kitchen display a dish can be ticked only once its completed units reach remaining();
// without it, m_checkTappable alone decides.
bool ProductCheckoutLineWidget::checkReacts() const {
    if (!m_checkCard || !m_checkTappable)
        return false;
    return !m_useKds || m_line.quantityCompleted >= remaining();
}

// The sign of a cancelled quantity is dropped because the wording already says it: a cancel of -2
// with the notes "cold" reads as the time, the cancel wording and "2 (cold)". Empty notes leave
// out the brackets as well.
QString ProductCheckoutLineWidget::requestText(const ProductHistory& entry) {
    const S& s = S::current();
    QString text = entry.timeByOrderHistory ? appConfig().timeFormat.format(*entry.timeByOrderHistory) : QString();
    text += QLatin1Char(' ');
    text += entry.cancel ? s.cancelRequest() + QLatin1Char(' ') + QString::number(std::abs(entry.quantity))
                         : s.callMore() + QLatin1Char(' ') + QString::number(entry.quantity);
    if (!entry.notes.isEmpty())
        text += QStringLiteral(" (") + entry.notes + QLatin1Char(')');
    return text;
}

// Spaces around the number are ignored, so " 3 " gives 3. An empty text, "2.5", "-1" and a number
// too large for 64 bits give none. 0 is accepted.
std::optional<qint64> ProductCheckoutLineWidget::parseCancelQuantity(const QString& text) {
    bool whole = false;
    const qint64 count = text.trimmed().toLongLong(&whole);
    if (!whole || count < 0)
        return std::nullopt;
    return count;
}

QString ProductCheckoutLineWidget::latestRequest() const {
    return m_request->text();
}

// Takes the first entry of the line's history. While there is no reply, or the line has no
// history, the label is emptied and hidden. The tooltip carries the same text, which helps when
// even the smallest font does not fit.
void ProductCheckoutLineWidget::showLatestRequest() {
    const AsyncValue<ProductCheckoutResponse> reply = m_container.read(productCheckoutProvider);
    QString text;
    if (reply.hasValue()) {
        const QList<ProductHistory> history =
            ProductHelper::getHistory(reply.value().dataCheckout().orderHistory, m_line.id);
        if (!history.isEmpty())
            text = requestText(history.first());
    }
    m_request->setText(text);
    setPlainToolTip(m_request, text);
    m_request->setVisible(!text.isEmpty());
}

void ProductCheckoutLineWidget::openDetail() {
    showDetailProductCheckoutWidget(this, m_container, m_line);
}

// Does nothing without a selected order, as the mark is stored per order and dish. The write has
// to come before the invalidation, so that the provider is read again with the new mark in place;
// m_checked is left to showCheck.
void ProductCheckoutLineWidget::onCheckFood() {
    const std::optional<OrderModel> order = m_container.read(selectedOrderProvider);
    if (!order)
        return;
    LocalStorage::updateCheckFoods(order->id, m_line.id);
    m_container.invalidate(checkFoodForProductByOrderId(m_line.id));
}

// Asks for the number of units to cancel and hands it on as a replacement. The row can be
// destroyed while the dialog is open, so members are touched again only after the check of self;
// the branches that show a message end right after waiting for it.
QCoro::Task<> ProductCheckoutLineWidget::onChangeQuantity() {
    const QPointer<ProductCheckoutLineWidget> self(this);
    ConfirmInputOptions options;
    options.keyboardType = TextInputType::number;
    options.maxLineInput = 1;
    auto asking = showConfirmInputDialog(this, QStringLiteral("0"), S::current().confirm(),
                                         QStringLiteral("Nhập số lượng huỷ"), options);
    const std::optional<QString> typed = co_await std::move(asking);
    if (!self)
        co_return;
    // An answer without text is handled like one that does not parse.
    const std::optional<qint64> count = typed ? parseCancelQuantity(*typed) : std::nullopt;
    if (!count) {
        auto shown = showMessageDialog(self, kInvalidValue);
        co_await std::move(shown);
        co_return;
    }
    // The limit itself is allowed: with 4 remaining, 4 passes and 5 brings up the message. 0
    // passes too and replaces the marked amount with nothing.
    if (*count > remaining()) {
        auto shown = showMessageDialog(self, kTooMany);
        co_await std::move(shown);
        co_return;
    }
    if (m_onQuantity)
        m_onQuantity(*count, true);
}

// Takes the line by value and the dialog keeps its own copy, so the dialog does not depend on the
// row that opened it. The call returns at once, without waiting for the dialog to close.
void showDetailProductCheckoutWidget(QWidget* context, ProviderContainer& container, ProductCheckoutModel line) {
    auto* dialog = new DetailProductCheckoutDialog(container, line, context->window()->size());
    startDetached(showDialog(context, dialog, true));
}
