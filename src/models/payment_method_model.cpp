#include "models/payment_method_model.h"

#include "configs/app_config.h"

QString PaymentMethod::getNameView() const {
    if (kAppLanguageLocal == QLatin1String("vi") || nameEn.trimmed().isEmpty())
        return name;
    return nameEn;
}
