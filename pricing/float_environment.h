#pragma once

// The floating-point environment the library computes in, whatever its
// caller's. Every operation in pricing/ is meant to round to nearest, ties
// to even, on full IEEE doubles: the correctly rounded Exp and Log, the
// pricer's steps and the searches steered by prices of the order of 1e-14
// all rest on that. A caller may have set another rounding mode
// (fesetround), or flush-to-zero and denormals-are-zero, which a program
// linked with -ffast-math or -Ofast sets for the whole process at start-up;
// under either, Exp(-740) would give 0, Log(1e-310) -inf, and some searches
// other volatilities. So each public function of the library starts with a
// FloatEnvironmentGuard: it sets round-to-nearest with subnormals kept, and
// the floating-point exceptions masked, and puts the caller's environment
// back on return.
//
// Its cost where nothing is to be changed, the usual case, is one read of
// the control register and a branch; writing it happens only for callers
// that changed it. A batch function takes one guard for the whole batch.
// Functions of the library that call each other take nested guards, which
// find the environment already right.
//
// The exception flags raised inside the library stay raised for the caller,
// as they would for any arithmetic of its own, for the exceptions it keeps
// masked; an exception it had unmasked to trap on is not delivered late,
// on its next instruction, for an operation of the library's.

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#elif !defined(__aarch64__)
#include <cfenv>
#endif

namespace tavrix::detail {

#if defined(__x86_64__) || defined(_M_X64)

// On x86-64 every double operation is an SSE (or AVX) instruction, whose
// rounding, flushing and exception masks are all in MXCSR; the x87 unit,
// whose control word fesetround also sets, computes no double of ours.
class FloatEnvironmentGuard {
public:
    FloatEnvironmentGuard() noexcept : saved_(_mm_getcsr())
    {
        if ((saved_ & kControl) != kOurs) [[unlikely]]
            _mm_setcsr(kOurs | (saved_ & kFlags));
    }
    ~FloatEnvironmentGuard()
    {
        if ((saved_ & kControl) != kOurs) [[unlikely]] {
            const unsigned raised = _mm_getcsr() & kFlags;
            const unsigned masked = (saved_ >> kMaskShift) & kFlags;
            _mm_setcsr(saved_ | (raised & masked));
        }
    }
    FloatEnvironmentGuard(const FloatEnvironmentGuard&) = delete;
    FloatEnvironmentGuard& operator=(const FloatEnvironmentGuard&) = delete;

private:
    // MXCSR: bits 0-5 the exception flags, 6 denormals-are-zero, 7-12 the
    // exception masks (in the flags' order), 13-14 the rounding mode (00 to
    // nearest), 15 flush-to-zero.
    static constexpr unsigned kFlags = 0x003F;
    static constexpr unsigned kControl = 0xFFC0;
    static constexpr unsigned kMaskShift = 7;
    static constexpr unsigned kOurs = 0x1F80;  // every exception masked, to nearest, no flushing
    const unsigned saved_;
};

#elif defined(__aarch64__)

// On 64-bit Arm the rounding mode, flush-to-zero, default-NaN (which would
// replace a NaN's payload) and the exception traps are all in FPCR; the
// exception flags are apart, in FPSR, and stay as the library leaves them.
class FloatEnvironmentGuard {
public:
    FloatEnvironmentGuard() noexcept : saved_(Read())
    {
        if ((saved_ & kControl) != 0) [[unlikely]]
            Write(saved_ & ~kControl);
    }
    ~FloatEnvironmentGuard()
    {
        if ((saved_ & kControl) != 0) [[unlikely]]
            Write(saved_);
    }
    FloatEnvironmentGuard(const FloatEnvironmentGuard&) = delete;
    FloatEnvironmentGuard& operator=(const FloatEnvironmentGuard&) = delete;

private:
    // FPCR: bits 8-12 and 15 the exception traps, 22-23 the rounding mode
    // (00 to nearest), 24 flush-to-zero, 25 default NaN.
    static constexpr unsigned long long kControl = 0x1F00 | 0x8000 | (0x3ull << 22) | (1ull << 24) | (1ull << 25);
    static unsigned long long Read()
    {
        unsigned long long fpcr;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        return fpcr;
    }
    static void Write(unsigned long long fpcr) { asm volatile("msr fpcr, %0" : : "r"(fpcr) : "memory"); }
    const unsigned long long saved_;
};

#else

// Elsewhere, the rounding mode through <cfenv>, which every platform has;
// flushing modes are not part of standard C++ and are left as they are.
class FloatEnvironmentGuard {
public:
    FloatEnvironmentGuard() noexcept : saved_(std::fegetround())
    {
        if (saved_ != FE_TONEAREST) [[unlikely]]
            std::fesetround(FE_TONEAREST);
    }
    ~FloatEnvironmentGuard()
    {
        if (saved_ != FE_TONEAREST) [[unlikely]]
            std::fesetround(saved_);
    }
    FloatEnvironmentGuard(const FloatEnvironmentGuard&) = delete;
    FloatEnvironmentGuard& operator=(const FloatEnvironmentGuard&) = delete;

private:
    const int saved_;
};

#endif

}  // namespace tavrix::detail
