#pragma once

// A row too long to hold, followed through the input a piece at a time to
// where the CSV reader would find it to end.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrix::chain {

// Follows one row through the input without keeping it, finding where it
// ends exactly as RowScanner would, with the same count of line breaks.
class RowTail {
public:
    explicit RowTail(char delimiter) : delimiter_(delimiter) {}

    // Follows the row through the next piece of input. Once the row has
    // ended, returns how many bytes of the piece were part of it, its line
    // end included; npos while it goes on.
    std::size_t Feed(std::string_view piece);

    // The input has ended, and the row with it.
    void Finish();

    std::uint64_t length = 0;      // the row's bytes so far, its line end included
    std::uint64_t lineBreaks = 0;  // inside its quoted fields
    bool terminated = false;       // ended by a line end rather than by the end of the input
    bool quoteLeftOpen = false;

private:
    enum class State { fieldStart, unquoted, carriageReturn, quoted, quoteInQuoted, carriageReturnInQuoted, ended };

    char delimiter_;
    State state_ = State::fieldStart;
};

}  // namespace tavrix::chain
