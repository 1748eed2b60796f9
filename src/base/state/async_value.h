#pragma once

#include "base/error/app_exception.h"
#include "base/error/error_text.h"

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace hl {

// The state of something that arrives asynchronously: loading, data, or an error. A reload or a failed
// reload keeps the previous value (see withPrevious), so a screen can go on showing it.
template<typename T>
class AsyncValue
{
public:
    using ValueType = T;

    AsyncValue() = default; // loading

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value);
    static AsyncValue error(std::exception_ptr error);

    bool isLoading() const { return m_status == Status::Loading; }
    bool hasError() const { return m_status == Status::Error; }
    bool hasValue() const { return m_value.has_value(); }

    // The value (or the previous one, while reloading or after a failed reload). Without any value it
    // rethrows the error, or throws an AppException while loading.
    const T &value() const &;
    T value() &&;
    std::optional<T> valueOrNull() const { return m_value; }

    std::exception_ptr error() const { return m_error; }
    // The error's text ("" when there is no error).
    QString errorText() const { return hl::errorText(m_error); }

    // This state, carrying `previous`'s value when it has none of its own.
    AsyncValue withPrevious(const AsyncValue &previous) const;

    // The same state with the value (if any) mapped.
    template<typename F>
    auto whenData(F map) const -> AsyncValue<std::remove_cvref_t<std::invoke_result_t<F &, const T &>>>;

    // Chooses by state: onError(std::exception_ptr) for an error, onData(value) for data and for a
    // reload that still has a value, onLoading() otherwise. All three return the same type.
    template<typename OnData, typename OnError, typename OnLoading>
    auto when(OnData onData, OnError onError, OnLoading onLoading) const;

    bool operator==(const AsyncValue &other) const requires std::equality_comparable<T>
    {
        return m_status == other.m_status && m_value == other.m_value && m_error == other.m_error;
    }

private:
    template<typename>
    friend class AsyncValue;

    enum class Status { Loading, Data, Error };

    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template<typename T>
AsyncValue<T> AsyncValue<T>::data(T value)
{
    AsyncValue result;
    result.m_status = Status::Data;
    result.m_value.emplace(std::move(value));
    return result;
}

template<typename T>
AsyncValue<T> AsyncValue<T>::error(std::exception_ptr error)
{
    AsyncValue result;
    result.m_status = Status::Error;
    result.m_error = std::move(error);
    return result;
}

template<typename T>
const T &AsyncValue<T>::value() const &
{
    if (!m_value) {
        if (m_error)
            std::rethrow_exception(m_error);
        throw AppException(QStringLiteral("The value is still loading."));
    }
    return *m_value;
}

template<typename T>
T AsyncValue<T>::value() &&
{
    value(); // throws when there is none
    return std::move(*m_value);
}

template<typename T>
AsyncValue<T> AsyncValue<T>::withPrevious(const AsyncValue &previous) const
{
    AsyncValue result = *this;
    if (!result.m_value)
        result.m_value = previous.m_value;
    return result;
}

template<typename T>
template<typename F>
auto AsyncValue<T>::whenData(F map) const
    -> AsyncValue<std::remove_cvref_t<std::invoke_result_t<F &, const T &>>>
{
    AsyncValue<std::remove_cvref_t<std::invoke_result_t<F &, const T &>>> result;
    result.m_status = static_cast<decltype(result.m_status)>(m_status);
    result.m_error = m_error;
    if (m_value)
        result.m_value.emplace(map(*m_value));
    return result;
}

template<typename T>
template<typename OnData, typename OnError, typename OnLoading>
auto AsyncValue<T>::when(OnData onData, OnError onError, OnLoading onLoading) const
{
    if (m_status == Status::Error)
        return onError(m_error);
    if (m_value)
        return onData(*m_value);
    return onLoading();
}

} // namespace hl
