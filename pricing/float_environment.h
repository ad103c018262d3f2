#pragma once

// The floating-point environment the library computes in, whatever its
// caller's. Every operation in pricing/ is meant to round to nearest, ties
// to even, on full IEEE doubles: the correctly rounded Exp and Log, the
// pricer's steps and the searches steered by prices of the order of 1e-14
// all rest on that. A caller may have set another rounding mode
// (fesetround), or flush-to-zero and denormals-are-zero, which a program
// linked with -ffast-math or -Ofast sets for the whole process at start-up;
// under either, Exp(-740) would give 0, Log(1e-310) -inf, and some searches
// other volatilities. So each public function of the library runs its work
// through InLibraryEnvironment: where the caller's environment is not the
// default one, that sets round-to-nearest with subnormals kept (and the
// exceptions masked) around the work, and puts the caller's environment
// back after it.
//
// Where nothing is to be changed, the usual case, this costs a few
// additions and a branch before the work (below), and nothing after it: the
// saving and restoring is a separate function that runs the work in the
// other case, so that nothing of it stays live across the work (a guard
// object that did cost a one-at-a-time search about a tenth of its time, as
// measured, in the registers and stack it took). A batch function sets the
// environment once for the whole batch, and the library's functions call
// each other's unguarded forms (unguarded.h).
//
// The exception flags raised inside the library stay raised for the caller,
// as they would for any arithmetic of its own. The library, like most
// floating-point code, needs the exceptions masked (the default): a caller
// that unmasks them to trap gets its traps from the library too.

#if defined(__x86_64__) && defined(__GNUC__)
#include <xmmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

namespace tavrix::detail {

#if defined(__x86_64__) && defined(__GNUC__)

// On x86-64 every double operation is an SSE (or AVX) instruction, whose
// rounding, flushing and exception masks are all in MXCSR; the x87 unit,
// whose control word fesetround also sets, computes no double of ours.
//
// Reading MXCSR (stmxcsr) would tell at once, but it is a slow instruction
// on some processors (on the AMD EPYC this was measured on, it made pricing
// one option at a time 10 % slower, against 7 % for these additions and the
// volatility checks together). So the arithmetic is asked instead, on
// values the compiler cannot see:
//  - 1 + 0.75 ulp rounds up to 1 + 2^-52 to nearest and upward, and down to
//    1 downward and toward zero; -1 - 0.75 ulp rounds to -(1 + 2^-52) to
//    nearest and downward, to -1 upward and toward zero: both are as to
//    nearest only to nearest;
//  - (2^-1022 + 2^-1023) - 2^-1022 is the subnormal 2^-1023, or 0 with
//    flush-to-zero (the result flushed) or denormals-are-zero (the input
//    2^-1023 read as 0); it is compared with 0, not with 2^-1023, which
//    denormals-are-zero would read as 0 too.
// Additions and subtractions, because processors take subnormals in and out
// of those at full speed; a multiplication that makes a subnormal would cost
// more than reading MXCSR.
[[gnu::always_inline]] inline bool InOurEnvironmentAlready()
{
    double one = 1.0, nudge = 0x1.8p-53, smallest = 0x1p-1022, subnormal = 0x1p-1023;
    asm("" : "+x"(one), "+x"(nudge), "+x"(smallest), "+x"(subnormal));
    const double up = one + nudge;
    const double down = -one - nudge;
    const double kept = (smallest + subnormal) - smallest;
    return (up == 1 + 0x1p-52) & (down == -1 - 0x1p-52) & (kept != 0);
}

// Sets the library's environment for its lifetime: MXCSR with every
// exception masked, to nearest, no flushing; then the caller's again, with
// the flags raised meanwhile for the exceptions the caller masks (one it
// traps on is not made to look pending).
class OurEnvironment {
public:
    OurEnvironment() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(kOurs | (saved_ & kFlags)); }
    ~OurEnvironment()
    {
        const unsigned raised = _mm_getcsr() & kFlags;
        const unsigned masked = (saved_ >> kMaskShift) & kFlags;
        _mm_setcsr(saved_ | (raised & masked));
    }
    OurEnvironment(const OurEnvironment&) = delete;
    OurEnvironment& operator=(const OurEnvironment&) = delete;

private:
    // MXCSR: bits 0-5 the exception flags, 6 denormals-are-zero, 7-12 the
    // exception masks (in the flags' order), 13-14 the rounding mode (00 to
    // nearest), 15 flush-to-zero.
    static constexpr unsigned kFlags = 0x003F;
    static constexpr unsigned kMaskShift = 7;
    static constexpr unsigned kOurs = 0x1F80;
    const unsigned saved_;
};

#elif defined(__aarch64__)

// On 64-bit Arm the rounding mode, flush-to-zero, default-NaN (which would
// replace a NaN's payload) and the exception traps are all in FPCR, read
// on every call; the exception flags are apart, in FPSR, and stay as the
// library leaves them. (Not measured: no Arm machine builds this project's
// tests yet.)
inline unsigned long long ReadFpcr()
{
    unsigned long long fpcr;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}
inline void WriteFpcr(unsigned long long fpcr) { asm volatile("msr fpcr, %0" : : "r"(fpcr) : "memory"); }

// FPCR: bits 8-12 and 15 the exception traps, 22-23 the rounding mode (00
// to nearest), 24 flush-to-zero, 25 default NaN.
inline constexpr unsigned long long kFpcrControl = 0x1F00 | 0x8000 | (0x3ull << 22) | (1ull << 24) | (1ull << 25);

inline bool InOurEnvironmentAlready() { return (ReadFpcr() & kFpcrControl) == 0; }

class OurEnvironment {
public:
    OurEnvironment() noexcept : saved_(ReadFpcr()) { WriteFpcr(saved_ & ~kFpcrControl); }
    ~OurEnvironment() { WriteFpcr(saved_); }
    OurEnvironment(const OurEnvironment&) = delete;
    OurEnvironment& operator=(const OurEnvironment&) = delete;

private:
    const unsigned long long saved_;
};

#else

// Elsewhere, the rounding mode through <cfenv>, which every platform has;
// flushing modes are not part of standard C++ and are left as they are.
inline bool InOurEnvironmentAlready() { return std::fegetround() == FE_TONEAREST; }

class OurEnvironment {
public:
    OurEnvironment() noexcept : saved_(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~OurEnvironment() { std::fesetround(saved_); }
    OurEnvironment(const OurEnvironment&) = delete;
    OurEnvironment& operator=(const OurEnvironment&) = delete;

private:
    const int saved_;
};

#endif

// The work between setting the library's environment and restoring the
// caller's: out of line and cold, so that the usual path keeps none of it.
template <class Work>
[[gnu::noinline, gnu::cold]] decltype(auto) InOurEnvironmentSet(Work& work)
{
    const OurEnvironment environment;
    return work();
}

// work() in the library's floating-point environment.
template <class Work>
[[gnu::always_inline]] inline decltype(auto) InLibraryEnvironment(Work&& work)
{
    if (InOurEnvironmentAlready()) [[likely]]
        return work();
    return InOurEnvironmentSet(work);
}

}  // namespace tavrix::detail
