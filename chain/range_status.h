#pragma once

// A row's status: whether a volatility in the search's bracket gives the
// market price, decided from the option's values at the bracket's two ends.

#include "pricing/batch_implied_volatility.h"
#include "pricing/option_values.h"

namespace tavrix::chain {

enum class RangeStatus { ok, belowRange, aboveRange };

// An option's values at the two ends of the search's bracket, zero
// volatility and the top, from the same pricer as the search.
struct BracketValues {
    OptionValues lowest;
    OptionValues highest;
};
BracketValues ValuesAtBracketEnds(const ImpliedVolatilityRequest& request);

// The price against the option's values at the two ends.
RangeStatus StatusOf(const ImpliedVolatilityRequest& request, const BracketValues& ends);

// A call and a put on the same strike and expiry often stand next to each
// other; one pricing gives both their values, so the last one is kept.
class BracketValuesOfLastOption {
public:
    const BracketValues& For(const ImpliedVolatilityRequest& request);

private:
    bool known_ = false;
    double key_[4] = {};
    BracketValues ends_;
};

}  // namespace tavrix::chain
