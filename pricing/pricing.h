#pragma once

// The pricing library: Black-Scholes(-Merton) prices, their inversion into
// an implied volatility, whether a price determines one, and the greeks, on
// correctly rounded Exp and Log of its own. Plain functions over doubles, no
// state, no Qt.
#include "pricing/batch_implied_volatility.h"
#include "pricing/black_scholes.h"
#include "pricing/elementary_functions.h"
#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "pricing/greeks.h"
#include "pricing/implied_volatility.h"
#include "pricing/normal_distribution.h"
#include "pricing/option_terms.h"
#include "pricing/option_values.h"
#include "pricing/range_status.h"
#include "pricing/search_bracket.h"
