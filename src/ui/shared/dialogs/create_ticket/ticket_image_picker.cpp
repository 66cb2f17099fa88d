#include "ui/shared/dialogs/create_ticket/ticket_image_picker.h"

#include "ui/kit/pick_picture_file.h"

const Provider<TicketImagePicker> ticketImagePickerProvider{
    QStringLiteral("ticketImagePickerProvider"), [](Ref&) {
        return TicketImagePicker(
            [](QWidget* context) { return pickPictureFile(context, QStringLiteral("Chọn ảnh đính kèm")); });
    }};
