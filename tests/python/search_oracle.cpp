// The C++ library's answers for the Python tests to hold the module to: reads
// options as rows of eight doubles (price, spot, strike, rate, days, put as
// 0 or 1, volatility, dividend) from the file named first, and writes for
// every row sixteen doubles to the file named second: the batch search's
// volatility and the scalar search's, PriceOptions' call and put at the
// row's volatility, the status of the row's price from the batch
// (RangeStatuses) and from RangeStatusOf, as 0, 1 or 2, and the greeks at the
// row's volatility from the batch (Greeks) and from GreeksOf, delta, gamma,
// vega, theta and rho each. Raw doubles in the machine's byte order, so no
// bit is lost to text.
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "pricing/pricing.h"

namespace {

constexpr std::size_t kInputs = 8;
constexpr std::size_t kAnswers = 16;

void PutGreeks(double* at, const tavrix::OptionGreeks& greeks)
{
    at[0] = greeks.delta;
    at[1] = greeks.gamma;
    at[2] = greeks.vega;
    at[3] = greeks.theta;
    at[4] = greeks.rho;
}

}  // namespace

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
    std::vector<std::array<double, kInputs>> rows;
    for (std::array<double, kInputs> row; std::fread(row.data(), sizeof row, 1, in) == 1;)
        rows.push_back(row);
    std::fclose(in);

    std::vector<tavrix::ImpliedVolatilityRequest> requests;
    std::vector<double> volatilities;
    for (const auto& [price, spot, strike, rate, days, put, volatility, dividend] : rows) {
        requests.push_back({.strike = strike,
                            .spot = spot,
                            .days = days,
                            .marketPrice = price,
                            .ratePercent = rate,
                            .put = put != 0.0,
                            .dividendPercent = dividend});
        volatilities.push_back(volatility);
    }
    std::vector<double> batch(rows.size());
    tavrix::ImpliedVolatilities(requests, batch);
    std::vector<tavrix::RangeStatus> statuses(rows.size());
    tavrix::RangeStatuses(requests, statuses);
    std::vector<tavrix::OptionTerms> terms;
    for (const tavrix::ImpliedVolatilityRequest& q : requests)
        terms.push_back(tavrix::TermsOf(q));
    std::vector<tavrix::OptionGreeks> greeks(rows.size());
    tavrix::Greeks(terms, volatilities, greeks);

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 2;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const tavrix::ImpliedVolatilityRequest& q = requests[i];
        tavrix::OptionValues values;
        tavrix::PriceOptions(values, q.strike, q.spot, q.days, volatilities[i], q.ratePercent, q.dividendPercent);
        std::array<double, kAnswers> answers = {
            batch[i],   tavrix::ImpliedVolatility(q),     values.call,
            values.put, static_cast<double>(statuses[i]), static_cast<double>(tavrix::RangeStatusOf(q)),
        };
        PutGreeks(&answers[6], greeks[i]);
        PutGreeks(&answers[11], tavrix::GreeksOf(terms[i], volatilities[i]));
        std::fwrite(answers.data(), sizeof answers, 1, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
