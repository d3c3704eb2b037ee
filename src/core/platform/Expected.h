#pragma once

// A value or the Error that kept it from being made, in the shape of C++23's std::expected.
// Our own, because the fuzz build's clang 14 cannot compile libstdc++ 12's <expected>; the
// names match so that moving to the standard one is a matter of spelling.

#include "core/platform/Error.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace harvix {

template <typename E = Error> struct Unexpected
{
    E error;
};

template <typename E> Unexpected(E) -> Unexpected<E>;

template <typename T, typename E = Error> class Expected
{
public:
    Expected() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) {}
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

template <typename E> class Expected<void, E>
{
public:
    Expected() = default;
    Expected(Unexpected<E> failure) : m_error(std::move(failure.error)) {}

    bool has_value() const { return !m_error.has_value(); }
    explicit operator bool() const { return has_value(); }
    const E& error() const { return *m_error; }

private:
    std::optional<E> m_error;
};

} // namespace harvix
