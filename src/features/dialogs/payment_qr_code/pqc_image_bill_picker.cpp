/*
 * Lets the user choose one existing picture through a file dialog and yields its path, or nothing
 * when no choice was made. The picker is published through a provider, so other code gets it from
 * the container. The coroutine is suspended while the dialog is open.
 */
#include "features/dialogs/payment_qr_code/pqc_image_bill_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

namespace {

// The open-file dialog for pictures, opened without a nested event loop.
QCoro::Task<std::optional<QString>> pickBillPhoto(QWidget* context) {
    // The guarded pointer turns null if the dialog is deleted while the coroutine waits, for
    // instance together with its parent window.
    const QPointer<QFileDialog> dialog =
        new QFileDialog(context ? context->window() : nullptr, QStringLiteral("Chọn ảnh trong máy"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                        QStringLiteral("Ảnh (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->open();
    // Without a time-out; none when the dialog went away without finishing.
    auto finishing = qCoro(dialog.data(), &QDialog::finished, std::chrono::milliseconds{-1});
    const std::optional<int> result = co_await std::move(finishing);
    // The null test must come first, since the last test reads the dialog. A wait that ended
    // without a result counts as Rejected.
    if (!dialog || result.value_or(QDialog::Rejected) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

} // namespace

const Provider<BillPhotoPicker> billPhotoPickerProvider{QStringLiteral("billPhotoPickerProvider"), [](Ref&) {
                                                            return BillPhotoPicker(pickBillPhoto);
                                                        }};
