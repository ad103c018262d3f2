// tavrix._tavrix: the pricing library on NumPy arrays. The Python layer in
// tavrix/__init__.py checks and broadcasts the arguments and hands over
// arrays of one shape; this side checks that they are what it reads, lets go
// of the interpreter and does the work on threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/number_text.h"
#include "core/status_text.h"
#include "python/array_layout.h"
#include "python/chain_frame.h"
#include "python/kind_array.h"
#include "python/strided_arrays.h"
#include "tavrix/tavrix.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

using Doubles = py::array_t<double, 0>;
using Flags = py::array_t<bool, 0>;

// The Python layer's Status names these values.
static_assert(static_cast<std::uint8_t>(RangeStatus::ok) == 0);
static_assert(static_cast<std::uint8_t>(RangeStatus::belowRange) == 1);
static_assert(static_cast<std::uint8_t>(RangeStatus::aboveRange) == 2);

// The layout of arrays that must have the output's shape and the element
// type given for each; a mismatch here is a fault of the Python layer.
template <std::size_t N>
StridedArrays<N> Layout(const py::array& out, const std::array<py::array, N>& inputs,
                        const std::array<bool, N>& isFlag)
{
    StridedArrays<N> arrays;
    arrays.shape.assign(out.shape(), out.shape() + out.ndim());
    for (std::size_t k = 0; k < N; ++k) {
        const py::array& input = inputs[k];
        const bool typed = isFlag[k] ? py::isinstance<Flags>(input) : py::isinstance<Doubles>(input);
        if (!typed || input.ndim() != out.ndim() ||
            !std::equal(arrays.shape.begin(), arrays.shape.end(), input.shape()))
            throw py::value_error("input " + std::to_string(k) + " does not match the output's shape and type");
        Take(arrays, k, input);
    }
    return arrays;
}

// Where a C-contiguous output of `count` elements of T for every input
// element begins; a wrong type or size is a fault of the Python layer.
template <class T>
T* OutputOf(py::array& out, std::size_t size, std::size_t count = 1)
{
    const bool typed = py::isinstance<py::array_t<T, py::array::c_style>>(out);
    if (!typed || static_cast<std::size_t>(out.size()) != size * count)
        throw py::value_error("an output is not a C-contiguous array of the right type and size");
    return static_cast<T*>(out.mutable_data());
}

// Positions of the inputs of the functions below: the kind, the price or
// the volatility, then the option's terms.
enum Input : std::size_t { kIsCall, kFirst, kSpot, kStrike, kRate, kDays, kDividend, kInputCount };
constexpr std::array<bool, kInputCount> kIsFlag = {true, false, false, false, false, false, false};
using Cursor = StridedCursor<kInputCount>;
using Inputs = std::array<py::array, kInputCount>;

// NumPy's booleans are bytes, and any byte but 0 is true: a view of other
// bytes as booleans holds more than 0 and 1.
bool IsCall(const Cursor& at) { return at.Read<unsigned char>(kIsCall) != 0; }

// The element's option.
OptionTerms TermsAt(const Cursor& at)
{
    return {.strike = at.Read<double>(kStrike),
            .spot = at.Read<double>(kSpot),
            .days = at.Read<double>(kDays),
            .ratePercent = at.Read<double>(kRate),
            .dividendPercent = at.Read<double>(kDividend),
            .kind = IsCall(at) ? OptionKind::call : OptionKind::put};
}

// The element's option, with its market price from the first input.
ImpliedVolatilityRequest RequestAt(const Cursor& at) { return RequestFor(TermsAt(at), at.Read<double>(kFirst)); }

// The volatility of every element into out, and its status into statuses
// unless that is None: the batch search and the batch status, block by
// block.
void SolveImpliedVolatilities(py::array out, py::object statuses, const Inputs& inputs, unsigned threads)
{
    const auto arrays = Layout<kInputCount>(out, inputs, kIsFlag);
    double* results = OutputOf<double>(out, arrays.Size());
    std::uint8_t* codes = nullptr;
    if (!statuses.is_none()) {
        auto array = py::reinterpret_borrow<py::array>(statuses);
        codes = OutputOf<std::uint8_t>(array, arrays.Size());
    }
    py::gil_scoped_release release;
    ForEachBlock(arrays.Size(), threads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> requests;
        ForEachElement(arrays, first, count, [&](std::size_t i, const Cursor& at) { requests[i] = RequestAt(at); });
        const auto block = std::span(requests).first(count);
        ImpliedVolatilities(block, std::span(results + first, count));
        if (codes != nullptr) {
            std::array<RangeStatus, kBlockSize> status;
            RangeStatuses(block, status);
            for (std::size_t i = 0; i < count; ++i)
                codes[first + i] = static_cast<std::uint8_t>(status[i]);
        }
    });
}

void PriceAll(py::array out, const Inputs& inputs, unsigned threads)
{
    const auto arrays = Layout<kInputCount>(out, inputs, kIsFlag);
    double* results = OutputOf<double>(out, arrays.Size());
    py::gil_scoped_release release;
    ForEachBlock(arrays.Size(), threads, [&](std::size_t first, std::size_t count) {
        ForEachElement(arrays, first, count, [&](std::size_t i, const Cursor& at) {
            results[first + i] = PriceOf(TermsAt(at), at.Read<double>(kFirst));
        });
    });
}

// The greeks of every element at the volatility its first input holds, into
// out, which holds five arrays of the elements' shape one after the other:
// the deltas, then the gammas, vegas, thetas and rhos.
void GreeksAll(py::array out, const Inputs& inputs, unsigned threads)
{
    StridedArrays<kInputCount> arrays = Layout<kInputCount>(inputs[kFirst], inputs, kIsFlag);
    const std::size_t size = arrays.Size();
    double* results = OutputOf<double>(out, size, 5);
    py::gil_scoped_release release;
    ForEachBlock(size, threads, [&](std::size_t first, std::size_t count) {
        std::array<OptionTerms, kBlockSize> options;
        std::array<double, kBlockSize> volatilities;
        ForEachElement(arrays, first, count, [&](std::size_t i, const Cursor& at) {
            options[i] = TermsAt(at);
            volatilities[i] = at.Read<double>(kFirst);
        });
        std::array<OptionGreeks, kBlockSize> greeks;
        Greeks(std::span(options).first(count), volatilities, greeks);
        for (std::size_t i = 0; i < count; ++i) {
            const OptionGreeks& g = greeks[i];
            const std::size_t at = first + i;
            results[at] = g.delta;
            results[size + at] = g.gamma;
            results[2 * size + at] = g.vega;
            results[3 * size + at] = g.theta;
            results[4 * size + at] = g.rho;
        }
    });
}

// The calculator's text of every volatility, in the order of a C-contiguous
// array of their shape.
py::list FormatPercents(const py::array& volatilities)
{
    if (!py::isinstance<Doubles>(volatilities))
        throw py::value_error("the volatilities must be a float64 array");
    const StridedArrays<1> arrays = LayoutOf(volatilities);
    py::list texts(arrays.Size());
    ForEachElement(arrays, 0, arrays.Size(), [&](std::size_t i, const StridedCursor<1>& at) {
        texts[i] = py::str(WritePercent(at.Read<double>(0)));
    });
    return texts;
}

// The inputs in the order above, as the Python layer passes them.
Inputs InputsOf(py::array isCall, py::array first, py::array spot, py::array strike, py::array rate,
                py::array days, py::array dividend)
{
    return {isCall, first, spot, strike, rate, days, dividend};
}

}  // namespace

}  // namespace tavrix::python

PYBIND11_MODULE(_tavrix, module)
{
    using namespace tavrix::python;
    module.doc() = "Tavrix's pricing library on NumPy arrays; use it through the package tavrix.";
    module.attr("__version__") = TAVRIX_VERSION;
    module.def(
        "implied_volatilities",
        [](py::array out, py::object statuses, py::array isCall, py::array price, py::array spot, py::array strike,
           py::array rate, py::array days, py::array dividend, unsigned threads) {
            SolveImpliedVolatilities(out, statuses, InputsOf(isCall, price, spot, strike, rate, days, dividend),
                                     threads);
        },
        py::arg("out"), py::arg("statuses").none(true), py::arg("is_call"), py::arg("price"), py::arg("spot"),
        py::arg("strike"), py::arg("rate"), py::arg("days"), py::arg("dividend"), py::arg("threads"));
    module.def(
        "prices",
        [](py::array out, py::array isCall, py::array volatility, py::array spot, py::array strike, py::array rate,
           py::array days, py::array dividend, unsigned threads) {
            PriceAll(out, InputsOf(isCall, volatility, spot, strike, rate, days, dividend), threads);
        },
        py::arg("out"), py::arg("is_call"), py::arg("volatility"), py::arg("spot"), py::arg("strike"),
        py::arg("rate"), py::arg("days"), py::arg("dividend"), py::arg("threads"));
    module.def(
        "greeks",
        [](py::array out, py::array isCall, py::array volatility, py::array spot, py::array strike, py::array rate,
           py::array days, py::array dividend, unsigned threads) {
            GreeksAll(out, InputsOf(isCall, volatility, spot, strike, rate, days, dividend), threads);
        },
        py::arg("out"), py::arg("is_call"), py::arg("volatility"), py::arg("spot"), py::arg("strike"),
        py::arg("rate"), py::arg("days"), py::arg("dividend"), py::arg("threads"));
    // The texts of the statuses, by their values: tavrix-chain's own.
    using tavrix::RangeStatus;
    const auto text = [](RangeStatus status) { return py::str(std::string(tavrix::StatusText(status))); };
    module.attr("status_texts") =
        py::make_tuple(text(RangeStatus::ok), text(RangeStatus::belowRange), text(RangeStatus::aboveRange));
    module.def("read_kinds", &ReadKinds, py::arg("kinds"));
    module.def("format_percents", &FormatPercents, py::arg("volatilities"));
    AddChainFunctions(module);
}
