/*
 * Lists the checkout's bill photos and lets the user add, remove and annotate them. The checkout
 * state holds the list: the actions call m_checkout, and a change of the list comes back through
 * the subscription to showPhotos, which matches the rows to it. A new photo is read, checked for
 * duplicates and copied before it is listed. Removing a photo or changing a note passes passLock
 * first. These coroutines keep a QPointer to the widget, since it may be gone when a dialog or the
 * picker returns.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_checker_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/logging/log_categories.h"
#include "base/logging/log_failure.h"
#include "base/state/provider_container.h"
#include "core/platform/picture_code_reader.h"
#include "core/storages/bill_photo_folder.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/style.h"
#include "ui/pages/checkout/checkout_provider.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_box_widget.h"
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_picker.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"
#include "ui/shared/dialogs/image_dialogs/image_dialogs.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

const QString kInvalidPicture = QStringLiteral("Hình ảnh không hợp lệ, vui lòng chọn lại");
const QString kDuplicate = QStringLiteral("Ảnh bị trùng lặp hoặc Mã QR trong ảnh đã tồn tại. Vui lòng chọn ảnh khác");
const QColor kDescriptionColor = QColor::fromRgba(0xFF757575);

} // namespace

PQCImageBillCheckerWidget::PQCImageBillCheckerWidget(ProviderContainer& container, bool canAdd, QWidget* parent)
    : QWidget(parent), m_container(container), m_canAdd(canAdd) {
    setObjectName(QStringLiteral("billPhotos"));
    // The handler is empty because only the subscription matters: it is held in m_checkoutHold
    // from before the notifier is read.
    m_checkoutHold = container.listen(checkoutProvider, [](const auto&) {});
    m_checkout = container.read(checkoutProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("billPhotoTitle"));
    m_title->setFont(styleConfig().textSemiBold.font());
    titles->addWidget(m_title);
    auto* description = new QLabel(S::current().attached_photo_description(), this);
    description->setObjectName(QStringLiteral("billPhotoDescription"));
    description->setFont(styleConfig().textRegular.font());
    description->setStyleSheet(QStringLiteral("color: %1;").arg(kDescriptionColor.name()));
    titles->addWidget(description);
    header->addLayout(titles, 1);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("billPhotoAdd"));
    m_add->setAutoRaise(true);
    m_add->setIcon(appIcon(AppIcon::addPhoto, CustomStyle::secondColor, 28));
    m_add->setIconSize(QSize(28, 28));
    m_add->setToolTip(S::current().addPhoto());
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFocusPolicy(Qt::TabFocus);
    connect(m_add, &QToolButton::clicked, this, &PQCImageBillCheckerWidget::openAddMenu);
    header->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(header);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("billPhotoMenu"));
    QAction* camera = m_menu->addAction(appIcon(AppIcon::camera, Qt::black), QStringLiteral("Chụp ảnh Camera"));
    camera->setObjectName(QStringLiteral("billPhotoCamera"));
    connect(camera, &QAction::triggered, this, [this] { startDetached(takeFromCamera()); });
    QAction* device = m_menu->addAction(appIcon(AppIcon::imageSearch, Qt::black), QStringLiteral("Chọn ảnh trong máy"));
    device->setObjectName(QStringLiteral("billPhotoDevice"));
    // Passes the list saved by openAddMenu, not the one current when the entry is chosen.
    connect(device, &QAction::triggered, this, [this] { startDetached(pickFromDevice(m_attachedAtMenu)); });

    // Read once, so the notice keeps its number for as long as the widget lives.
    if (const qint64 dropped = m_checkout->state().droppedImageBills; dropped > 0) {
        auto* droppedNote = new QLabel(S::current().bill_photos_dropped(QString::number(dropped)), this);
        droppedNote->setObjectName(QStringLiteral("billPhotoDropped"));
        droppedNote->setWordWrap(true);
        droppedNote->setStyleSheet(QStringLiteral("color: %1;").arg(CustomStyle::redColor.name()));
        column->addWidget(droppedNote);
    }

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);

    // The subscription brings later changes; the photos already in the state are shown by the
    // direct call below.
    m_photosSubscription = m_checkout->listen(&CheckoutState::imageBills,
                                              [this](const QList<ImageNoteLocal>& photos) { showPhotos(photos); });
    showPhotos(m_checkout->state().imageBills);
}

// Reuses the rows of photos that stay, creates the missing ones and drops the rest. Going from A,
// B, C to A, C keeps the rows of A and C and hides and deletes that of B.
void PQCImageBillCheckerWidget::showPhotos(const QList<ImageNoteLocal>& photos) {
    m_title->setText(
        QStringLiteral("%1 (%2/%3)").arg(S::current().attached_photo()).arg(photos.size()).arg(kMaxPhotos));
    // The button goes away at the limit and returns once a photo is removed, provided adding is
    // allowed at all.
    m_add->setVisible(m_canAdd && photos.size() < kMaxPhotos);
    // Rows are kept by path, so a field being edited is never torn down under the user.
    QList<BoxImageBillWidget*> shown;
    for (const ImageNoteLocal& photo : photos) {
        BoxImageBillWidget* row = nullptr;
        for (BoxImageBillWidget* each : std::as_const(m_boxes)) {
            // A row is taken only once, so two entries with the same path still get a row each.
            if (each->photo().path == photo.path && !shown.contains(each)) {
                row = each;
                break;
            }
        }
        if (row)
            row->setPhoto(photo);
        else
            row = newRow(photo);
        shown << row;
    }
    // Deletes only the layout items. The row widgets belong to this widget and are added again
    // below in the order of the list.
    while (QLayoutItem* item = m_rows->takeAt(0))
        delete item;
    // m_boxes is switched before the old rows are hidden, so a callback that fires from one of
    // them finds no row through rowOf and does nothing.
    const QList<BoxImageBillWidget*> before = std::exchange(m_boxes, shown);
    for (BoxImageBillWidget* row : before) {
        if (!shown.contains(row)) {
            row->hide();
            // The call may come from an event of this very row, so its deletion waits for the
            // event loop.
            row->deleteLater();
        }
    }
    for (BoxImageBillWidget* row : std::as_const(shown)) {
        m_rows->addWidget(row);
        row->show();
    }
}

// The callbacks hold the path, not the photo, and look the row up when they run. They thus work
// with the note stored by then, and do nothing if the row has gone.
BoxImageBillWidget* PQCImageBillCheckerWidget::newRow(const ImageNoteLocal& photo) {
    const QString path = photo.path;
    return new BoxImageBillWidget(
        photo,
        {.onNoteEdited =
             [this, path](const QString& note) {
                 if (BoxImageBillWidget* row = rowOf(path))
                     startDetached(changeNote(row->photo(), note));
             },
         .onRemove =
             [this, path] {
                 if (BoxImageBillWidget* row = rowOf(path))
                     startDetached(removePhoto(row->photo()));
             },
         .onView = [this](const QImage& image) { showImageWidget(this, {.imageProvider = image}); },
         .onScan =
             [this] {
                 startDetached(showMessageDialog(this, S::current().only_available_on_the_Order_Tab()));
             }},
        this);
}

BoxImageBillWidget* PQCImageBillCheckerWidget::rowOf(const QString& path) const {
    for (BoxImageBillWidget* row : m_boxes) {
        if (row->photo().path == path)
            return row;
    }
    return nullptr;
}

void PQCImageBillCheckerWidget::openAddMenu() {
    // pickFromDevice looks for duplicates in this list, as it stood when the menu opened.
    m_attachedAtMenu = m_checkout->state().imageBills;
    // Opens at the lower left corner of the button; popup returns at once, so the actions arrive
    // later through their signals.
    m_menu->popup(m_add->mapToGlobal(QPoint(0, m_add->height())));
}

QCoro::Task<> PQCImageBillCheckerWidget::takeFromCamera() {
    auto telling = showMessageDialog(this, S::current().cameraUnavailable());
    co_await std::move(telling);
}

// Reads the picked file, looks for a code in it, refuses duplicates, writes the app's copy and
// only then adds the photo. The list comes by value because it is needed after the picker has
// returned.
QCoro::Task<> PQCImageBillCheckerWidget::pickFromDevice(QList<ImageNoteLocal> attached) {
    const QPointer<PQCImageBillCheckerWidget> self(this);
    const BillPhotoPicker picker = m_container.read(billPhotoPickerProvider);
    std::optional<QString> picked;
    QByteArray content;
    QString code;
    // co_await is not allowed inside a catch handler, so the handler only sets this flag and the
    // message is shown after it.
    bool unreadable = false;
    try {
        auto picking = picker(this);
        picked = co_await std::move(picking);
        // Ends without a message when the user picked nothing or the widget has gone. Every later
        // await on this path is followed by a return, so the widget need not be checked again
        // before the photo is added.
        if (!self || !picked)
            co_return;
        QFile file(*picked);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("The picture file cannot be read: " + file.errorString().toStdString());
        content = file.readAll();
        // An empty file is not searched for a code; it is refused below as an invalid picture.
        if (!content.isEmpty())
            code = PictureCodeReader::firstCode(content);
    } catch (...) {
        logFailure(lcUi, QStringLiteral("The bill photo was not added"), std::current_exception());
        unreadable = true;
    }
    if (unreadable) {
        // Without a picked file the picker itself failed, and there is no file name to show: the
        // log entry is all.
        if (!self || !picked)
            co_return;
        auto telling = showMessageDialog(this, S::current().bill_photo_unreadable(QFileInfo(*picked).fileName()));
        co_await std::move(telling);
        co_return;
    }
    if (content.isEmpty()) {
        auto telling = showMessageDialog(this, kInvalidPicture);
        co_await std::move(telling);
        co_return;
    }
    // The path is made from the order, the content and the suffix; the duplicate test relies on
    // the same picture giving the same path again.
    const QString path =
        BillPhotoFolder::copyPathFor(m_checkout->state().order.id, content, QFileInfo(*picked).suffix());
    // A photo is refused for an equal path or for a code that is already the note of another one,
    // even a typed note. Empty codes are left out: otherwise a picture without a code would match
    // every photo with an empty note.
    const bool duplicate = std::any_of(attached.cbegin(), attached.cend(), [&](const ImageNoteLocal& photo) {
        return photo.path == path || (!code.isEmpty() && photo.note == code);
    });
    if (duplicate) {
        auto telling = showMessageDialog(this, kDuplicate);
        co_await std::move(telling);
        co_return;
    }
    // The app keeps its own copy: the engine uploads and deletes only files of its photo folder, and the
    // picked file stays the user's.
    if (!BillPhotoFolder::keep(path, content)) {
        logFailure(lcUi, QStringLiteral("The bill photo was not added"),
                   std::make_exception_ptr(std::runtime_error("The copy of the picture could not be written")));
        auto telling = showMessageDialog(this, S::current().bill_photo_not_kept());
        co_await std::move(telling);
        co_return;
    }
    // Reached only after the copy is written, so a failed copy never gets into the list. The code
    // found becomes the first note.
    m_checkout->updateImageBill({code, path});
}

// Asks for the lock first and for confirmation second, and checks the widget after each wait.
QCoro::Task<> PQCImageBillCheckerWidget::removePhoto(ImageNoteLocal photo) {
    const QPointer<PQCImageBillCheckerWidget> self(this);
    auto unlocking = passLock();
    const bool passed = co_await std::move(unlocking);
    if (!self || !passed)
        co_return;
    auto confirming = showConfirmAction(this, QStringLiteral("Bạn chắc chắn muốn xoá bỏ ảnh?"), {.destructive = true});
    const std::optional<bool> agreed = co_await std::move(confirming);
    // Closing the dialog without an answer counts as a refusal, just like a no.
    if (!self || agreed != true)
        co_return;
    // The row is looked up again because the list may have changed while the dialogs were open;
    // the photo is then passed with its present note.
    if (BoxImageBillWidget* row = rowOf(photo.path))
        m_checkout->updateImageBill(row->photo());
}

QCoro::Task<> PQCImageBillCheckerWidget::changeNote(ImageNoteLocal photo, QString note) {
    // Leaving the field without a change ends here, before a code is asked for.
    if (photo.note == note)
        co_return;
    const QPointer<PQCImageBillCheckerWidget> self(this);
    auto unlocking = passLock();
    const bool passed = co_await std::move(unlocking);
    if (!self)
        co_return;
    if (passed) {
        m_checkout->changeNoteImageBill(photo, note);
    } else if (BoxImageBillWidget* row = rowOf(photo.path)) {
        // Without the code the typed text is dropped and the stored note shown again.
        row->resetNote();
    }
}

// Where adding is allowed no code is asked for. Otherwise the answer is true only if the dialog
// called back, so closing it counts as not passed.
QCoro::Task<bool> PQCImageBillCheckerWidget::passLock() {
    if (m_canAdd)
        co_return true;
    // Shared with the dialog's callback, so the flag stays valid whichever of the two lives
    // longer.
    const auto passed = std::make_shared<bool>(false);
    auto asking = showConfirmCodeDialog(this, m_container, [passed] { *passed = true; });
    co_await std::move(asking);
    co_return *passed;
}
