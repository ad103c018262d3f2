#pragma once

// Option symbols of the form exchanges and brokers use across North
// America: the underlying's root, the expiry as YYMMDD, C or P, and the
// strike times 1000 in eight digits, as BRNX270115C00250000 (the call on
// BRNX expiring 2027-01-15 with strike 250).

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace tavrix::chain {

struct OptionSymbol {
    bool put = false;
    std::chrono::sys_days expiry;
    double strike = 0;
};

// A symbol, or why the text is not one, as a phrase that follows the quoted
// text in a message ("is too short for an option symbol …"). The root is 1
// to 6 letters or digits, padded with spaces to 6 or not; the year is
// 2000 + YY; C or P may be in either case. The strike is the eight digits
// divided by 1000, the double nearest to the decimal text they stand for.
using SymbolValue = std::variant<OptionSymbol, std::string>;
SymbolValue ReadOptionSymbol(std::string_view text);

}  // namespace tavrix::chain
