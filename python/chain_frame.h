#pragma once

// tavrix-chain's rows for a frame's columns: the part of the module that
// tavrix.chain (tavrix/_chain.py) calls.

#include <pybind11/pybind11.h>

namespace tavrix::python {

// Adds ChainPlan and solve_chain to the module.
void AddChainFunctions(pybind11::module_& module);

}  // namespace tavrix::python
