/*
 * Shows the cart of the selected order as a clickable bar with a line count, a total and a text
 * swept by a colour band. CartInfoWidget listens to the order's selection and to the checkout
 * price; a change in either runs refresh(), which reads both again, chooses the page of the total
 * (spinner, retry text or amount) and repaints the badge. A click on the bar calls the function
 * given by the owner, or shows a message when no order is selected.
 */
#include "ui/shared/widgets/cart_info_widget.h"
#include "ui/session/selected_order_providers.h"

#include "base/async/start_detached.h"
#include "base/config/currency_format.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/colored_label.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/session/home_providers.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// The white text that asks for another try. It has no button look of its own: only the box the app's style sheet
// gives its buttons, when there is one, around its text.
class RetryText : public QPushButton {
public:
    // m_font serves both measuring and painting, so the hint fits the drawn text whatever font the
    // button itself carries.
    explicit RetryText(QWidget* parent)
        : QPushButton(parent), m_font(styleConfig().textMedium.withSize(ScreenUtil::sp(12)).font()) {}

    QSize sizeHint() const override {
        // The size is kept until the text changes or a style change clears it; an invalid m_hint
        // means that nothing is stored.
        if (m_hint.isValid() && m_hintText == text())
            return m_hint;
        m_hintText = text();
        const QSize textSize = QFontMetrics(m_font).size(Qt::TextShowMnemonic, m_hintText);
        m_hint = textSize;
        if (themed()) {
            QStyleOptionButton option;
            initStyleOption(&option);
            option.rect.setSize(textSize);
            m_hint = style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
        }
        return m_hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override {
        // A new style can change the box around the text while the text stays the same, so the
        // stored size is dropped.
        if (event->type() == QEvent::StyleChange)
            m_hint = QSize();
        return QPushButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        // The base class is not called, so no button background appears. The text goes into the
        // style's contents box, or into the whole widget without a style sheet, matching the two
        // cases of sizeHint().
        painter.drawText(themed() ? style()->subElementRect(QStyle::SE_PushButtonContents, &option, this) : rect(),
                         Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

private:
    // The app's style sheet gives buttons their box; without it the text stands alone.
    static bool themed() { return !qApp->styleSheet().isEmpty(); }

    QFont m_font;
    mutable QSize m_hint;
    mutable QString m_hintText;
};

QCoro::Task<void> showNoOrder(QWidget* context) {
    auto shown = showMessageDialog(context, S::current().noOrderSelect());
    co_await std::move(shown);
}

} // namespace

CartSelectionSummary CartSelectionSummary::of(const std::optional<ProductSelectingModel>& selection) {
    CartSelectionSummary summary;
    if (!selection)
        return summary;
    for (const ProductModel& line : selection->products) {
        // Each product line counts as one, whatever its quantity and whether or not its price can
        // be read. A line of price 10 taken twice plus one with an unreadable price add 2 to the
        // lines and 20 to the total.
        ++summary.lines;
        bool number = false;
        const double price = line.unitPrice.toDouble(&number);
        // One infinite or not-a-number price would spoil the whole sum, so such a line adds
        // nothing.
        if (number && std::isfinite(price))
            summary.total += price * double(line.numberSelecting);
    }
    return summary;
}

ColorSweepText::ColorSweepText(QString text, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_sweep(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("letsOrderFood"));
    // Clicks pass through to the widget underneath, so a tap on the text opens the cart as well.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSweepMs);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Each completed sweep counts as one run, and the next starts after a pause until kRuns is
    // reached. The timer is bound to m_sweep, so a pending pause ends with the animation.
    connect(m_sweep, &QVariantAnimation::finished, this, [this] {
        if (++m_runs < kRuns)
            QTimer::singleShot(kPauseMs, m_sweep, [this] { m_sweep->start(); });
    });
}

bool ColorSweepText::isSweeping() const {
    // Stays true during the pauses between runs and turns false when the last sweep has finished.
    return m_runs < kRuns;
}

void ColorSweepText::restart() {
    m_runs = 0;
    // start() does nothing on a running animation, so it is stopped first to begin again from the
    // left. Stopping midway emits no finished(), so the run count stays at 0.
    m_sweep->stop();
    m_sweep->start();
}

QSize ColorSweepText::sizeHint() const {
    const QFont font = styleConfig().textBold.withSize(ScreenUtil::sp(13)).font();
    // The extra 8 by 4 leaves 4 px at each side of the centred text and 2 px above and below it.
    return QFontMetrics(font).size(0, m_text) + QSize(8, 4);
}

void ColorSweepText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = styleConfig().textBold.withSize(ScreenUtil::sp(13)).font();
    painter.setFont(font);
    const auto [first, second] = CustomStyle::tcAnimationText;
    const double phase = m_sweep->currentValue().toDouble();
    QLinearGradient gradient(0, 0, width(), 0);
    const double band = 0.25;
    // The band's centre travels from -0.25 to 1.25 of the width, so it enters from beyond the left
    // edge and leaves past the right one. At phase 0.5 the centre is 0.5 and the band spans 0.25
    // to 0.75; at phases 0 and 1 the whole text has the first colour.
    const double centre = -band + phase * (1 + 2 * band);
    gradient.setColorAt(0, first);
    // Stops outside the text are clamped to its edges, where a later stop replaces an earlier one
    // at the same position. The order of these calls therefore matters: with the centre at 1.25
    // all three land on 1, and the last call leaves the first colour there.
    gradient.setColorAt(std::clamp(centre - band, 0.0, 1.0), first);
    gradient.setColorAt(std::clamp(centre, 0.0, 1.0), second);
    gradient.setColorAt(std::clamp(centre + band, 0.0, 1.0), first);
    gradient.setColorAt(1, first);
    // Text is drawn with the pen, so the gradient has to come in as the pen's brush.
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// The amount label and the retry text are created with m_total as their parent, so m_total must be
// declared before them in the class.
CartInfoWidget::CartInfoWidget(ProviderContainer& container, Kind kind, std::function<void(QWidget* context)> openCart,
                               QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(kind), m_openCart(std::move(openCart)),
      m_total(new QStackedWidget(this)),
      m_amount(coloredLabel(
          Qt::white,
          styleConfig().textRegular.withSize(ScreenUtil::sp(13)).withWeight(kind == Kind::floating ? 600 : 500),
          m_total)),
      m_retry(new RetryText(m_total)), m_sweep(new ColorSweepText(S::current().letsOrderFood(), this)) {
    setObjectName(kind == Kind::footer ? QStringLiteral("cartInfo") : QStringLiteral("fScreenCartInfo"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const int top = kind == Kind::floating ? 30 : 0;
    // The left margin clears the icon and badge that paintEvent() draws. In the floating kind the
    // badge ends at 22 + 30 - 15 + 26 = 63, inside 76; in the other it ends at 28 + 34 - 15 + 26 =
    // 73, inside 88.
    row->setContentsMargins(kind == Kind::floating ? 76 : 88, top, 20, 0);
    m_amount->setObjectName(QStringLiteral("cartTotal"));
    m_retry->setObjectName(QStringLiteral("cartRetry"));
    m_retry->setText(S::current().errorAndPressAgain());
    connect(m_retry, &QPushButton::clicked, this, [this] { m_container.invalidate(productCheckoutProvider); });
    auto* spinner = new CircularSpinner(20, 2.5, m_total);
    spinner->setColor(Qt::white);
    auto* spinnerBox = new QWidget(m_total);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The spinner must be added first: refresh() selects it by index 0, the other two pages by
    // pointer.
    m_total->addWidget(spinnerBox);
    m_total->addWidget(m_retry);
    m_total->addWidget(m_amount);
    row->addWidget(m_total, 1);

    // The second callback makes a failed selection refresh the bar too, instead of leaving the old
    // count in place.
    m_selection = m_container.listen(
        productsSelectingByOrderProvider, [this](const auto&) { refresh(); },
        [this](std::exception_ptr) { refresh(); });
    m_amountFollow = m_container.listen(priceProductCheckoutProvider, [this](const auto&) { refresh(); });
    refresh();
}

QString CartInfoWidget::totalText() const {
    return m_amount->text();
}

void CartInfoWidget::refresh() {
    std::optional<ProductSelectingModel> selection;
    try {
        selection = m_container.read(productsSelectingByOrderProvider);
    } catch (...) {
        // An unreadable selection counts as none, as the tiles show it.
        logFailure(lcUi, "The selection of the order could not be read", std::current_exception());
    }
    const CartSelectionSummary summary = CartSelectionSummary::of(selection);
    // Taken before m_lines changes, so that the sweep restarts when the cart goes from empty to
    // filled: 0 to 2 lines restarts it, 2 to 3 does not.
    const bool hadLines = m_lines > 0;
    m_lines = summary.lines;
    const AsyncValue<double> amount = m_container.read(priceProductCheckoutProvider);
    // The error is asked first, so a state that is both failed and loading shows the retry text.
    if (amount.hasError()) {
        m_shown = TotalShown::error;
        m_total->setCurrentWidget(m_retry);
    } else if (amount.isLoading()) {
        m_shown = TotalShown::loading;
        m_total->setCurrentIndex(0);
    } else {
        m_shown = TotalShown::amount;
        // The provider's amount comes on top of the selection's own sum: 20 selected and 35 from
        // the provider show as 55.
        m_amount->setText(CurrencyFormat().format(summary.total + amount.value()));
        m_total->setCurrentWidget(m_amount);
    }
    m_sweep->setVisible(m_lines > 0);
    if (m_lines > 0 && !hadLines)
        m_sweep->restart();
    // The badge is painted from m_lines and not held in a label, so a new count needs a repaint.
    update();
}

void CartInfoWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sweeping text is in no layout and is centred by hand: with a bar of 300 and a hint of
    // 100 it starts at x = 100.
    const QSize hint = m_sweep->sizeHint();
    m_sweep->setGeometry((width() - hint.width()) / 2, m_kind == Kind::floating ? 4 : 2, hint.width(), hint.height());
}

void CartInfoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The floating kind keeps its top 30 px free for the sweeping text, in line with the layout's
    // top margin. The other kind paints no background here.
    const QRectF body = m_kind == Kind::floating ? QRectF(0, 30, width(), height() - 30) : QRectF(rect());
    if (m_kind == Kind::floating) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        // The shadow is the same shape 2 px lower, drawn first so that the body covers all but its
        // lower rim. A radius of half the height gives round ends.
        painter.drawRoundedRect(body.translated(0, 2), body.height() / 2, body.height() / 2);
        painter.setBrush(CustomStyle::mainColor);
        painter.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    }
    // The cart icon with its red badge.
    const double iconSize = m_kind == Kind::floating ? 30 : 34;
    const QPointF iconAt(body.left() + (m_kind == Kind::floating ? 22 : 28), body.center().y() - iconSize / 2 + 6);
    painter.drawPixmap(iconAt, appIconPixmap(AppIcon::shoppingCart, Qt::white, int(iconSize)));
    // Counts from 10 on get smaller digits to fit the fixed 26 px badge: in the floating kind 20
    // in place of 24, which the factor 0.6 below turns into 12 and 14.4 before screen scaling.
    const double digits = m_kind == Kind::floating ? (m_lines < 10 ? 24 : 20) : (m_lines < 10 ? 26 : 22);
    const double badge = 26;
    const QRectF badgeRect(iconAt.x() + iconSize - badge / 2 - 2, iconAt.y() - badge / 2 - 2, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CustomStyle::redColor);
    painter.drawEllipse(badgeRect);
    painter.setPen(Qt::white);
    QFont font = styleConfig().textBold.font();
    font.setPixelSize(int(ScreenUtil::sp(digits) * 0.6));
    painter.setFont(font);
    painter.drawText(badgeRect, Qt::AlignCenter, QString::number(m_lines));
}

void CartInfoWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the bar does nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openCart();
}

void CartInfoWidget::openCart() {
    // The selected order is read at the moment of the click. This handler cannot await the
    // message, so it runs as a detached task.
    if (!m_container.read(selectedOrderProvider)) {
        startDetached(showNoOrder(this));
        return;
    }
    m_openCart(this);
}
