/*
 * Provides the frame, sizing and key handling shared by the app's dialogs, with helpers for their
 * text and rows. A dialog calls addCard() once, fills the card's column and is shown through
 * openAppDialog(), which returns the answer. Where the platform has no window translucency, the
 * shadow is dropped and the window is cut to the card's shape. Layout changes later post a single
 * refit, which keeps the dialog centred where it was and inside its parent window.
 */
#include "ui/kit/app_dialog.h"

#include "ui/kit/app_icons.h"
#include "ui/kit/device_info_widgets.h"
#include "ui/kit/fitting_scroll_area.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform/window_translucency.h"
#include "ui/kit/style.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Installed after the navigator's own filter, so it sees the back action first.
class BackActionFilter : public QObject {
public:
    // The dialog is the filter's parent, so the filter is deleted with it and the pointer stays
    // valid.
    explicit BackActionFilter(AppDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Escape && key != Qt::Key_Back)
            return false;
        if (m_dialog->backClosable())
            m_dialog->reject();
        // The key is consumed even when the dialog may not close; passed on, Escape would make
        // QDialog reject it.
        return true;
    }

private:
    AppDialog* m_dialog;
};

constexpr int kNoticeMarkSize = 24;
const QColor kSuccessGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kInformationBlue = QColor::fromRgba(0xFF1976D2);

AppIcon noticeMarkIcon(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::success:
        return AppIcon::checkCircle;
    case NoticeKind::error:
        return AppIcon::error;
    case NoticeKind::information:
        // Information leaves the switch and shares the return below with any value outside the
        // list.
        break;
    }
    return AppIcon::info;
}

QColor noticeMarkColor(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::success:
        return kSuccessGreen;
    case NoticeKind::error:
        return CustomStyle::redColor;
    case NoticeKind::information:
        break;
    }
    return kInformationBlue;
}

// A dialog's text in a scroll area of a known width: it asks for the whole text at that width, and keeps a few lines
// in view when the dialog is squeezed.
class DialogTextArea : public FittingScrollArea {
public:
    DialogTextArea(QLabel* text, int width, QWidget* parent) : FittingScrollArea(text, parent), m_text(text) {
        setFixedWidth(width);
        // Tab goes from button to button; the text scrolls under the pointer.
        setFocusPolicy(Qt::NoFocus);
    }

    // The text is measured at the width left inside the frame, and the frame is then added back to
    // the height. The fixed width set in the constructor makes width() dependable here.
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return {width(), m_text->heightForWidth(width() - frame) + frame};
    }

    // With a line spacing of 18 the area can shrink to 54, while a single line of 18 asks for no
    // more than its own height.
    QSize minimumSizeHint() const override {
        constexpr int kLinesKept = 3;
        return {width(), std::min(sizeHint().height(), kLinesKept * m_text->fontMetrics().lineSpacing())};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        keepScrollBarFor(event->size().height());
        FittingScrollArea::resizeEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A new text changes the height needed without resizing the area, so the scroll bar is
        // decided again here.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            keepScrollBarFor(height());
        return FittingScrollArea::eventFilter(watched, event);
    }

private:
    // A text that fits at the whole width never gives a column to the scroll bar: narrowed by it, the text would
    // wrap once more and need it for good. Only a text higher than the area scrolls.
    void keepScrollBarFor(int height) {
        // For a text 180 high, an area of 200 turns the bar off and one of 150 allows it.
        setVerticalScrollBarPolicy(height >= sizeHint().height() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }

    QLabel* m_text;
};

} // namespace

DialogFrame::DialogFrame(QWidget* parent) : QFrame(parent), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("dialogFrame"));
    m_column->setContentsMargins(24, 20, 24, 20);
    m_column->setSpacing(0);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
}

void DialogFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double radius = styleConfig().radiusLarge;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

AppDialog::AppDialog(QWidget* parent) : QDialog(parent), m_translucent(windowTranslucencyAvailable()) {
    if (m_translucent) {
        // Set in the constructor, before the native window exists, because the attribute affects
        // how that window is created.
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("AppDialog { background: transparent; }"));
    }
}

// The card is equally wide in both cases: for a width of 400 it gets 368, either inside a 400
// window with 16 of shadow room on each side or as the whole of a 368 window. Call it once, since
// a widget takes only one layout.
DialogFrame* AppDialog::addCard(int width) {
    auto* outer = new QVBoxLayout(this);
    auto* card = new DialogFrame(this);
    if (m_translucent) {
        setFixedWidth(width);
        outer->setContentsMargins(dialogShadowMargins());
    } else {
        // Without translucency the shadow's room would show black: the window is the card alone.
        const QMargins shadow = dialogShadowMargins();
        setFixedWidth(width - shadow.left() - shadow.right());
        outer->setContentsMargins(0, 0, 0, 0);
        // Removing the effect also deletes it.
        card->setGraphicsEffect(nullptr);
        m_shaped = true;
    }
    outer->addWidget(card);
    m_card = card;
    return card;
}

// The width left for content inside both margins. With addCard(400) it is 400 - 32 - 48 = 320 with
// the shadow, and 368 - 48 = 320 without it. Before addCard() there is nothing to subtract.
int AppDialog::columnWidth() const {
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    const QMargins inner = m_card ? m_card->column()->contentsMargins() : QMargins();
    return width() - outer.left() - outer.right() - inner.left() - inner.right();
}

bool AppDialog::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // Requests that arrive before the timer fires are joined into one fit. Posting it also keeps
    // the geometry from changing in the middle of the layout event.
    if (event->type() == QEvent::LayoutRequest && m_fitsContent && !m_fitPending) {
        m_fitPending = true;
        QTimer::singleShot(0, this, &AppDialog::fitToContent);
    }
    return handled;
}

void AppDialog::fitToContent() {
    // Cleared before the visibility test, so a request dropped while hidden does not block later
    // ones.
    m_fitPending = false;
    if (!isVisible())
        return;
    QRect placed(QPoint(), size());
    // Within the window it stands over.
    if (const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        // The size is limited to the area first; otherwise the clamps below could get an upper
        // bound smaller than the lower one, which std::clamp does not allow.
        placed.setSize(dialogSizeWithin(this, area.size()));
        placed.moveCenter(geometry().center());
        // QRect's right() is the last pixel inside, hence the added 1: in an area from 0 to 799 a
        // dialog 400 wide can start at 400 at most.
        placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() + 1 - placed.height()));
    } else {
        // Without a parent window only the dialog's own limits count.
        placed.setSize(dialogSizeWithin(this, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
        placed.moveCenter(geometry().center());
    }
    setGeometry(placed);
}

void AppDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_shaped)
        return;
    // The window takes the card's rounded shape; its corners need no transparent pixels.
    QPainterPath shape;
    const double radius = styleConfig().radiusLarge;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // A region is made of whole pixels, so the curve is turned into a polygon with integer points.
    // The mask does not follow the window's size, which is why it is rebuilt at each resize.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void AppDialog::closeEvent(QCloseEvent* event) {
    // Spontaneous events come from the window system, such as the title bar's close button. A
    // close() called by the program still goes through.
    if (event->spontaneous() && !m_backClosable) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        // A focused button takes Enter before the dialog's own one; with the focus in a text
        // field, m_enterButton is clicked. Returning at once keeps QDialog from also pressing its
        // default button.
        QAbstractButton* button = focused ? focused : m_enterButton.data();
        if (button && button->isVisible()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void AppDialog::mousePressEvent(QMouseEvent* event) {
    // A press that reaches the dialog itself takes the focus from the field being edited.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    QDialog::mousePressEvent(event);
}

void AppDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The field takes the typing; without one, Enter answers with the dialog's own button, not the first one.
    if (m_focusField && m_focusField->isEnabled())
        m_focusField->setFocus(Qt::OtherFocusReason);
    else if (m_enterButton)
        m_enterButton->setFocus(Qt::OtherFocusReason);
}

// The route is pushed first and its task kept, then the filter is installed, and only then is the
// answer awaited. Awaiting straight away would leave the back keys unfiltered while the dialog is
// open.
QCoro::Task<std::optional<QVariant>> openAppDialog(Navigator* navigator, AppDialog* dialog, bool barrierDismissible) {
    auto shown = navigator->pushRoute(std::make_unique<Route>(Route::Kind::dialog, dialog, barrierDismissible));
    dialog->installEventFilter(new BackActionFilter(dialog));
    co_return co_await std::move(shown);
}

QMargins dialogShadowMargins() {
    // The shadow is shifted down by 4, so 16 becomes 12 above and 20 below.
    return {16, 12, 16, 20};
}

// False for a null context. It tests the window, so a hidden widget in a visible window still
// counts as attached.
bool isContextAttached(const QWidget* context) {
    return context && context->window()->isVisible();
}

QLabel* dialogText(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text, so angle brackets in a message appear as typed and are not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(css));
    return label;
}

QWidget* scrollingDialogText(QLabel* text, int width, QWidget* parent) {
    return new DialogTextArea(text, width, parent);
}

// Wrapped text makes the height depend on the width, so the layout is asked for the height at the
// present width where it supports that. The bounds are applied last and win over the minimum
// height: 400 by 900 within 1000 by 700 gives 400 by 700.
QSize dialogSizeWithin(const QWidget* dialog, const QSize& bounds) {
    const int width = dialog->width();
    int height = dialog->sizeHint().height();
    if (const QLayout* layout = dialog->layout(); layout && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(width);
    height = std::clamp(height, dialog->minimumHeight(), dialog->maximumHeight());
    return QSize(width, height).boundedTo(bounds);
}

void addTicketAndCloseRow(QVBoxLayout* column, QWidget* ticket, QWidget* close) {
    auto* buttons = new QHBoxLayout;
    // Equal stretches at both ends keep the pair centred.
    buttons->addStretch(1);
    buttons->addWidget(ticket);
    buttons->addSpacing(36);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void addNoticeHead(ProviderContainer& container, DialogFrame* frame, NoticeKind kind, const QString& title,
                   const QString& titleCss, const std::optional<QString>& titleMessage, const QString& namePrefix) {
    QVBoxLayout* column = frame->column();
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    auto* mark = new IconLabel(noticeMarkIcon(kind), noticeMarkColor(kind), kNoticeMarkSize, frame);
    mark->setObjectName(namePrefix + QStringLiteral("Mark"));
    // Stores the kind as a number on the widget, readable without knowing the icon or colour.
    mark->setProperty("noticeKind", int(kind));
    titleRow->addWidget(mark, 0, Qt::AlignVCenter);
    titleRow->addSpacing(8);
    auto* titleLabel = dialogText(title, titleCss, frame);
    titleLabel->setObjectName(namePrefix + QStringLiteral("Title"));
    // The stretch gives the title the spare width, which pushes the network information to the
    // right edge.
    titleRow->addWidget(titleLabel, 1);
    titleRow->addSpacing(86);
    titleRow->addWidget(new AppDeviceNetworkInfoWidget(container, frame), 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    column->addSpacing(16);

    // Without a message neither the label nor its spacing is added; an empty text that is present
    // still adds both.
    if (titleMessage) {
        auto* message = dialogText(*titleMessage, styleConfig().textBold.css(), frame);
        message->setObjectName(namePrefix + QStringLiteral("TitleMessage"));
        column->addWidget(message);
        column->addSpacing(6);
    }
}

// Puts one stretch before the first widget and one after each. Three widgets that stay 80 wide in
// a row of 400 with a gap of 8 leave 144 for four stretches: 36 at each end and 44 between
// neighbours. The caller must add the returned row to a layout.
QHBoxLayout* spreadEvenly(const QList<QWidget*>& widgets, int gap) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    bool first = true;
    for (QWidget* widget : widgets) {
        if (!first && gap > 0)
            row->addSpacing(gap);
        first = false;
        // A null entry adds no widget but keeps its stretch and gap, so its place stays open.
        if (widget)
            row->addWidget(widget);
        row->addStretch(1);
    }
    return row;
}
