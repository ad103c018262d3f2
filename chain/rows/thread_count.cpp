// The number of threads a run takes.

#include "chain/rows/thread_count.h"

#include <algorithm>

namespace tavrix::chain {

unsigned CappedThreadCount(std::uint64_t requested, unsigned cores)
{
    // A machine always has one core to run on, whatever it reports.
    const unsigned available = std::max(cores, 1u);
    return static_cast<unsigned>(std::clamp<std::uint64_t>(requested, 1, available));
}

}  // namespace tavrix::chain
