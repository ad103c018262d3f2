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

// ExactTerms for m options, field by field: each field an array of the
// m lanes, so that the loops over them load and store whole vectors.
template <int m>
struct ExactTermsLanes {
    double xHigh[m], xLow[m], scale[m], t[m], sqrtTHigh[m], sqrtTLow[m], r[m], q[m], spot[m], strike[m];
    bool put[m];

    ExactTerms operator[](int i) const
    {
        return {{xHigh[i], xLow[i]}, scale[i], t[i], {sqrtTHigh[i], sqrtTLow[i]}, r[i], q[i], spot[i],
                strike[i],           put[i]};
    }
};

// terms[i] is ExactTermsOf(*options[i]), to the bit, for each of the m lanes.
template <int m>
[[gnu::always_inline]] inline void ExactTermsOfLanes(const ImpliedVolatilityRequest* const (&options)[m],
                                                     ExactTermsLanes<m>& terms)
{
    double days[m], rate[m], dividend[m];
    for (int i = 0; i < m; ++i) {
        const ImpliedVolatilityRequest& option = *options[i];
        days[i] = option.days;
        rate[i] = option.ratePercent;
        dividend[i] = option.dividendPercent;
        terms.spot[i] = option.spot;
        terms.strike[i] = option.strike;
        terms.put[i] = option.put;
    }
    double tLow[m], rLow[m], qLow[m], ratio[m];
    for (int i = 0; i < m; ++i) {
        const DoubleDouble T = TimesInverse(days[i], kInverseDaysInYear);
        const DoubleDouble r = TimesInverse(rate[i], kInverseHundred);
        const DoubleDouble q = TimesInverse(dividend[i], kInverseHundred);
        terms.t[i] = T.high;
        tLow[i] = T.low;
        terms.r[i] = r.high;
        rLow[i] = r.low;
        terms.q[i] = q.high;
        qLow[i] = q.low;
        ratio[i] = terms.spot[i] / terms.strike[i];
    }
    double logHigh[m], logLow[m];
    for (int i = 0; i < m; ++i) {
        if (ratio[i] > 0 && ratio[i] < std::numeric_limits<double>::infinity()) [[likely]] {
            const LogParts parts = LogFastPathParts(ratio[i]);
            logHigh[i] = parts.high;
            logLow[i] = parts.low;
        } else {
            logHigh[i] = LogUnguarded(ratio[i]);
            logLow[i] = 0;
        }
    }
    // x, and the scale's exponent x/2 - rT: its high parts through Exp
    // together.
    double e[m], eLow[m];
    for (int i = 0; i < m; ++i) {
        const double S = terms.spot[i], K = terms.strike[i];
        DoubleDouble logRatio = {logHigh[i], logLow[i]};
        if (ratio[i] > 0 && ratio[i] < std::numeric_limits<double>::infinity()) {
            const DoubleDouble product = TwoProduct(ratio[i], K);
            const double remainder = (S - product.high) - product.low;  // S - ratio K
            logRatio = Normalised(logHigh[i], logLow[i] + remainder / S);
        }
        const DoubleDouble T = {terms.t[i], tLow[i]}, r = {terms.r[i], rLow[i]}, q = {terms.q[i], qLow[i]};
        const DoubleDouble carry = Multiply(Add(r, {-q.high, -q.low}), T);
        const DoubleDouble x = Add(logRatio, carry);
        const DoubleDouble rT = Multiply(r, T);
        const DoubleDouble exponent = Add({x.high / 2, x.low / 2}, {-rT.high, -rT.low});
        terms.xHigh[i] = x.high;
        terms.xLow[i] = x.low;
        e[i] = exponent.high;
        eLow[i] = exponent.low;
    }
    ExpsInPlace<m>(e);
    for (int i = 0; i < m; ++i) {
        terms.scale[i] = terms.strike[i] * (e[i] * (1 + eLow[i]));
        const DoubleDouble sqrtT = SquareRoot({terms.t[i], tLow[i]});
        terms.sqrtTHigh[i] = sqrtT.high;
        terms.sqrtTLow[i] = sqrtT.low;
    }
}

}  // namespace tavrix::detail
