#pragma once

#include <QtGlobal>

#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>

// A whole number from outside as T when T holds it, else none: never wrapped or cut.
template <std::integral T>
std::optional<T> numberInRange(qint64 value) {
    if constexpr (std::is_signed_v<T>) {
        if (value < qint64(std::numeric_limits<T>::min()) || value > qint64(std::numeric_limits<T>::max()))
            return std::nullopt;
    } else if (value < 0 || quint64(value) > quint64(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return T(value);
}

// A TCP port, 1 to 65535.
inline std::optional<quint16> tcpPort(qint64 value) {
    if (value < 1)
        return std::nullopt;
    return numberInRange<quint16>(value);
}
