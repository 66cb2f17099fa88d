#pragma once

#include "base/async/exception_text.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

// The state of an asynchronous value: loading, data or error (with its text). While a value is computed
// anew, the loading state keeps the previous value and isRefreshing() is true.
template <typename T>
class AsyncValue {
public:
    AsyncValue() = default;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value) {
        AsyncValue result;
        result.m_kind = Kind::data;
        result.m_value.emplace(std::move(value));
        return result;
    }
    static AsyncValue error(std::exception_ptr failure) {
        AsyncValue result;
        result.m_kind = Kind::error;
        result.m_errorText = exceptionText(failure);
        result.m_failure = std::move(failure);
        return result;
    }

    // Loading again, keeping the current value if there is one.
    AsyncValue refreshing() const {
        AsyncValue result;
        result.m_value = m_value;
        return result;
    }

    bool isLoading() const { return m_kind == Kind::loading; }
    bool isRefreshing() const { return isLoading() && hasValue(); }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_kind == Kind::error; }

    // The data, or while refreshing the previous data. Only when hasValue().
    const T& value() const { return *m_value; }
    const QString& errorText() const { return m_errorText; }
    const std::exception_ptr& failure() const { return m_failure; }

    bool operator==(const AsyncValue&) const = default;

private:
    enum class Kind { loading, data, error };

    Kind m_kind = Kind::loading;
    std::optional<T> m_value;
    QString m_errorText;
    std::exception_ptr m_failure;
};
