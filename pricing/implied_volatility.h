#pragma once

namespace tavrix {

// The search's fixed constants, volatilities in percent per year. Every
// copy of the search, the batch one and the checks of a result against the
// bracket read them from here.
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
}  // namespace detail
static_assert(detail::StepsFrom(kSearchFirstGuess - kSearchLowest) == kSearchStepsDown);
static_assert(detail::StepsFrom(kSearchHighest - kSearchFirstGuess) == kSearchStepsUp);

// The volatility, in percent per year, at which the Black-Scholes call (put)
// price equals marketPrice. Bisection over [0, 500] from a first guess of
// 100, stopping once the bracket is narrower than 0.001: always 18 or 20
// pricings, and the result always lies strictly between 0 and 500. A market
// price the model cannot reach gives a result at one end of the bracket.
double ImpliedVolatilityCall(double strike, double spot, double days, double marketPrice,
                             double ratePercent);
double ImpliedVolatilityPut(double strike, double spot, double days, double marketPrice,
                            double ratePercent);

}  // namespace tavrix
