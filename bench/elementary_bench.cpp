// Exp and Log against the C library's exp and log (glibc here), per call:
// independent calls (throughput) and calls that each wait for the one
// before (latency); Exp's inline fast path alone; the accurate paths; and
// the implied-volatility search on Exp and Log against the same search on
// std::exp and std::log.
//
//   elementary_bench [Google Benchmark flags]
//
// Exp and Log are timed on arguments their fast paths decide alone, so that
// the figures are those of the fast paths and do not hang on whether one of
// the few thousand arguments happens to need the accurate path (one in tens
// of thousands does, for a few microseconds: the accurate paths are timed on
// their own). After the table it prints how often the fast paths decide
// alone over many more arguments like the timed ones, what the accurate
// paths add on average, and the search after against before.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchmark_defaults.h"
#include "bench/median_collector.h"
#include "bench/option_grid.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/elementary_detail.h"
#include "pricing/exp_fast_path.h"
#include "pricing/pricing.h"
#include "tests/support/reference_search.h"

namespace {

constexpr int kCount = 4096;

bool ExpDecides(double x)
{
    bool accepted;
    tavrix::detail::ExpFastPath(x, accepted);
    return accepted;
}

bool LogDecides(double x) { return tavrix::detail::LogRoundingTestPasses(tavrix::detail::LogFastPathParts(x)); }

// What the pricer gives them: e^(-d^2/2) for |d| up to 6 and e^(rT) for the
// discount factor; S/K from 0.5 to 2, a quotient of two prices. With
// decides, only those the fast path decides alone.
std::vector<double> ExpArguments(bool (*decides)(double))
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> d(-6, 6), rt(-0.1, 0.5);
    std::vector<double> out;
    for (int i = 0; static_cast<int>(out.size()) < kCount; ++i) {
        const double x = d(random);
        const double argument = i % 8 == 7 ? rt(random) : -0.5 * x * x;
        if (decides == nullptr || decides(argument))
            out.push_back(argument);
    }
    return out;
}

std::vector<double> LogArguments(bool (*decides)(double))
{
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> prices(50, 100);
    std::vector<double> out;
    while (static_cast<int>(out.size()) < kCount) {
        const double x = prices(random) / prices(random);
        if (decides == nullptr || decides(x))
            out.push_back(x);
    }
    return out;
}

const std::vector<double> kExpArguments = ExpArguments(ExpDecides);
const std::vector<double> kLogArguments = LogArguments(LogDecides);

// The accurate paths on arguments of the same kind (it makes no difference
// to them whether the fast path would have decided).
void ExpAccuratePath(benchmark::State& state)
{
    const std::vector<double> arguments = ExpArguments(nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = arguments[i++ % arguments.size()];
        benchmark::DoNotOptimize(std::fabs(x) < 0x1p-54 ? 1.0 : tavrix::detail::ExpAccurate(x));
    }
    PerItem(state, 1);
}

void LogAccuratePath(benchmark::State& state)
{
    const std::vector<double> arguments = LogArguments(nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        const double x = arguments[i++ % arguments.size()];
        benchmark::DoNotOptimize(x == 1 ? 0.0 : tavrix::detail::LogAccurate(x));
    }
    PerItem(state, 1);
}

double GlibcExp(double x) { return std::exp(x); }
double GlibcLog(double x) { return std::log(x); }
double FastPathOnly(double x)
{
    bool accepted;
    return tavrix::detail::ExpFastPath(x, accepted);
}

template <double (*F)(double), const std::vector<double>* Arguments>
void Independent(benchmark::State& state)
{
    for (auto _ : state)
        for (double x : *Arguments)
            benchmark::DoNotOptimize(F(x));
    PerItem(state, kCount);
}

// Each argument depends on the result before: 0 * y is 0 (no fast-math to
// fold it), and the addition must wait for y.
template <double (*F)(double), const std::vector<double>* Arguments>
void Chained(benchmark::State& state)
{
    double y = 0;
    for (auto _ : state)
        for (double x : *Arguments)
            y = F(x + 0 * y);
    benchmark::DoNotOptimize(y);
    PerItem(state, kCount);
}

// The search as it was, on the C library's exp and log: the pricer's own
// steps on other functions, in the step-by-step bisection.
struct GlibcFunctions {
    static double Exp(double x) { return std::exp(x); }
    static double Log(double x) { return std::log(x); }
};

double SearchOnGlibc(double strike, double spot, double days, double price, double rate)
{
    namespace detail = tavrix::detail;
    const GlibcFunctions glibc;
    const tavrix::VolatilityFreeTerms option = detail::VolatilityFreeTermsWith(glibc, strike, spot, days, rate);
    return tavrix::test::Bisect(price, [&](double sigma) {
        const detail::NormalArguments<double> d = detail::NormalArgumentsAt(option, sigma);
        return detail::CallPrice(option, detail::CumulativeNormalWith(glibc, d.d1),
                                 detail::CumulativeNormalWith(glibc, d.d2));
    });
}

struct Quote {
    double strike, spot, days, price, rate;
};

// Calls priced at random: strikes, terms, rates and volatilities drawn
// apart, so that one search's path through the bracket says nothing about
// the next one's.
std::vector<Quote> RandomQuotes()
{
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> strikes(70, 130), days(1, 730), vols(5, 150), rates(0, 10);
    std::vector<Quote> out;
    for (int i = 0; i < 2000; ++i) {
        Quote q{strikes(random), 100, days(random), 0, rates(random)};
        tavrix::OptionValues values;
        tavrix::PriceOptions(values, q.strike, q.spot, q.days, vols(random), q.rate);
        q.price = values.call;
        out.push_back(q);
    }
    return out;
}

// The calls of the grid (bench/option_grid.h) in its order, those with at
// least a cent of time value: neighbours take similar paths, which the
// processor learns to guess.
std::vector<Quote> GridQuotes()
{
    std::vector<Quote> out;
    for (const GridOption& o : OptionGrid())
        if (o.callQuoted)
            out.push_back({o.strike, o.spot, o.days, o.values.call, o.rate});
    return out;
}

const std::vector<Quote> kRandomQuotes = RandomQuotes();
const std::vector<Quote> kGridQuotes = GridQuotes();

template <bool onGlibc, const std::vector<Quote>* quotes>
void Search(benchmark::State& state)
{
    for (auto _ : state)
        for (const Quote& q : *quotes)
            benchmark::DoNotOptimize(onGlibc
                                         ? SearchOnGlibc(q.strike, q.spot, q.days, q.price, q.rate)
                                         : tavrix::ImpliedVolatilityCall(q.strike, q.spot, q.days, q.price, q.rate));
    PerItem(state, quotes->size());
}

BENCHMARK(Independent<tavrix::Exp, &kExpArguments>)->Name("Exp/independent/tavrix");
BENCHMARK(Independent<FastPathOnly, &kExpArguments>)->Name("Exp/independent/fast_path_inline");
BENCHMARK(Independent<GlibcExp, &kExpArguments>)->Name("Exp/independent/glibc");
BENCHMARK(Chained<tavrix::Exp, &kExpArguments>)->Name("Exp/chained/tavrix");
BENCHMARK(Chained<FastPathOnly, &kExpArguments>)->Name("Exp/chained/fast_path_inline");
BENCHMARK(Chained<GlibcExp, &kExpArguments>)->Name("Exp/chained/glibc");
BENCHMARK(Independent<tavrix::Log, &kLogArguments>)->Name("Log/independent/tavrix");
BENCHMARK(Independent<GlibcLog, &kLogArguments>)->Name("Log/independent/glibc");
BENCHMARK(Chained<tavrix::Log, &kLogArguments>)->Name("Log/chained/tavrix");
BENCHMARK(Chained<GlibcLog, &kLogArguments>)->Name("Log/chained/glibc");
BENCHMARK(ExpAccuratePath)->Name("Exp/accurate_path");
BENCHMARK(LogAccuratePath)->Name("Log/accurate_path");
BENCHMARK(Search<false, &kRandomQuotes>)->Name("ImpliedVolatilityCall/random/on_Exp_and_Log");
BENCHMARK(Search<true, &kRandomQuotes>)->Name("ImpliedVolatilityCall/random/on_glibc_exp_and_log");
BENCHMARK(Search<false, &kGridQuotes>)->Name("ImpliedVolatilityCall/grid/on_Exp_and_Log");
BENCHMARK(Search<true, &kGridQuotes>)->Name("ImpliedVolatilityCall/grid/on_glibc_exp_and_log");

struct Refusals {
    long trials, exp, log;
};

// How often the fast paths refuse, over many arguments like the timed ones.
Refusals CountRefusals()
{
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> d(-6, 6), prices(1, 1000);
    Refusals n{100'000'000, 0, 0};
    for (long i = 0; i < n.trials; ++i) {
        const double x = d(random);
        n.exp += !ExpDecides(-0.5 * x * x);
        // S/K as the pricer gets it, a quotient of two prices: not e^u of a
        // double u, whose logarithm would lie next to u, far from a midpoint.
        const double m = prices(random) / prices(random);
        n.log += !LogDecides(m);
    }
    return n;
}

void PrintSummary(const MedianCollector& times)
{
    const auto ns = [&](const char* name) { return times.Nanoseconds(name); };
    const double glibcExp = ns("Exp/independent/glibc"), glibcExpChained = ns("Exp/chained/glibc");
    const double glibcLog = ns("Log/independent/glibc"), glibcLogChained = ns("Log/chained/glibc");
    std::printf("\nns per call (medians; in brackets, against glibc)   independent          chained\n");
    const auto row = [&](const char* label, const std::string& stem, double independent, double chained) {
        const double i = ns((stem + "/independent/" + label).c_str()), c = ns((stem + "/chained/" + label).c_str());
        std::printf("  %-5s %-40s %6.2f (%.2fx)   %6.2f (%.2fx)\n", stem.c_str(), label, i, i / independent, c,
                    c / chained);
    };
    row("fast_path_inline", "Exp", glibcExp, glibcExpChained);
    row("tavrix", "Exp", glibcExp, glibcExpChained);
    row("glibc", "Exp", glibcExp, glibcExpChained);
    row("tavrix", "Log", glibcLog, glibcLogChained);
    row("glibc", "Log", glibcLog, glibcLogChained);

    const Refusals refused = CountRefusals();
    const double expShare = double(refused.exp) / double(refused.trials);
    const double logShare = double(refused.log) / double(refused.trials);
    std::printf("\nFast path refused, of %ld arguments: Exp(-d^2/2), |d| <= 6: %ld (1 in %.0f); "
                "Log(S/K), S and K in [1, 1000]: %ld (1 in %.0f)\n",
                refused.trials, refused.exp, 1 / expShare, refused.log, 1 / logShare);
    std::printf("Accurate paths: Exp %.0f ns, Log %.0f ns a call; on average %.3f ns (Exp) and %.3f ns (Log)\n"
                "a call on such arguments, on top of the times above\n",
                ns("Exp/accurate_path"), ns("Log/accurate_path"), expShare * ns("Exp/accurate_path"),
                logShare * ns("Log/accurate_path"));

    std::printf("\nImpliedVolatilityCall on Exp and Log, against the same search on glibc's exp and log:\n");
    for (const char* quotes : {"random", "grid"}) {
        const double after = ns((std::string("ImpliedVolatilityCall/") + quotes + "/on_Exp_and_Log").c_str());
        const double before = ns((std::string("ImpliedVolatilityCall/") + quotes + "/on_glibc_exp_and_log").c_str());
        std::printf("  %-6s quotes: %.1f ns against %.1f ns, %.3fx\n", quotes, after, before, after / before);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector);
    return 0;
}
