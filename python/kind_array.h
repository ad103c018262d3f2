#pragma once

// The kinds of options an array of text names, for the module's kind
// argument: NumPy's unicode or bytes arrays, or objects such as a pandas
// column of str.

#include <pybind11/numpy.h>

#include <cstddef>
#include <tuple>

namespace tavrix::python {

// What OptionKindNamed makes of every element of an array of text: the flags
// (True for a call), and the flat position of the first element that names
// no kind, with whether it was text at all (-1 when every one names a
// kind). Objects are read with the interpreter held.
std::tuple<pybind11::array_t<bool, 0>, std::ptrdiff_t, bool> ReadKinds(const pybind11::array& kinds);

}  // namespace tavrix::python
