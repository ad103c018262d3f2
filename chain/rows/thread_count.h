#pragma once

// How many threads a run takes for the number asked for: one rule for the
// program's --threads and the Python module's threads=.

#include <cstdint>

namespace tavrix::chain {

// The threads to use when `requested` (1 or more) are asked for and the
// process may use `cores`: as many as asked, but no more than the cores.
// More would not go faster, only cost memory and the time to start them,
// so any count is taken, however large, and brought down to the cores.
// Callers refuse 0 and negative counts themselves, and say when a count
// was brought down (requested > cores).
unsigned CappedThreadCount(std::uint64_t requested, unsigned cores);

}  // namespace tavrix::chain
