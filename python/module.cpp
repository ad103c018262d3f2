// tavrix._tavrix: the pricing library on NumPy arrays. The elementwise
// functions are NumPy ufuncs (ufuncs.cpp), which the Python layer in
// tavrix/_functions.py calls once it has read the kinds; here are the
// readers and writers of text and the chain's frames.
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
#include "python/ufuncs.h"
#include "tavrix/tavrix.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

using Doubles = py::array_t<double, 0>;

// The Python layer's Status names these values.
static_assert(static_cast<std::uint8_t>(RangeStatus::ok) == 0);
static_assert(static_cast<std::uint8_t>(RangeStatus::belowRange) == 1);
static_assert(static_cast<std::uint8_t>(RangeStatus::aboveRange) == 2);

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

}  // namespace

}  // namespace tavrix::python

PYBIND11_MODULE(_tavrix, module)
{
    using namespace tavrix::python;
    module.doc() = "Tavrix's pricing library on NumPy arrays; use it through the package tavrix.";
    module.attr("__version__") = TAVRIX_VERSION;
    AddUfuncs(module);
    // The texts of the statuses, by their values: tavrix-chain's own.
    using tavrix::RangeStatus;
    const auto text = [](RangeStatus status) { return py::str(std::string(tavrix::StatusText(status))); };
    module.attr("status_texts") =
        py::make_tuple(text(RangeStatus::ok), text(RangeStatus::belowRange), text(RangeStatus::aboveRange));
    module.def("read_kinds", &ReadKinds, py::arg("kinds"));
    module.def("format_percents", &FormatPercents, py::arg("volatilities"));
    AddChainFunctions(module);
}
