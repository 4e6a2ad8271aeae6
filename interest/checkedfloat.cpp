#include "interest/checkedfloat.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>

#include "errors/exceptions.h"

// Every float expression here must be evaluated as one binary32 operation.
// On x86-64 the compiler uses SSE for float and keeps no wider intermediate;
// the build passes -ffp-contract=off so that no product is fused into an add.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use a wider precision");
static_assert(std::numeric_limits<float>::is_iec559, "float must be IEEE 754 binary32");

#if defined(_WIN32) && defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace vesk {

namespace {

// The checks below rely on rounding to nearest: overflow then always gives
// an infinity, and an invalid operation always gives a NaN. The program puts
// that rounding in force at start-up and never changes it.

bool IsFinite(float value) { return std::isfinite(value); }

[[noreturn]] void RaiseOverflow() { throw EOverflow(); }
[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(); }

// An infinite result from finite operands is an overflow; a NaN from
// operands that are not NaN is an invalid operation (inf - inf, 0 * inf).
float CheckResult(float result, float a, float b)
{
    if (IsFinite(result)) [[likely]]
        return result;
    if (std::isnan(result)) {
        if (!std::isnan(a) && !std::isnan(b))
            RaiseInvalidOp();
    } else if (IsFinite(a) && IsFinite(b)) {
        RaiseOverflow();
    }
    return result;
}

} // namespace

void PutFloatingPointRulesInForce()
{
    // The default environment: round to nearest with ties to even, every
    // exception masked (the checked steps raise the errors themselves), and
    // subnormals produced and read as they are. With glibc that includes
    // the SSE control register: MXCSR becomes 0x1f80, flush-to-zero and
    // denormals-are-zero off.
    std::fesetenv(FE_DFL_ENV);
#if defined(_WIN32) && defined(__x86_64__)
    // The MinGW runtime's default environment resets only the x87 unit and
    // leaves MXCSR as it was: flush-to-zero, denormals-are-zero and the SSE
    // rounding mode that a library set stay in force (FloatingPointRules.
    // AreRestoredFromAnyState fails without this). 0x1f80 is what glibc
    // sets: every exception masked, round to nearest, neither flag.
    _mm_setcsr(0x1f80u);
#endif
}

float CheckedAdd(float a, float b)
{
    return CheckResult(a + b, a, b);
}

float CheckedMul(float a, float b)
{
    return CheckResult(a * b, a, b);
}

float CheckedDiv(float a, float b)
{
    // A finite non-zero dividend over a zero divisor; 0 / 0 and NaN fall
    // through to the invalid-operation check.
    if (b == 0.0f && a != 0.0f && IsFinite(a))
        throw EDivByZero();
    return CheckResult(a / b, a, b);
}

float NarrowToSingle(double value)
{
    // Rounding to nearest turns every magnitude of 2^128 - 2^103 or more
    // into an infinity; tiny magnitudes become subnormal or zero silently.
    const float narrowed = static_cast<float>(value);
    if (std::isinf(narrowed) && std::isfinite(value))
        RaiseOverflow();
    return narrowed;
}

std::int64_t TruncToInt64(float value)
{
    // -2^63 and 2^63 are exact floats; NaN fails both comparisons.
    constexpr float kLimit = 0x1p63f;
    if (!(value >= -kLimit && value < kLimit))
        RaiseInvalidOp();
    return static_cast<std::int64_t>(value);
}

} // namespace vesk
