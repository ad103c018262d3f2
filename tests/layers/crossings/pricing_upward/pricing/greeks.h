#pragma once
#include "pricing/implied_volatility.h"
#include "core/number_text.h"
