#pragma once

#include <cstdint>

namespace vesk {

// Puts the floating-point rules in force for the calling thread: rounding to
// nearest with ties to even, subnormals produced and read as they are
// (flush-to-zero and denormals-are-zero off). The checked steps below rely
// on it; the program calls it at start-up and again after every error it
// handles, so that an arithmetic error leaves the rules as they started.
void PutFloatingPointRulesInForce();

// Single-precision steps under the floating-point rules: each is one binary32
// operation, and raises EOverflow, EInvalidOp or EDivByZero where IEEE 754
// would signal overflow, invalid operation or division by zero. Underflow and
// inexact results pass silently: 2^-149 * 0.5 gives 0, 1 / 3 gives
// 0x1.555556p-2. The largest single plus 2^103 (half its last unit) overflows;
// 0 / 0 and inf - inf are invalid; 1 / 0 and 1 / -0 divide by zero.
float CheckedAdd(float a, float b);
float CheckedMul(float a, float b);
float CheckedDiv(float a, float b);

// Double to single, rounded to nearest. Raises EOverflow for a magnitude of
// 2^128 - 2^103 or more (the halfway point above the largest single, which
// rounds away to infinity); 2^-150 and less become zero, with no error.
float NarrowToSingle(double value);

// Truncation toward zero to a signed 64-bit integer: -0.5 gives 0. Raises
// EInvalidOp for NaN and for values of 2^63 or more or below -2^63.
std::int64_t TruncToInt64(float value);

} // namespace vesk
