// The status texts.

#include "core/status_text.h"

namespace tavrix {

// The views returned point at string literals, so they stay valid after the call.
std::string_view StatusText(RangeStatus status)
{
    switch (status) {
    case RangeStatus::belowRange:
        return "below_range";
    case RangeStatus::aboveRange:
        return "above_range";
    case RangeStatus::ok:
        break;
    }
    // Reached by ok and by a value that matches no case.
    return "ok";
}

std::string ErrorText(std::string_view reason) { return "error: " + std::string(reason); }

}  // namespace tavrix
