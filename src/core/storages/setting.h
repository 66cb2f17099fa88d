#pragma once

#include <QString>

#include <optional>
#include <type_traits>

// One value of the settings file, declared once: its key, its kind and what it reads as while nothing is
// stored. T is one of the four kinds (QString, qint64, bool, QStringList), or std::optional of one for a
// setting that reads as none while absent.
template <typename T>
struct Setting {
    using Value = T;
    QString key;
    T absent{};
};

// One value of the OS credential store, never written to the settings file. `key` names the entry;
// `shownAs` is the setting whose readers see it (the login token is part of the login data).
struct SecretSetting {
    QString key;
    QString shownAs;
};

template <typename T>
inline constexpr bool kIsOptionalSetting = false;
template <typename T>
inline constexpr bool kIsOptionalSetting<std::optional<T>> = true;

// The kind stored for a setting of type T: T itself, or the kind inside std::optional.
template <typename T>
struct StoredKind {
    using type = T;
};
template <typename T>
struct StoredKind<std::optional<T>> {
    using type = T;
};
template <typename T>
using StoredKindOf = typename StoredKind<T>::type;
