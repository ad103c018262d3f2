// Times the batch search on requests read from a file, so that
// bench/python.sh can set the C++ library beside the Python module on the
// same options: one call of ImpliedVolatilities over all of them, on one
// thread, repeated; prints the median seconds of the runs and writes the
// results for the Python side to compare bit for bit. With "exact" after
// the runs, ExactImpliedVolatilities instead (NaN where it has no
// volatility, as the module gives it).
//
// usage: batch_timing REQUESTS RESULTS RUNS [exact]
//   REQUESTS  rows of six doubles: price, spot, strike, rate, days, put (0 or 1)
//   RESULTS   one double per row, the volatility
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "pricing/pricing.h"

int main(int argc, char** argv)
{
    const bool exact = argc == 5 && std::string_view(argv[4]) == "exact";
    if (argc != 4 && !exact) {
        std::fputs("usage: batch_timing REQUESTS RESULTS RUNS [exact]\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    for (std::array<double, 6> row; std::fread(row.data(), sizeof row, 1, in) == 1;) {
        const auto [price, spot, strike, rate, days, put] = row;
        requests.push_back({.strike = strike,
                            .spot = spot,
                            .days = days,
                            .marketPrice = price,
                            .ratePercent = rate,
                            .put = put != 0.0});
    }
    std::fclose(in);

    std::vector<double> results(requests.size());
    std::vector<tavrix::RangeStatus> statuses(requests.size());
    std::vector<double> seconds;
    for (int run = 0; run < std::max(1, std::atoi(argv[3])); ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (exact)
            tavrix::ExactImpliedVolatilities(requests, results, statuses);
        else
            tavrix::ImpliedVolatilities(requests, results);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (exact)
        for (std::size_t i = 0; i < results.size(); ++i)
            if (statuses[i] != tavrix::RangeStatus::ok)
                results[i] = std::numeric_limits<double>::quiet_NaN();
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.6f\n", seconds[seconds.size() / 2]);

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    std::fwrite(results.data(), sizeof(double), results.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
