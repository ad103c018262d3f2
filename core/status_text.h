#pragma once

// The texts of a quote's status, as tavrix-chain writes them in its status
// column and the Python module gives them: one spelling for every front end.

#include <string>
#include <string_view>

#include "pricing/range_status.h"

namespace tavrix {

// The status of a quote that was solved: "ok", "below_range",
// "above_range".
std::string_view StatusText(RangeStatus status);

// The status of a quote whose fields could not be read: "error: " and why.
std::string ErrorText(std::string_view reason);

}  // namespace tavrix
