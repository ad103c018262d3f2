#pragma once

// An option's terms: what it is, apart from what it trades at. Prices and
// greeks take terms and a volatility; the implied-volatility search takes
// terms and a market price.

#include <cstdint>

namespace tavrix {

// A European call or put.
enum class OptionKind : std::uint8_t { call, put };

// Strike and spot in the currency of the quote, the time to expiry in
// calendar days (years of 365 days), the risk-free rate and the dividend
// yield (continuously compounded) in percent a year.
struct OptionTerms {
    double strike;
    double spot;
    double days;
    double ratePercent;
    double dividendPercent = 0.0;
    OptionKind kind = OptionKind::call;
};

}  // namespace tavrix
