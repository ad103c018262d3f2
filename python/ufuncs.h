#pragma once

// The pricing library's elementwise functions as NumPy ufuncs, and the
// thread count their loops use.

#include <pybind11/pybind11.h>

namespace tavrix::python {

void AddUfuncs(pybind11::module_& module);

}  // namespace tavrix::python
