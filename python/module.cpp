// tavrix._tavrix: the pricing library on NumPy arrays. The Python layer in
// tavrix/__init__.py checks and broadcasts the arguments and hands over
// arrays of one shape; this side checks that they are what it reads, lets go
// of the interpreter and does the work on threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "python/chain_frame.h"
#include "python/option_kind.h"
#include "python/strided_arrays.h"
#include "tavrix/tavrix.h"
#include "ui/form/number_text.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

using Doubles = py::array_t<double, 0>;
using Flags = py::array_t<bool, 0>;

// Where an array's elements lie, as StridedArrays keeps it.
template <std::size_t N>
void Take(StridedArrays<N>& arrays, std::size_t k, const py::array& array)
{
    arrays.data[k] = static_cast<const std::byte*>(array.data());
    arrays.strides[k].assign(array.strides(), array.strides() + array.ndim());
}

StridedArrays<1> LayoutOf(const py::array& array)
{
    StridedArrays<1> arrays;
    arrays.shape.assign(array.shape(), array.shape() + array.ndim());
    Take(arrays, 0, array);
    return arrays;
}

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

double* OutputOf(py::array& out)
{
    if (!py::isinstance<py::array_t<double, py::array::c_style>>(out))
        throw py::value_error("the output must be a C-contiguous float64 array");
    return static_cast<double*>(out.mutable_data());
}

// Positions of the inputs of both functions below.
enum Input : std::size_t { kIsCall, kFirst, kSpot, kStrike, kRate, kDays, kInputCount };
constexpr std::array<bool, kInputCount> kIsFlag = {true, false, false, false, false, false};

// NumPy's booleans are bytes, and any byte but 0 is true: a view of other
// bytes as booleans holds more than 0 and 1.
bool IsCall(const StridedCursor<kInputCount>& at) { return at.Read<unsigned char>(kIsCall) != 0; }

void SolveImpliedVolatilities(py::array out, py::array isCall, py::array price, py::array spot, py::array strike,
                              py::array rate, py::array days, unsigned threads)
{
    const auto arrays = Layout<kInputCount>(out, {isCall, price, spot, strike, rate, days}, kIsFlag);
    double* results = OutputOf(out);
    py::gil_scoped_release release;
    ForEachBlock(arrays.Size(), threads, [&](std::size_t first, std::size_t count) {
        std::array<ImpliedVolatilityRequest, kBlockSize> requests;
        ForEachElement(arrays, first, count, [&](std::size_t i, const StridedCursor<kInputCount>& at) {
            requests[i] = {.strike = at.Read<double>(kStrike),
                           .spot = at.Read<double>(kSpot),
                           .days = at.Read<double>(kDays),
                           .marketPrice = at.Read<double>(kFirst),
                           .ratePercent = at.Read<double>(kRate),
                           .put = !IsCall(at)};
        });
        ImpliedVolatilities(std::span(requests).first(count), std::span(results + first, count));
    });
}

void PriceAll(py::array out, py::array isCall, py::array volatility, py::array spot, py::array strike,
              py::array rate, py::array days, unsigned threads)
{
    const auto arrays = Layout<kInputCount>(out, {isCall, volatility, spot, strike, rate, days}, kIsFlag);
    double* results = OutputOf(out);
    py::gil_scoped_release release;
    ForEachBlock(arrays.Size(), threads, [&](std::size_t first, std::size_t count) {
        ForEachElement(arrays, first, count, [&](std::size_t i, const StridedCursor<kInputCount>& at) {
            OptionValues values;
            PriceOptions(values, at.Read<double>(kStrike), at.Read<double>(kSpot), at.Read<double>(kDays),
                         at.Read<double>(kFirst), at.Read<double>(kRate));
            results[first + i] = IsCall(at) ? values.call : values.put;
        });
    });
}

// The kind an element of NumPy's fixed-width text names: `units` code units
// of `unitSize` bytes (4 for unicode, 1 for bytes), padded with NULs at the
// end.
std::optional<bool> KindOfFixedText(const std::byte* item, std::size_t units, std::size_t unitSize)
{
    const auto unit = [&](std::size_t i) -> char32_t {
        if (unitSize == 1)
            return static_cast<unsigned char>(item[i]);
        char32_t codePoint;
        std::memcpy(&codePoint, item + i * unitSize, sizeof codePoint);
        return codePoint;
    };
    std::size_t length = units;
    while (length > 0 && unit(length - 1) == 0)
        --length;
    std::array<char32_t, 4> letters{};
    if (length > letters.size())
        return std::nullopt;
    for (std::size_t i = 0; i < length; ++i)
        letters[i] = unit(i);
    return IsCallNamed(letters.data(), length);
}

// The last few distinct elements read and the kinds they name. A column of
// kinds holds few distinct texts, and pandas even shares one object among
// equal texts, so most elements are one of these. An element is known by
// its object or, for NumPy's own text, by its bytes.
template <class Key>
class RecentKinds {
public:
    template <class Probe>
    const bool* Find(const Probe& key) const
    {
        for (std::size_t i = 0; i < kCount; ++i) {
            if (keys_[i] == key)
                return &kinds_[i];
        }
        return nullptr;
    }

    template <class Probe>
    void Add(const Probe& key, bool isCall)
    {
        keys_[next_] = Key(key);
        kinds_[next_] = isCall;
        next_ = (next_ + 1) % kCount;
    }

private:
    static constexpr std::size_t kCount = 4;
    std::array<Key, kCount> keys_{};
    std::array<bool, kCount> kinds_{};
    std::size_t next_ = 0;
};

// What IsCallNamed makes of every element of an array of text (NumPy's
// unicode or bytes, or objects): the flags, and the flat position of the
// first element that names no kind, with whether it was text at all (-1
// when every one names a kind). Objects are read with the interpreter held.
std::tuple<Flags, std::ptrdiff_t, bool> ReadKinds(const py::array& kinds)
{
    const char type = kinds.dtype().kind();
    if (type != 'U' && type != 'S' && type != 'O')
        throw py::type_error("kinds must be an array of text");
    const StridedArrays<1> arrays = LayoutOf(kinds);
    const auto itemSize = static_cast<std::size_t>(kinds.itemsize());
    Flags flags(std::vector<py::ssize_t>(arrays.shape.begin(), arrays.shape.end()));
    bool* isCall = flags.mutable_data();
    std::ptrdiff_t bad = -1;
    bool text = true;
    if (type == 'O') {
        RecentKinds<PyObject*> recent;
        ForEachElement(arrays, 0, arrays.Size(), [&](std::size_t i, const StridedCursor<1>& at) {
            PyObject* item = at.Read<PyObject*>(0);
            if (bad >= 0)
                return;
            if (const bool* known = recent.Find(item)) {
                isCall[i] = *known;
                return;
            }
            text = PyUnicode_Check(item);
            std::optional<bool> kind;
            if (text) {
                Py_ssize_t length = 0;
                const char* utf8 = PyUnicode_AsUTF8AndSize(item, &length);
                if (utf8 == nullptr)
                    throw py::error_already_set();
                kind = IsCallNamed(std::string_view(utf8, static_cast<std::size_t>(length)));
            }
            if (!kind) {
                bad = static_cast<std::ptrdiff_t>(i);
                return;
            }
            isCall[i] = *kind;
            recent.Add(item, *kind);
        });
    } else {
        RecentKinds<std::string> recent;
        ForEachElement(arrays, 0, arrays.Size(), [&](std::size_t i, const StridedCursor<1>& at) {
            const std::string_view bytes(reinterpret_cast<const char*>(at.At(0)), itemSize);
            if (bad >= 0)
                return;
            if (const bool* known = recent.Find(bytes)) {
                isCall[i] = *known;
                return;
            }
            const std::optional<bool> kind =
                KindOfFixedText(at.At(0), type == 'U' ? itemSize / 4 : itemSize, type == 'U' ? 4 : 1);
            if (!kind) {
                bad = static_cast<std::ptrdiff_t>(i);
                return;
            }
            isCall[i] = *kind;
            recent.Add(bytes, *kind);
        });
    }
    return {flags, bad, text};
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

}  // namespace

}  // namespace tavrix::python

PYBIND11_MODULE(_tavrix, module)
{
    using namespace tavrix::python;
    module.doc() = "Tavrix's pricing library on NumPy arrays; use it through the package tavrix.";
    module.attr("__version__") = TAVRIX_VERSION;
    module.def("implied_volatilities", &SolveImpliedVolatilities, py::arg("out"), py::arg("is_call"),
               py::arg("price"), py::arg("spot"), py::arg("strike"), py::arg("rate"), py::arg("days"),
               py::arg("threads"));
    module.def("prices", &PriceAll, py::arg("out"), py::arg("is_call"), py::arg("volatility"), py::arg("spot"),
               py::arg("strike"), py::arg("rate"), py::arg("days"), py::arg("threads"));
    module.def("read_kinds", &ReadKinds, py::arg("kinds"));
    module.def("format_percents", &FormatPercents, py::arg("volatilities"));
    AddChainFunctions(module);
}
