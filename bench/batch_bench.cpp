// Speed of the batch implied-volatility search: against the scalar search
// one option at a time, against QuantLib's blackFormulaImpliedStdDevLiRS on
// the same grid of options, and over threads; and of what a chain computes
// beside it, the greeks at the volatilities found and the range status. Before any timing it checks,
// on more than a million generated requests, that every variant of the
// batch returns exactly what the scalar search returns, and it stops with a
// failure status if a single result differs.
//
//   batch_bench [Google Benchmark flags]
//
// Google Benchmark prints its table first; the summary after it gives
// nanoseconds per implied volatility (medians over the repetitions), the
// ratios the batch search is meant to reach, and the thread scaling.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <ql/pricingengines/blackformula.hpp>

#include "bench/benchmark_defaults.h"
#include "bench/option_grid.h"
#include "bench/quantlib_black.h"
#include "pricing/batch_variants.h"
#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "pricing/pricing.h"
#include "tests/support/same_bits.h"
#include "tests/support/search_inputs.h"

namespace {

using tavrix::ImpliedVolatilityRequest;

using BatchFunction = void (*)(std::span<const ImpliedVolatilityRequest>, std::span<double>);

struct Variant {
    const char* name;
    BatchFunction solve;
};

std::vector<Variant> Variants()
{
    std::vector<Variant> v{{"dispatched", tavrix::ImpliedVolatilities},
                           {"portable", tavrix::detail::ImpliedVolatilitiesPortable}};
#if TAVRIX_BATCH_AVX2
    if (tavrix::detail::HasAvx2())
        v.push_back({"avx2", tavrix::detail::ImpliedVolatilitiesAvx2});
#endif
    return v;
}

// The calculator's searches one at a time; with a dividend, the request's.
double Scalar(const ImpliedVolatilityRequest& q)
{
    if (q.dividendPercent != 0)
        return tavrix::ImpliedVolatility(q);
    return q.put ? tavrix::ImpliedVolatilityPut(q.strike, q.spot, q.days, q.marketPrice, q.ratePercent)
                 : tavrix::ImpliedVolatilityCall(q.strike, q.spot, q.days, q.marketPrice, q.ratePercent);
}

// The grid of bench/option_grid.h, calls and puts side by side in one
// list, as a chain of quotes has them.
std::vector<ImpliedVolatilityRequest> MakeGrid()
{
    std::vector<ImpliedVolatilityRequest> grid;
    for (const GridOption& o : OptionGrid()) {
        if (o.callQuoted)
            grid.push_back({o.strike, o.spot, o.days, o.values.call, o.rate, false});
        if (o.putQuoted)
            grid.push_back({o.strike, o.spot, o.days, o.values.put, o.rate, true});
    }
    return grid;
}

const std::vector<ImpliedVolatilityRequest>& TheGrid()
{
    static const std::vector<ImpliedVolatilityRequest> grid = MakeGrid();
    return grid;
}

// The same options with a dividend yield of 2 %, priced with it at the
// grid's volatilities: the yield changes only the spot the search prices
// with, so it should cost nothing per step.
const std::vector<ImpliedVolatilityRequest>& TheGridWithDividends()
{
    static const std::vector<ImpliedVolatilityRequest> grid = [] {
        std::vector<ImpliedVolatilityRequest> g;
        for (const GridOption& o : OptionGrid()) {
            tavrix::OptionValues v;
            tavrix::PriceOptions(v, o.strike, o.spot, o.days, o.volatility, o.rate, 2.0);
            if (o.callQuoted)
                g.push_back({o.strike, o.spot, o.days, v.call, o.rate, false, 2.0});
            if (o.putQuoted)
                g.push_back({o.strike, o.spot, o.days, v.put, o.rate, true, 2.0});
        }
        return g;
    }();
    return grid;
}

// Every variant of the batch against the scalar search, on the grid (with
// and without a dividend) and on the generated inputs of the test suite
// (ties with the model price at a step's volatility, zeros, infinities,
// NaNs, prices out of range, zero and negative days, strike or spot 0; a
// quarter as many again with dividend yields), in batches of assorted
// lengths.
// Returns the number of results that differ.
long long CheckBitIdentity(int generated)
{
    using namespace tavrix::test;
    std::vector<ImpliedVolatilityRequest> requests = TheGrid();
    requests.insert(requests.end(), TheGridWithDividends().begin(), TheGridWithDividends().end());
    InputGenerator generator, withDividends{InputGenerator::WithDividends{}};
    for (int i = 0; i < generated; ++i)
        requests.push_back(RequestOf(generator.Next(i)));
    for (int i = 0; i < generated / 4; ++i)
        requests.push_back(RequestOf(withDividends.Next(i)));
    std::vector<double> expected(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        expected[i] = Scalar(requests[i]);

    long long mismatches = 0;
    std::vector<double> results(requests.size());
    for (const Variant& v : Variants()) {
        long long mine = 0;
        const auto compare = [&](std::size_t first, std::size_t length) {
            for (std::size_t i = first; i < first + length; ++i) {
                if (SameBits(results[i], expected[i]))
                    continue;
                if (++mine <= 5) {
                    const ImpliedVolatilityRequest& q = requests[i];
                    std::fprintf(stderr,
                                 "MISMATCH (%s) %s strike %.17g spot %.17g days %.17g price %.17g rate %.17g: "
                                 "scalar %.17g, batch %.17g\n",
                                 v.name, q.put ? "put" : "call", q.strike, q.spot, q.days, q.marketPrice, q.ratePercent,
                                 expected[i], results[i]);
                }
            }
        };
        // The whole set in one call, then again in batches of lengths that
        // do not divide evenly into lanes or blocks.
        std::fill(results.begin(), results.end(), -1.0);
        v.solve(requests, results);
        compare(0, requests.size());
        std::fill(results.begin(), results.end(), -1.0);
        const std::size_t lengths[] = {1, 7, 9, 250, 1000, 4097};
        for (std::size_t first = 0, turn = 0; first < requests.size(); ++turn) {
            const std::size_t length = std::min(lengths[turn % std::size(lengths)], requests.size() - first);
            v.solve(std::span(requests).subspan(first, length), std::span(results).subspan(first, length));
            compare(first, length);
            first += length;
        }
        std::printf("Bit identity, %s variant: %zu requests, twice (one call, then in pieces): %lld mismatches\n",
                    v.name, requests.size(), mine);
        mismatches += mine;
    }
    return mismatches;
}

double QuantLibLiRS(const ImpliedVolatilityRequest& q)
{
    const auto liRS = [](QuantLib::Option::Type type, double strike, double forward, double price, double discount) {
        return QuantLib::blackFormulaImpliedStdDevLiRS(type, strike, forward, price, discount);
    };
    return QuantLibImpliedVolatility(liRS, q.put, q.strike, q.spot, q.days, q.marketPrice, q.ratePercent);
}

void ScalarBench(benchmark::State& state)
{
    const auto& grid = TheGrid();
    for (auto _ : state)
        for (const ImpliedVolatilityRequest& q : grid)
            benchmark::DoNotOptimize(Scalar(q));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void QuantLibBench(benchmark::State& state)
{
    const auto& grid = TheGrid();
    for (auto _ : state)
        for (const ImpliedVolatilityRequest& q : grid)
            benchmark::DoNotOptimize(QuantLibLiRS(q));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

// The whole grid in one call; with several threads each thread solves its
// own copy of it, so that the figure is the machine's total throughput.
void BatchOnBench(benchmark::State& state, BatchFunction solve, const std::vector<ImpliedVolatilityRequest>& grid)
{
    std::vector<double> results(grid.size());
    for (auto _ : state) {
        solve(grid, results);
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void BatchBench(benchmark::State& state, BatchFunction solve) { BatchOnBench(state, solve, TheGrid()); }

void BatchWithDividendsBench(benchmark::State& state)
{
    BatchOnBench(state, tavrix::ImpliedVolatilities, TheGridWithDividends());
}

// The greeks of the grid's options at the volatilities the search finds for
// them, all in one call or one option at a time; and their range status.
const std::vector<double>& GridVolatilities()
{
    static const std::vector<double> volatilities = [] {
        std::vector<double> v(TheGrid().size());
        tavrix::ImpliedVolatilities(TheGrid(), v);
        return v;
    }();
    return volatilities;
}

// The grid's options without their prices, as the greeks take them.
const std::vector<tavrix::OptionTerms>& TheGridTerms()
{
    static const std::vector<tavrix::OptionTerms> terms = [] {
        std::vector<tavrix::OptionTerms> t;
        for (const ImpliedVolatilityRequest& q : TheGrid())
            t.push_back(tavrix::TermsOf(q));
        return t;
    }();
    return terms;
}

void GreeksBatchBench(benchmark::State& state)
{
    const auto& grid = TheGridTerms();
    std::vector<tavrix::OptionGreeks> greeks(grid.size());
    for (auto _ : state) {
        tavrix::Greeks(grid, GridVolatilities(), greeks);
        benchmark::DoNotOptimize(greeks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void GreeksScalarBench(benchmark::State& state)
{
    const auto& grid = TheGridTerms();
    for (auto _ : state)
        for (std::size_t i = 0; i < grid.size(); ++i)
            benchmark::DoNotOptimize(tavrix::GreeksOf(grid[i], GridVolatilities()[i]));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void StatusBatchBench(benchmark::State& state)
{
    const auto& grid = TheGrid();
    std::vector<tavrix::RangeStatus> statuses(grid.size());
    for (auto _ : state) {
        tavrix::RangeStatuses(grid, statuses);
        benchmark::DoNotOptimize(statuses.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

// The exact method on the same options, priced by its own exact price at
// the grid's volatilities (so that every price has an exact inverse).
const std::vector<ImpliedVolatilityRequest>& TheExactGrid()
{
    static const std::vector<ImpliedVolatilityRequest> grid = [] {
        std::vector<ImpliedVolatilityRequest> g;
        for (const GridOption& o : OptionGrid()) {
            ImpliedVolatilityRequest call{o.strike, o.spot, o.days, 0.0, o.rate, false};
            ImpliedVolatilityRequest put = call;
            put.put = true;
            call.marketPrice = tavrix::ExactPrice(call, o.volatility);
            put.marketPrice = tavrix::ExactPrice(put, o.volatility);
            if (o.callQuoted)
                g.push_back(call);
            if (o.putQuoted)
                g.push_back(put);
        }
        return g;
    }();
    return grid;
}

const std::vector<double>& ExactGridVolatilities()
{
    static const std::vector<double> volatilities = [] {
        std::vector<double> v(TheExactGrid().size());
        std::vector<tavrix::RangeStatus> s(v.size());
        tavrix::ExactImpliedVolatilities(TheExactGrid(), v, s);
        return v;
    }();
    return volatilities;
}

void ExactScalarBench(benchmark::State& state)
{
    const auto& grid = TheExactGrid();
    for (auto _ : state)
        for (const ImpliedVolatilityRequest& q : grid)
            benchmark::DoNotOptimize(tavrix::ExactImpliedVolatility(q));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void ExactBatchBench(benchmark::State& state)
{
    const auto& grid = TheExactGrid();
    std::vector<double> results(grid.size());
    std::vector<tavrix::RangeStatus> statuses(grid.size());
    for (auto _ : state) {
        tavrix::ExactImpliedVolatilities(grid, results, statuses);
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

void ExactGreeksBench(benchmark::State& state)
{
    const auto& grid = TheExactGrid();
    std::vector<tavrix::OptionGreeks> greeks(grid.size());
    for (auto _ : state) {
        tavrix::ExactGreeks(grid, ExactGridVolatilities(), greeks);
        benchmark::DoNotOptimize(greeks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

// The exact batch against the exact scalar, to the bit; the count that
// differ.
long long CheckExactBitIdentity()
{
    const auto& grid = TheExactGrid();
    std::vector<double> results(grid.size());
    std::vector<tavrix::RangeStatus> statuses(grid.size());
    tavrix::ExactImpliedVolatilities(grid, results, statuses);
    long long mismatches = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const tavrix::ExactVolatility v = tavrix::ExactImpliedVolatility(grid[i]);
        mismatches += !tavrix::test::SameBitsOrBothNaN(results[i], v.volatilityPercent) || statuses[i] != v.status;
    }
    return mismatches;
}

// Keeps the median items per second of every benchmark while the console
// shows the usual table.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const auto counter = run.counters.find("items_per_second");
            if (counter == run.counters.end())
                continue;
            const std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.str()] = counter->second.value;
            else if (run.run_type == Run::RT_Iteration)
                samples_[run.run_name.str()].push_back(counter->second.value);
        }
    }

    // Implied volatilities per second, or NaN when the benchmark did not run.
    double PerSecond(const std::string& name) const
    {
        if (const auto m = medians_.find(name); m != medians_.end())
            return m->second;
        const auto s = samples_.find(name);
        if (s == samples_.end() || s->second.empty())
            return NAN;
        std::vector<double> v = s->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

    double Nanoseconds(const std::string& name) const { return 1e9 / PerSecond(name); }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> samples_;
};

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// One job shared by the threads, the way tavrix-chain shares a file: the
// grid solved `copies` times over, handed out in blocks of 256 requests from
// a common counter, so a thread that the machine slows down simply takes
// fewer blocks. Returns the job's wall time in seconds, from the start of the
// threads to the end of the last block.
double SharedJobSeconds(int threads, int copies)
{
    const auto& grid = TheGrid();
    constexpr std::size_t kBlock = 256;
    const std::size_t blocksPerCopy = (grid.size() + kBlock - 1) / kBlock;
    const std::size_t blocks = blocksPerCopy * static_cast<std::size_t>(copies);
    std::atomic<std::size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            std::vector<double> results(kBlock);
            for (std::size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
                const std::size_t first = (b % blocksPerCopy) * kBlock;
                const std::size_t count = std::min(kBlock, grid.size() - first);
                tavrix::ImpliedVolatilities(std::span(grid).subspan(first, count), results);
                benchmark::DoNotOptimize(results.data());
            }
        });
    for (std::thread& t : pool)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median over `runs` of the shared job's wall time.
double MedianSharedJobSeconds(int threads, int copies, int runs)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i)
        seconds.push_back(SharedJobSeconds(threads, copies));
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

std::string ThreadName(const char* what, int threads)
{
    return std::string("Threads/") + what + "/real_time/threads:" + std::to_string(threads);
}

void PrintSummary(const Collector& c, const std::vector<int>& threadCounts)
{
    const double scalar = c.Nanoseconds("Scalar");
    const double batch = c.Nanoseconds("Batch/dispatched");
    const double liRS = c.Nanoseconds("QuantLibLiRS");
    std::printf("\nGrid of %zu options (calls and puts mixed), ns per implied volatility, one thread (medians):\n",
                TheGrid().size());
    std::printf("  %-44s %8.1f\n", "ImpliedVolatilityCall / Put, one at a time", scalar);
    for (const Variant& v : Variants())
        std::printf("  %-44s %8.1f\n", ("ImpliedVolatilities, " + std::string(v.name)).c_str(),
                    c.Nanoseconds(std::string("Batch/") + v.name));
    std::printf("  %-44s %8.1f\n", "QuantLib blackFormulaImpliedStdDevLiRS", liRS);
    std::printf("  %-44s %8.1f\n", "ImpliedVolatilities, with a dividend of 2 %", c.Nanoseconds("Batch/dividends"));
    std::printf("Batch against the scalar search: %.2fx faster (target 2.5x: %s)\n", scalar / batch,
                Verdict(scalar / batch >= 2.5));
    std::printf("Batch against QuantLib LiRS:     %.2fx faster (target 1.5x: %s)\n", liRS / batch,
                Verdict(liRS / batch >= 1.5));
    std::printf("\nBeside the search, on the same grid at the volatilities found, ns per option, one thread:\n");
    std::printf("  %-44s %8.1f\n", "Greeks, all in one call", c.Nanoseconds("Greeks/batch"));
    std::printf("  %-44s %8.1f\n", "GreeksOf, one at a time", c.Nanoseconds("Greeks/one_at_a_time"));
    std::printf("  %-44s %8.1f\n", "RangeStatuses, all in one call", c.Nanoseconds("RangeStatuses"));

    const double exactScalar = c.Nanoseconds("Exact/one_at_a_time");
    const double exactBatch = c.Nanoseconds("Exact/batch");
    std::printf("\nThe exact method on the same options at their exact prices, ns per option, one thread:\n");
    std::printf("  %-44s %8.1f (target 150: %s)\n", "ExactImpliedVolatility, one at a time", exactScalar,
                Verdict(exactScalar <= 150));
    std::printf("  %-44s %8.1f (target 60: %s)\n", "ExactImpliedVolatilities, all in one call", exactBatch,
                Verdict(exactBatch <= 60));
    std::printf("  %-44s %8.1f (the calculator's: %.1f)\n", "ExactGreeks, all in one call",
                c.Nanoseconds("Exact/greeks"), c.Nanoseconds("Greeks/batch"));

    // The scalar search, one option after another in every thread, is as
    // compute-bound as the batch: how far it scales is how far this machine
    // lets any such work scale.
    const double one = c.PerSecond(ThreadName("Batch", 1));
    const double scalarOne = c.PerSecond(ThreadName("Scalar", 1));
    std::printf("\nThreads, each solving the grid (implied volatilities per second, and against one thread):\n");
    std::printf("  threads         batch search            scalar search\n");
    for (int n : threadCounts) {
        const double rate = c.PerSecond(ThreadName("Batch", n));
        const double scalarRate = c.PerSecond(ThreadName("Scalar", n));
        std::printf("  %7d %12.4g %6.2fx %14.4g %6.2fx\n", n, rate, rate / one, scalarRate, scalarRate / scalarOne);
    }
    const int most = threadCounts.back();
    std::printf("%d threads against one, each on its own copy until the slowest is done: %.2fx; the scalar "
                "search: %.2fx\n",
                most, c.PerSecond(ThreadName("Batch", most)) / one,
                c.PerSecond(ThreadName("Scalar", most)) / scalarOne);

    // The same machine on one job: about 0.3 s of work for all the cores
    // together, shared out in blocks. Five runs each, medians.
    const int copies = std::max(1, static_cast<int>(0.3 / (TheGrid().size() / one)) * most);
    std::printf("\nThreads sharing one job (the grid %d times over, in blocks of 256 requests; wall time, "
                "median of 5):\n",
                copies);
    const double alone = MedianSharedJobSeconds(1, copies, 5);
    double scaling = 1;
    for (int n : threadCounts) {
        const double seconds = n == 1 ? alone : MedianSharedJobSeconds(n, copies, 5);
        scaling = alone / seconds;
        std::printf("  %7d %9.3f s %6.2fx\n", n, seconds, scaling);
    }
    std::printf("%d threads against one on a shared job: %.2fx (target 12x on 15 threads: %s)\n", most, scaling,
                most == 15 ? Verdict(scaling >= 12) : "not measured on 15");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeBenchmarks(argc, argv))
        return 1;

    const long long mismatches = CheckBitIdentity(1'000'000);
    if (mismatches != 0) {
        std::fprintf(stderr, "\nFAILED: %lld batch results differ from the scalar search's. No timing.\n", mismatches);
        return 1;
    }

    const long long exactMismatches = CheckExactBitIdentity();
    if (exactMismatches != 0) {
        std::fprintf(stderr, "\nFAILED: %lld exact batch results differ from the exact scalar's. No timing.\n",
                     exactMismatches);
        return 1;
    }

    benchmark::RegisterBenchmark("Scalar", ScalarBench);
    for (const Variant& v : Variants())
        benchmark::RegisterBenchmark((std::string("Batch/") + v.name).c_str(), BatchBench, v.solve);
    benchmark::RegisterBenchmark("QuantLibLiRS", QuantLibBench);
    TheGridWithDividends();
    benchmark::RegisterBenchmark("Batch/dividends", BatchWithDividendsBench);
    GridVolatilities();
    benchmark::RegisterBenchmark("Greeks/batch", GreeksBatchBench);
    benchmark::RegisterBenchmark("Greeks/one_at_a_time", GreeksScalarBench);
    benchmark::RegisterBenchmark("RangeStatuses", StatusBatchBench);
    ExactGridVolatilities();
    benchmark::RegisterBenchmark("Exact/one_at_a_time", ExactScalarBench);
    benchmark::RegisterBenchmark("Exact/batch", ExactBatchBench);
    benchmark::RegisterBenchmark("Exact/greeks", ExactGreeksBench);

    std::vector<int> threadCounts;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int n : {1, 2, 4, 8, 12, 15})
        if (n <= cores)
            threadCounts.push_back(n);
    if (threadCounts.back() != cores)
        threadCounts.push_back(cores);
    // The scalar search over threads too: how far the machine itself scales.
    for (auto* threads : {benchmark::RegisterBenchmark("Threads/Batch", BatchBench, tavrix::ImpliedVolatilities),
                          benchmark::RegisterBenchmark("Threads/Scalar", ScalarBench)}) {
        for (int n : threadCounts)
            threads->Threads(n);
        threads->UseRealTime();
    }

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintSummary(collector, threadCounts);
    return 0;
}
