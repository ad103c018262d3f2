// The status of a row from the option's values at the ends of the bracket.

#include "chain/range_status.h"

#include <cmath>
#include <cstring>

#include "pricing/black_scholes.h"
#include "pricing/implied_volatility.h"

namespace tavrix::chain {

BracketValues ValuesAtBracketEnds(const ImpliedVolatilityRequest& q)
{
    const VolatilityFreeTerms option = VolatilityFreeTermsOf(q.strike, q.spot, q.days, q.ratePercent);
    BracketValues ends;
    PriceOptions(ends.lowest, option, kSearchLowest);
    PriceOptions(ends.highest, option, kSearchHighest);
    return ends;
}

RangeStatus StatusOf(const ImpliedVolatilityRequest& q, const BracketValues& ends)
{
    double lowest = q.put ? ends.lowest.put : ends.lowest.call;
    // At zero volatility the pricer has no value when the spot equals the
    // strike's present value exactly; the option is then worth nothing.
    if (std::isnan(lowest))
        lowest = 0.0;
    if (q.marketPrice < lowest)
        return RangeStatus::belowRange;
    const double highest = q.put ? ends.highest.put : ends.highest.call;
    // A NaN here means no volatility gives a value: the search then ends at
    // the top of its bracket, and so does this flag.
    if (!(q.marketPrice <= highest))
        return RangeStatus::aboveRange;
    return RangeStatus::ok;
}

const BracketValues& BracketValuesOfLastOption::For(const ImpliedVolatilityRequest& q)
{
    const double key[] = {q.strike, q.spot, q.days, q.ratePercent};
    if (!known_ || std::memcmp(key, key_, sizeof key) != 0) {
        ends_ = ValuesAtBracketEnds(q);
        std::memcpy(key_, key, sizeof key);
        known_ = true;
    }
    return ends_;
}

}  // namespace tavrix::chain
