/*
 * Shows one bill photo as a row with its picture or a notice that it is broken, a note field and a
 * delete button. The file is read once, in the constructor. What the user does leaves through the
 * Actions callbacks, which are called without a check and so must all be set. After a note edit
 * the owner either stores the note and passes it back through setPhoto, or calls resetNote.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_box_widget.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/network_image.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

const QColor kTileColor = QColor::fromRgba(0xFFF2F2F2);
const QColor kRed = QColor::fromRgba(0xFFE53935);
constexpr int kPictureWidth = 86;
constexpr int kBrokenHeight = 100;
constexpr int kMaxPictureHeight = 160;

QToolButton* iconButton(AppIcon icon, const QColor& color, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(appIcon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button but a click does not focus it, so clicking it does not take the focus
    // from the note field and report an edit.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

BoxImageBillWidget::BoxImageBillWidget(ImageNoteLocal photo, Actions actions, QWidget* parent)
    : QWidget(parent), m_photo(std::move(photo)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("billPhotoRow"));
    setProperty("path", m_photo.path);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);

    QImageReader reader(m_photo.path);
    // Applies the orientation stored in the file; without it many phone photos would lie on their
    // side.
    reader.setAutoTransform(true);
    m_image = reader.read();
    // A missing file and one that cannot be decoded both end here. The row keeps its delete
    // button, so the entry can still be removed.
    if (m_image.isNull()) {
        auto* broken = new QLabel(QStringLiteral("Ảnh lỗi, hãy xoá bỏ!"), this);
        broken->setObjectName(QStringLiteral("billPhotoBroken"));
        broken->setWordWrap(true);
        broken->setAlignment(Qt::AlignCenter);
        broken->setFixedSize(kPictureWidth, kBrokenHeight);
        broken->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
        row->addWidget(broken);
    } else {
        auto* picture = new FittedImage(this);
        picture->setObjectName(QStringLiteral("billPhotoPicture"));
        // Lets clicks on the picture fall through to the tile, whose release handler opens the
        // view.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setImage(m_image);
        picture->setFit(BoxFit::contain);
        // Scales the height to the fixed width: 400x300 gives 300 * 86 / 400 = 64, while 1000x2000
        // gives 172 and is cut to 160. A very flat picture can come out as 0 and is raised to 1.
        const int height = m_image.height() * kPictureWidth / std::max(1, m_image.width());
        picture->setFixedSize(kPictureWidth, std::clamp(height, 1, kMaxPictureHeight));
        row->addWidget(picture);
    }

    auto* scan = iconButton(AppIcon::qrCodeScanner, Qt::black, S::current().scanQrCode(), nullptr);
    scan->setObjectName(QStringLiteral("billPhotoScan"));
    connect(scan, &QToolButton::clicked, this, [this] { m_actions.onScan(); });
    m_note = new TextFieldSimpleWidget({.hint = QStringLiteral("Ghi chú ảnh / Mã QR"),
                                        .initialValue = m_photo.note,
                                        .prefix = scan,
                                        .fillColor = QColor(Qt::white)},
                                       this);
    m_note->setObjectName(QStringLiteral("billPhotoNote"));
    // Focus events go to the inner line edit, so the filter sits there and not on the surrounding
    // field.
    m_note->lineEdit()->installEventFilter(this);
    row->addWidget(m_note, 1);

    auto* remove = iconButton(AppIcon::deleteBin, kRed, S::current().removePhoto(), this);
    remove->setObjectName(QStringLiteral("billPhotoDelete"));
    connect(remove, &QToolButton::clicked, this, [this] { m_actions.onRemove(); });
    row->addWidget(remove);
}

// While the field has the focus only the stored note changes, so a later resetNote restores the
// newer note.
void BoxImageBillWidget::setPhoto(const ImageNoteLocal& photo) {
    m_photo = photo;
    if (!m_note->lineEdit()->hasFocus() && m_note->text() != photo.note)
        m_note->setText(photo.note);
}

void BoxImageBillWidget::resetNote() {
    m_note->setText(m_photo.note);
}

bool BoxImageBillWidget::eventFilter(QObject* watched, QEvent* event) {
    // A row already hidden, as showPhotos does with removed ones, reports nothing when its field
    // loses the focus.
    if (event->type() == QEvent::FocusOut && watched == m_note->lineEdit() && isVisible())
        m_actions.onNoteEdited(m_note->text().trimmed());
    return QWidget::eventFilter(watched, event);
}

void BoxImageBillWidget::mousePressEvent(QMouseEvent* event) {
    // A plain widget ignores the press, and Qt would then send the release to a parent instead of
    // here.
    event->accept();
}

void BoxImageBillWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Moving off the tile before letting go cancels the tap, and a broken photo has nothing to
    // view.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_image.isNull())
        m_actions.onView(m_image);
    QWidget::mouseReleaseEvent(event);
}

void BoxImageBillWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, kTileColor);
}
