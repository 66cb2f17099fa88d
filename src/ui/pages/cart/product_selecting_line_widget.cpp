/*
 * Lays out one card of the selection and keeps it in step with the stored dish. The constructor
 * builds the fixed parts and ends with setProduct, which fills in the price, quantity and note and
 * has showButtons create the lower button. Taps and edits do not change the product here: they go
 * out through the Actions callbacks, and the result comes back through a later setProduct call.
 * The note field is the exception, since it holds text the waiter is typing, so focus and the
 * read-only flag decide when the stored note may replace it.
 */
#include "ui/pages/cart/product_selecting_line_widget.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "base/text/date_input.h"
#include "ui/kit/input_formatting.h"
#include "ui/kit/menu_buttons.h"
#include "ui/kit/network_image.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/detail_product/detail_product_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor kCardColor = QColor::fromRgba(0xFFF2F2F2);
constexpr int kRadius = 12;

QLabel* plain(const QString& text, const QString& css, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text format keeps characters that look like markup in a dish name or note from being
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(css));
    return label;
}

// One line of text, cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The label keeps its full text and shortens it at each paint, so the cut follows the current
    // width.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

int pictureWidth(QWidget* context) {
    // The widget's own screen is preferred, then the primary one. On a screen 1920 wide the
    // picture gets 1920 / 5 = 384; without any screen it gets 200.
    const QScreen* screen = context->screen() ? context->screen() : QApplication::primaryScreen();
    return screen ? screen->geometry().width() / 5 : 200;
}

} // namespace

ProductSelectingLineWidget::ProductSelectingLineWidget(ProviderContainer& container, ProductModel product,
                                                       Actions actions, QWidget* parent)
    : QFrame(parent), m_container(container), m_product(std::move(product)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("productSelectingLine"));
    setAttribute(Qt::WA_StyledBackground);
    // The rule names this object because QLabel is a QFrame too: a bare QFrame rule would also
    // give the labels inside the card its background and corners.
    setStyleSheet(QStringLiteral("QFrame#productSelectingLine { background: %1; border-radius: %2px; }")
                      .arg(kCardColor.name())
                      .arg(kRadius));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(14);

    AppImageCacheNetworkWidget::Params picture;
    picture.url = m_product.image.value_or(QString());
    picture.width = pictureWidth(this);
    picture.height = kHeight;
    // Only the left corners are rounded, since the picture sits flush against the card's left edge
    // and its right side meets the text.
    picture.radius = BorderRadius{.topLeft = kRadius, .bottomLeft = kRadius};
    picture.memCacheWidth = 350;
    picture.memCacheHeight = 250;
    auto* image = new AppImageCacheNetworkWidget(picture, this);
    image->setObjectName(QStringLiteral("productSelectingLinePicture"));
    row->addWidget(image);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 14, 0, 14);
    middle->setSpacing(6);
    auto* name = showingPlainText(new ElidedLabel(m_product.getNameView(), this));
    name->setObjectName(QStringLiteral("productSelectingLineName"));
    name->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(16)).font());
    setPlainToolTip(name, m_product.getNameView());
    // With the Ignored policy the name's length has no say in the layout. Otherwise a long name
    // would ask for its full width instead of being cut with an ellipsis.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(name);
    m_price = plain(QString(),
                    styleConfig().textMedium.withSize(ScreenUtil::sp(15)).css() +
                        QStringLiteral("color: %1;").arg(CustomStyle::tcPriceOrder.name()),
                    this);
    m_price->setObjectName(QStringLiteral("productSelectingLinePrice"));
    middle->addWidget(m_price);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("productSelectingLineNote"));
    m_note->setFrame(false);
    m_note->setPlaceholderText(S::current().add_notes() + QStringLiteral("..."));
    m_note->setText(m_product.noteForProcessOrder.value_or(QString()));
    m_note->setMinimumHeight(44);
    m_note->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 8px; padding: 0 "
                                         "10px; %1 } QLineEdit:read-only { background: transparent; }")
                              .arg(styleConfig().textRegular.withSize(ScreenUtil::sp(15)).css()));
    m_note->setCursor(Qt::IBeamCursor);
    attachFormatters(m_note, {std::make_shared<DataSafeInputFormatter>()});
    unfocusOnTapOutside(m_note);
    // The formatters run first: the field then holds the filtered text, which is what is kept.
    connect(m_note, &QLineEdit::textEdited, this, [this] {
        // setText does not emit textEdited, so a stored note shown by setProduct does not come
        // back here as an edit. noteChanged may be left unset.
        if (m_actions.noteChanged)
            m_actions.noteChanged(m_note->text().trimmed());
    });
    middle->addWidget(m_note);
    m_noteLocked = plain(S::current().note_kept_while_sending(),
                         styleConfig().textRegular.withSize(ScreenUtil::sp(13)).css() +
                             QStringLiteral("color: %1;").arg(CustomStyle::secondColor.name()),
                         this);
    m_noteLocked->setObjectName(QStringLiteral("productSelectingLineNoteLocked"));
    m_noteLocked->setWordWrap(true);
    m_noteLocked->hide();
    middle->addWidget(m_noteLocked);
    middle->addStretch(1);
    row->addLayout(middle, 1);

    m_buttons = new QVBoxLayout;
    m_buttons->setContentsMargins(0, 10, 0, 10);
    m_buttons->setSpacing(6);
    // The button callbacks are called without a check, unlike noteChanged, so whoever creates the
    // line must set add, remove, deleteLine and typedQuantity.
    auto* plus = new ButtonSquareMenuWidget({.onTap = [this] { m_actions.add(); },
                                             .onLongPress = [this] { m_actions.typedQuantity(); },
                                             .icon = AppIcon::add},
                                            this);
    plus->setObjectName(QStringLiteral("productSelectingLinePlus"));
    m_buttons->addWidget(plus, 0, Qt::AlignHCenter);
    m_quantity = plain(QString(), styleConfig().textBold.withSize(ScreenUtil::sp(18)).css(), this);
    m_quantity->setObjectName(QStringLiteral("productSelectingLineQuantity"));
    m_quantity->setAlignment(Qt::AlignCenter);
    m_buttons->addWidget(m_quantity, 1);
    row->addLayout(m_buttons);
    // m_lower is still null here, so this first call also creates the lower button, which lands
    // below the quantity because it is added last.
    setProduct(m_product);
}

void ProductSelectingLineWidget::setProduct(const ProductModel& product) {
    // Must be computed before m_product is overwritten, as it compares the old quantity with the
    // new one. Going from 2 to 1 or from 1 to 2 swaps the button; going from 3 to 2 keeps it, so a
    // button being tapped repeatedly is not replaced each time.
    const bool buttonChanges = !m_lower || (product.numberSelecting == 1) != (m_product.numberSelecting == 1);
    m_product = product;
    m_price->setText(appConfig().currencyFormat.format(m_product.getUnitPriceNum()));
    m_quantity->setText(QString::number(m_product.numberSelecting));
    const QString note = m_product.noteForProcessOrder.value_or(QString());
    // The field is compared in trimmed form because noteChanged reports trimmed text: a field
    // holding "no ice " matches the stored "no ice" and is left as it is.
    if (!m_note->hasFocus() && m_note->text().trimmed() != note)
        m_note->setText(note);
    if (buttonChanges)
        showButtons();
}

void ProductSelectingLineWidget::setNoteLocked(bool locked) {
    // The field's read-only flag is the only record of the lock, so repeated calls with the same
    // value end here without touching the text.
    if (locked == m_note->isReadOnly())
        return;
    // The focus has to go before setProduct runs below, because setProduct leaves a focused field
    // alone and the stored note would not be shown.
    if (locked)
        m_note->clearFocus();
    m_note->setReadOnly(locked);
    m_note->setCursor(locked ? Qt::ArrowCursor : Qt::IBeamCursor);
    m_noteLocked->setVisible(locked);
    // Nothing is typed in it now: the field shows the stored note.
    setProduct(m_product);
}

bool ProductSelectingLineWidget::isNoteLocked() const {
    return m_note->isReadOnly();
}

QString ProductSelectingLineWidget::quantityText() const {
    return m_quantity->text();
}

void ProductSelectingLineWidget::showButtons() {
    // Later: the button may be the one whose tap led here.
    if (m_lower) {
        // Deletion waits for the event loop, so the old button is hidden at once; a box layout
        // gives no room to hidden widgets, and the new button takes its place.
        m_lower->hide();
        m_lower->deleteLater();
    }
    if (m_product.numberSelecting == 1) {
        m_lower = new ButtonSquareMenuWidget({.onTap = [this] { m_actions.deleteLine(); },
                                              .icon = AppIcon::deleteBin,
                                              .background = CustomStyle::redColor},
                                             this);
        m_lower->setObjectName(QStringLiteral("productSelectingLineDelete"));
    } else {
        // Any quantity other than 1 gets the minus button. Holding it asks for a typed quantity,
        // which the delete button does not offer.
        m_lower = new ButtonSquareMenuWidget({.onTap = [this] { m_actions.remove(); },
                                              .onLongPress = [this] { m_actions.typedQuantity(); },
                                              .icon = AppIcon::remove},
                                             this);
        m_lower->setObjectName(QStringLiteral("productSelectingLineMinus"));
    }
    m_buttons->addWidget(m_lower, 0, Qt::AlignHCenter);
}

void ProductSelectingLineWidget::mousePressEvent(QMouseEvent* event) {
    // Pressing the card ends typing in the note, after which setProduct may put the stored note
    // into the field again.
    m_note->clearFocus();
    QFrame::mousePressEvent(event);
}

void ProductSelectingLineWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The position test lets the user cancel by dragging off the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        showDetailProductWidget(this, m_container, m_product);
    QFrame::mouseReleaseEvent(event);
}
