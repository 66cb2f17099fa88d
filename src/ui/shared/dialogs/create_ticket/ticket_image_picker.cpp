/*
 * Supplies the default picture picker; its title is looked up at each call, so it follows the
 * language then current.
 */
#include "ui/shared/dialogs/create_ticket/ticket_image_picker.h"

#include "base/l10n/l10n.h"
#include "ui/kit/pick_picture_file.h"

const Provider<TicketImagePicker> ticketImagePickerProvider{
    QStringLiteral("ticketImagePickerProvider"), [](Ref&) {
        return TicketImagePicker(
            [](QWidget* context) { return pickPictureFile(context, S::current().chooseAttachedPhotos()); });
    }};
