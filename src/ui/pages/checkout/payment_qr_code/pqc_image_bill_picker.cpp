/*
 * Supplies the default picker behind the provider: a call opens the picture file chooser over the
 * given widget.
 */
#include "ui/pages/checkout/payment_qr_code/pqc_image_bill_picker.h"

#include "ui/kit/pick_picture_file.h"

const Provider<BillPhotoPicker> billPhotoPickerProvider{
    QStringLiteral("billPhotoPickerProvider"), [](Ref&) {
        return BillPhotoPicker(
            [](QWidget* context) { return pickPictureFile(context, QStringLiteral("Chọn ảnh trong máy")); });
    }};
