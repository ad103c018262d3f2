#pragma once

// Exp of many arguments at once, for the loops of pricing/ that work on
// several options side by side: Exp's fast path lane by lane, in a loop the
// compiler vectorises, and Exp itself for the rare lane it cannot decide.
// Code that includes this header must be compiled like pricing/ (see
// exp_fast_path.h).

#include "pricing/elementary_functions.h"
#include "pricing/exp_fast_path.h"
#include "pricing/unguarded.h"

namespace tavrix::detail {

// Exp of each of the m doubles at x, in place: the correctly rounded e^x,
// the one double Exp returns, in every lane. The flags are doubles because
// GCC vectorises the loop for SSE2 only then; with integer flags it does so
// for AVX2 alone. The fallback runs only when some lane needs it, so that
// the common case has no branch per lane.
template <int m>
[[gnu::always_inline]] inline void ExpsInPlace(double* x)
{
    double fast[m], accepted[m];
    for (int i = 0; i < m; ++i) {
        bool ok;
        fast[i] = ExpFastPath(x[i], ok);
        accepted[i] = ok ? 1.0 : 0.0;
    }
    double all = 1;
    for (int i = 0; i < m; ++i)
        all = all < accepted[i] ? all : accepted[i];
    for (int i = 0; i < m; ++i)
        x[i] = all != 0 || accepted[i] != 0 ? fast[i] : ExpUnguarded(x[i]);
}

}  // namespace tavrix::detail
