// The headers as Tavrix's own sources spell them, "pricing/...", which the
// installed package resolves too.
#include "pricing/implied_volatility.h"

double PutFromInTreeHeaders() { return tavrix::ImpliedVolatilityPut(250, 263.95, 17, 3.10, 0.34); }
