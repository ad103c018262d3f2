// Reading option symbols from the right: the strike's eight digits, the
// type letter, the expiry's six digits, and what is left is the root.

#include "chain/rows/option_symbol.h"

#include <cstdint>

#include "chain/rows/message_text.h"

namespace tavrix::chain {

namespace {

using namespace std::chrono;

constexpr std::size_t kStrikeDigits = 8;
constexpr std::size_t kDateDigits = 6;
constexpr std::size_t kLongestRoot = 6;
// The date, the letter and the strike take 6 + 1 + 8 = 15 bytes, so with a root of 1 to 6 bytes a
// symbol is 16 to 21 bytes long.
constexpr std::size_t kTail = kDateDigits + 1 + kStrikeDigits;
constexpr double kStrikeScale = 1000;

constexpr std::string_view kForm = " (root, YYMMDD, C or P, strike \xC3\x97 1000 in 8 digits, as BRNX270115C00250000)";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool AllDigits(std::string_view text)
{
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// The text must have passed AllDigits, as nothing is checked here. Eight digits give at most
// 99999999, which fits in 32 bits.
std::uint32_t Digits(std::string_view text)
{
    std::uint32_t n = 0;
    for (const char c : text)
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    return n;
}

}  // namespace

SymbolValue ReadOptionSymbol(std::string_view text)
{
    // From here on the text is known to hold at least 16 bytes, so none of the offsets counted
    // back from its end can wrap below zero.
    if (text.size() < kTail + 1)
        return "is too short for an option symbol" + std::string(kForm);
    if (text.size() > kLongestRoot + kTail)
        return "is too long for an option symbol" + std::string(kForm);

    const std::string_view strike = text.substr(text.size() - kStrikeDigits);
    const char type = text[text.size() - kStrikeDigits - 1];
    const std::string_view date = text.substr(text.size() - kTail, kDateDigits);
    std::string_view root = text.substr(0, text.size() - kTail);
    // Only padding on the right goes: "BRNX  " becomes "BRNX". A root of nothing but spaces ends
    // up empty and is refused below, and a space before or inside the root fails the letter check.
    while (!root.empty() && root.back() == ' ')
        root.remove_suffix(1);

    if (!AllDigits(strike))
        return "has no strike in its last 8 characters, " + QuotedForMessage(strike) + std::string(kForm);
    OptionSymbol symbol;
    if (type == 'C' || type == 'c') {
        symbol.put = false;
    } else if (type == 'P' || type == 'p') {
        symbol.put = true;
    } else {
        return "has " + QuotedForMessage(std::string_view(&type, 1)) + " where C or P belongs" + std::string(kForm);
    }
    if (!AllDigits(date))
        return "has " + QuotedForMessage(date) + " where the expiry belongs, which is not YYMMDD" + std::string(kForm);
    // For 270115 the divisions give 27, so 2027, then 2701 % 100 = 1 for the month and 15 for the
    // day.
    const std::uint32_t yymmdd = Digits(date);
    const year_month_day expiry{year{2000 + static_cast<int>(yymmdd / 10000)}, month{yymmdd / 100 % 100},
                                day{yymmdd % 100}};
    // Six digits can still name no day, such as 270230 or a month of 13.
    if (!expiry.ok())
        return "has " + std::string(date) + " where the expiry belongs, which is not a date";
    if (root.empty())
        return "has no root before its expiry" + std::string(kForm);
    for (const char c : root) {
        if (!IsLetterOrDigit(c))
            return "has a root of other characters than letters and digits, " + QuotedForMessage(root);
    }
    symbol.expiry = sys_days{expiry};
    // 00250000 gives 250000 / 1000 = 250. Both operands are whole numbers a double holds exactly,
    // so the one division rounds once and yields the nearest double; multiplying by 0.001 would
    // not ensure that.
    symbol.strike = Digits(strike) / kStrikeScale;
    return symbol;
}

}  // namespace tavrix::chain
