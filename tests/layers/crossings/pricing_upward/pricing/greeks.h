#pragma once
#include "core/number_text.h"
#include "pricing/implied_volatility.h"
