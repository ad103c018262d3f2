// The replayed search, scalar and batch, against the full bisection on
// random cases, outside the test suite: `replay_sweep SEED COUNT` prints how
// many cases it ran, how many results differed (the scalar's and the
// batch's, each one printed), the scalar replay's real pricings per result
// and the share that fell back. tools/replay_sweep.sh runs several seeds at
// once.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pricing/batch_implied_volatility.h"

#include "pricing/replayed_search.h"
#include "tests/pricing_equivalence/replay_cases.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED COUNT\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const long long count = std::strtoll(argv[2], nullptr, 10);
    tavrix::test::ReplayCaseGenerator cases(seed);
    tavrix::detail::ReplayCount replay;
    long long differ = 0;
    constexpr int kGroup = 1000;
    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    std::vector<double> wanted, batch(kGroup);
    auto report = [&](const tavrix::test::ReplayCase& c, long long i, double want, double got, const char* which) {
        ++differ;
        const tavrix::VolatilityFreeTerms& t = c.terms;
        std::printf("DIFFER (%s) seed %llu case %lld %s S %a t %a r %a T %a L %a K %a price %a: %a vs %a\n", which,
                    static_cast<unsigned long long>(seed), i, c.put ? "put" : "call", t.discountedSpot, t.t, t.r,
                    t.sqrtT, t.logMoneyness, t.discountedStrike, c.marketPrice, want, got);
    };
    std::vector<tavrix::test::ReplayCase> group;
    for (long long i = 0; i < count; ++i) {
        const tavrix::test::ReplayCase c = cases.Next();
        const double want = tavrix::detail::FullBisection(c.terms, c.marketPrice, c.put);
        const double got = tavrix::detail::ReplayedSearchCounted(c.terms, c.marketPrice, c.put, replay);
        if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got))
            report(c, i, want, got, "scalar");
        // The public search, on terms it builds itself (no check of rho).
        const double fromInputs = tavrix::ImpliedVolatility(c.request);
        if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(fromInputs))
            report(c, i, want, fromInputs, "from inputs");
        group.push_back(c);
        requests.push_back(c.request);
        wanted.push_back(want);
        if (static_cast<int>(group.size()) == kGroup || i + 1 == count) {
            tavrix::ImpliedVolatilities(requests, batch);
            for (std::size_t g = 0; g < group.size(); ++g)
                if (std::bit_cast<std::uint64_t>(wanted[g]) != std::bit_cast<std::uint64_t>(batch[g]))
                    report(group[g], i + 1 - static_cast<long long>(group.size() - g), wanted[g], batch[g], "batch");
            group.clear();
            requests.clear();
            wanted.clear();
        }
    }
    std::printf("seed %llu cases %lld differ %lld pricings %lld fallbacks %lld\n",
                static_cast<unsigned long long>(seed), count, differ, replay.pricings, replay.fallbacks);
    return differ == 0 ? 0 : 1;
}
