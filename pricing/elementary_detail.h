#pragma once

// The parts of Exp and Log that tests and benchmarks look at one by one.
// Not for the pricer: it calls Exp and Log whole (unguarded.h).

#include <cmath>

namespace tavrix::detail {

// The accurate path of Exp alone, for 2^-54 <= |x| <= 746.
double ExpAccurate(double x);
// The accurate path of Log alone, for positive finite x other than 1.
double LogAccurate(double x);

// The fast path of Log before its rounding test: log x ~ high + low, within
// kLogFastPathError |high|, for positive finite x; |low| < 2^-20 |high|.
struct LogParts {
    double high;
    double low;
};
LogParts LogFastPathParts(double x);
inline constexpr double kLogFastPathError = 0x1p-70;
// The margin of Log's rounding test, relative to |high|: it covers the
// bound and the rounding of low +- the margin (below 2^-72.9 |high|).
inline constexpr double kLogRoundingTestRelative = 0x1p-69;

// Log's rounding test: whether RN(high + low) is log x correctly rounded,
// proven from the bound. log x lies within E = kLogFastPathError |high| of
// high + low; the ends of that interval pushed out by M =
// kLogRoundingTestRelative |high| >= E plus the rounding of low +- M are
// down = fl(high + fl(low - M)) <= RN(log x) and up = fl(high + fl(low + M))
// >= RN(log x), since rounding to nearest is monotonic. If they are equal,
// RN(log x) is that double, and so is RN(high + low), which lies between
// them too (and is ready one addition sooner than up).
inline bool LogRoundingTestPasses(const LogParts& parts)
{
    const double margin = std::fabs(parts.high) * kLogRoundingTestRelative;  // exact
    return parts.high + (parts.low + margin) == parts.high + (parts.low - margin);
}

}  // namespace tavrix::detail
