/*
 * Shows a file dialog and suspends the coroutine until it finishes, then returns the chosen path.
 * The dialog can vanish during the wait, for instance along with its parent window, so it is held
 * by a guarded pointer.
 */
#include "ui/kit/pick_picture_file.h"

#include "base/l10n/l10n.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

QCoro::Task<std::optional<QString>> pickPictureFile(QWidget* context, QString title) {
    const QPointer<QFileDialog> dialog =
        new QFileDialog(context ? context->window() : nullptr, title,
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                        S::current().pictureFiles() + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Returns at once; the waiting happens at the co_await below.
    dialog->open();
    // Without a time-out; none when the dialog went away without finishing.
    auto finishing = qCoro(dialog.data(), &QDialog::finished, std::chrono::milliseconds{-1});
    const std::optional<int> result = co_await std::move(finishing);
    // The pointer is tested first, before the dialog is asked for its files. A wait that ended
    // without a result counts as rejected.
    if (!dialog || result.value_or(QDialog::Rejected) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}
