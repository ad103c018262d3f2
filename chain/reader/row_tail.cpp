// Following a row byte by byte: the CSV reader's rule for where a row ends,
// as a state machine that can stop at the end of any piece.

#include "chain/reader/row_tail.h"

namespace tavrix::chain {

std::size_t RowTail::Feed(std::string_view piece)
{
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        // A byte that follows a CR or a quote is seen twice when it turns out
        // not to belong with them: once to settle them, once for itself.
        switch (state_) {
        case State::carriageReturn:
            if (c == '\n') {
                ++length;
                state_ = State::ended;
                terminated = true;
                return i + 1;
            }
            state_ = State::ended;
            terminated = true;
            return i;
        case State::carriageReturnInQuoted:
            ++lineBreaks;
            state_ = State::quoted;
            if (c == '\n') {
                ++length;
                continue;
            }
            break;
        case State::quoteInQuoted:
            if (c == '"') {
                ++length;
                state_ = State::quoted;
                continue;
            }
            state_ = State::unquoted;
            break;
        case State::ended:
            return 0;
        default:
            break;
        }
        ++length;
        if (state_ == State::quoted) {
            if (c == '"')
                state_ = State::quoteInQuoted;
            else if (c == '\r')
                state_ = State::carriageReturnInQuoted;
            else if (c == '\n')
                ++lineBreaks;
            continue;
        }
        if (c == '\n') {
            state_ = State::ended;
            terminated = true;
            return i + 1;
        }
        if (c == '\r')
            state_ = State::carriageReturn;
        else if (c == '"' && state_ == State::fieldStart)
            state_ = State::quoted;
        else
            state_ = c == delimiter_ ? State::fieldStart : State::unquoted;
    }
    return std::string_view::npos;
}

void RowTail::Finish()
{
    if (state_ == State::carriageReturnInQuoted)
        ++lineBreaks;
    if (state_ == State::quoted || state_ == State::carriageReturnInQuoted)
        quoteLeftOpen = true;
    state_ = State::ended;
}

}  // namespace tavrix::chain
