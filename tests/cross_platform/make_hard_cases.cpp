// Makes the table of hard cases, tests/cross_platform/hard_cases_table.h:
// the arguments and inputs on which two platforms are most likely to
// disagree, with the results this build gives for them. Run it on Linux and
// check its output in:
//
//   cmake --build build --target make_hard_cases
//   build/tests/cross_platform/make_hard_cases > tests/cross_platform/hard_cases_table.h
//
// Hard means:
// - Exp and Log at arguments whose exact result lies closest to the midpoint
//   between two doubles (a C library that is off by a fraction of an ulp
//   rounds those the other way), sampled where the pricer calls them, plus
//   special values and the thresholds of overflow and underflow. Their
//   expected results are MPFR's, correctly rounded, not this build's.
// - CumulativeNormal and PriceOptions where their Exp and Log arguments are
//   hardest, and on degenerate inputs.
// - Implied-volatility searches that one Exp or Log result one ulp off sends
//   down another path, at an argument hard to round: ties with the model
//   price, options out of the money priced at nothing, where the path is
//   steered by exact zeros and rounding noise, and the like.
// - The same pricings and searches with a dividend yield, in tables of their
//   own after the others, so that those stay as they were.
//
// Everything is drawn from fixed seeds, so a run makes the same table until
// the code it measures changes.

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <mpfr.h>

#include "core/number_text.h"
#include "pricing/black_scholes_steps.h"
#include "pricing/pricing.h"
#include "tests/support/mpfr_reference.h"
#include "tests/support/reference_search.h"
#include "tests/support/same_bits.h"
#include "tests/support/search_inputs.h"

namespace {

namespace inputs = tavrix::test;
using tavrix::kSearchHighest;
using tavrix::kSearchLowest;
using tavrix::kSearchLowestResult;
using tavrix::test::MpfrFunction;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// NaNs are written as the one quiet NaN: which NaN an operation passes on
// is not something any platform promises, and the checks accept any NaN.
std::string Hex(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, std::isnan(x) ? Bits(kNaN) : Bits(x));
    return text;
}

std::string Decimal(double x)
{
    if (std::isnan(x))
        return "nan";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// f(x) correctly rounded to a double (round to nearest, ties to even),
// subnormals and overflow included.
double CorrectlyRounded(MpfrFunction f, double x)
{
    mpfr_t scratch;
    mpfr_init2(scratch, 53);
    const double result = tavrix::test::CorrectlyRounded(f, x, scratch);
    mpfr_clear(scratch);
    return result;
}

// How far the exact f(x) lies from the midpoint between the two doubles
// around it, in units of their distance: 0 is a tie, 0.5 a double itself.
// Results that are exact or not finite are not rounding questions: 1.
double DistanceFromMidpoint(MpfrFunction f, double x, double rounded)
{
    if (!std::isfinite(rounded) || !std::isfinite(x))
        return 1;
    mpfr_t a, y, midpoint;
    mpfr_inits2(400, a, y, midpoint, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    f(y, a, MPFR_RNDN);
    const int side = mpfr_cmp_d(y, rounded);
    double distance = 1;
    if (side != 0) {
        const double neighbour = std::nextafter(rounded, side > 0 ? kInf : -kInf);
        if (std::isfinite(neighbour)) {
            mpfr_set_d(midpoint, rounded, MPFR_RNDN);
            mpfr_add_d(midpoint, midpoint, neighbour, MPFR_RNDN);  // exact at this precision
            mpfr_div_2ui(midpoint, midpoint, 1, MPFR_RNDN);
            mpfr_sub(y, y, midpoint, MPFR_RNDN);
            mpfr_abs(y, y, MPFR_RNDN);
            mpfr_div_d(y, y, std::fabs(neighbour - rounded), MPFR_RNDN);
            distance = mpfr_get_d(y, MPFR_RNDN);
        }
    }
    mpfr_clears(a, y, midpoint, static_cast<mpfr_ptr>(nullptr));
    return distance;
}

double ExpDistance(double x) { return DistanceFromMidpoint(mpfr_exp, x, CorrectlyRounded(mpfr_exp, x)); }
double LogDistance(double x) { return DistanceFromMidpoint(mpfr_log, x, CorrectlyRounded(mpfr_log, x)); }

// Which of a pricing's Exp and Log results to replace by a neighbour.
enum class Nudge { None, Discount, DividendDiscount, LogMoneyness, Density1, Density2 };

// The nudges that can show in a pricing: the dividend's discount only where
// there is a dividend.
std::vector<Nudge> NudgesOf(const inputs::Input& in)
{
    std::vector<Nudge> nudges{Nudge::Discount, Nudge::LogMoneyness, Nudge::Density1, Nudge::Density2};
    if (inputs::HasDividend(in))
        nudges.push_back(Nudge::DividendDiscount);
    return nudges;
}

// The arguments of the two discount factors' Exp, r t and q t, as the pricer
// computes them.
double RateTimesTime(const inputs::Input& in) { return (in.rate / 100) * (in.days / 365.0); }
double DividendTimesTime(const inputs::Input& in) { return (in.dividend / 100) * (in.days / 365.0); }

// The pricer's Exp and Log for the volatility-free terms, with the result of
// Exp at one argument, or of Log, moved by one ulp toward `toward`: what a C
// library that rounds that one result otherwise gives.
struct NudgedTermFunctions {
    double expArgument = kNaN;  // NaN: no Exp nudged
    bool log = false;
    double toward = 0;
    double Exp(double x) const
    {
        const double y = tavrix::Exp(x);
        return x == expArgument ? std::nextafter(y, toward) : y;
    }
    double Log(double x) const
    {
        const double y = tavrix::Log(x);
        return log ? std::nextafter(y, toward) : y;
    }
};

// The pricer's Exp for the density of a cumulative normal, nudged or not.
struct NudgedDensityFunctions {
    bool nudge;
    double toward;
    double Exp(double x) const
    {
        const double y = tavrix::Exp(x);
        return nudge ? std::nextafter(y, toward) : y;
    }
};

// CumulativeNormal and the model price, the pricer's own steps, with one Exp
// or Log result nudged.
double NormalNudged(double x, bool nudge, double toward)
{
    return tavrix::detail::CumulativeNormalWith(NudgedDensityFunctions{nudge, toward}, x);
}

double ModelPriceNudged(const inputs::Input& in, double sigma, Nudge nudge, double toward)
{
    const double expArgument = nudge == Nudge::Discount           ? RateTimesTime(in)
                               : nudge == Nudge::DividendDiscount ? DividendTimesTime(in)
                                                                  : kNaN;
    const NudgedTermFunctions prepare{expArgument, nudge == Nudge::LogMoneyness, toward};
    const tavrix::VolatilityFreeTerms option =
        tavrix::detail::VolatilityFreeTermsWith(prepare, in.strike, in.spot, in.days, in.rate, in.dividend);
    const tavrix::detail::NormalArguments<double> d = tavrix::detail::NormalArgumentsAt(option, sigma);
    const double call = tavrix::detail::CallPrice(option, NormalNudged(d.d1, nudge == Nudge::Density1, toward),
                                                  NormalNudged(d.d2, nudge == Nudge::Density2, toward));
    return in.side == inputs::Side::Put ? tavrix::detail::PutPrice(option, call) : call;
}

// The C library's, to compare with.
double (*const kLibExp)(double) = [](double x) { return std::exp(x); };
double (*const kLibLog)(double) = [](double x) { return std::log(x); };

// Rows of a table under one comment.
template <typename Row>
struct Group {
    std::string comment;
    std::vector<Row> rows;
};

// The `keep` rows of a sample that score lowest, in the sample's order
// among equals.
template <typename Row>
std::vector<Row> Lowest(std::vector<std::pair<double, Row>> scored, std::size_t keep)
{
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Row> rows;
    for (std::size_t i = 0; i < std::min(keep, scored.size()); ++i)
        rows.push_back(scored[i].second);
    return rows;
}

class Random {
public:
    explicit Random(std::uint64_t seed) : m_bits(seed) {}
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(m_bits() >> 11) * 0x1p-53); }
    // 2^u for u uniform in [lo, hi): as many arguments in each binade.
    double LogUniform(int lo, int hi)
    {
        const int binade = lo + static_cast<int>(m_bits() % static_cast<std::uint64_t>(hi - lo));
        return std::ldexp(Uniform(1, 2), binade);
    }
    // Any finite double in [lo, hi], uniform over the bit patterns.
    double AnyBits(double lo, double hi)
    {
        for (;;) {
            const double x = std::bit_cast<double>(m_bits());
            if (x >= lo && x <= hi)
                return x;
        }
    }

private:
    std::mt19937_64 m_bits;
};

constexpr int kSample = 200'000;

// From a sample of arguments: the hardest to round, and a few that the C
// library rounds otherwise than correctly (its misses on this machine,
// which a CPU of another kind may not share).
void AddHardest(std::vector<Group<double>>& groups, MpfrFunction f, double (*libm)(double), const char* where,
                const std::function<double()>& sample, int keep, int keepMisrounded)
{
    std::vector<std::pair<double, double>> scored;
    Group<double> misrounded{std::string("the C library's misses at ") + where, {}};
    for (int i = 0; i < kSample; ++i) {
        const double x = sample();
        const double rounded = CorrectlyRounded(f, x);
        scored.emplace_back(DistanceFromMidpoint(f, x, rounded), x);
        if (Bits(libm(x)) != Bits(rounded) && static_cast<int>(misrounded.rows.size()) < keepMisrounded)
            misrounded.rows.push_back(x);
    }
    groups.push_back({std::string("hardest to round: ") + where, Lowest(scored, keep)});
    if (!misrounded.rows.empty())
        groups.push_back(misrounded);
}

// The least double in [lo, hi] at which `reached` becomes true, for a
// property that holds from some point of the interval on and at hi.
double Threshold(double lo, double hi, const std::function<bool(double)>& reached)
{
    for (;;) {
        const double mid = lo + (hi - lo) / 2;
        if (mid == lo || mid == hi)
            return hi;
        (reached(mid) ? hi : lo) = mid;
    }
}

std::vector<Group<double>> ExpArguments()
{
    auto exp = [](double x) { return CorrectlyRounded(mpfr_exp, x); };
    const double overflow = Threshold(709, 710, [&](double x) { return exp(x) == kInf; });
    const double normal = Threshold(-709, -708, [&](double x) { return exp(x) >= kMinNormal; });
    const double nonZero = Threshold(-746, -745, [&](double x) { return exp(x) > 0; });
    std::vector<Group<double>> groups = {
        {"special values",
         {0.0, -0.0, 1.0, -1.0, kMinSubnormal, -kMinSubnormal, kMinNormal, 0x1p-54, -0x1p-54, kMax, -kMax, kInf, -kInf,
          kNaN}},
        {"where the result overflows, stops being normal, rounds to zero",
         {std::nextafter(overflow, 0.0), overflow, std::nextafter(overflow, kInf), std::nextafter(normal, -kInf),
          normal, std::nextafter(normal, 0.0), std::nextafter(nonZero, -kInf), nonZero, std::nextafter(nonZero, 0.0)}},
    };
    Random random(1);
    AddHardest(
        groups, mpfr_exp, kLibExp, "-x*x/2, x in [0, 40] (the normal density)",
        [&] {
            const double x = random.Uniform(0, 40);
            return -0.5 * x * x;
        },
        12, 4);
    AddHardest(
        groups, mpfr_exp, kLibExp, "r*t in [-0.5, 0.5] (the discount factor)",
        [&] { return random.Uniform(-0.5, 0.5); }, 12, 4);
    AddHardest(
        groups, mpfr_exp, kLibExp, "any bits in [-746, 710]", [&] { return random.AnyBits(-746, 710); }, 8, 2);
    return groups;
}

std::vector<Group<double>> LogArguments()
{
    std::vector<Group<double>> groups = {
        {"special values",
         {0.0, -0.0, 1.0, -1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 2.0, 0.5, kMax, kMinSubnormal,
          kMinNormal, kInf, -kInf, kNaN}},
    };
    Random random(2);
    AddHardest(
        groups, mpfr_log, kLibLog, "spot/strike in [2^-20, 2^20]", [&] { return random.LogUniform(-20, 20); }, 12, 4);
    AddHardest(
        groups, mpfr_log, kLibLog, "1 +- 2^-10", [&] { return 1 + random.Uniform(-0x1p-10, 0x1p-10); }, 8, 2);
    AddHardest(
        groups, mpfr_log, kLibLog, "any positive bits", [&] { return random.AnyBits(0, kMax); }, 8, 2);
    return groups;
}

std::vector<Group<double>> NormalArguments()
{
    // The least x > 0 with N(x) == 1: beyond it the tail no longer shows in
    // 1 - tail, and below -x the complement is exactly 0.
    const double vanish = Threshold(0, 40, [](double x) { return tavrix::CumulativeNormal(x) == 1; });
    std::vector<Group<double>> groups = {
        {"special values",
         {0.0, -0.0, 1.0, -1.0, 1.96, -1.96, 40.0, -40.0, 1e300, -1e300, kMinSubnormal, kInf, -kInf, kNaN}},
        {"where the tail stops showing", {std::nextafter(vanish, 0.0), vanish, -std::nextafter(vanish, 0.0), -vanish}},
    };
    // Where the density's Exp one ulp off would change the result, those
    // whose Exp is hardest to round first.
    Random random(3);
    std::vector<std::pair<double, double>> scored;
    for (int i = 0; i < kSample; ++i) {
        const double x = random.Uniform(-vanish, vanish);
        const double n = tavrix::CumulativeNormal(x);
        if (NormalNudged(x, true, -kInf) == n && NormalNudged(x, true, kInf) == n)
            continue;
        const double a = std::fabs(x);
        scored.emplace_back(ExpDistance(-0.5 * a * a), x);
    }
    groups.push_back({"the density's Exp one ulp off shows, hardest to round", Lowest(scored, 16)});
    return groups;
}

struct PricingInput {
    double strike, spot, days, volatility, rate;
    double dividend = 0.0;
};

// How hard to round the argument of a nudged Exp or Log is: its distance
// from a rounding boundary.
double NudgeDistance(const inputs::Input& in, Nudge nudge, const tavrix::OptionValues& values)
{
    const double a1 = std::fabs(values.d1), a2 = std::fabs(values.d2);
    switch (nudge) {
    case Nudge::Discount:
        return ExpDistance(RateTimesTime(in));
    case Nudge::DividendDiscount:
        return ExpDistance(DividendTimesTime(in));
    case Nudge::LogMoneyness: {
        const tavrix::VolatilityFreeTerms terms =
            tavrix::VolatilityFreeTermsOf(in.strike, in.spot, in.days, in.rate, in.dividend);
        return LogDistance(terms.discountedSpot / in.strike);
    }
    case Nudge::Density1:
        return ExpDistance(-0.5 * a1 * a1);
    default:
        return ExpDistance(-0.5 * a2 * a2);
    }
}

// The hardest-to-round of the Exp and Log arguments of one pricing whose
// result one ulp off would change the call or the put price; infinity if
// none would.
double PricingHardness(const PricingInput& in)
{
    tavrix::OptionValues values;
    tavrix::PriceOptions(values, in.strike, in.spot, in.days, in.volatility, in.rate, in.dividend);
    double hardness = kInf;
    const inputs::Input call{inputs::Side::Call, in.strike, in.spot, in.days, 0, in.rate, in.dividend};
    for (Nudge nudge : NudgesOf(call)) {
        bool shows = false;
        for (inputs::Side side : {inputs::Side::Call, inputs::Side::Put}) {
            inputs::Input option = call;
            option.side = side;
            const double price = side == inputs::Side::Call ? values.call : values.put;
            for (double toward : {-kInf, kInf})
                shows = shows || !inputs::SameBits(price, ModelPriceNudged(option, in.volatility, nudge, toward));
        }
        if (shows)
            hardness = std::min(hardness, NudgeDistance(call, nudge, values));
    }
    return hardness;
}

std::vector<Group<PricingInput>> PricingInputs()
{
    std::vector<Group<PricingInput>> groups = {
        {"ordinary", {{100, 100, 365, 20, 5}, {250, 263.95, 17, 39.97917175292969, 0.34}}},
        {"degenerate",
         {{250, 263.95, 0, 20, 0.34},
          {250, 263.95, 17, 0, 0.34},
          {250, 250, 17, 0, 0},
          {0, 263.95, 17, 20, 0.34},
          {250, 0, 17, 20, 0.34},
          {250, 263.95, -17, 20, 0.34},
          {250, 263.95, 17, -20, 0.34},
          {-250, 263.95, 17, 20, 0.34},
          {250, 263.95, 17, kSearchHighest, 1e6},
          {250, 263.95, kInf, 20, 0.34},
          {250, 263.95, 17, kInf, 0.34},
          {250, 263.95, 17, 20, -kInf},
          {250, 263.95, 17, kNaN, 0.34},
          {kNaN, 263.95, 17, 20, 0.34},
          {250, 263.95, 1e-300, 20, 0.34},
          {250, 263.95, 17, 1e-300, 0.34},
          {1e300, 1e-300, 17, 20, 0.34},
          {250, 263.95, 17, kSearchLowestResult, 0.34}}},
    };
    Random random(4);
    std::vector<std::pair<double, PricingInput>> scored;
    for (int i = 0; i < kSample / 4; ++i) {
        PricingInput in{random.Uniform(1, 1000), 0, std::floor(random.Uniform(1, 1000)),
                        random.Uniform(kSearchLowest, kSearchHighest), random.Uniform(-2, 20)};
        in.spot = in.strike * random.Uniform(0.5, 2);
        scored.emplace_back(PricingHardness(in), in);
    }
    groups.push_back({"an Exp or Log one ulp off shows in a price, hardest to round", Lowest(scored, 20)});
    return groups;
}

// How exposed a search is to a last-bit difference: whether moving one Exp
// or Log result of some step by one ulp turns that step's comparison of the
// market price with the model price the other way (and so the rest of the
// search), and how hard that argument is to round, which makes such a
// difference likelier. The score is the least distance from a midpoint of
// such an argument (at most 0.5); else 1 if some step's model price is
// rounding noise, neither zero nor above 1e-12, which steers the search by
// the last bits of the arithmetic; else infinity.
double Exposure(const inputs::Input& in)
{
    double exposure = kInf;
    const std::vector<Nudge> nudges = NudgesOf(in);
    inputs::Bisect(in.marketPrice, [&](double sigma) {
        tavrix::OptionValues values;
        tavrix::PriceOptions(values, in.strike, in.spot, in.days, sigma, in.rate, in.dividend);
        const double model = in.side == inputs::Side::Call ? values.call : values.put;
        if (model != 0 && std::fabs(model) < 1e-12)
            exposure = std::min(exposure, 1.0);
        const bool below = in.marketPrice < model;
        for (Nudge nudge : nudges) {
            for (double toward : {-kInf, kInf}) {
                if ((in.marketPrice < ModelPriceNudged(in, sigma, nudge, toward)) == below)
                    continue;
                exposure = std::min(exposure, NudgeDistance(in, nudge, values));
            }
        }
        return model;
    });
    return exposure;
}

std::vector<Group<inputs::Input>> SearchInputs()
{
    using inputs::Side;
    std::vector<Group<inputs::Input>> groups = {
        {"the calculator's defaults, a tie at the first guess, out of the money at nothing",
         {{Side::Call, 250, 263.95, 17, 17.54, 0.34},
          {Side::Put, 250, 263.95, 17, 17.54, 0.34},
          {Side::Call, 250, 263.95, 17, 29.77131247822072, 0.34},
          {Side::Put, 250, 263.95, 17, 0, 0.34},
          {Side::Call, 250, 240, 17, 0, 0.34}}},
    };
    // The generator's kinds of input come round in turn. Of each kind, the
    // most exposed searches; degenerate inputs as they come.
    const char* const kinds[] = {"realistic", "ties", "near-zero volatility", "out of the money at nothing or at noise",
                                 "degenerate"};
    constexpr int kKinds = 5, kPerKind = 24, kCandidates = 400'000;
    std::vector<std::pair<double, inputs::Input>> byKind[kKinds];
    inputs::InputGenerator generator;
    for (int i = 0; i < kCandidates; ++i) {
        const inputs::Input in = generator.Next(i);
        const int kind = (i / 2) % kKinds;
        if (kind == kKinds - 1) {
            if (static_cast<int>(byKind[kind].size()) < kPerKind)
                byKind[kind].emplace_back(0, in);
        } else if (const double exposure = Exposure(in); exposure < kInf) {
            byKind[kind].emplace_back(exposure, in);
        }
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        const bool degenerate = kind == kKinds - 1;
        groups.push_back({std::string(kinds[kind]) + (degenerate ? "" : ", the most exposed to rounding"),
                          Lowest(byKind[kind], kPerKind)});
    }
    return groups;
}

// The same with a dividend yield: the prices on the discounted spot, where
// its Exp one ulp off or the other Exp and Log show; and odd yields.
std::vector<Group<PricingInput>> DividendPricingInputs()
{
    std::vector<Group<PricingInput>> groups = {
        {"with a dividend: ordinary",
         {{100, 100, 365, 20, 5, 3}, {250, 263.95, 17, 39.97917175292969, 0.34, 2}, {2500, 2480, 91, 18, 4, 1.8}}},
        {"with a dividend: degenerate",
         {{250, 263.95, 0, 20, 0.34, 2},
          {250, 263.95, kInf, 20, 0.34, 2},
          {250, 263.95, kNaN, 20, 0.34, 2},
          {250, 263.95, -17, 20, 0.34, 2},
          {250, 263.95, 17, 0, 0.34, 2},
          {0, 263.95, 17, 20, 0.34, 2},
          {250, 0, 17, 20, 0.34, 2},
          {250, 263.95, 17, 20, 0.34, -0.0},
          {250, 263.95, 17, 20, 0.34, -5},
          {250, 263.95, 17, 20, 0.34, 1e6},
          {250, 263.95, 17, 20, 0.34, 1e-300},
          {250, 263.95, 17, 20, 0.34, kInf},
          {250, 263.95, 17, 20, 0.34, -kInf},
          {250, 263.95, 17, 20, 0.34, kNaN}}},
    };
    Random random(5);
    std::vector<std::pair<double, PricingInput>> scored;
    for (int i = 0; i < kSample / 8; ++i) {
        PricingInput in{random.Uniform(1, 1000),
                        0,
                        std::floor(random.Uniform(1, 1000)),
                        random.Uniform(kSearchLowest, kSearchHighest),
                        random.Uniform(-2, 20),
                        random.Uniform(0, 15)};
        in.spot = in.strike * random.Uniform(0.5, 2);
        scored.emplace_back(PricingHardness(in), in);
    }
    groups.push_back(
        {"with a dividend, an Exp or Log one ulp off shows in a price, hardest to round", Lowest(scored, 12)});
    return groups;
}

std::vector<Group<inputs::Input>> DividendSearchInputs()
{
    using inputs::Side;
    std::vector<Group<inputs::Input>> groups = {
        {"the calculator's defaults with a dividend, and with -0",
         {{Side::Call, 250, 263.95, 17, 17.54, 0.34, 2},
          {Side::Put, 250, 263.95, 17, 17.54, 0.34, 2},
          {Side::Call, 250, 263.95, 17, 17.54, 0.34, -0.0}}},
    };
    const char* const kinds[] = {"realistic", "ties", "near-zero volatility", "out of the money at nothing or at noise",
                                 "degenerate"};
    constexpr int kKinds = 5, kPerKind = 12, kCandidates = 100'000;
    std::vector<std::pair<double, inputs::Input>> byKind[kKinds];
    inputs::InputGenerator generator(inputs::InputGenerator::WithDividends{});
    for (int i = 0; i < kCandidates; ++i) {
        const inputs::Input in = generator.Next(i);
        const int kind = (i / 2) % kKinds;
        if (kind == kKinds - 1) {
            if (static_cast<int>(byKind[kind].size()) < kPerKind)
                byKind[kind].emplace_back(0, in);
        } else if (const double exposure = Exposure(in); exposure < kInf) {
            byKind[kind].emplace_back(exposure, in);
        }
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        const bool degenerate = kind == kKinds - 1;
        groups.push_back(
            {std::string("with a dividend, ") + kinds[kind] + (degenerate ? "" : ", the most exposed to rounding"),
             Lowest(byKind[kind], kPerKind)});
    }
    return groups;
}

// Drops rows seen in an earlier group or earlier in the same one.
template <typename Row, typename Key>
void Deduplicate(std::vector<Group<Row>>& groups, Key key)
{
    std::vector<decltype(key(groups[0].rows[0]))> seen;
    for (Group<Row>& group : groups) {
        std::vector<Row> kept;
        for (const Row& row : group.rows) {
            if (std::find(seen.begin(), seen.end(), key(row)) == seen.end()) {
                seen.push_back(key(row));
                kept.push_back(row);
            }
        }
        group.rows = kept;
    }
}

void PrintFunctionTable(const char* name, const char* function, std::vector<Group<double>> groups,
                        const std::function<double(double)>& result)
{
    Deduplicate(groups, [](double x) { return std::isnan(x) ? Bits(kNaN) : Bits(x); });
    std::printf("\ninline constexpr FunctionCase %s[] = {\n", name);
    for (const Group<double>& group : groups) {
        if (group.rows.empty())
            continue;
        std::printf("    // %s\n", group.comment.c_str());
        for (double x : group.rows) {
            const double y = result(x);
            std::printf("    {%s, %s},  // %s(%s) = %s\n", Hex(x).c_str(), Hex(y).c_str(), function, Decimal(x).c_str(),
                        Decimal(y).c_str());
        }
    }
    std::printf("};\n");
}

// The pricing table; with dividends, their own, whose rows have the yield
// after the rate.
void PrintPricingTable(std::vector<Group<PricingInput>> groups, bool withDividends)
{
    std::printf(withDividends ? "\ninline constexpr DividendPricingCase kDividendPricing[] = {\n"
                              : "\ninline constexpr PricingCase kPricing[] = {\n");
    for (const Group<PricingInput>& group : groups) {
        if (group.rows.empty())
            continue;
        std::printf("    // %s\n", group.comment.c_str());
        for (const PricingInput& in : group.rows) {
            tavrix::OptionValues v;
            tavrix::PriceOptions(v, in.strike, in.spot, in.days, in.volatility, in.rate, in.dividend);
            const std::string dividend = withDividends ? " dividend " + Decimal(in.dividend) : "";
            const std::string dividendBits = withDividends ? ", " + Hex(in.dividend) : "";
            std::printf("    // strike %s spot %s days %s volatility %s rate %s%s\n", Decimal(in.strike).c_str(),
                        Decimal(in.spot).c_str(), Decimal(in.days).c_str(), Decimal(in.volatility).c_str(),
                        Decimal(in.rate).c_str(), dividend.c_str());
            std::printf("    {%s, %s, %s, %s, %s%s,\n     %s, %s, %s, %s},\n", Hex(in.strike).c_str(),
                        Hex(in.spot).c_str(), Hex(in.days).c_str(), Hex(in.volatility).c_str(), Hex(in.rate).c_str(),
                        dividendBits.c_str(), Hex(v.d1).c_str(), Hex(v.d2).c_str(), Hex(v.call).c_str(),
                        Hex(v.put).c_str());
        }
    }
    std::printf("};\n");
}

void PrintSearchTable(std::vector<Group<inputs::Input>> groups, bool withDividends)
{
    Deduplicate(groups, [](const inputs::Input& in) { return inputs::Describe(in); });
    std::printf(withDividends ? "\ninline constexpr DividendSearchCase kDividendSearches[] = {\n"
                              : "\ninline constexpr SearchCase kSearches[] = {\n");
    for (const Group<inputs::Input>& group : groups) {
        if (group.rows.empty())
            continue;
        std::printf("    // %s\n", group.comment.c_str());
        for (const inputs::Input& in : group.rows) {
            const double volatility = inputs::Search(in);
            std::printf("    // %s -> %s\n", inputs::Describe(in).c_str(), Decimal(volatility).c_str());
            const std::string dividendBits = withDividends ? ", " + Hex(in.dividend) : "";
            std::printf("    {%s, %s, %s, %s, %s, %s%s,\n     %s, \"%s\"},\n",
                        in.side == inputs::Side::Put ? "true" : "false", Hex(in.strike).c_str(), Hex(in.spot).c_str(),
                        Hex(in.days).c_str(), Hex(in.marketPrice).c_str(), Hex(in.rate).c_str(), dividendBits.c_str(),
                        Hex(volatility).c_str(), tavrix::WritePercent(volatility).c_str());
        }
    }
    std::printf("};\n");
}

}  // namespace

int main()
{
    std::printf("// Made by make_hard_cases.cpp on Linux; do not edit. Bit patterns of\n"
                "// the arguments and inputs on which platforms most easily disagree, and\n"
                "// of the results: Exp and Log correctly rounded (from MPFR), the rest as\n"
                "// the Linux build computes them.\n"
                "#pragma once\n\n"
                "#include \"tests/cross_platform/hard_case_types.h\"\n\n"
                "namespace tavrix::hard_cases {\n");
    PrintFunctionTable("kExp", "exp", ExpArguments(), [](double x) { return CorrectlyRounded(mpfr_exp, x); });
    PrintFunctionTable("kLog", "log", LogArguments(), [](double x) { return CorrectlyRounded(mpfr_log, x); });
    PrintFunctionTable("kCumulativeNormal", "N", NormalArguments(), tavrix::CumulativeNormal);
    PrintPricingTable(PricingInputs(), false);
    PrintSearchTable(SearchInputs(), false);
    PrintPricingTable(DividendPricingInputs(), true);
    PrintSearchTable(DividendSearchInputs(), true);
    std::printf("\n}  // namespace tavrix::hard_cases\n");
}
