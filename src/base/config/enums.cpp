#include "base/config/enums.h"

RestaurantStyle restaurantStyleFromId(int id) {
    if (id < 1 || id >= EnumTraits<RestaurantStyle>::count)
        return RestaurantStyle::other;
    return static_cast<RestaurantStyle>(id);
}

QString appLogActionDisplayName(AppLogAction action) {
    switch (action) {
    case AppLogAction::general:
        return QStringLiteral("General");
    case AppLogAction::login:
        return QStringLiteral("Login");
    case AppLogAction::processOrder:
        return QStringLiteral("Gọi món");
    case AppLogAction::cancelDish:
        return QStringLiteral("Huỷ món");
    case AppLogAction::getIpPrinterOrder:
        return QStringLiteral("Lấy thông tin máy in");
    case AppLogAction::payment:
        return QStringLiteral("Payment");
    case AppLogAction::processOrderBill:
        return QStringLiteral("Gọi món - In bill");
    case AppLogAction::cancelDishBill:
        return QStringLiteral("Huỷ món - In Bill");
    case AppLogAction::confirmRecallCancel:
        return QStringLiteral("Thu hồi yêu cầu huỷ");
    case AppLogAction::retryBillProcessOrder:
        return QStringLiteral("Thử in lại - Gọi món");
    case AppLogAction::cancelRetryBillProcessOrder:
        return QStringLiteral("Huỷ in lại - Gọi món");
    case AppLogAction::retryBillCancelDish:
        return QStringLiteral("Thử in lại - Huỷ món");
    case AppLogAction::cancelRetryBillCancelDish:
        return QStringLiteral("Huỷ in lại - Huỷ món");
    case AppLogAction::updateApp:
        return QStringLiteral("Update app");
    case AppLogAction::paymentSlipClose:
        return QStringLiteral("Close paymentSlip");
    case AppLogAction::getOrderToOnline:
        return QStringLiteral("O2O - getOrderToOnline");
    case AppLogAction::updateStatusRequestOrderO2O:
        return QStringLiteral("O2O - updateStatusRequestOrderO2O");
    case AppLogAction::checkStatusLockOrder:
        return QStringLiteral("O2O - checkStatusLockOrder");
    default:
        return enumName(action);
    }
}

QString actionToName(AppLogAction action) {
    return QStringLiteral("PC-") + appLogActionDisplayName(action);
}
