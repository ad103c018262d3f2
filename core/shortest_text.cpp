// Shortest round-trip digits of a double, after the method of R. Giulietti,
// "The Schubfach way to render doubles" (2020): one scaling by a power of
// ten, a 128-bit product rounded to odd, and integer comparisons.
//
// The derivation, for a positive finite double v = c * 2^q (c the integer
// significand, q its exponent):
//
// 1. The values that read back to v are those of the rounding interval R
//    between the midpoints to v's neighbours: in units of 2^(q-2), from
//    cl = 4c - 2 to cr = 4c + 2, except that the lower gap is half as wide
//    (cl = 4c - 1) when c is the smallest normal significand 2^52 and v is
//    not the smallest normal double. Reading rounds ties to even, so R
//    includes its ends exactly when c is even.
//
// 2. Scale by 10^-k, with k = floor(log10(2^q)), or k = floor(log10(3/4 *
//    2^q)) for the narrow lower gap, so that R's width w = (cr - cl)/4 *
//    2^q * 10^-k lies in [1, 10). Any decimal with fewer digits than the
//    integers near v * 10^-k is a multiple of 10 at this scale; since
//    w < 10, R holds at most one multiple of 10, and if it holds one, that
//    is the unique shortest candidate, except when it is 10 itself and a
//    one-digit integer below it is in R too, which happens only for
//    s = floor(v * 10^-k) < 10 (tiny subnormals), where step 3 decides.
//
// 3. Otherwise the answer has the digits of s or s + 1, the integers
//    around v * 10^-k: one of them is in R (with equal gaps each half of R
//    is at least 1/2 wide; with the narrow lower gap the upper half is at
//    least 2/3 and the lower 1/3 wide, and one of s, s + 1 is within
//    those), and if both are, the nearer to v wins, ties to the even one,
//    which is what the standard's shortest conversion asks for.
//
// 4. All the comparisons are between Y(x) = x * 2^q * 10^-k for x in
//    {cl, 4c, cr} (the scaled values times 4) and even integers (4s,
//    4s + 2, 40m). Round-to-odd, rop(Y) = floor(Y) when Y is an integer and
//    floor(Y) | 1 otherwise, keeps every such comparison: for an even n,
//    Y < n exactly when rop(Y) < n, and Y == n exactly when rop(Y) == n.
//    So each Y is needed only as rop(Y).
//
// 5. rop(Y) from the table: 10^-k = G * 2^-r with G = ceil(10^-k * 2^r),
//    2^127 <= G < 2^128 (tools/make_power_table.py, exact integers). The
//    product P = x * G * 2^(q-r) satisfies 0 <= P - Y < x * 2^(q-r) <=
//    Y * 2^-127 < 2^-68, because Y < 2^55 * 40/3 < 2^59. Hence:
//    - G exact (k in [-55, 0], where 10^-k * 2^r is an integer): P = Y.
//    - frac(P) >= 2^-68: floor(Y) = floor(P) and Y is not an integer.
//    - frac(P) < 2^-68: Y is within 2^-68 of n = floor(P). If Y equals n,
//      which integer arithmetic checks (5^k divides x for k > 0), then
//      rop(Y) = n; otherwise the product cannot decide, and
//      FindShortestDecimal says so rather than guess. The shift r - q lies
//      in [124, 128] for every q (checked by the generator and a test), so
//      with x shifted up by 128 - (r - q) bits P's integer part is the top
//      word of the 192-bit product and its fraction the two words below.

#include "core/shortest_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tavrix {

namespace {

__extension__ typedef unsigned __int128 U128;

struct Power {
    std::uint64_t hi;
    std::uint64_t lo;
    int r;
};

constexpr int kMinK = -324;
constexpr Power kPowers[] = {
#include "core/shortest_text_powers.inc"
};

// floor(log10(2^q)) and floor(log10(3/4 * 2^q)) for q in [-1074, 971];
// the generator checks both formulas on every q.
constexpr int FloorLog10Pow2(int q) { return (q * 1262611) >> 22; }
constexpr int FloorLog10ThreeQuartersPow2(int q) { return (q * 1262611 - 524031) >> 22; }

constexpr std::uint64_t kPow10[] = {1u,
                                    10u,
                                    100u,
                                    1000u,
                                    10000u,
                                    100000u,
                                    1000000u,
                                    10000000u,
                                    100000000u,
                                    1000000000u,
                                    10000000000u,
                                    100000000000u,
                                    1000000000000u,
                                    10000000000000u,
                                    100000000000000u,
                                    1000000000000000u,
                                    10000000000000000u,
                                    100000000000000000u,
                                    1000000000000000000u,
                                    10000000000000000000u};

// Y(x) = x * 2^q * 10^-k rounded to odd (step 5); false when undecided.
// x is shifted up by 128 - (r - q), at most 4 bits and below 2^59 after,
// so that Y's integer part is the top word of the 192-bit product x * G
// and its fraction the two words below.
struct Scaling {
    std::uint64_t hi;
    std::uint64_t lo;
    int up;  // 128 - (r - q), in [0, 4]
    int k;
    int q;
    bool exact;
};

bool IsScaledInteger(std::uint64_t x, const Scaling& s, std::uint64_t n)
{
    // Only k > 0 can make a non-exact G meet an integer Y: x * 2^(q-k) / 5^k
    // with q > k; for k < -55 the power of two left over exceeds x's bits.
    if (s.k <= 0 || s.k > 27)
        return false;
    std::uint64_t five = 1;
    for (int i = 0; i < s.k; ++i)
        five *= 5;
    if (x % five != 0)
        return false;
    const int up = s.q - s.k;
    const std::uint64_t m = x / five;
    return up < 64 && (m >> (64 - up - 1) >> 1) == 0 && (m << up) == n;
}

[[gnu::always_inline]] inline bool RoundToOdd(const Scaling& s, std::uint64_t x, std::uint64_t& rop)
{
    const std::uint64_t shifted = x << s.up;
    const U128 low = static_cast<U128>(shifted) * s.lo;
    const U128 high = static_cast<U128>(shifted) * s.hi + static_cast<std::uint64_t>(low >> 64);
    const std::uint64_t n = static_cast<std::uint64_t>(high >> 64);
    const std::uint64_t middle = static_cast<std::uint64_t>(high);
    const std::uint64_t bottom = static_cast<std::uint64_t>(low);
    // frac(P) >= 2^-68 is middle * 2^64 + bottom >= 2^60.
    if (middle != 0 || bottom >= (std::uint64_t{1} << 60)) {
        rop = n | 1;
        return true;
    }
    if (s.exact) {
        rop = n | static_cast<std::uint64_t>(bottom != 0);
        return true;
    }
    if (IsScaledInteger(x, s, n)) {
        rop = n;
        return true;
    }
    return false;
}

[[gnu::always_inline]] inline bool Shortest(std::uint64_t c, int q, bool narrowBelow, ShortestDecimal& out)
{
    Scaling s{};
    s.q = q;
    s.k = narrowBelow ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
    const Power& p = kPowers[s.k - kMinK];
    s.hi = p.hi;
    s.lo = p.lo;
    s.up = 128 - (p.r - q);
    s.exact = s.k >= -55 && s.k <= 0;

    const std::uint64_t centre = c << 2;
    const std::uint64_t lower = centre - (narrowBelow ? 1 : 2);
    const std::uint64_t upper = centre + 2;
    std::uint64_t vb = 0;
    std::uint64_t vl = 0;
    std::uint64_t vr = 0;
    const bool decided = RoundToOdd(s, centre, vb) & RoundToOdd(s, lower, vl) & RoundToOdd(s, upper, vr);
    if (!decided)
        return false;

    // "x in R" for an integer x at this scale, as 4x against the bounds;
    // an open interval (odd c) excludes the ends.
    const std::uint64_t open = c & 1;
    const std::uint64_t below = vl + open;  // 4x >= below
    const std::uint64_t sl = vb >> 2;

    // Both steps are worked out and one is chosen without a branch: which
    // way each goes is as good as random for the values a chain holds.
    const std::uint64_t tens = sl / 10 * 10;
    const bool tenLowIn = below <= tens * 4;
    const bool tenHighIn = (tens + 10) * 4 + open <= vr;
    const bool useTen = (tenLowIn != tenHighIn) & (sl >= 10);

    const std::uint64_t su = sl + 1;
    const bool lowIn = below <= sl * 4;
    const bool highIn = su * 4 + open <= vr;
    const std::uint64_t middle = sl * 4 + 2;
    const bool nearerLow = vb < middle || (vb == middle && (sl & 1) == 0);
    // One of the two is in R (step 3); when both are, the nearer.
    const bool pickLow = lowIn && (!highIn || nearerLow);

    const std::uint64_t digits = useTen ? sl / 10 + (tenLowIn ? 0 : 1) : sl + (pickLow ? 0 : 1);
    out = ShortestDecimal{digits, s.k + (useTen ? 1 : 0)};
    return true;
}

[[gnu::always_inline]] inline void StripZeros(ShortestDecimal& d)
{
    if (d.digits % 10 != 0)
        return;
    while (d.digits % 100000000 == 0) {
        d.digits /= 100000000;
        d.exponent += 8;
    }
    if (d.digits % 10000 == 0) {
        d.digits /= 10000;
        d.exponent += 4;
    }
    if (d.digits % 100 == 0) {
        d.digits /= 100;
        d.exponent += 2;
    }
    if (d.digits % 10 == 0) {
        d.digits /= 10;
        d.exponent += 1;
    }
}

int DigitCount(std::uint64_t digits)
{
    // 1233 / 4096 is log10(2) to within 1e-5, so t is floor(log10(digits))
    // or one more than it; the table settles which.
    const int t = (std::bit_width(digits | 1) * 1233) >> 12;
    return t + ((digits | 1) >= kPow10[t] ? 1 : 0);
}

constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// Writes the eight digits of value < 10^8 with one store, the digits
// worked out side by side in the lanes of a 64-bit word (the first digit in
// the lowest byte, which is the first in memory on a little-endian machine):
// - two 32-bit lanes hold value / 10^4 and value % 10^4, each below 10^4;
// - floor(v * 10486 / 2^20) = floor(v / 100) for v < 10^4, since
//   10486 / 2^20 - 1/100 < 2.2e-7 and v * 2.2e-7 < 0.0022 is less than the
//   1/100 that separates v / 100 from the next integer; the products stay
//   below 2^27, inside their lane; this splits each lane into two 16-bit
//   lanes below 100;
// - floor(v * 103 / 2^10) = floor(v / 10) for v < 100, since
//   103 / 2^10 - 1/10 < 5.9e-4 and v * 5.9e-4 < 0.059 < 1/10; products
//   below 2^14; this splits each into two bytes, tens and units.
// What a lane's product pushes into its neighbour lies above the mask.
// Checked on all 10^8 values by the tests, through detail::WriteEightDigits.
[[gnu::always_inline]] inline void WriteEight(char* out, std::uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t fours = (value / 10000) | (static_cast<std::uint64_t>(value % 10000) << 32);
        const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007f0000007fu;
        const std::uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
        const std::uint64_t tens = ((twos * 103) >> 10) & 0x000f000f000f000fu;
        const std::uint64_t digits = tens | ((twos - tens * 10) << 8);
        const std::uint64_t text = digits + 0x3030303030303030u;
        std::memcpy(out, &text, 8);
    } else {
        const std::uint32_t high = value / 10000;
        const std::uint32_t low = value % 10000;
        std::memcpy(out, kPairs + 2 * (high / 100), 2);
        std::memcpy(out + 2, kPairs + 2 * (high % 100), 2);
        std::memcpy(out + 4, kPairs + 2 * (low / 100), 2);
        std::memcpy(out + 6, kPairs + 2 * (low % 100), 2);
    }
}

// Writes the n decimal digits of value (leading zeros if it has fewer).
void WriteDigits(char* out, std::uint64_t value, int n)
{
    char* p = out + n;
    while (n >= 8) {
        p -= 8;
        WriteEight(p, static_cast<std::uint32_t>(value % 100000000));
        value /= 100000000;
        n -= 8;
    }
    while (n >= 2) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (value % 100), 2);
        value /= 100;
        n -= 2;
    }
    if (n == 1)
        *--p = static_cast<char>('0' + value % 10);
}

char* WriteExponent(char* out, int exponent)
{
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    if (e >= 100) {
        *out++ = static_cast<char>('0' + e / 100);
        std::memcpy(out, kPairs + 2 * (e % 100), 2);
    } else {
        std::memcpy(out, kPairs + 2 * e, 2);
    }
    return out + 2;
}

// Writes the n <= 17 digits of a shortest decimal into out[1 .. n], and
// may write out[0]: the callers put the first digit there next. The loop
// runs the same number of times for 16 and 17 digits, the common lengths,
// and the odd digit is written without a branch.
void WriteAfterOne(char* out, std::uint64_t value, int n)
{
    char* p = out + 1 + n;
    int left = n;
    while (left >= 8) {
        p -= 8;
        WriteEight(p, static_cast<std::uint32_t>(value % 100000000));
        value /= 100000000;
        left -= 8;
    }
    while (left >= 2) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (value % 100), 2);
        value /= 100;
        left -= 2;
    }
    p[-1] = static_cast<char>('0' + value % 10);
}

// d.ddde+XX
char* WriteScientific(char* out, const ShortestDecimal& d, int n)
{
    WriteAfterOne(out, d.digits, n);
    out[0] = out[1];
    out[1] = '.';
    out += n > 1 ? n + 1 : 1;
    return WriteExponent(out, d.exponent + n - 1);
}

// A whole number in positional notation: its exact digits, which for a
// value of 2^53 or more are not the shortest digits followed by zeros.
char* WriteWhole(char* out, double magnitude, const ShortestDecimal& d, int n)
{
    if (magnitude < 9007199254740992.0) {
        // Below 2^53 the only integer that reads back to the value is itself.
        WriteDigits(out, d.digits, n);
        std::memset(out + n, '0', static_cast<std::size_t>(d.exponent));
        return out + n + d.exponent;
    }
    // Whole numbers written this way are below 1e22 < 2^74.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
    const int q = static_cast<int>(bits >> 52) - 1075;
    const U128 whole = static_cast<U128>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) << q;
    const std::uint64_t top = static_cast<std::uint64_t>(whole / kPow10[19]);
    const std::uint64_t rest = static_cast<std::uint64_t>(whole % kPow10[19]);
    if (top == 0) {
        const int m = DigitCount(rest);
        WriteDigits(out, rest, m);
        return out + m;
    }
    const int m = DigitCount(top);
    WriteDigits(out, top, m);
    WriteDigits(out + m, rest, 19);
    return out + m + 19;
}

// Digits with a decimal point, for an exponent below zero.
char* WriteFraction(char* out, double magnitude, const ShortestDecimal& d, int n)
{
    const int point = n + d.exponent;  // digits before the point
    if (point > 0) {
        // The whole part is the value's own: an integer between the value
        // and its shortest decimal would be in the rounding interval with
        // fewer digits. So it comes from a truncation that runs beside the
        // digit search, and the fraction's digits from a subtraction.
        const std::uint64_t whole = static_cast<std::uint64_t>(magnitude);
        const int after = -d.exponent;
        WriteDigits(out, whole, point);
        WriteAfterOne(out + point, d.digits - whole * kPow10[after], after);
        out[point] = '.';
        return out + n + 1;
    }
    // At most four zeros after the point here (a fifth makes scientific
    // notation shorter, or Python's choice); the digits then overwrite
    // those past the last.
    std::memcpy(out + 1, "00000000", 8);
    WriteAfterOne(out + 1 - point, d.digits, n);
    out[0] = '0';
    out[1] = '.';
    return out + 2 - point + n;
}

[[gnu::always_inline]] inline bool Decompose(double value, std::uint64_t& c, int& q, bool& narrowBelow)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0) {
        c = fraction;
        q = -1074;
        narrowBelow = false;
    } else {
        c = fraction | (std::uint64_t{1} << 52);
        q = biased - 1075;
        narrowBelow = fraction == 0 && biased > 1;
    }
    return c != 0;
}

// The shortest decimal of a positive finite double; false when undecided.
[[gnu::always_inline]] inline bool Decide(double magnitude, ShortestDecimal& d)
{
    std::uint64_t c = 0;
    int q = 0;
    bool narrowBelow = false;
    Decompose(magnitude, c, q, narrowBelow);
    if (!Shortest(c, q, narrowBelow, d))
        return false;
    StripZeros(d);
    return true;
}

}  // namespace

void detail::WriteEightDigits(char* out, std::uint32_t value) { WriteEight(out, value); }

std::optional<ShortestDecimal> FindShortestDecimal(double value)
{
    ShortestDecimal d{};
    if (!(value > 0) || !std::isfinite(value) || !Decide(value, d))
        return std::nullopt;
    return d;
}

char* WriteShortest(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude == 0) {
        // No digits to find: zero, infinities and NaNs as the library writes them.
        return std::to_chars(out, out + kShortestTextSize, value).ptr;
    }
    ShortestDecimal d{};
    if (!Decide(magnitude, d))
        return std::to_chars(out, out + kShortestTextSize, value).ptr;
    if (std::signbit(value))
        *out++ = '-';
    const int n = DigitCount(d.digits);
    const int exponent10 = d.exponent + n - 1;
    const int scientificLength = n + (n > 1 ? 1 : 0) + (exponent10 >= 100 || exponent10 <= -100 ? 5 : 4);
    int fixedLength = 0;
    if (d.exponent >= 0)
        fixedLength = n + d.exponent;
    else if (exponent10 >= 0)
        fixedLength = n + 1;
    else
        fixedLength = n + 1 - exponent10;
    if (fixedLength > scientificLength)
        return WriteScientific(out, d, n);
    if (d.exponent >= 0)
        return WriteWhole(out, magnitude, d, n);
    return WriteFraction(out, magnitude, d, n);
}

char* WritePythonFloat(char* out, double value)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    const double magnitude = std::fabs(value);
    if (std::signbit(value))
        *out++ = '-';
    if (std::isinf(value)) {
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (magnitude == 0) {
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    ShortestDecimal d{};
    if (!Decide(magnitude, d)) {
        const bool positional = magnitude >= 1e-4 && magnitude < 1e16;
        char* end = std::to_chars(out, out + kShortestTextSize, magnitude,
                                  positional ? std::chars_format::fixed : std::chars_format::scientific)
                        .ptr;
        if (positional && std::memchr(out, '.', static_cast<std::size_t>(end - out)) == nullptr) {
            std::memcpy(end, ".0", 2);
            end += 2;
        }
        return end;
    }
    const int n = DigitCount(d.digits);
    const int exponent10 = d.exponent + n - 1;
    if (exponent10 < -4 || exponent10 >= 16)
        return WriteScientific(out, d, n);
    if (d.exponent >= 0) {
        out = WriteWhole(out, magnitude, d, n);
        std::memcpy(out, ".0", 2);
        return out + 2;
    }
    return WriteFraction(out, magnitude, d, n);
}

char* WriteFixedTwo(char* out, double value)
{
    // value * 100 = c * 100 * 2^q exactly; for |value| < 2^52, q < 0 and the
    // rounding to an integer is a shift of an integer below 2^60 and a look
    // at the bits shifted out, so there is nothing to approximate.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t c = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int q = biased == 0 ? -1074 : biased - 1075;
    if (q >= 0)
        return nullptr;  // 2^52 or more, infinities and NaNs
    const int drop = -q;
    std::uint64_t hundredths = 0;
    if (drop < 64) {
        const std::uint64_t scaled = c * 100;
        hundredths = scaled >> drop;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (hundredths & 1) != 0))
            ++hundredths;
    }
    // drop >= 64: value * 100 < 2^60 * 2^-64, which rounds to zero.
    if (bits >> 63)
        *out++ = '-';
    const std::uint64_t whole = hundredths / 100;
    const int n = DigitCount(whole);
    WriteDigits(out, whole, n);
    out += n;
    *out++ = '.';
    std::memcpy(out, kPairs + 2 * (hundredths % 100), 2);
    return out + 2;
}

}  // namespace tavrix
