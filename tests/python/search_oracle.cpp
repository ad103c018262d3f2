// The C++ library's answers for the Python tests to hold the module to: reads
// options as rows of seven doubles (price, spot, strike, rate, days, put as
// 0 or 1, volatility) from the file named first, and writes for every row
// four doubles to the file named second: the batch search's volatility, the
// scalar search's, and PriceOptions' call and put at the row's volatility.
// Raw doubles in the machine's byte order, so no bit is lost to text.
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "pricing/pricing.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: search_oracle INPUTS OUTPUTS\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<std::array<double, 7>> rows;
    for (std::array<double, 7> row; std::fread(row.data(), sizeof row, 1, in) == 1;)
        rows.push_back(row);
    std::fclose(in);

    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    for (const auto& [price, spot, strike, rate, days, put, volatility] : rows)
        requests.push_back({.strike = strike, .spot = spot, .days = days, .marketPrice = price,
                            .ratePercent = rate, .put = put != 0.0});
    std::vector<double> batch(rows.size());
    tavrix::ImpliedVolatilities(requests, batch);

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [price, spot, strike, rate, days, put, volatility] = rows[i];
        tavrix::OptionValues values;
        tavrix::PriceOptions(values, strike, spot, days, volatility, rate);
        const std::array<double, 4> answers = {
            batch[i],
            put != 0.0 ? tavrix::ImpliedVolatilityPut(strike, spot, days, price, rate)
                       : tavrix::ImpliedVolatilityCall(strike, spot, days, price, rate),
            values.call, values.put};
        std::fwrite(answers.data(), sizeof answers, 1, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
