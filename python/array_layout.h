#pragma once

// A NumPy array's memory layout as StridedArrays keeps it: where its
// elements start and the strides between them.

#include <pybind11/numpy.h>

#include <cstddef>

#include "python/strided_arrays.h"

namespace tavrix::python {

template <std::size_t N>
void Take(StridedArrays<N>& arrays, std::size_t k, const pybind11::array& array)
{
    arrays.data[k] = static_cast<const std::byte*>(array.data());
    arrays.strides[k].assign(array.strides(), array.strides() + array.ndim());
}

inline StridedArrays<1> LayoutOf(const pybind11::array& array)
{
    StridedArrays<1> arrays;
    arrays.shape.assign(array.shape(), array.shape() + array.ndim());
    Take(arrays, 0, array);
    return arrays;
}

}  // namespace tavrix::python
