#include "pricing/wide_fixed.h"

#include <bit>

#include "pricing/elementary_tables.h"

namespace tavrix::detail {

namespace {

constexpr int kLimbs = WideFixed::kLimbs;
constexpr int kBits = 32 * kLimbs;

using Limbs = std::array<std::uint32_t, kLimbs>;

Limbs Negated(const Limbs& a)
{
    Limbs r{};
    std::uint64_t carry = 1;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t sum = std::uint64_t{~a[i]} + carry;
        r[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    return r;
}

bool Bit(const Limbs& a, int index) { return (a[index / 32] >> (index % 32)) & 1u; }

// Whether any bit below index is set.
bool AnyBelow(const Limbs& a, int index)
{
    for (int i = 0; i < index / 32; ++i)
        if (a[i] != 0)
            return true;
    const int rest = index % 32;
    return rest != 0 && (a[index / 32] & ((std::uint32_t{1} << rest) - 1)) != 0;
}

}  // namespace

WideFixed WideFixed::FromInt(std::int32_t value)
{
    WideFixed r;
    r.limbs_[kLimbs - 1] = static_cast<std::uint32_t>(value);
    return r;
}

WideFixed WideFixed::FromLimbs(const std::uint32_t (&limbs)[kLimbs])
{
    WideFixed r;
    for (int i = 0; i < kLimbs; ++i)
        r.limbs_[i] = limbs[i];
    return r;
}

WideFixed WideFixed::FromDouble(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent;  // x = +-mantissa * 2^exponent
    if (biased == 0) {
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // Place mantissa * 2^(exponent + 256) into the limbs, bit by bit position.
    WideFixed r;
    const int shift = exponent + kFractionBits;  // position of the mantissa's lowest bit
    for (int bit = 0; bit < 53; ++bit) {
        if (((mantissa >> bit) & 1) == 0)
            continue;
        const int position = shift + bit;
        if (position < 0 || position >= kBits)
            continue;  // below 2^-256 (dropped) or beyond the range (not allowed)
        r.limbs_[position / 32] |= std::uint32_t{1} << (position % 32);
    }
    return (bits >> 63) ? -r : r;
}

bool WideFixed::IsZero() const
{
    for (std::uint32_t limb : limbs_)
        if (limb != 0)
            return false;
    return true;
}

WideFixed WideFixed::operator-() const
{
    WideFixed r;
    r.limbs_ = Negated(limbs_);
    return r;
}

WideFixed WideFixed::operator+(const WideFixed& other) const
{
    WideFixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t sum = std::uint64_t{limbs_[i]} + other.limbs_[i] + carry;
        r.limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    return r;
}

WideFixed WideFixed::operator*(const WideFixed& other) const
{
    const bool negative = IsNegative() != other.IsNegative();
    const Limbs a = IsNegative() ? Negated(limbs_) : limbs_;
    const Limbs b = other.IsNegative() ? Negated(other.limbs_) : other.limbs_;
    // The full product of the magnitudes, 2 * kLimbs limbs scaled by 2^-512.
    std::uint32_t product[2 * kLimbs] = {};
    for (int i = 0; i < kLimbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            const std::uint64_t t = std::uint64_t{a[i]} * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[i + kLimbs] = static_cast<std::uint32_t>(carry);
    }
    // Dropping the lowest limbs rounds the magnitude down.
    WideFixed r;
    for (int i = 0; i < kLimbs; ++i)
        r.limbs_[i] = product[i + kFractionBits / 32];
    return negative ? -r : r;
}

WideFixed WideFixed::operator*(std::int32_t factor) const
{
    const bool negative = IsNegative() != (factor < 0);
    const Limbs a = IsNegative() ? Negated(limbs_) : limbs_;
    const std::uint64_t f = factor < 0
                                ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(factor))
                                : static_cast<std::uint64_t>(factor);
    WideFixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t t = a[i] * f + carry;
        r.limbs_[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return negative ? -r : r;
}

WideFixed WideFixed::operator/(std::uint32_t divisor) const
{
    const bool negative = IsNegative();
    const Limbs a = negative ? Negated(limbs_) : limbs_;
    WideFixed r;
    std::uint64_t remainder = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        const std::uint64_t current = (remainder << 32) | a[i];
        r.limbs_[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    return negative ? -r : r;
}

WideFixed WideFixed::Scaled(int shift) const
{
    const bool negative = IsNegative();
    const Limbs a = negative ? Negated(limbs_) : limbs_;
    WideFixed r;
    for (int bit = 0; bit < kBits; ++bit) {
        if (!Bit(a, bit))
            continue;
        const int position = bit + shift;
        if (position >= 0 && position < kBits)
            r.limbs_[position / 32] |= std::uint32_t{1} << (position % 32);
    }
    return negative ? -r : r;
}

double WideFixed::RoundToDouble(int exponent) const
{
    const bool negative = IsNegative();
    const Limbs a = negative ? Negated(limbs_) : limbs_;
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    int top = kBits - 1;
    while (top >= 0 && !Bit(a, top))
        --top;
    if (top < 0)
        return std::bit_cast<double>(sign);  // zero
    // The value is a * 2^(exponent - 256); its leading bit has weight 2^e.
    const int e = top - kFractionBits + exponent;
    if (e > 1023)
        return std::bit_cast<double>(sign | 0x7FF0000000000000);
    // Weight of the last bit kept: 53 bits for a normal result, 2^-1074 below.
    const int last = e >= -1022 ? e - 52 : -1074;
    const int lastIndex = last - exponent + kFractionBits;  // its bit index in a
    std::uint64_t q = 0;
    for (int bit = top; bit >= lastIndex && bit >= 0; --bit)
        q = (q << 1) | (Bit(a, bit) ? 1 : 0);
    if (lastIndex < 0)
        q <<= -lastIndex;  // every bit kept: exact
    else if (lastIndex >= 1) {
        const bool round = lastIndex - 1 <= top && Bit(a, lastIndex - 1);
        const bool sticky = AnyBelow(a, lastIndex - 1);
        if (round && (sticky || (q & 1)))
            ++q;
    }
    if (e < -1022)
        return std::bit_cast<double>(sign | q);  // q <= 2^52: subnormal, or the least normal
    // q in [2^52, 2^53]; adding it to the exponent field carries q = 2^53 up.
    const std::uint64_t bits = (static_cast<std::uint64_t>(e + 1022) << 52) + q;
    if (bits >= 0x7FF0000000000000)
        return std::bit_cast<double>(sign | 0x7FF0000000000000);
    return std::bit_cast<double>(sign | bits);
}

ScaledWideFixed WideExp(const WideFixed& v, double approx)
{
    // k = round(approx / ln 2), by the same shifter as the fast path.
    constexpr double kInvLn2 = 0x1.71547652b82fep0;
    constexpr double kShifter = 0x1.8p52;
    const double kd = (approx * kInvLn2 + kShifter) - kShifter;
    const auto k = static_cast<std::int32_t>(kd);
    const WideFixed s = v - WideFixed::FromLimbs(kLn2Fixed) * k;

    WideFixed sum = WideFixed::FromInt(1);
    WideFixed term = WideFixed::FromInt(1);
    for (std::uint32_t n = 1; n < 80; ++n) {
        term = (term * s) / n;
        if (term.IsZero())
            break;
        sum = sum + term;
    }
    return {sum, k};
}

}  // namespace tavrix::detail
