// The long sweep: Exp and Log against MPFR on many more arguments than the
// test suite tries, in parallel, with a seed of its own so that it tries
// arguments the tests do not.
//
//   elementary_sweep [arguments per range] [threads] [seed]
//
// (a quarter as many for log next to 1, where MPFR is slowest)
//
// Prints, per range, the arguments tried, the mismatches and the first one,
// and exits 1 if there was any.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/elementary/sweep.h"

int main(int argc, char** argv)
{
    const std::uint64_t perRange = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                      : std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 987654321;

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 0, mismatches = 0;
    for (const tavrix::test::SweepRange& range : tavrix::test::kSweepRanges) {
        const auto rangeCount = static_cast<std::uint64_t>(range.share * static_cast<double>(perRange));
        std::vector<tavrix::test::SweepResult> results(threads);
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                const std::uint64_t share = rangeCount / threads + (t < rangeCount % threads ? 1 : 0);
                results[t] = tavrix::test::Sweep(range, seed * 1000 + t, share);
            });
        for (std::thread& w : workers)
            w.join();
        std::uint64_t count = 0, bad = 0;
        std::string first;
        for (const tavrix::test::SweepResult& r : results) {
            count += r.count;
            bad += r.mismatches;
            if (first.empty())
                first = r.firstMismatch;
        }
        std::printf("%-28s %12llu arguments, %llu mismatches%s%s\n", range.name, static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(bad), first.empty() ? "" : ", first: ", first.c_str());
        std::fflush(stdout);
        total += count;
        mismatches += bad;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu arguments in %.0f s on %u threads, %llu mismatches\n", static_cast<unsigned long long>(total),
                seconds, threads, static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
