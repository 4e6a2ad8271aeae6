#pragma once

// Test helpers for calls that either give a value or raise one of the
// program's error kinds. Any GoogleTest file that links veskcore includes
// this as "tests/core/expect_error.h".
//
//   EXPECT_ERROR(StrToInt("12a"), vesk::EConvertError, "\"12a\" is an invalid integer");
//   EXPECT_TRUE(vesk::test::RaisesError([&] { Compute(p, r, t); }, c.kind, c.message));
//   EXPECT_EQ(OutcomeOf([&] { return StrToFloat(text, settings); }), ...);

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

#include "errors/exceptions.h"

namespace vesk::test {

// "vesk::EOverflow" -> "EOverflow": the name an error kind reports.
constexpr std::string_view UnqualifiedName(std::string_view name)
{
    const auto colons = name.rfind("::");
    return colons == std::string_view::npos ? name : name.substr(colons + 2);
}

// Success when `call` raises an error whose KindName() is `kind` and whose
// message is `message`; otherwise a failure that says what happened
// instead, the value the call gave included where it can be printed.
template <class Call>
::testing::AssertionResult RaisesError(Call&& call, std::string_view kind, std::string_view message)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call&>>) {
            call();
            return ::testing::AssertionFailure() << "raised nothing, expected " << kind;
        } else {
            const auto value = call();
            return ::testing::AssertionFailure()
                   << "raised nothing but gave " << ::testing::PrintToString(value) << ", expected " << kind;
        }
    } catch (const vesk::Exception& error) {
        if (error.KindName() != kind || error.Message() != message)
            return ::testing::AssertionFailure() << "raised " << error.KindName() << " \"" << error.Message()
                                                 << "\", expected " << kind << " \"" << message << "\"";
        return ::testing::AssertionSuccess();
    }
}

// What came of one call: the bits of the value it gave, or the kind of the
// error it raised. Two calls that agree have equal outcomes.
struct Outcome {
    std::string_view error; // the error's KindName(); empty for a value
    std::uint64_t bits = 0; // the value's bits; 0 after an error
    bool operator==(const Outcome&) const = default;
    bool IsValue() const { return error.empty(); }
};

inline void PrintTo(const Outcome& outcome, std::ostream* os)
{
    if (outcome.IsValue())
        *os << "a value with bits 0x" << std::hex << outcome.bits << std::dec;
    else
        *os << outcome.error;
}

template <class T>
std::uint64_t BitsOf(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<std::uint32_t>(value);
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<std::uint64_t>(value);
    else
        return static_cast<std::uint64_t>(value); // integers, two's complement
}

// Runs `call` (which returns a float, a double or an integer) and tells what
// came of it. Only the program's error kinds are caught.
template <class Call>
Outcome OutcomeOf(Call&& call)
{
    try {
        return {{}, BitsOf(call())};
    } catch (const vesk::Exception& error) {
        return {error.KindName(), 0};
    }
}

} // namespace vesk::test

// Non-fatal: `statement` raises the error kind `kind` (a class such as
// vesk::EOverflow) with the message `message`. The test goes on either way.
#define EXPECT_ERROR(statement, kind, message)                                                          \
    do {                                                                                                \
        static_assert(std::is_base_of_v<::vesk::Exception, kind>, #kind " is no error kind");           \
        EXPECT_TRUE(::vesk::test::RaisesError([&]() { return statement; },                              \
                                              ::vesk::test::UnqualifiedName(#kind), (message)))         \
            << "    by: " #statement;                                                                   \
    } while (false)
