#pragma once

// The progress line: percent of the input read and rows per second, redrawn
// in place on standard error while the run goes on.

#include <chrono>
#include <cstdint>
#include <optional>

#include "chain/reader/stream_io.h"

namespace tavrix::chain {

class Progress {
public:
    // size: the input's size, when known; without it nothing is shown.
    Progress(ProgramIo& io, std::optional<std::uint64_t> size) : io_(io), size_(size) {}

    // Counts what was written and redraws the line, at most five times a
    // second.
    void Advance(std::uint64_t bytes, std::uint64_t rows);

    // Wipes the line, so that a message or the end of the run starts on a
    // clean one.
    void Clear();

private:
    ProgramIo& io_;
    std::optional<std::uint64_t> size_;
    std::uint64_t bytes_ = 0;
    std::uint64_t rows_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_ = start_;
    bool drawn_ = false;
};

}  // namespace tavrix::chain
