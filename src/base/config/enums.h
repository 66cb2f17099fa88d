#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Enumerations shared by several parts of the app. Each one is listed once in an X-macro so that its
// values, their order and their names cannot drift apart. Every enumeration offers, through the
// templates at the end: its values in order, the index and name of a value, its text form
// ("AppLogAction.login") and the value of a name.

#define ZANTHOR_ENUM_VALUE(value) value,
#define ZANTHOR_ENUM_NAME(value) #value,

#define ZANTHOR_CANCEL_DISH_IN_ORDER_STATUS(X) X(success) X(error) X(cancelNotInBill) X(unknown)
#define ZANTHOR_FIND_CUSTOMER_STATUS(X) X(success) X(notFound) X(error)
#define ZANTHOR_RESTAURANT_STYLE(X)                                                                                    \
    X(other) X(fistrel) X(ambrelo) X(dunesk) X(kelvaro) X(osmeric) X(trindal) X(pellimor) X(varro)
#define ZANTHOR_VIEW_PRODUCT_SELECTED(X) X(normal) X(orderHistory)
#define ZANTHOR_PAGE_STATE_INITIALIZE_COMMON(X) X(loading) X(success) X(error)
#define ZANTHOR_CONFIG_SERVER_RESTAURANT_DATA(X) X(firebase) X(zanthorWeb)
#define ZANTHOR_WORK_SHIFT_ENUM(X) X(allDay) X(morning) X(evening)
#define ZANTHOR_APP_LOG_ACTION(X)                                                                                      \
    X(general)                                                                                                         \
    X(login)                                                                                                           \
    X(loginSuccess)                                                                                                    \
    X(checkCodeWaiter) X(getBankPayment) X(getInfoByTaxCode) X(getPaymentMethod) X(getProductByCategory) X(getOrders)  \
        X(createAndUpdateOrder) X(processOrder) X(getProductCheckout) X(cancelDish) X(getIpPrinterOrder) X(payment)    \
            X(processOrderBill) X(cancelDishBill) X(getDataBill) X(confirmRecallCancel) X(getInvoiceByOrder)           \
                X(updateInvoiceForOrder) X(sendPaymentRating) X(lockOrder) X(getStatusLockOrder) X(findCustomer)       \
                    X(createCustomer) X(applyPolicy) X(getLinkZaloOA) X(getCouponByCode) X(unblockCouponCode)          \
                        X(getCategory) X(retryBillProcessOrder) X(cancelRetryBillProcessOrder) X(retryBillCancelDish)  \
                            X(cancelRetryBillCancelDish) X(updateApp) X(paymentSlip) X(paymentSlipClose)               \
                                X(getPaymentGateway) X(getBankGenerateQrCode) X(getOrderToOnline)                      \
                                    X(updateStatusRequestOrderO2O) X(checkStatusLockOrder) X(getChatMessages)          \
                                        X(checkReservationSync) X(getReservations) X(updateReservation)                \
                                            X(createOrderWithReservation) X(addCustomerToOrder) X(pingPrinter)         \
                                                X(getO2oCustomerInfo)

template <typename E>
struct EnumTraits;

#define ZANTHOR_DECLARE_ENUM(Type, LIST)                                                                               \
    enum class Type { LIST(ZANTHOR_ENUM_VALUE) };                                                                      \
    template <>                                                                                                        \
    struct EnumTraits<Type> {                                                                                          \
        static constexpr const char* typeName = #Type;                                                                 \
        static constexpr const char* names[] = {LIST(ZANTHOR_ENUM_NAME)};                                              \
        static constexpr int count = int(std::size(names));                                                            \
    };

// Outcome of a dish cancellation: done; failed; done, but the cancellation bill was not printed.
ZANTHOR_DECLARE_ENUM(CancelDishInOrderStatus, ZANTHOR_CANCEL_DISH_IN_ORDER_STATUS)
// Outcome of a customer search.
ZANTHOR_DECLARE_ENUM(FindCustomerStatus, ZANTHOR_FIND_CUSTOMER_STATUS)
// The restaurant brands; the index is the stored style id.
ZANTHOR_DECLARE_ENUM(RestaurantStyle, ZANTHOR_RESTAURANT_STYLE)
// Whether a list of an order's lines shows the lines or the history of their sending and cancelling.
ZANTHOR_DECLARE_ENUM(ViewProductSelected, ZANTHOR_VIEW_PRODUCT_SELECTED)
// Load state of a section of a page.
ZANTHOR_DECLARE_ENUM(PageStateInitializeCommon, ZANTHOR_PAGE_STATE_INITIALIZE_COMMON)
// Source of the restaurant configuration list and of the update record: Firestore or the static JSON files.
ZANTHOR_DECLARE_ENUM(ConfigServerRestaurantData, ZANTHOR_CONFIG_SERVER_RESTAURANT_DATA)
// Reservation work shifts: the whole day, 0:00 to 14:59, 15:00 to 23:59.
ZANTHOR_DECLARE_ENUM(WorkShiftEnum, ZANTHOR_WORK_SHIFT_ENUM)
// The action that an error report names.
ZANTHOR_DECLARE_ENUM(AppLogAction, ZANTHOR_APP_LOG_ACTION)

#undef ZANTHOR_DECLARE_ENUM

template <typename E>
constexpr int enumIndex(E value) {
    return static_cast<int>(value);
}

template <typename E>
constexpr std::array<E, EnumTraits<E>::count> enumValues() {
    std::array<E, EnumTraits<E>::count> values{};
    for (int i = 0; i < EnumTraits<E>::count; ++i)
        values[std::size_t(i)] = static_cast<E>(i);
    return values;
}

template <typename E>
QString enumName(E value) {
    return QString::fromLatin1(EnumTraits<E>::names[enumIndex(value)]);
}

// "Type.name", the text form of a value.
template <typename E>
QString enumText(E value) {
    return QString::fromLatin1(EnumTraits<E>::typeName) + QLatin1Char('.') + enumName(value);
}

template <typename E>
std::optional<E> enumFromName(QStringView name) {
    for (int i = 0; i < EnumTraits<E>::count; ++i) {
        if (name == QLatin1StringView(EnumTraits<E>::names[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The style of a stored style id; ids outside 1 to 8 give other.
RestaurantStyle restaurantStyleFromId(int id);

// The name an error report shows for an action, without the "PC-" prefix.
QString appLogActionDisplayName(AppLogAction action);
// "PC-" followed by the display name: how an error record writes its action.
QString actionToName(AppLogAction action);
