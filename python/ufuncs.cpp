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

#include <array>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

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

// The inputs of one run as StridedArrays, and where output j begins and its
// step.
struct Run {
    StridedArrays<kInputCount> inputs;
    char* const* args;
    const npy_intp* steps;

    Run(char** a, const npy_intp* dimensions, const npy_intp* s) : args(a), steps(s)
    {
        inputs.shape = {static_cast<std::ptrdiff_t>(dimensions[0])};
        for (std::size_t k = 0; k < kInputCount; ++k) {
            inputs.data[k] = reinterpret_cast<const std::byte*>(args[k]);
            inputs.strides[k] = {static_cast<std::ptrdiff_t>(steps[k])};
        }
    }

    // NumPy turns the floating-point flags a loop leaves raised into
    // warnings; the pricing's infinities and NaNs are its arithmetic
    // working as meant (the results say where an input has no answer), so
    // a run leaves none.
    ~Run() { std::feclearexcept(FE_ALL_EXCEPT); }

    template <class T>
    void Write(std::size_t output, std::size_t i, T value) const
    {
        char* at = args[kInputCount + output] + static_cast<npy_intp>(i) * steps[kInputCount + output];
        std::memcpy(at, &value, sizeof value);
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

template <Answer answer, bool withStatus>
void ImpliedVolatilityLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps);
    constexpr bool needStatus = withStatus || answer == Answer::kAnswer;
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> requests;
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) { requests[i] = RequestAt(at); });
        const auto block = std::span(requests).first(count);
        std::array<double, kBlockSize> results;
        ImpliedVolatilities(block, std::span(results).first(count));
        std::array<RangeStatus, kBlockSize> status;
        if constexpr (needStatus)
            RangeStatuses(block, status);
        for (std::size_t i = 0; i < count; ++i) {
            double result = results[i];
            if constexpr (answer == Answer::kAnswer) {
                if (status[i] != RangeStatus::ok || AnyNaN(requests[i]))
                    result = kNaN;
            }
            run.Write(0, first + i, result);
            if constexpr (withStatus)
                run.Write(1, first + i, static_cast<std::uint8_t>(status[i]));
        }
    });
}

void PriceLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps);
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) {
            OptionValues values;
            PriceOptions(values, at.Read<double>(kStrike), at.Read<double>(kSpot), at.Read<double>(kDays),
                         at.Read<double>(kFirst), at.Read<double>(kRate), at.Read<double>(kDividend));
            run.Write(0, first + i, IsCall(at) ? values.call : values.put);
        });
    });
}

// Five outputs: delta, gamma, vega, theta, rho.
void GreeksLoop(char** args, const npy_intp* dimensions, const npy_intp* steps, void*)
{
    const Run run(args, dimensions, steps);
    ForEachBlock(run.inputs.Size(), tThreads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> options;
        std::array<double, kBlockSize> volatilities;
        ForEachElement(run.inputs, first, count, [&](std::size_t i, const Cursor& at) {
            options[i] = RequestAt(at);
            volatilities[i] = options[i].marketPrice;
        });
        std::array<OptionGreeks, kBlockSize> greeks;
        Greeks(std::span(options).first(count), volatilities, greeks);
        for (std::size_t i = 0; i < count; ++i) {
            const OptionGreeks& g = greeks[i];
            run.Write(0, first + i, g.delta);
            run.Write(1, first + i, g.gamma);
            run.Write(2, first + i, g.vega);
            run.Write(3, first + i, g.theta);
            run.Write(4, first + i, g.rho);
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
    PyObject* ufunc = PyUFunc_FromFuncAndData(loops, data, types.data(), 1, kInputCount, outputs, PyUFunc_None,
                                              name, doc, 0);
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
    module.attr("implied_volatility_ufunc") = Ufunc<1, &ImpliedVolatilityLoop<Answer::kAnswer, false>>(
        "implied_volatility", "implied volatility in percent, NaN where the status is not ok or an input is NaN");
    module.attr("implied_volatility_status_ufunc") = Ufunc<2, &ImpliedVolatilityLoop<Answer::kAnswer, true>, true>(
        "implied_volatility_status", "implied volatility and its status (uint8)");
    module.attr("search_result_ufunc") =
        Ufunc<1, &ImpliedVolatilityLoop<Answer::kRaw, false>>("search_result", "the search's result for every input");
    module.attr("search_result_status_ufunc") = Ufunc<2, &ImpliedVolatilityLoop<Answer::kRaw, true>, true>(
        "search_result_status", "the search's result and its status (uint8)");
    module.attr("price_ufunc") = Ufunc<1, &PriceLoop>("price", "the option's value at a volatility in percent");
    module.attr("greeks_ufunc") = Ufunc<5, &GreeksLoop>("greeks", "delta, gamma, vega, theta, rho");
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
