#pragma once

// ExactTermsOf (exact_terms.h) for several options side by side: the same
// operations on each option in the same order, so the same doubles, in
// loops whose options do not wait on each other. One option's terms are a
// chain of divisions, a logarithm and an exponential, each waiting on the
// one before; a block of them lets the processor overlap the chains, and
// the exponentials run together through Exp's fast path (exp_lanes.h).
//
// Code that includes this header must be compiled like pricing/, without
// fused multiply-add contraction and without -ffast-math, and run in the
// library's floating-point environment (float_environment.h): the
// exponentials and logarithms here are the unguarded forms, which give
// tavrix::Exp's and tavrix::Log's doubles only there.

#include <limits>

#include "pricing/elementary_detail.h"
#include "pricing/exact_terms.h"
#include "pricing/exp_lanes.h"
#include "pricing/implied_volatility.h"
#include "pricing/unguarded.h"

namespace tavrix::detail {

// terms[i] = ExactTermsOf(*options[i]), to the bit, for each of the m lanes.
template <int m>
[[gnu::always_inline]] inline void ExactTermsOfLanes(const ImpliedVolatilityRequest* const (&options)[m],
                                                     ExactTerms (&terms)[m])
{
    DoubleDouble T[m], r[m], q[m], logRatio[m];
    double ratio[m];
    for (int i = 0; i < m; ++i) {
        T[i] = Quotient(options[i]->days, 365);
        r[i] = Quotient(options[i]->ratePercent, 100);
        q[i] = Quotient(options[i]->dividendPercent, 100);
        ratio[i] = options[i]->spot / options[i]->strike;
    }
    for (int i = 0; i < m; ++i) {
        const double S = options[i]->spot, K = options[i]->strike;
        if (ratio[i] > 0 && ratio[i] < std::numeric_limits<double>::infinity()) [[likely]] {
            const LogParts parts = LogFastPathParts(ratio[i]);
            const DoubleDouble product = TwoProduct(ratio[i], K);
            const double remainder = (S - product.high) - product.low;  // S - ratio K
            logRatio[i] = Normalised(parts.high, parts.low + remainder / S);
        } else {
            logRatio[i] = {LogUnguarded(ratio[i]), 0.0};
        }
    }
    // The scale's exponent, x/2 - rT: its high parts through Exp together.
    double e[m], eLow[m];
    for (int i = 0; i < m; ++i) {
        const DoubleDouble carry = Multiply(Add(r[i], {-q[i].high, -q[i].low}), T[i]);
        const DoubleDouble x = Add(logRatio[i], carry);
        const DoubleDouble rT = Multiply(r[i], T[i]);
        const DoubleDouble exponent = Add({x.high / 2, x.low / 2}, {-rT.high, -rT.low});
        terms[i].x = x;
        e[i] = exponent.high;
        eLow[i] = exponent.low;
    }
    ExpsInPlace<m>(e);
    for (int i = 0; i < m; ++i) {
        const ImpliedVolatilityRequest& option = *options[i];
        terms[i].scale = option.strike * (e[i] * (1 + eLow[i]));
        terms[i].t = T[i].high;
        terms[i].sqrtT = SquareRoot(T[i]);
        terms[i].r = r[i].high;
        terms[i].q = q[i].high;
        terms[i].spot = option.spot;
        terms[i].strike = option.strike;
        terms[i].put = option.put;
    }
}

}  // namespace tavrix::detail
