#pragma once

// Elementwise work over arrays of one shape that each keep their own memory
// layout, as NumPy hands them over: any strides, 0 along an axis an array is
// broadcast over, no alignment promised. The work is shared out in blocks
// among threads. Plain C++; the bindings take the NumPy arrays apart.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrix::python {

// N arrays of one shape: where each starts and how many bytes lie between
// neighbours along each axis.
template <std::size_t N>
struct StridedArrays {
    std::vector<std::ptrdiff_t> shape;
    std::array<const std::byte*, N> data{};
    std::array<std::vector<std::ptrdiff_t>, N> strides;

    std::size_t Size() const
    {
        std::size_t size = 1;
        for (const std::ptrdiff_t extent : shape)
            size *= static_cast<std::size_t>(extent);
        return size;
    }
};

// Walks StridedArrays in the order of a C-contiguous array of their shape,
// the order the results are written in, starting at any flat position
// below Size().
template <std::size_t N>
class StridedCursor {
public:
    StridedCursor(const StridedArrays<N>& arrays, std::size_t position)
        : arrays_(arrays), at_(arrays.data), index_(arrays.shape.size())
    {
        for (std::size_t axis = index_.size(); axis-- > 0;) {
            const auto extent = static_cast<std::size_t>(arrays.shape[axis]);
            index_[axis] = static_cast<std::ptrdiff_t>(position % extent);
            position /= extent;
            for (std::size_t k = 0; k < N; ++k)
                at_[k] += index_[axis] * arrays.strides[k][axis];
        }
    }

    // The current element of array k, and where it starts. Read byte by
    // byte into place: NumPy arrays need not be aligned.
    template <class T>
    T Read(std::size_t k) const
    {
        T value;
        std::memcpy(&value, at_[k], sizeof value);
        return value;
    }
    const std::byte* At(std::size_t k) const { return at_[k]; }

    // To the next element; not to be called on the last one.
    void Next()
    {
        for (std::size_t axis = index_.size(); axis-- > 0;) {
            for (std::size_t k = 0; k < N; ++k)
                at_[k] += arrays_.strides[k][axis];
            if (++index_[axis] < arrays_.shape[axis])
                return;
            for (std::size_t k = 0; k < N; ++k)
                at_[k] -= arrays_.shape[axis] * arrays_.strides[k][axis];
            index_[axis] = 0;
        }
    }

private:
    const StridedArrays<N>& arrays_;
    std::array<const std::byte*, N> at_;
    std::vector<std::ptrdiff_t> index_;
};

// Calls visit(i, cursor) for the `count` elements from flat position
// `first` on, i counting from 0, the cursor on element first + i.
template <std::size_t N, class Visit>
void ForEachElement(const StridedArrays<N>& arrays, std::size_t first, std::size_t count, const Visit& visit)
{
    if (count == 0)
        return;
    StridedCursor<N> at(arrays, first);
    for (std::size_t i = 0;; at.Next()) {
        visit(i, at);
        if (++i == count)
            return;
    }
}

// Elements a block holds: a thread takes one at a time from a common
// counter, so that a thread the machine slows down holds up no other. Small
// enough to keep a block's requests on the stack.
inline constexpr std::size_t kBlockSize = 1024;

// Calls work(first, count) once for each block of consecutive positions
// covering [0, size), on up to `threads` threads, the calling one among
// them. Which thread takes which block changes nothing but the time. work
// must not throw.
template <class Work>
void ForEachBlock(std::size_t size, unsigned threads, const Work& work)
{
    const std::size_t blocks = (size + kBlockSize - 1) / kBlockSize;
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            const std::size_t first = b * kBlockSize;
            work(first, std::min(kBlockSize, size - first));
        }
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), blocks) - (blocks > 0 ? 1 : 0);
    std::vector<std::jthread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t i = 0; i < helpers; ++i)
            pool.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are do every block.
    }
    run();
}

}  // namespace tavrix::python
