#pragma once

// The pricing library: Black-Scholes(-Merton) prices and their inversion
// into an implied volatility, on correctly rounded Exp and Log of its own. Plain functions over doubles, no
// state, no Qt.
#include "pricing/batch_implied_volatility.h"
#include "pricing/black_scholes.h"
#include "pricing/elementary_functions.h"
#include "pricing/implied_volatility.h"
#include "pricing/option_values.h"
#include "pricing/search_bracket.h"
