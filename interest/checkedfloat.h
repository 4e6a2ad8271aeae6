#pragma once

#include <cstdint>

namespace vesk {

// Puts the floating-point rules in force for the calling thread: rounding to
// nearest with ties to even, subnormals produced and read as they are.
void PutFloatingPointRulesInForce();

// Single-precision steps under the floating-point rules: each is one binary32
// operation, and raises EOverflow, EInvalidOp or EDivByZero where IEEE 754
// would signal overflow, invalid operation or division by zero.
float CheckedAdd(float a, float b);
float CheckedMul(float a, float b);
float CheckedDiv(float a, float b);

// Double to single, rounded to nearest; EOverflow beyond the largest single.
float NarrowToSingle(double value);

// Truncation toward zero to a signed 64-bit integer; EInvalidOp outside its range.
std::int64_t TruncToInt64(float value);

} // namespace vesk
