// A caller written for the version before option terms had a type of
// their own: its names still compile, with a deprecation warning that
// names the replacement.
#include <tavrix/tavrix.h>

double CallDeltaByOldNames()
{
    const tavrix::ImpliedVolatilityRequest call = {
        .strike = 250, .spot = 263.95, .days = 17, .marketPrice = 17.54, .ratePercent = 0.34, .put = false};
    return tavrix::GreeksOf(call, tavrix::ImpliedVolatility(call)).delta;
}
