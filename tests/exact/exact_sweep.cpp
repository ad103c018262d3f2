// The long sweep of the exact implied volatility: random options across
// the regimes (tests/exact/exact_cases.h), each priced at 320 bits and
// inverted, against the bound. A program, not a test:
// tools/exact_sweep.sh runs it.
//
//   exact_sweep <count> <seed>
//
// Prints every case outside the bound, then the counts and the worst
// fraction of the bound; exit status 1 if any case failed.

#include <cstdio>
#include <cstdlib>

#include "tests/exact/inverse_check.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: exact_sweep <count> <seed>\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    long inside = 0, edge = 0, outside = 0, failed = 0;
    double worst = 0;
    // In pieces, so that the cases are drawn as the tests draw them.
    for (int done = 0; done < count; done += 1000) {
        for (const tavrix::test::PricedCase& c :
             tavrix::test::RandomCases(count - done < 1000 ? count - done : 1000, seed + done)) {
            const tavrix::test::InverseCheck check = tavrix::test::CheckInverse(c);
            inside += check.region == tavrix::test::Region::inside;
            edge += check.region == tavrix::test::Region::edge;
            outside += check.region == tavrix::test::Region::outside;
            if (check.units > worst)
                worst = check.units;
            if (!check.passed) {
                ++failed;
                std::printf("FAILED %s\n", check.failure.c_str());
            }
        }
    }
    std::printf("%d cases: %ld inside the bounds, %ld within 64 ulps of one, %ld outside; %ld failed; "
                "worst %.3g of the bound\n",
                count, inside, edge, outside, failed, worst);
    return failed == 0 ? 0 : 1;
}
