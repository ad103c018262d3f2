// The stream of blocks on oneTBB's parallel pipeline or, where there is no
// oneTBB, on plain threads.

#include "chain/program/pipeline.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#if TAVRIX_CHAIN_TBB
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>
#else
#include <thread>

#include "chain/program/ordered_threads.h"
#endif

namespace tavrix::chain {

#if TAVRIX_CHAIN_TBB

namespace {

// Blocks are reused, so that memory stays at what the blocks in flight need
// however long the input is.
class BlockPool {
public:
    // The block comes back as it was last used, with nothing here cleared. The pool still owns it;
    // the caller returns it through Give.
    SolvedBlock* Take()
    {
        // The first stage takes while the last stage gives back, possibly on different threads, so
        // both lists change only under this lock.
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            // The block lives behind its own pointer, so its address holds when the vector grows.
            // If an exception keeps it from coming back to free_, all_ still frees it with the
            // pool.
            all_.push_back(std::make_unique<SolvedBlock>());
            return all_.back().get();
        }
        SolvedBlock* block = free_.back();
        free_.pop_back();
        return block;
    }
    void Give(SolvedBlock* block)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(block);
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<SolvedBlock>> all_;
    std::vector<SolvedBlock*> free_;
};

}  // namespace

unsigned DefaultThreadCount() { return static_cast<unsigned>(std::max(1, oneapi::tbb::info::default_concurrency())); }

void SolveInOrder(unsigned threads, const ChainLayout& layout, const std::function<bool(RowBlock&)>& read,
                  const std::function<void(SolvedBlock&)>& write)
{
    // Up to two blocks a thread in flight: one being solved, one waiting to
    // be written or read.
    BlockPool pool;
    oneapi::tbb::task_arena arena(static_cast<int>(threads));
    arena.execute([&] {
        // The first argument caps the blocks in flight: 4 threads allow 4 * 2 + 1 = 9. Once that
        // many are under way, no more is read until the last stage finishes one, and this also
        // bounds what the pool allocates.
        oneapi::tbb::parallel_pipeline(
            threads * 2 + 1,
            oneapi::tbb::make_filter<void, SolvedBlock*>(oneapi::tbb::filter_mode::serial_in_order,
                                                         [&](oneapi::tbb::flow_control& control) -> SolvedBlock* {
                                                             SolvedBlock* block = pool.Take();
                                                             if (read(block->input))
                                                                 return block;
                                                             pool.Give(block);
                                                             // After stop the returned null is dropped and never
                                                             // reaches SolveBlock; blocks already read still go
                                                             // through the later stages.
                                                             control.stop();
                                                             return nullptr;
                                                         }) &
                oneapi::tbb::make_filter<SolvedBlock*, SolvedBlock*>(oneapi::tbb::filter_mode::parallel,
                                                                     [&](SolvedBlock* block) {
                                                                         // Blocks are solved side by side and may finish in
                                                                         // any order; each call has a block to itself, and
                                                                         // the layout is shared as const.
                                                                         SolveBlock(layout, *block);
                                                                         return block;
                                                                     }) &
                oneapi::tbb::make_filter<SolvedBlock*, void>(oneapi::tbb::filter_mode::serial_in_order,
                                                             [&](SolvedBlock* block) {
                                                                 write(*block);
                                                                 // Only after write has returned: given back sooner,
                                                                 // the block could be refilled by the first stage
                                                                 // while it is still being written.
                                                                 pool.Give(block);
                                                             }));
    });
}

#else

// hardware_concurrency may return 0 when the count cannot be told, hence the floor of 1.
unsigned DefaultThreadCount() { return std::max(1u, std::thread::hardware_concurrency()); }

void SolveInOrder(unsigned threads, const ChainLayout& layout, const std::function<bool(RowBlock&)>& read,
                  const std::function<void(SolvedBlock&)>& write)
{
    RunInOrder<SolvedBlock>(
        threads, [&](SolvedBlock& block) { return read(block.input); },
        [&](SolvedBlock& block) { SolveBlock(layout, block); }, write);
}

#endif

}  // namespace tavrix::chain
