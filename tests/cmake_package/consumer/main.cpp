// Prints the calculator's numbers for its defaults and the put beside them,
// through the public header: the search, the batch search, the pricer, the
// greeks, a dividend, a status and Exp/Log, each value as the shortest text
// that reads back to its double; Exp and Log where subnormals decide; a
// digest of the batch search's results on a sweep of options; and whether
// this program's own arithmetic flushes subnormals to zero (it does when it
// is linked with -ffast-math, whatever the library does).
#include <tavrix/tavrix.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

double PutFromInTreeHeaders();
double CallDeltaByOldNames();

namespace {

void Print(const char* name, double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::printf("%s %s\n", name, std::string(text, end).c_str());
}

// The batch search on options from a fixed sequence (spot 100, strikes
// from half to twice it, up to three years, rates from -2 to 20 %, market
// prices the pricer gives at volatilities from 0.5 to 150 %, so far out of
// the money some are tiny or subnormal), and a digest of its results' bits.
std::uint64_t SweepDigest(int count)
{
    std::uint64_t state = 20270103;
    const auto uniform = [&state](double lo, double hi) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return lo + (hi - lo) * (static_cast<double>(state >> 11) * 0x1p-53);
    };
    std::vector<tavrix::ImpliedVolatilityRequest> requests(count);
    for (auto& q : requests) {
        q = {.strike = uniform(50, 200),
             .spot = 100,
             .days = uniform(1, 1100),
             .marketPrice = 0,
             .ratePercent = uniform(-2, 20),
             .put = uniform(0, 1) < 0.5};
        tavrix::OptionValues v;
        tavrix::PriceOptions(v, q.strike, q.spot, q.days, uniform(0.5, 150), q.ratePercent);
        q.marketPrice = q.put ? v.put : v.call;
    }
    std::vector<double> results(requests.size());
    tavrix::ImpliedVolatilities(requests, results);
    std::uint64_t digest = 14695981039346656037u;  // FNV-1a over the results' bytes
    for (double r : results) {
        unsigned char bytes[sizeof r];
        std::memcpy(bytes, &r, sizeof r);
        for (unsigned char b : bytes)
            digest = (digest ^ b) * 1099511628211u;
    }
    return digest;
}

// The bits of a double, in hex: for subnormals, which a program that treats
// them as zero (as -ffast-math's does) could not even format.
void PrintBits(const char* name, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::printf("%s 0x%016llx\n", name, static_cast<unsigned long long>(bits));
}

}  // namespace

int main()
{
    const double call = tavrix::ImpliedVolatilityCall(250, 263.95, 17, 17.54, 0.34);
    Print("call", call);
    Print("put", PutFromInTreeHeaders());

    const std::vector<tavrix::ImpliedVolatilityRequest> requests = {
        {.strike = 250, .spot = 263.95, .days = 17, .marketPrice = 17.54, .ratePercent = 0.34, .put = false},
        {.strike = 250, .spot = 263.95, .days = 17, .marketPrice = 3.10, .ratePercent = 0.34, .put = true},
    };
    std::vector<double> results(requests.size());
    tavrix::ImpliedVolatilities(requests, results);
    Print("batch_call", results[0]);
    Print("batch_put", results[1]);

    tavrix::OptionValues values;
    tavrix::PriceOptions(values, 250, 263.95, 17, call, 0.34);
    Print("call_price", values.call);
    const tavrix::OptionTerms callTerms = {
        .strike = 250, .spot = 263.95, .days = 17, .ratePercent = 0.34, .kind = tavrix::OptionKind::call};
    Print("call_delta", tavrix::GreeksOf(callTerms, call).delta);
    Print("call_delta_old_names", CallDeltaByOldNames());
    Print("call_price_of_terms", tavrix::PriceOf(callTerms, call));
    Print("call_of_terms", tavrix::ImpliedVolatility(callTerms, 17.54));
    tavrix::ImpliedVolatilityRequest withDividend = requests[0];
    withDividend.dividendPercent = 2;
    Print("call_dividend_2", tavrix::ImpliedVolatility(withDividend));
    const tavrix::ImpliedVolatilityRequest atParity = {
        .strike = 3.3, .spot = 5, .days = 1, .marketPrice = 1.70, .ratePercent = 0, .put = false};
    Print("parity_below_range", tavrix::RangeStatusOf(atParity) == tavrix::RangeStatus::belowRange ? 1 : 0);
    Print("exp_1", tavrix::Exp(1.0));
    Print("log_10", tavrix::Log(10.0));
    PrintBits("exp_-740", tavrix::Exp(-740));
    PrintBits("log_1e-310", tavrix::Log(1e-310));
    std::printf("sweep %016llx\n", static_cast<unsigned long long>(SweepDigest(200000)));
    volatile double subnormal = 1e-310;
    std::printf("flushes_its_own_subnormals %d\n", subnormal * 0.5 == 0 ? 1 : 0);
    return 0;
}
