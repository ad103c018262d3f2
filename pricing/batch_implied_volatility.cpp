// The batch implied-volatility search.
//
// Each result is the replayed search's (replayed_search.h): Newton's method
// runs lane by lane for a group of searches at once, the ends of every
// search's band are priced together, and each search then takes its
// bisection steps on its own, pricing only inside its band. The searches the
// replay cannot certify (flat prices, roots at the bracket's ends, inputs
// outside its domain, a root Newton did not reach in its few lockstep
// steps) are gathered and run through the full bisection below.
//
// Several searches run side by side, one per lane, so that their pricings,
// which within one search must wait for each other, overlap, and so that one
// SIMD instruction does the same operation for several searches.
//
// Every lane computes exactly what ImpliedVolatility computes, operation for
// operation and in the same order: IEEE addition, multiplication and
// division round the same in a vector lane as in a scalar register, and no
// step is regrouped: the steps are black_scholes_steps.h's, on vectors, with
// the exponentials of exp_lanes.h. Branches become selects of values that
// are both computed; the comparisons are the ordered `<` of the scalar code,
// false for NaN, so a NaN model price raises the lower bound here too.

#include "pricing/batch_implied_volatility.h"

// Passing AVX vectors between functions compiled without AVX would change
// the calling convention; the compiler says so even of functions that are
// always inlined, where no call is left to change. (Before the includes: it
// must cover the steps of black_scholes_steps.h instantiated on vectors.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "pricing/batch_variants.h"
#include "pricing/black_scholes.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/elementary_functions.h"
#include "pricing/exp_lanes.h"
#include "pricing/float_environment.h"
#include "pricing/replayed_search.h"
#include "pricing/search_bracket.h"
#include "pricing/unguarded.h"

namespace tavrix {

namespace {

// Searches in lockstep per group: enough independent work to keep the
// processor's arithmetic units busy while each operation waits for the one
// before it in its own search (4 AVX2 or 8 SSE2 vectors).
constexpr int kLanes = 16;
// Requests are taken a block at a time: small enough for the stack, large
// enough to fill groups of lanes with searches of the same length.
constexpr int kBlock = 256;

// Vectors of two doubles (SSE2, which every x86-64 has) and of four (AVX2),
// with their masks: all ones or all zeros per lane, as comparisons give them.
typedef double Doubles2 __attribute__((vector_size(2 * sizeof(double))));
typedef std::int64_t Masks2 __attribute__((vector_size(2 * sizeof(std::int64_t))));
typedef double Doubles4 __attribute__((vector_size(4 * sizeof(double))));
typedef std::int64_t Masks4 __attribute__((vector_size(4 * sizeof(std::int64_t))));

template <int width>
struct Vectors;
template <>
struct Vectors<2> {
    using Doubles = Doubles2;
    using Masks = Masks2;
};
template <>
struct Vectors<4> {
    using Doubles = Doubles4;
    using Masks = Masks4;
};

// The search on vectors of `width` doubles, the width of the target's
// registers: wider vectors the compiler would take apart lane by lane for
// comparisons and selects. A group of kLanes searches is kVectors of them.
// Everything here is inlined into the function that picks the width, and so
// compiled for that function's target; no vector crosses a call.
template <int width>
struct Kernel {
    using Doubles = typename Vectors<width>::Doubles;
    using Masks = typename Vectors<width>::Masks;

    static constexpr int kVectors = kLanes / width;

    // The fields of VolatilityFreeTerms, a vector each.
    struct Terms {
        Doubles discountedSpot, t, r, sqrtT, logMoneyness, discountedStrike;
    };
    // kLanes searches; lane l is element l % width of vector l / width.
    struct Searches {
        Terms terms[kVectors];
        Doubles marketPrice[kVectors];
        Masks put[kVectors];  // all ones for a put, zero for a call
        Doubles lo[kVectors], hi[kVectors], sigma[kVectors];
    };

    // CumulativeNormal in every lane, as the scalar function does it: the
    // same steps, with Exps in place of its one exponential. Each step is
    // taken for all the vectors before the next one, so that the processor
    // has as many independent operations in view as there are vectors.
    [[gnu::always_inline]] static void CumulativeNormals(const Doubles* x, Doubles* out)
    {
        constexpr int n = 2 * kVectors;
        detail::NormalBeforeExp<Doubles> start[n];
        Doubles e[n];
        for (int j = 0; j < n; ++j) {
            start[j] = detail::StartNormal(x[j]);
            e[j] = start[j].exponent;
        }
        // (GCC's vectors may be read and written through their elements.)
        detail::ExpsInPlace<n * width>(reinterpret_cast<double*>(e));
        for (int j = 0; j < n; ++j)
            out[j] = detail::FinishNormal(start[j], e[j]);
    }

    // One bisection step in every lane: price at sigma, compare, halve the
    // bracket. below is set, per lane, to whether the market price was below
    // the model price, that is whether the upper bound came down.
    [[gnu::always_inline]] static void Step(Searches& s, Masks* below)
    {
        // d1 of every vector, then d2 of every vector.
        Doubles d[2 * kVectors], n[2 * kVectors];
        for (int j = 0; j < kVectors; ++j) {
            const detail::NormalArguments<Doubles> dj = detail::NormalArgumentsAt(s.terms[j], s.sigma[j]);
            d[j] = dj.d1;
            d[kVectors + j] = dj.d2;
        }
        CumulativeNormals(d, n);
        for (int j = 0; j < kVectors; ++j) {
            const Doubles call = detail::CallPrice(s.terms[j], n[j], n[kVectors + j]);
            const Doubles model = s.put[j] ? detail::PutPrice(s.terms[j], call) : call;
            const Masks down = s.marketPrice[j] < model;
            below[j] = down;
            // The scalar search takes (sigma + lo) / 2 or (sigma + hi) / 2;
            // with sigma already moved into the bound it replaces, that is
            // lo + hi either way, and IEEE addition does not care about the
            // order of its operands.
            s.lo[j] = down ? s.lo[j] : s.sigma[j];
            s.hi[j] = down ? s.sigma[j] : s.hi[j];
            s.sigma[j] = (s.lo[j] + s.hi[j]) * 0.5;
        }
    }

    [[gnu::always_inline]] static Doubles Abs(const Doubles& x) { return x < 0 ? -x : x; }

    // The model price at sigma in every lane, each the scalar pricing's
    // double (the bisection's own steps), and, if slope is not null, its
    // derivative in sigma, as replayed_search.cpp's Newton's method takes it,
    // and if curvature is not null, the second derivative relative to it.
    [[gnu::always_inline]] static void Prices(const Terms* terms, const Masks* put, const Doubles* sigma,
                                              Doubles* model, Doubles* slope, Doubles* curvature = nullptr)
    {
        constexpr int n = 2 * kVectors;
        Doubles x[n];
        for (int j = 0; j < kVectors; ++j) {
            const detail::NormalArguments<Doubles> dj = detail::NormalArgumentsAt(terms[j], sigma[j]);
            x[j] = dj.d1;
            x[kVectors + j] = dj.d2;
        }
        detail::NormalBeforeExp<Doubles> start[n];
        Doubles e[n], normal[n];
        for (int j = 0; j < n; ++j) {
            start[j] = detail::StartNormal(x[j]);
            e[j] = start[j].exponent;
        }
        detail::ExpsInPlace<n * width>(reinterpret_cast<double*>(e));
        for (int j = 0; j < n; ++j)
            normal[j] = detail::FinishNormal(start[j], e[j]);
        for (int j = 0; j < kVectors; ++j) {
            const Doubles call = detail::CallPrice(terms[j], normal[j], normal[kVectors + j]);
            model[j] = put[j] ? detail::PutPrice(terms[j], call) : call;
        }
        if (slope == nullptr)
            return;
        for (int j = 0; j < kVectors; ++j) {
            Doubles factor[2];
            for (int h = 0; h < 2; ++h) {
                const Doubles k = start[j + h * kVectors].k;
                const Doubles overK =
                    (((detail::kNormalB5 * k + detail::kNormalB4) * k + detail::kNormalB3) * k + detail::kNormalB2) *
                        k +
                    detail::kNormalB1;
                const Doubles derivative =
                    (((5 * detail::kNormalB5 * k + 4 * detail::kNormalB4) * k + 3 * detail::kNormalB3) * k +
                     2 * detail::kNormalB2) *
                        k +
                    detail::kNormalB1;
                factor[h] = e[j + h * kVectors] * detail::kNormalDensityScale *
                            ((1 - k) * overK * (1 / detail::kNormalP) + detail::kNormalP * k * k * derivative);
            }
            slope[j] =
                (terms[j].discountedStrike * factor[1] * x[j] - terms[j].discountedSpot * factor[0] * x[kVectors + j]) /
                sigma[j];
            if (curvature != nullptr)
                curvature[j] = x[j] * x[kVectors + j] / sigma[j];
        }
    }

    // Newton's steps taken in lockstep, at most this many: a search whose
    // root needs more goes to the full bisection.
    static constexpr int kNewtonSteps = 6;

    // Requests of one block.
    struct Block {
        VolatilityFreeTerms terms[kBlock];
        double marketPrice[kBlock];
        std::int64_t put[kBlock];
        double lo[kBlock], hi[kBlock], sigma[kBlock];
    };

    // The replay for the block indices listed (kLanes at a time): results
    // for those it certifies, the others appended to fallBack.
    [[gnu::always_inline]] static void Replay(const Block& b, const ImpliedVolatilityRequest* q, const int* list,
                                              int count, const detail::ReplayStart* starts, double* results,
                                              int* fallBack, int& nFallBack);

    [[gnu::always_inline]] static void Load(Searches& s, const Block& b, const int* index)
    {
        for (int l = 0; l < kLanes; ++l) {
            const int i = index[l], j = l / width, e = l % width;
            const VolatilityFreeTerms& from = b.terms[i];
            Terms& to = s.terms[j];
            to.discountedSpot[e] = from.discountedSpot;
            to.t[e] = from.t;
            to.r[e] = from.r;
            to.sqrtT[e] = from.sqrtT;
            to.logMoneyness[e] = from.logMoneyness;
            to.discountedStrike[e] = from.discountedStrike;
            s.marketPrice[j][e] = b.marketPrice[i];
            s.put[j][e] = b.put[i] ? -1 : 0;
            s.lo[j][e] = b.lo[i];
            s.hi[j][e] = b.hi[i];
            s.sigma[j][e] = b.sigma[i];
        }
    }

    // Finishes the searches whose block indices are listed, kLanes at a
    // time. Every one of them needs `steps` more steps: after the first step
    // the bracket is [0, 100] or [100, 500], and since every sigma is a short
    // dyadic fraction, each later bracket is exactly half the one before. So
    // the scalar search's stopping test (the new bracket narrower than 0.001)
    // comes after the same number of steps for all of them: 18 in all from
    // [0, 100], 20 from [100, 500].
    [[gnu::always_inline]] static void Finish(const Block& b, const int* list, int count, int steps, double* results)
    {
        for (int first = 0; first < count; first += kLanes) {
            const int lanes = count - first < kLanes ? count - first : kLanes;
            // A short last group repeats its first search in the spare lanes.
            int index[kLanes];
            for (int l = 0; l < kLanes; ++l)
                index[l] = list[first + (l < lanes ? l : 0)];
            Searches s;
            Load(s, b, index);
            Masks below[kVectors];
            for (int step = 0; step < steps; ++step)
                Step(s, below);
            for (int l = 0; l < lanes; ++l)
                results[index[l]] = s.sigma[l / width][l % width];
        }
    }

    [[gnu::always_inline]] static void SolveBlock(const ImpliedVolatilityRequest* q, int count, double* results)
    {
        Block b;
        int replayed[kBlock], nReplayed = 0;
        int bisected[kBlock], nBisected = 0;
        detail::ReplayStart starts[kBlock];
        for (int i = 0; i < count; ++i) {
            // The volatility-free part of every pricing, once per search, as
            // the scalar search does it.
            b.terms[i] = detail::VolatilityFreeTermsUnguarded(q[i].strike, q[i].spot, q[i].days, q[i].ratePercent,
                                                              q[i].dividendPercent);
            b.marketPrice[i] = q[i].marketPrice;
            b.put[i] = q[i].put;
            b.lo[i] = kSearchLowest;
            b.hi[i] = kSearchHighest;
            b.sigma[i] = kSearchFirstGuess;
            starts[i] = detail::ReplayStartOf(b.terms[i], q[i].marketPrice, q[i].put, true);
            if (starts[i].ok)
                replayed[nReplayed++] = i;
            else
                bisected[nBisected++] = i;
        }
        Replay(b, q, replayed, nReplayed, starts, results, bisected, nBisected);
        Bisect(b, bisected, nBisected, results);
    }

    // The full bisection of the listed searches, lane by lane.
    [[gnu::always_inline]] static void Bisect(Block& b, const int* list, int count, double* results)
    {
        // The first step of every search decides how many steps it takes,
        // and so which groups of lanes it joins.
        int shorter[kBlock], longer[kBlock];
        int nShorter = 0, nLonger = 0;
        for (int first = 0; first < count; first += kLanes) {
            const int lanes = count - first < kLanes ? count - first : kLanes;
            int index[kLanes];
            for (int l = 0; l < kLanes; ++l)
                index[l] = list[first + (l < lanes ? l : 0)];
            Searches s;
            Load(s, b, index);
            Masks below[kVectors];
            Step(s, below);
            for (int l = 0; l < lanes; ++l) {
                const int i = index[l], j = l / width, e = l % width;
                b.lo[i] = s.lo[j][e];
                b.hi[i] = s.hi[j][e];
                b.sigma[i] = s.sigma[j][e];
                if (below[j][e])
                    shorter[nShorter++] = i;
                else
                    longer[nLonger++] = i;
            }
        }
        Finish(b, shorter, nShorter, kSearchStepsDown - 1, results);
        Finish(b, longer, nLonger, kSearchStepsUp - 1, results);
    }

    [[gnu::always_inline]] static void Solve(std::span<const ImpliedVolatilityRequest> requests,
                                             std::span<double> results)
    {
        for (std::size_t first = 0; first < requests.size(); first += kBlock) {
            const std::size_t left = requests.size() - first;
            const int count = left < kBlock ? static_cast<int>(left) : kBlock;
            SolveBlock(requests.data() + first, count, results.data() + first);
        }
    }
};

template <int width>
inline void Kernel<width>::Replay(const Block& b, const ImpliedVolatilityRequest* q, const int* list, int count,
                                  const detail::ReplayStart* starts, double* results, int* fallBack, int& nFallBack)
{
    for (int first = 0; first < count; first += kLanes) {
        const int lanes = count - first < kLanes ? count - first : kLanes;
        // A short last group repeats its first search in the spare lanes.
        int index[kLanes];
        for (int l = 0; l < kLanes; ++l)
            index[l] = list[first + (l < lanes ? l : 0)];
        Terms terms[kVectors];
        Masks put[kVectors];
        Doubles market[kVectors], sigma[kVectors], lo[kVectors], hi[kVectors], step[kVectors], slope[kVectors];
        Masks done[kVectors];
        for (int l = 0; l < kLanes; ++l) {
            const int i = index[l], j = l / width, e = l % width;
            const VolatilityFreeTerms& from = b.terms[i];
            terms[j].discountedSpot[e] = from.discountedSpot;
            terms[j].t[e] = from.t;
            terms[j].r[e] = from.r;
            terms[j].sqrtT[e] = from.sqrtT;
            terms[j].logMoneyness[e] = from.logMoneyness;
            terms[j].discountedStrike[e] = from.discountedStrike;
            put[j][e] = b.put[i] ? -1 : 0;
            market[j][e] = b.marketPrice[i];
            sigma[j][e] = starts[i].sigma;
        }
        for (int j = 0; j < kVectors; ++j) {
            lo[j] = Doubles{} + kSearchLowest;
            hi[j] = Doubles{} + kSearchHighest;
            step[j] = Doubles{};
            slope[j] = Doubles{};
            done[j] = Masks{};
        }
        // Halley's steps, kept inside the bracket the prices have shown;
        // a lane that has converged keeps its root, step and slope.
        for (int n = 0; n < kNewtonSteps; ++n) {
            Doubles model[kVectors], newSlope[kVectors], curvature[kVectors];
            Prices(terms, put, sigma, model, newSlope, curvature);
            bool all = true;
            for (int j = 0; j < kVectors; ++j) {
                const Doubles gap = model[j] - market[j];
                const Masks below = gap < 0;
                lo[j] = below ? sigma[j] : lo[j];
                hi[j] = below ? hi[j] : sigma[j];
                // Halley's step, its correction kept moderate.
                const Doubles newton = gap / newSlope[j];
                Doubles correction = 1 - 0.5 * newton * curvature[j];
                correction = correction < 0.5 ? Doubles{} + 0.5 : correction;
                correction = correction > 2 ? Doubles{} + 2 : correction;
                Doubles next = sigma[j] - newton / correction;
                const Masks inside = (next > lo[j]) & (next < hi[j]);
                next = inside ? next : (lo[j] + hi[j]) * 0.5;
                const Doubles change = next - sigma[j];
                const Masks exact = gap == 0;
                const Masks converged = exact | (Abs(change) <= detail::kRootStep * next);
                const Masks live = ~done[j];
                slope[j] = live ? newSlope[j] : slope[j];
                step[j] = live ? (exact ? Doubles{} : change) : step[j];
                sigma[j] = live ? (exact ? sigma[j] : next) : sigma[j];
                done[j] = done[j] | converged;
                for (int e = 0; e < width; ++e)
                    all = all && done[j][e] != 0;
            }
            if (all)
                break;
        }
        // Every converged lane's band, priced at both ends in two passes.
        Doubles ends[2][kVectors];
        for (int j = 0; j < kVectors; ++j) {
            for (int e = 0; e < width; ++e) {
                const int l = j * width + e, i = index[l];
                double a = kSearchFirstGuess, bEnd = kSearchFirstGuess;
                if (done[j][e] && slope[j][e] > 0) {
                    const double w = detail::BandWidth(b.terms[i], sigma[j][e], step[j][e], slope[j][e]);
                    a = sigma[j][e] - w;
                    bEnd = sigma[j][e] + w;
                }
                ends[0][j][e] = a;
                ends[1][j][e] = bEnd;
            }
        }
        Doubles prices[2][kVectors];
        Prices(terms, put, ends[0], prices[0], nullptr);
        Prices(terms, put, ends[1], prices[1], nullptr);
        for (int l = 0; l < lanes; ++l) {
            const int i = index[l], j = l / width, e = l % width;
            detail::ReplayBand band;
            int pricings = 0;
            const bool converged = done[j][e] && slope[j][e] > 0;
            // A band too narrow is widened lane by lane, as the scalar
            // search does, before the lane falls back to the bisection.
            const bool certified =
                converged &&
                (detail::Certify(b.terms[i], b.marketPrice[i], starts[i].sMono, ends[0][j][e], ends[1][j][e],
                                 prices[0][j][e], prices[1][j][e], band) ||
                 detail::CertifyAround(b.terms[i], b.marketPrice[i], q[i].put, starts[i].sMono, sigma[j][e],
                                       64 * (sigma[j][e] - ends[0][j][e]), 2, band, pricings));
            if (certified)
                results[i] = detail::FinishReplay(b.terms[i], b.marketPrice[i], q[i].put, band, pricings);
            else
                fallBack[nFallBack++] = i;
        }
    }
}

}  // namespace

namespace detail {

void ImpliedVolatilitiesPortable(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results)
{
    // Two doubles: the SSE2 registers every x86-64 processor has.
    Kernel<2>::Solve(requests, results);
}

#if TAVRIX_BATCH_AVX2
// The same code on four doubles. AVX2 brings no fused multiply-add by
// itself, and none is asked for, so every lane still rounds each operation
// on its own.
[[gnu::target("avx2")]] void ImpliedVolatilitiesAvx2(std::span<const ImpliedVolatilityRequest> requests,
                                                     std::span<double> results)
{
    Kernel<4>::Solve(requests, results);
}

bool HasAvx2()
{
    // Initialising is idempotent; it matters only if this runs from another
    // static initialiser before the runtime's own.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace detail

void ImpliedVolatilities(std::span<const ImpliedVolatilityRequest> requests, std::span<double> results)
{
    detail::InLibraryEnvironment([&] {
#if TAVRIX_BATCH_AVX2
        if (detail::HasAvx2()) {
            detail::ImpliedVolatilitiesAvx2(requests, results);
            return;
        }
#endif
        detail::ImpliedVolatilitiesPortable(requests, results);
    });
}

}  // namespace tavrix
