#pragma once

#include "common/Failure.h"

#include <optional>
#include <utility>
#include <variant>

// What a routine that can fail gives back: its value, or the Failure that kept it from one. The
// caller looks before it takes the value; nothing is thrown.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Only when hasValue().
    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T valueOr(T fallback) const& { return hasValue() ? value() : std::move(fallback); }

    // Only when !hasValue().
    const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

// A routine that gives nothing back but can fail.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Failure failure) : m_failure(std::move(failure)) {}

    bool hasValue() const { return !m_failure; }
    explicit operator bool() const { return hasValue(); }

    // Only when !hasValue().
    const Failure& failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

// The failure of any Expected, whatever its value type; nothing when it has its value.
template <typename T>
std::optional<Failure> failureOf(const Expected<T>& expected)
{
    if (expected)
        return std::nullopt;
    return expected.failure();
}

// Puts expected's value into target and gives back only whether it had one: a failed step sets
// nothing, so target keeps what it held.
template <typename T>
Expected<void> assignValue(T& target, Expected<T> expected)
{
    if (!expected)
        return expected.failure();
    target = std::move(*expected);
    return {};
}
