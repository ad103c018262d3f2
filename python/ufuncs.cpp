// The pricing library as NumPy universal functions. NumPy's ufunc machinery
// then does everything a NumPy function is expected to do with its
// arguments: broadcasting, out= and where=, and through __array_ufunc__
// pandas' labels, masked arrays' masks and the lazy arrays of dask and
// xarray. Each loop gets 1-D strided runs of elements and shares a run out
// among threads in blocks, the batch search working a block at a time.
#include "python/ufuncs.h"

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"
#include "python/strided_arrays.h"
#include "tavrix/tavrix.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

// The threads a loop may use, set by the Python layer around its own call
// and read by the loop on the same thread. A loop NumPy runs anywhere else
// (a dask chunk computed on a worker's thread, a ufunc called directly)
// runs on its caller's thread alone: there the caller shares out the work.
thread_local unsigned tThreads = 1;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The inputs, in the order every ufunc here takes them: the kind (True for
// a call), the price or the volatility, then the option's terms.
enum Input : std::size_t { kIsCall, kFirst, kSpot, kStrike, kRate, kDays, kDividend, kInputCount };
using Cursor = StridedCursor<kInputCount>;

// Outputs a ufunc here has at most: the five greeks.
constexpr std::size_t kMostOutputs = 5;

// The inputs of one run as StridedArrays, and where each output begins and
// its step.
struct Run {
    StridedArrays<kInputCount> inputs;
    std::array<char*, kMostOutputs> outputs{};
    std::array<npy_intp, kMostOutputs> outputSteps{};

    Run(char** args, const npy_intp* dimensions, const npy_intp* steps, std::size_t outputCount)
    {
        inputs.shape = {static_cast<std::ptrdiff_t>(dimensions[0])};
        for (std::size_t k = 0; k < kInputCount; ++k) {
            inputs.data[k] = reinterpret_cast<const std::byte*>(args[k]);
            inputs.strides[k] = {static_cast<std::ptrdiff_t>(steps[k])};
        }
        for (std::size_t j = 0; j < outputCount; ++j) {
            outputs[j] = args[kInputCount + j];
            outputSteps[j] = steps[kInputCount + j];
        }
    }

    // NumPy turns the floating-point flags a loop leaves raised into
    // warnings; the pricing's infinities and NaNs are its arithmetic
    // working as meant (the results say where an input has no answer), so
    // a run leaves none.
    ~Run() { std::feclearexcept(FE_ALL_EXCEPT); }

    // A block's results of output j, from element `first` on. They are
    // worked out into the block's own array first: a store through the
    // output's bytes could alias anything, and would have the compiler
    // reload the inputs' cursor after each.
    template <class T>
    bool Contiguous(std::size_t count) const
    {
        return std::all_of(outputSteps.begin(), outputSteps.begin() + static_cast<std::ptrdiff_t>(count),
                           [](npy_intp step) { return step == static_cast<npy_intp>(sizeof(T)); });
    }

    template <class T>
    void Store(std::size_t j, std::size_t first, std::span<const T> values) const
    {
        char* at = outputs[j] + static_cast<npy_intp>(first) * outputSteps[j];
        if (outputSteps[j] == static_cast<npy_intp>(sizeof(T))) {
            std::memcpy(at, values.data(), values.size_bytes());
            return;
        }
        for (const T& value : values) {
            std::memcpy(at, &value, sizeof value);
            at += outputSteps[j];
        }
    }
};

bool IsCall(const Cursor& at) { return at.Read<unsigned char>(kIsCall) != 0; }

ImpliedVolatilityRequest RequestAt(const Cursor& at)
{
    return {.strike = at.Read<double>(kStrike),
            .spot = at.Read<double>(kSpot),
            .days = at.Read<double>(kDays),
            .marketPrice = at.Read<double>(kFirst),
            .ratePercent = at.Read<double>(kRate),
            .put = !IsCall(at),
            .dividendPercent = at.Read<double>(kDividend)};
}

bool AnyNaN(const ImpliedVolatilityRequest& r)
{
    return std::isnan(r.strike) || std::isnan(r.spot) || std::isnan(r.days) || std::isnan(r.marketPrice) ||
           std::isnan(r.ratePercent) || std::isnan(r.dividendPercent);
}

// Which volatility a price gets: kRaw the search's result whatever the
// status (the calculator's number for every input), kAnswer the search's
// result where the status is ok and NaN elsewhere, and NaN wherever an
// input is NaN.
enum class Answer { kRaw, kAnswer };

// Which model: the calculator's (its approximate normal and its bisection,
// the window's bits) or the exact Black-Scholes-Merton inverse.
enum class Method { kCalculator, kExact };

template <Method method, Answer answer, bool withStatus>
void ImpliedVolatilityLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps, withStatus ? 2 : 1);
    constexpr bool needStatus = withStatus || answer == Answer::kAnswer;
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> requests;
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) { requests[i] = RequestAt(at); });
        const auto block = std::span(requests).first(count);
        std::array<double, kBlockSize> results;
        std::array<RangeStatus, kBlockSize> status;
        if constexpr (method == Method::kExact) {
            // The exact inverse works its status out on the way.
            ExactImpliedVolatilities(block, std::span(results).first(count), std::span(status).first(count));
        } else {
            ImpliedVolatilities(block, std::span(results).first(count));
            if constexpr (needStatus)
                RangeStatuses(block, status);
        }
        if constexpr (answer == Answer::kAnswer) {
            for (std::size_t i = 0; i < count; ++i) {
                if (status[i] != RangeStatus::ok || AnyNaN(requests[i]))
                    results[i] = kNaN;
            }
        }
        run.Store(0, first, std::span<const double>(results.data(), count));
        if constexpr (withStatus) {
            std::array<std::uint8_t, kBlockSize> codes;
            for (std::size_t i = 0; i < count; ++i)
                codes[i] = static_cast<std::uint8_t>(status[i]);
            run.Store(1, first, std::span<const std::uint8_t>(codes.data(), count));
        }
    });
}

template <Method method>
void PriceLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps, 1);
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        std::array<double, kBlockSize> prices;
        if constexpr (method == Method::kExact) {
            std::array<ImpliedVolatilityRequest, kBlockSize> options;
            std::array<double, kBlockSize> volatilities;
            ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) {
                options[i] = RequestAt(at);
                volatilities[i] = options[i].marketPrice;
            });
            ExactPrices(std::span(options).first(count), std::span(volatilities).first(count),
                        std::span(prices).first(count));
            run.Store(0, first, std::span<const double>(prices.data(), count));
            return;
        }
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) {
            OptionValues values;
            PriceOptions(values, at.Read<double>(kStrike), at.Read<double>(kSpot), at.Read<double>(kDays),
                         at.Read<double>(kFirst), at.Read<double>(kRate), at.Read<double>(kDividend));
            prices[i] = IsCall(at) ? values.call : values.put;
        });
        run.Store(0, first, std::span<const double>(prices.data(), count));
    });
}

// Five outputs: delta, gamma, vega, theta, rho.
template <Method method>
void GreeksLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps, 5);
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> options;
        std::array<double, kBlockSize> volatilities;
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) {
            options[i] = RequestAt(at);
            volatilities[i] = options[i].marketPrice;
        });
        std::array<OptionGreeks, kBlockSize> greeks;
        if constexpr (method == Method::kExact)
            ExactGreeks(std::span(options).first(count), std::span(volatilities).first(count),
                        std::span(greeks).first(count));
        else
            Greeks(std::span(options).first(count), volatilities, greeks);
        if (run.Contiguous<double>(kMostOutputs)) {
            // NumPy hands a loop aligned outputs: typed stores, which alias
            // nothing the loop reads.
            std::array<double*, kMostOutputs> out;
            for (std::size_t j = 0; j < kMostOutputs; ++j)
                out[j] = reinterpret_cast<double*>(run.outputs[j]) + first;
            for (std::size_t i = 0; i < count; ++i) {
                const OptionGreeks& g = greeks[i];
                out[0][i] = g.delta;
                out[1][i] = g.gamma;
                out[2][i] = g.vega;
                out[3][i] = g.theta;
                out[4][i] = g.rho;
            }
            return;
        }
        constexpr std::array<double OptionGreeks::*, kMostOutputs> kFields = {
            &OptionGreeks::delta, &OptionGreeks::gamma, &OptionGreeks::vega, &OptionGreeks::theta, &OptionGreeks::rho};
        for (std::size_t j = 0; j < kFields.size(); ++j) {
            std::array<double, kBlockSize> field;
            for (std::size_t i = 0; i < count; ++i)
                field[i] = greeks[i].*kFields[j];
            run.Store(0 + j, first, std::span<const double>(field.data(), count));
        }
    });
}

// A ufunc of one loop over the inputs above and `outputs` float64 outputs,
// the second a uint8 status where `status` says. NumPy keeps the pointers it
// is given for as long as the ufunc lives: each instantiation keeps its own
// in statics, never freed, as the module is never unloaded.
template <int outputs, PyUFuncGenericFunction loop, bool status = false>
py::object Ufunc(const char* name, const char* doc)
{
    static PyUFuncGenericFunction loops[1] = {loop};
    static void* data[1] = {nullptr};
    static std::array<char, kInputCount + outputs> types = [] {
        std::array<char, kInputCount + outputs> t{};
        t.fill(NPY_DOUBLE);
        t[kIsCall] = NPY_BOOL;
        if (status)
            t[kInputCount + 1] = NPY_UINT8;
        return t;
    }();
    PyObject* ufunc =
        PyUFunc_FromFuncAndData(loops, data, types.data(), 1, kInputCount, outputs, PyUFunc_None, name, doc, 0);
    if (ufunc == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::object>(ufunc);
}

}  // namespace

void AddUfuncs(py::module_& module)
{
    if (_import_array() < 0 || _import_umath() < 0)
        throw py::error_already_set();
    // Inputs of each: is_call, the price or volatility, spot, strike, rate,
    // days, dividend; the package's functions document them.
    using enum Method;
    module.attr("implied_volatility_ufunc") = Ufunc<1, &ImpliedVolatilityLoop<kCalculator, Answer::kAnswer, false>>(
        "implied_volatility", "implied volatility in percent, NaN where the status is not ok or an input is NaN");
    module.attr("implied_volatility_status_ufunc") =
        Ufunc<2, &ImpliedVolatilityLoop<kCalculator, Answer::kAnswer, true>, true>(
            "implied_volatility_status", "implied volatility and its status (uint8)");
    module.attr("search_result_ufunc") = Ufunc<1, &ImpliedVolatilityLoop<kCalculator, Answer::kRaw, false>>(
        "search_result", "the search's result for every input");
    module.attr("search_result_status_ufunc") = Ufunc<2, &ImpliedVolatilityLoop<kCalculator, Answer::kRaw, true>, true>(
        "search_result_status", "the search's result and its status (uint8)");
    module.attr("price_ufunc") =
        Ufunc<1, &PriceLoop<kCalculator>>("price", "the option's value at a volatility in percent");
    module.attr("greeks_ufunc") = Ufunc<5, &GreeksLoop<kCalculator>>("greeks", "delta, gamma, vega, theta, rho");
    // The same for the exact method; its raw result is the inverse's own
    // value at and beyond the bounds (0, +inf, NaN).
    module.attr("exact_implied_volatility_ufunc") = Ufunc<1, &ImpliedVolatilityLoop<kExact, Answer::kAnswer, false>>(
        "exact_implied_volatility", "the exact implied volatility in percent, NaN where the status is not ok");
    module.attr("exact_implied_volatility_status_ufunc") =
        Ufunc<2, &ImpliedVolatilityLoop<kExact, Answer::kAnswer, true>, true>(
            "exact_implied_volatility_status", "the exact implied volatility and its status (uint8)");
    module.attr("exact_search_result_ufunc") = Ufunc<1, &ImpliedVolatilityLoop<kExact, Answer::kRaw, false>>(
        "exact_search_result", "the exact inverse's value for every input");
    module.attr("exact_search_result_status_ufunc") =
        Ufunc<2, &ImpliedVolatilityLoop<kExact, Answer::kRaw, true>, true>(
            "exact_search_result_status", "the exact inverse's value and its status (uint8)");
    module.attr("exact_price_ufunc") =
        Ufunc<1, &PriceLoop<kExact>>("exact_price", "the option's exact value at a volatility in percent");
    module.attr("exact_greeks_ufunc") =
        Ufunc<5, &GreeksLoop<kExact>>("exact_greeks", "the exact delta, gamma, vega, theta, rho");
    module.def(
        "set_threads",
        [](unsigned threads) {
            const unsigned before = tThreads;
            tThreads = threads;
            return before;
        },
        py::arg("threads"), "Sets the threads this thread's ufunc calls use; returns the count before.");
}

}  // namespace tavrix::python
