#pragma once

namespace tavrix {

// What one Black-Scholes pricing produces. The caller owns the record; the
// pricer overwrites every field on each call.
struct OptionValues {
    double d1 = 0.0;
    double d2 = 0.0;
    double call = 0.0;
    double put = 0.0;
};

}  // namespace tavrix
