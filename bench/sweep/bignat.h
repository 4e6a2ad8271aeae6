/*
 * Holds a natural number as 32-bit limbs, least significant first, with a count of the limbs in
 * use, and does integer arithmetic on it in place. Each operation that changes the value leaves
 * the highest used limb non-zero, and zero has no used limbs; the zero test, the bit length and
 * the comparison rest on that. Decimal text comes from dividing a copy by 10^9 again and again. A
 * result that does not fit ends the process instead of wrapping.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vesk::sweep {

// A natural number of up to 32 x 32 bits, on the stack: enough for every
// exact value the checks meet (a single times a power of two up to 2^600).
// Only the few operations the exact models need; an overflow of the
// capacity is a fault of the checker and aborts.
class BigNat {
public:
    static constexpr int kLimbs = 32;

    constexpr BigNat() = default;
    explicit BigNat(std::uint64_t value)
    {
        limb_[0] = static_cast<std::uint32_t>(value);
        limb_[1] = static_cast<std::uint32_t>(value >> 32);
        // Counts only limbs that carry a value: 0 gives 0, 5 gives 1 and 2^32 gives 2.
        size_ = limb_[1] != 0 ? 2 : (limb_[0] != 0 ? 1 : 0);
    }

    bool IsZero() const { return size_ == 0; }

    // The number of bits without leading zeros; 0 for zero.
    int BitLength() const
    {
        if (size_ == 0)
            return 0;
        // The highest limb is never zero here, which __builtin_clz needs. For 2^32 the size is 2
        // and the top limb 1, so 32 + (32 - 31) = 33.
        return 32 * (size_ - 1) + (32 - __builtin_clz(limb_[static_cast<std::size_t>(size_ - 1)]));
    }

    bool Bit(int index) const
    {
        const int word = index / 32;
        return word < size_ && ((limb_[static_cast<std::size_t>(word)] >> (index % 32)) & 1u) != 0;
    }

    void ShiftLeft(int bits)
    {
        if (size_ == 0 || bits == 0)
            return;
        const int words = bits / 32;
        const int rest = bits % 32;
        if (size_ + words > kLimbs)
            std::abort();
        // One limb more than the whole-word move needs, for the bits that `rest` pushes out of the
        // top. The check above keeps this within the 33 limbs of `out`.
        const int newSize = size_ + words + 1;
        std::array<std::uint32_t, kLimbs + 1> out{};
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t wide = static_cast<std::uint64_t>(limb_[static_cast<std::size_t>(i)]) << rest;
            out[static_cast<std::size_t>(i + words)] |= static_cast<std::uint32_t>(wide);
            out[static_cast<std::size_t>(i + words + 1)] |= static_cast<std::uint32_t>(wide >> 32);
        }
        size_ = newSize;
        while (size_ > 0 && out[static_cast<std::size_t>(size_ - 1)] == 0)
            --size_;
        // Only after the trimming is it known whether the 33rd limb really holds bits.
        if (size_ > kLimbs)
            std::abort();
        for (int i = 0; i < kLimbs; ++i)
            limb_[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)];
    }

    void MulSmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 stays below 2^64.
            const std::uint64_t wide = static_cast<std::uint64_t>(limb_[static_cast<std::size_t>(i)]) * factor + carry;
            limb_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(wide);
            carry = wide >> 32;
        }
        if (carry != 0)
            Push(static_cast<std::uint32_t>(carry));
        // Needed for a factor of 0, which clears all limbs but leaves the size standing.
        Trim();
    }

    // Divides in place and returns the remainder.
    std::uint32_t DivSmall(std::uint32_t divisor)
    {
        std::uint64_t rest = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            // Long division from the top limb down. `rest` is below the divisor, so the quotient
            // fits one limb; the divisor must not be 0.
            const std::uint64_t wide = (rest << 32) | limb_[static_cast<std::size_t>(i)];
            limb_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(wide / divisor);
            rest = wide % divisor;
        }
        Trim();
        return static_cast<std::uint32_t>(rest);
    }

    void Add(const BigNat& other)
    {
        const int n = size_ > other.size_ ? size_ : other.size_;
        std::uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t wide = static_cast<std::uint64_t>(Limb(i)) + other.Limb(i) + carry;
            limb_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(wide);
            carry = wide >> 32;
        }
        // No trimming needed: if the top sum wraps to 0, its carry is pushed as a new top limb.
        size_ = n;
        if (carry != 0)
            Push(static_cast<std::uint32_t>(carry));
    }

    // *this - other; other must not be larger.
    void Subtract(const BigNat& other)
    {
        std::int64_t borrow = 0;
        for (int i = 0; i < size_; ++i) {
            std::int64_t wide = static_cast<std::int64_t>(Limb(i)) - other.Limb(i) - borrow;
            borrow = wide < 0 ? 1 : 0;
            if (wide < 0)
                wide += std::int64_t{1} << 32;
            limb_[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(wide);
        }
        // The loop sees only this number's own limbs, so a longer `other` needs the second test
        // besides the final borrow.
        if (borrow != 0 || other.size_ > size_)
            std::abort();
        Trim();
    }

    friend int Compare(const BigNat& a, const BigNat& b)
    {
        // Sizes decide first, which holds only because neither number has leading zero limbs.
        if (a.size_ != b.size_)
            return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.Limb(i) != b.Limb(i))
                return a.Limb(i) < b.Limb(i) ? -1 : 1;
        }
        return 0;
    }

    // Writes the decimal digits to `out` ("0" for zero) and returns how many;
    // `out` must hold 10 digits per 32 bits.
    int Decimal(char* out) const
    {
        if (size_ == 0) {
            out[0] = '0';
            return 1;
        }
        BigNat rest = *this;
        char reversed[kLimbs * 10 + 9];
        int count = 0;
        while (!rest.IsZero()) {
            // Nine digits at a time, lowest first: 1234567890 gives the chunk 234567890, then 1,
            // which is written as nine digits with eight zeros in front.
            std::uint32_t chunk = rest.DivSmall(1000000000u);
            for (int i = 0; i < 9; ++i) {
                reversed[count++] = static_cast<char>('0' + chunk % 10);
                chunk /= 10;
            }
        }
        // Drops the padding zeros of the last chunk, which stand at the end of the reversed text.
        while (count > 1 && reversed[count - 1] == '0')
            --count;
        for (int i = 0; i < count; ++i)
            out[i] = reversed[count - 1 - i];
        return count;
    }

    std::string Decimal() const
    {
        char digits[kLimbs * 10 + 9];
        // The order in which the arguments are evaluated does not matter: the digits are filled in
        // before the constructor reads them.
        return std::string(digits, static_cast<std::size_t>(Decimal(digits)));
    }

private:
    std::uint32_t Limb(int i) const { return i < size_ ? limb_[static_cast<std::size_t>(i)] : 0u; }
    void Push(std::uint32_t value)
    {
        if (size_ >= kLimbs)
            std::abort();
        limb_[static_cast<std::size_t>(size_++)] = value;
    }
    void Trim()
    {
        while (size_ > 0 && limb_[static_cast<std::size_t>(size_ - 1)] == 0)
            --size_;
    }

    std::array<std::uint32_t, kLimbs> limb_{};
    int size_ = 0;
};

} // namespace vesk::sweep
