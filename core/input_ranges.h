#pragma once

// The ranges the calculator accepts for its inputs, inclusive at both ends.
// The window checks its boxes against them and names the bounds in its
// message; tavrix-chain holds every row to the same ones.

namespace tavrix {

struct InputRange {
    double min;
    double max;
};

inline constexpr InputRange kPriceRange{0.0, 100000.0};  // spot and strike
inline constexpr InputRange kRateRange{0.0, 100.0};      // percent a year
inline constexpr InputRange kDaysRange{0.0, 5000.0};     // calendar days
// tavrix-chain's dividend yield, which the window has no box for: percent
// a year, continuously compounded.
inline constexpr InputRange kDividendRange{0.0, 100.0};

}  // namespace tavrix
