/*
 * Offers the picture choice for tickets through a provider, which wraps pickPictureFile with a
 * fixed caption.
 */
#include "features/dialogs/create_ticket/ticket_image_picker.h"

#include "features/widgets/pick_picture_file.h"

const Provider<TicketImagePicker> ticketImagePickerProvider{
    QStringLiteral("ticketImagePickerProvider"), [](Ref&) {
        return TicketImagePicker(
            [](QWidget* context) { return pickPictureFile(context, QStringLiteral("Chọn ảnh đính kèm")); });
    }};
