// Prints the calculator's numbers for its defaults and the put beside them,
// through the public header: the search, the batch search, the pricer, the
// greeks, a dividend, a status and Exp/Log, each value as the shortest text
// that reads back to its double.
#include <tavrix/tavrix.h>

#include <charconv>
#include <cstdio>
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
    return 0;
}
