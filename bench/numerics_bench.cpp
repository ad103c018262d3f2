// Speed and accuracy of the implied-volatility search, side by side with the
// two implied-volatility routines of QuantLib and the exact method, on one
// grid of options.
//
//   numerics_bench [Google Benchmark flags]
//
// Google Benchmark prints its table first; the summary after it gives
// nanoseconds per implied volatility (medians over the repetitions), the
// ratios to QuantLib, the ratio to the limit set by the cumulative normal,
// and the accuracy of every method against the volatility that generated
// each price.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <ql/pricingengines/blackformula.hpp>

#include "bench/benchmark_defaults.h"
#include "bench/median_collector.h"
#include "bench/option_grid.h"
#include "bench/quantlib_black.h"
#include "pricing/exact_implied_volatility.h"
#include "pricing/normal_distribution.h"
#include "pricing/pricing.h"
#include "tests/support/reference_search.h"
#include "tests/support/search_inputs.h"

namespace {

using tavrix::OptionValues;

// One option of the grid, in the calculator's units: currency, calendar
// days, percent per year.
struct Quote {
    double strike, spot, days, rate;
    double volatility;  // the one that generated price
    double price;
    int steps;  // pricings the search needs for it: 18 or 20
};

enum class Side { Call, Put };

struct Grid {
    std::vector<Quote> calls, puts;
    std::vector<double> normalArguments;  // every d1 and d2 the searches meet
};

// The search as it would be if every step priced from scratch: the cost
// that computing the volatility-free parts once per search saves.
double RepricingSearch(Side side, const Quote& q)
{
    namespace test = tavrix::test;
    const test::Input in{
        side == Side::Call ? test::Side::Call : test::Side::Put, q.strike, q.spot, q.days, q.price, q.rate};
    int ties = 0, steps = 0;
    return test::SearchPricingEveryStep(in, ties, steps);
}

Grid MakeGrid()
{
    Grid grid;
    for (const GridOption& o : OptionGrid()) {
        OptionValues atGuess;
        tavrix::PriceOptions(atGuess, o.strike, o.spot, o.days, tavrix::kSearchFirstGuess, o.rate);
        const auto steps = [](bool below) { return below ? tavrix::kSearchStepsDown : tavrix::kSearchStepsUp; };
        if (o.callQuoted)
            grid.calls.push_back(
                {o.strike, o.spot, o.days, o.rate, o.volatility, o.values.call, steps(o.values.call < atGuess.call)});
        if (o.putQuoted)
            grid.puts.push_back(
                {o.strike, o.spot, o.days, o.rate, o.volatility, o.values.put, steps(o.values.put < atGuess.put)});
    }
    // The arguments of the cumulative normal along every search, so that it
    // is timed on the values the search really gives it.
    for (Side side : {Side::Call, Side::Put})
        for (const Quote& q : side == Side::Call ? grid.calls : grid.puts)
            tavrix::test::Bisect(q.price, [&](double sigma) {
                OptionValues values;
                tavrix::PriceOptions(values, q.strike, q.spot, q.days, sigma, q.rate);
                grid.normalArguments.push_back(values.d1);
                grid.normalArguments.push_back(values.d2);
                return side == Side::Call ? values.call : values.put;
            });
    return grid;
}

const Grid& TheGrid()
{
    static const Grid grid = MakeGrid();
    return grid;
}

template <auto Solve>
double QuantLibVolatility(Side side, const Quote& q)
{
    return QuantLibImpliedVolatility(Solve, side == Side::Put, q.strike, q.spot, q.days, q.price, q.rate);
}

double Newton(QuantLib::Option::Type type, double strike, double forward, double price, double discount)
{
    return QuantLib::blackFormulaImpliedStdDev(type, strike, forward, price, discount);
}

double LiRS(QuantLib::Option::Type type, double strike, double forward, double price, double discount)
{
    return QuantLib::blackFormulaImpliedStdDevLiRS(type, strike, forward, price, discount);
}

double TavrixVolatility(Side side, const Quote& q)
{
    return side == Side::Call ? tavrix::ImpliedVolatilityCall(q.strike, q.spot, q.days, q.price, q.rate)
                              : tavrix::ImpliedVolatilityPut(q.strike, q.spot, q.days, q.price, q.rate);
}

// The exact method: the inverse of the exact Black-Scholes-Merton price.
double ExactVolatility(Side side, const Quote& q)
{
    return tavrix::ExactImpliedVolatility({q.strike, q.spot, q.days, q.price, q.rate, side == Side::Put})
        .volatilityPercent;
}

struct Method {
    const char* name;
    const char* label;
    double (*solve)(Side, const Quote&);
};

const Method kMethods[] = {
    {"Tavrix", "ImpliedVolatilityCall / ImpliedVolatilityPut", TavrixVolatility},
    {"TavrixRepricing", "the same search, PriceOptions at every step", RepricingSearch},
    {"QuantLibNewton", "QuantLib blackFormulaImpliedStdDev", QuantLibVolatility<Newton>},
    {"QuantLibLiRS", "QuantLib blackFormulaImpliedStdDevLiRS", QuantLibVolatility<LiRS>},
    {"Exact", "ExactImpliedVolatility, the exact method", ExactVolatility},
};

const char* SideName(Side side) { return side == Side::Call ? "Call" : "Put"; }

const std::vector<Quote>& Quotes(Side side) { return side == Side::Call ? TheGrid().calls : TheGrid().puts; }

void CumulativeNormalBench(benchmark::State& state)
{
    const std::vector<double>& xs = TheGrid().normalArguments;
    for (auto _ : state)
        for (double x : xs)
            benchmark::DoNotOptimize(tavrix::CumulativeNormal(x));
    PerItem(state, xs.size());
}

// The same calls, each waiting for the one before, as the steps of a search
// do: adding 0 * N(x) to the next argument ties them together without
// changing it (no fast-math here to fold it away).
// The exact method's cumulative normal, on the same arguments.
void NormalCdfBench(benchmark::State& state)
{
    const std::vector<double>& xs = TheGrid().normalArguments;
    for (auto _ : state)
        for (double x : xs)
            benchmark::DoNotOptimize(tavrix::NormalCdf(x));
    PerItem(state, xs.size());
}

void CumulativeNormalChainedBench(benchmark::State& state)
{
    const std::vector<double>& xs = TheGrid().normalArguments;
    double previous = 0;
    for (auto _ : state)
        for (double x : xs)
            previous = tavrix::CumulativeNormal(x + 0 * previous);
    benchmark::DoNotOptimize(previous);
    PerItem(state, xs.size());
}

void PriceOptionsBench(benchmark::State& state)
{
    const std::vector<Quote>& quotes = TheGrid().calls;
    OptionValues values;
    for (auto _ : state)
        for (const Quote& q : quotes) {
            tavrix::PriceOptions(values, q.strike, q.spot, q.days, q.volatility, q.rate);
            benchmark::DoNotOptimize(values);
        }
    PerItem(state, quotes.size());
}

void SolveBench(benchmark::State& state, const Method* method, Side side)
{
    const std::vector<Quote>& quotes = Quotes(side);
    for (auto _ : state)
        for (const Quote& q : quotes)
            benchmark::DoNotOptimize(method->solve(side, q));
    PerItem(state, quotes.size());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Accuracy {
    double median, largest;
    std::size_t failures;  // results that are not a number
};

// Differences in volatility points between each result and the volatility
// that generated the price.
Accuracy Measure(double (*solve)(Side, const Quote&), Side side, const std::vector<Quote>& quotes)
{
    std::vector<double> errors;
    std::size_t failures = 0;
    for (const Quote& q : quotes) {
        double v = NAN;
        try {
            v = solve(side, q);
        } catch (const std::exception&) {
        }
        if (std::isnan(v))
            ++failures;
        else
            errors.push_back(std::fabs(v - q.volatility));
    }
    if (errors.empty())
        return {NAN, NAN, failures};
    return {Median(errors), *std::max_element(errors.begin(), errors.end()), failures};
}

// The same grid priced with QuantLib's exact Black formula instead of the
// calculator's: the peers' accuracy on prices from their own model, free
// of the difference between the two cumulative normals.
std::vector<Quote> RepricedByQuantLib(Side side, const std::vector<Quote>& quotes)
{
    std::vector<Quote> out = quotes;
    for (Quote& q : out) {
        const double t = q.days / 365;
        const double discount = std::exp(-q.rate / 100 * t);
        const auto type = side == Side::Call ? QuantLib::Option::Call : QuantLib::Option::Put;
        q.price =
            QuantLib::blackFormula(type, q.strike, q.spot / discount, q.volatility / 100 * std::sqrt(t), discount);
    }
    return out;
}

double MeanSteps(const std::vector<Quote>& quotes)
{
    double sum = 0;
    for (const Quote& q : quotes)
        sum += q.steps;
    return sum / static_cast<double>(quotes.size());
}

void PrintSummary(const MedianCollector& times)
{
    const Grid& grid = TheGrid();
    const double nCalls = static_cast<double>(grid.calls.size());
    const double nPuts = static_cast<double>(grid.puts.size());
    const double normal = times.Nanoseconds("CumulativeNormal");

    std::printf("\nGrid: spot %g, strike/spot 0.70-1.30, 1-730 days, rates 0-10 %%, volatilities 5-150 %%,\n"
                "time value at least %g: %zu calls, %zu puts.\n",
                kGridSpot, kGridMinTimeValue, grid.calls.size(), grid.puts.size());
    const double chained = times.Nanoseconds("CumulativeNormalChained");
    std::printf("CumulativeNormal %.2f ns (%.2f ns when each call waits for the one before), "
                "PriceOptions %.2f ns (medians)\n\n",
                normal, chained, times.Nanoseconds("PriceOptions"));
    std::printf("NormalCdf (the exact method's, a few ulps) %.2f ns on the same arguments (median)\n\n",
                times.Nanoseconds("NormalCdf"));

    const double tavrixCall = times.Nanoseconds("Call/Tavrix");
    const double tavrixPut = times.Nanoseconds("Put/Tavrix");
    const double tavrixBoth = (tavrixCall * nCalls + tavrixPut * nPuts) / (nCalls + nPuts);
    std::printf("ns per implied volatility (median)   call      put     both   ratio to Tavrix\n");
    for (const Method& m : kMethods) {
        const double call = times.Nanoseconds(std::string("Call/") + m.name);
        const double put = times.Nanoseconds(std::string("Put/") + m.name);
        const double both = (call * nCalls + put * nPuts) / (nCalls + nPuts);
        std::printf("  %-16s %16.1f %8.1f %8.1f   %6.2f   %s\n", m.name, call, put, both, both / tavrixBoth, m.label);
    }

    std::printf("\nAgainst the limit: ns per implied volatility / (steps x 2 x ns per CumulativeNormal)\n");
    for (Side side : {Side::Call, Side::Put}) {
        const double steps = MeanSteps(Quotes(side));
        const double ns = side == Side::Call ? tavrixCall : tavrixPut;
        std::printf("  %-4s  %.1f ns / (%.2f x 2 x %.2f ns) = %.2f\n", SideName(side), ns, steps, normal,
                    ns / (steps * 2 * normal));
    }
    // Each step needs the comparison of the one before, so the steps cannot
    // overlap; the two calls within a step can.
    std::printf("A step waits for the one before: ns per implied volatility / (steps x ns per chained call)\n");
    for (Side side : {Side::Call, Side::Put}) {
        const double steps = MeanSteps(Quotes(side));
        const double ns = side == Side::Call ? tavrixCall : tavrixPut;
        std::printf("  %-4s  %.1f ns / (%.2f x %.2f ns) = %.2f\n", SideName(side), ns, steps, chained,
                    ns / (steps * chained));
    }

    std::printf("\nAccuracy, |result - generating volatility| in volatility points (percent)\n");
    std::printf("  %-34s %-4s %12s %12s %9s\n", "method", "side", "median", "largest", "failures");
    for (Side side : {Side::Call, Side::Put}) {
        for (const Method& m : kMethods) {
            const Accuracy a = Measure(m.solve, side, Quotes(side));
            std::printf("  %-34s %-4s %12.3g %12.3g %9zu\n", m.name, SideName(side), a.median, a.largest, a.failures);
        }
        const std::vector<Quote> exact = RepricedByQuantLib(side, Quotes(side));
        for (const Method& m : kMethods) {
            if (std::string(m.name).rfind("QuantLib", 0) != 0 && std::string(m.name) != "Exact")
                continue;
            const Accuracy a = Measure(m.solve, side, exact);
            std::printf("  %-34s %-4s %12.3g %12.3g %9zu\n",
                        (std::string(m.name) + (m.name[0] == 'E' ? " (Black prices)" : " (own Black prices)")).c_str(),
                        SideName(side), a.median, a.largest, a.failures);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeBenchmarks(argc, argv))
        return 1;

    TheGrid();
    benchmark::RegisterBenchmark("CumulativeNormal", CumulativeNormalBench);
    benchmark::RegisterBenchmark("CumulativeNormalChained", CumulativeNormalChainedBench);
    benchmark::RegisterBenchmark("NormalCdf", NormalCdfBench);
    benchmark::RegisterBenchmark("PriceOptions", PriceOptionsBench);
    for (Side side : {Side::Call, Side::Put})
        for (const Method& m : kMethods)
            benchmark::RegisterBenchmark((std::string(SideName(side)) + "/" + m.name).c_str(), SolveBench, &m, side);

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector);
    return 0;
}
