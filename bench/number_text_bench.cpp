// Writing the numbers of a chain row, per number: the shortest text of a
// volatility (std::to_chars against WriteShortest), Python's spelling of a
// greek (the standard library's shortest fixed and scientific conversions
// against WritePythonFloat) and the two-decimal percent (std::to_chars
// fixed, 2 against WriteFixedTwo). The values are like those the chain
// writes: volatilities in percent carrying all 53 bits, as a search gives
// them, and deltas, gammas, vegas, thetas and rhos over their usual
// magnitudes.
//
//   number_text_bench [Google Benchmark flags]

#include <charconv>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchmark_defaults.h"
#include "core/shortest_text.h"

namespace {

constexpr int kCount = 4096;

std::vector<double> Volatilities()
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> percent(5.0, 150.0);
    std::vector<double> out(kCount);
    for (double& v : out)
        v = percent(random);
    return out;
}

std::vector<double> Greeks()
{
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), power(0.0, 1.0);
    std::vector<double> out(kCount);
    for (int i = 0; i < kCount; ++i) {
        const double u = power(random);
        switch (i % 5) {
        case 0:
            out[i] = unit(random);
            break;  // delta
        case 1:
            out[i] = std::pow(10.0, -6 + 5 * u);
            break;  // gamma
        case 2:
            out[i] = std::pow(10.0, -3 + 4.5 * u);
            break;  // vega
        case 3:
            out[i] = -std::pow(10.0, -4 + 4 * u);
            break;  // theta
        default:
            out[i] = std::pow(10.0, -3 + 4 * u) * (unit(random) < 0 ? -1 : 1);
            break;  // rho
        }
    }
    return out;
}

void PerNumber(benchmark::State& state)
{
    state.counters["per_number"] =
        benchmark::Counter(kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Write>
void Run(benchmark::State& state, const std::vector<double>& values, Write write)
{
    char text[400];
    for (auto _ : state) {
        for (double v : values) {
            char* end = write(text, v);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    }
    PerNumber(state);
}

void LibraryShortest(benchmark::State& state)
{
    static const std::vector<double> values = Volatilities();
    Run(state, values, [](char* text, double v) { return std::to_chars(text, text + 400, v).ptr; });
}

void OursShortest(benchmark::State& state)
{
    static const std::vector<double> values = Volatilities();
    Run(state, values, [](char* text, double v) { return tavrix::WriteShortest(text, v); });
}

void LibraryPython(benchmark::State& state)
{
    static const std::vector<double> values = Greeks();
    Run(state, values, [](char* text, double v) {
        const double m = std::fabs(v);
        if (m >= 1e16 || (m < 1e-4 && m != 0))
            return std::to_chars(text, text + 400, v, std::chars_format::scientific).ptr;
        char* end = std::to_chars(text, text + 400, v, std::chars_format::fixed).ptr;
        if (std::string_view(text, end - text).find('.') == std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
        return end;
    });
}

void OursPython(benchmark::State& state)
{
    static const std::vector<double> values = Greeks();
    Run(state, values, [](char* text, double v) { return tavrix::WritePythonFloat(text, v); });
}

void LibraryFixedTwo(benchmark::State& state)
{
    static const std::vector<double> values = Volatilities();
    Run(state, values,
        [](char* text, double v) { return std::to_chars(text, text + 400, v, std::chars_format::fixed, 2).ptr; });
}

void OursFixedTwo(benchmark::State& state)
{
    static const std::vector<double> values = Volatilities();
    Run(state, values, [](char* text, double v) { return tavrix::WriteFixedTwo(text, v); });
}

BENCHMARK(LibraryShortest);
BENCHMARK(OursShortest);
BENCHMARK(LibraryPython);
BENCHMARK(OursPython);
BENCHMARK(LibraryFixedTwo);
BENCHMARK(OursFixedTwo);

}  // namespace

int main(int argc, char** argv)
{
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
