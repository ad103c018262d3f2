// Drawing and wiping the progress line.

#include "chain/program/progress.h"

#include <string>

namespace tavrix::chain {

void Progress::Advance(std::uint64_t bytes, std::uint64_t rows)
{
    if (!size_)
        return;
    // Counted before the time check, so that calls that draw nothing still add to the next line
    // drawn.
    bytes_ += bytes;
    rows_ += rows;
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < std::chrono::milliseconds(200))
        return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // An empty input shows 100 and avoids a division by zero; 50 of 200 bytes give 25.
    const std::uint64_t percent = *size_ > 0 ? 100 * bytes_ / *size_ : 100;
    const auto rate = static_cast<std::uint64_t>(seconds > 0 ? static_cast<double>(rows_) / seconds : 0.0);
    std::string line = "\r";
    // Pads the number to three columns: two spaces before 7, one before 42, none before 100.
    line.append(percent < 10 ? 2 : percent < 100 ? 1 : 0, ' ');
    line += std::to_string(percent);
    line += "%  ";
    line += std::to_string(rate);
    line += " rows/s";
    io_.WriteError(line);
    drawn_ = true;
}

void Progress::Clear()
{
    if (drawn_)
        io_.WriteError("\r\033[K");
    drawn_ = false;
}

}  // namespace tavrix::chain
