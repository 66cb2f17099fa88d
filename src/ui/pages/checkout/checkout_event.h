#pragma once

#include "base/config/enums.h"
#include "base/records/value_codec.h"

#include <QString>

// The operation of the checkout that is running; the checkout page shows the progress text of each value
// but normal and the two policy failures while an operation holds its cover.
enum class CheckoutEvent {
    normal,
    findingCustomer,
    findingCustomerO2O,
    createCustomer,
    removeCustomer,
    checkTicket,
    removeTicket,
    checkPaymentMethod,
    applyPolicy,
    applyPolicyError,
    applyPolicyErrorRetry,
    paymentProcess,
    // The post of a payment the guest made: the order and bill read back first.
    paidPaymentProcess,
    cancelDishInOrder,
    recallCancel,
    findingTaxCode,
    // A change whose outcome is unknown reads the server's state back.
    checkingWithServer,
};

// Load state of the order's lines on the checkout page.
enum class CheckoutPageState { loading, normal, loadingError };

// The value's name, as in "applyPolicyErrorRetry".
QString checkoutEventName(CheckoutEvent event);
QString checkoutPageStateName(CheckoutPageState pageState);

template <>
struct ValueCodec<CheckoutEvent> {
    static constexpr const char* kType = "CheckoutEvent";
    static Json write(CheckoutEvent value) { return checkoutEventName(value).toStdString(); }
    static QString text(CheckoutEvent value) { return QStringLiteral("CheckoutEvent.") + checkoutEventName(value); }
    static size_t hash(CheckoutEvent value, size_t seed) { return qHash(int(value), seed); }
};

template <>
struct ValueCodec<CheckoutPageState> {
    static constexpr const char* kType = "CheckoutPageState";
    static Json write(CheckoutPageState value) { return checkoutPageStateName(value).toStdString(); }
    static QString text(CheckoutPageState value) {
        return QStringLiteral("CheckoutPageState.") + checkoutPageStateName(value);
    }
    static size_t hash(CheckoutPageState value, size_t seed) { return qHash(int(value), seed); }
};

// The shared enumerations that the checkout state holds, written by their names.
template <typename E>
struct NamedEnumCodec {
    static constexpr const char* kType = EnumTraits<E>::typeName;
    static Json write(E value) { return enumName(value).toStdString(); }
    static QString text(E value) { return enumText(value); }
    static size_t hash(E value, size_t seed) { return qHash(enumIndex(value), seed); }
};

template <>
struct ValueCodec<ViewProductSelected> : NamedEnumCodec<ViewProductSelected> {};
template <>
struct ValueCodec<PageStateInitializeCommon> : NamedEnumCodec<PageStateInitializeCommon> {};
