#pragma once

// Read → solve → write over a stream of items on plain threads, written in
// input order: the pipeline where there is no oneTBB.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrix::chain {

// Runs read → solve → write over a stream of items on `threads` threads:
// each thread reads the next item (one thread at a time, so items come in
// input order), solves it alongside the others, then writes it when every
// earlier item has been written. An exception on any thread stops them all
// and comes out of this call.
//
// read(Item&) returns false at the end of the input; solve(Item&) and
// write(Item&) do the rest. With one thread no thread is started.
template <typename Item, typename Read, typename Solve, typename Write>
void RunInOrder(unsigned threads, Read&& read, Solve&& solve, Write&& write)
{
    if (threads <= 1) {
        Item item;
        while (read(item)) {
            solve(item);
            write(item);
        }
        return;
    }

    std::mutex readMutex;
    std::mutex writeMutex;
    std::condition_variable turnChanged;
    std::uint64_t nextToRead = 0;
    std::uint64_t nextToWrite = 0;
    bool inputDone = false;
    bool stopped = false;
    std::exception_ptr failure;

    const auto stop = [&](std::exception_ptr error) {
        std::lock_guard lock(writeMutex);
        if (!failure)
            failure = error;
        stopped = true;
        turnChanged.notify_all();
    };

    const auto work = [&] {
        Item item;
        for (;;) {
            std::uint64_t turn;
            try {
                {
                    std::lock_guard lock(readMutex);
                    {
                        std::lock_guard writeLock(writeMutex);
                        if (stopped)
                            return;
                    }
                    if (inputDone || !read(item)) {
                        inputDone = true;
                        return;
                    }
                    turn = nextToRead++;
                }
                solve(item);
                std::unique_lock lock(writeMutex);
                turnChanged.wait(lock, [&] { return stopped || nextToWrite == turn; });
                if (stopped)
                    return;
                lock.unlock();
                // Only the thread whose turn it is gets here, so the write
                // itself needs no lock.
                write(item);
                lock.lock();
                ++nextToWrite;
                turnChanged.notify_all();
            } catch (...) {
                stop(std::current_exception());
                return;
            }
        }
    };

    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace tavrix::chain
