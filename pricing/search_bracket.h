#pragma once

// The implied-volatility search's fixed constants, volatilities in percent
// per year, and what follows from them. Every copy of the search, the batch
// one and the checks of a result against the bracket read them from here.

namespace tavrix {

inline constexpr double kSearchLowest = 0.0;
inline constexpr double kSearchHighest = 500.0;
// The first volatility priced; not the bracket's midpoint.
inline constexpr double kSearchFirstGuess = 100.0;
// The search stops once the bracket left is narrower than this.
inline constexpr double kSearchStopWidth = 0.001;
// Pricings in all: fixed by the first comparison alone, since the bracket
// is then [kSearchLowest, kSearchFirstGuess] or [kSearchFirstGuess,
// kSearchHighest] and halves exactly at every later step.
inline constexpr int kSearchStepsDown = 18;  // market price below the model price at the first guess
inline constexpr int kSearchStepsUp = 20;    // every other case

namespace detail {
// Pricings of a bisection whose bracket after the first step is `width`.
constexpr int StepsFrom(double width)
{
    int steps = 1;
    while (!(width < kSearchStopWidth)) {
        width *= 0.5;
        ++steps;
    }
    return steps;
}

constexpr double TwoToThe(int n) { return n == 0 ? 1.0 : 2.0 * TwoToThe(n - 1); }
}  // namespace detail
static_assert(detail::StepsFrom(kSearchFirstGuess - kSearchLowest) == kSearchStepsDown);
static_assert(detail::StepsFrom(kSearchHighest - kSearchFirstGuess) == kSearchStepsUp);

// The results of a search whose comparisons all go the same way: a market
// price below the model price at every volatility tried gives the lowest
// (100 / 2^18, shown as 0.00%), one at or above it at every volatility, or
// a model price that is NaN, the highest (500 - 400 / 2^20, 500.00%). Each
// is the midpoint of the last bracket, exact in binary.
inline constexpr double kSearchLowestResult =
    kSearchLowest + (kSearchFirstGuess - kSearchLowest) / detail::TwoToThe(kSearchStepsDown);
inline constexpr double kSearchHighestResult =
    kSearchHighest - (kSearchHighest - kSearchFirstGuess) / detail::TwoToThe(kSearchStepsUp);

}  // namespace tavrix
