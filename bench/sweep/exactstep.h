#pragma once

#include <cstdint>

namespace vesk::sweep {

// What a single-precision operation gives under the program's rules.
enum class StepError { None, Overflow, InvalidOp, DivByZero };
const char* StepErrorName(StepError error);

struct ExactResult {
    StepError error = StepError::None;
    float value = 0.0f;
};

// One binary32 operation on exact operands: the exact sum, product or
// quotient, rounded once to nearest with ties to even. A result that rounds
// beyond the largest single is an overflow; 0 / 0 is invalid, any other
// number / 0 a division by zero. Zeros keep IEEE 754's signs.
ExactResult ExactAdd(float a, float b);
ExactResult ExactMul(float a, float b);
ExactResult ExactDiv(float a, float b);

// One year of the table from the capital K at its start, the rate ZS in
// percent and the principal GK: Z = (K * ZS) / 100, the new K = K + Z, the
// bar value (K / GK) * 20 truncated toward zero, then held between 0 and 255
// marks; a bar value of 2^63 or more or below -2^63 is invalid. The first
// failing operation ends the year.
struct ExactYear {
    StepError error = StepError::None;
    float interest = 0.0f;
    float capital = 0.0f;
    std::uint8_t marks = 0;
};
ExactYear ExactYearStep(float capital, float rate, float principal);

// Checks the exact operations against hand-worked cases. Returns the number
// of failures, each written to stderr.
int SelfCheckStep();

} // namespace vesk::sweep
