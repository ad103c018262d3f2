// Reading dates: the text cut into numbers, month names and separators,
// matched against the forms whose order is plain or, for day and month in
// digits, the order given, and checked against the calendar by std::chrono.

#include "chain/rows/calendar_date.h"

#include <array>
#include <cstddef>
#include <optional>

namespace tavrix::chain {

namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 12> kMonthNames = {"january",   "february", "march",    "april",
                                                          "may",       "june",     "july",     "august",
                                                          "september", "october",  "november", "december"};

constexpr std::string_view kForms = "is not a date (write it as 2027-01-15, 20270115 or 15 Jan 2027)";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One piece of the text: a run of digits, a run of letters, or the
// separator between two of them (", " counts as one).
struct Token {
    enum class Kind { number, word, separator } kind;
    std::string_view text;
    int value = 0;  // of a number
};

// At most five pieces: three parts and two separators.
struct Tokens {
    std::array<Token, 5> items;
    std::size_t count = 0;
};

std::optional<Tokens> Cut(std::string_view text)
{
    Tokens tokens;
    std::size_t p = 0;
    while (p < text.size()) {
        if (tokens.count == tokens.items.size())
            return std::nullopt;
        Token& token = tokens.items[tokens.count++];
        const std::size_t start = p;
        if (IsDigit(text[p])) {
            token.kind = Token::Kind::number;
            while (p < text.size() && IsDigit(text[p]) && p - start < 8) {
                token.value = token.value * 10 + (text[p] - '0');
                ++p;
            }
            if (p < text.size() && IsDigit(text[p]))
                return std::nullopt;
        } else if (IsLetter(text[p])) {
            token.kind = Token::Kind::word;
            while (p < text.size() && IsLetter(text[p]))
                ++p;
        } else {
            token.kind = Token::Kind::separator;
            if (text.substr(p, 2) == ", ")
                p += 2;
            else if (text[p] == '-' || text[p] == '/' || text[p] == '.' || text[p] == ' ')
                ++p;
            else
                return std::nullopt;
        }
        token.text = text.substr(start, p - start);
    }
    return tokens;
}

// The month a word names: its English name or the first three letters of
// it (and "sept"), in any case; 0 for none.
unsigned MonthNamed(std::string_view word)
{
    if (word.size() < 3)
        return 0;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
        const std::string_view name = kMonthNames[m];
        const bool abbreviation = word.size() == 3 || (m == 8 && word.size() == 4);
        if (!abbreviation && word.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i)
            same = Lower(word[i]) == name[i];
        if (same)
            return static_cast<unsigned>(m + 1);
    }
    return 0;
}

bool IsNumber(const Token& t, std::size_t shortest, std::size_t longest)
{
    return t.kind == Token::Kind::number && t.text.size() >= shortest && t.text.size() <= longest;
}

// The day of year y, month m and day d, or why there is none.
DateValue DayOf(int y, unsigned m, unsigned d)
{
    const year_month_day date{year{y}, month{m}, day{d}};
    if (!date.month().ok())
        return "is not a date: there is no month " + std::to_string(m);
    if (!date.ok()) {
        if (d == 0)
            return std::string("is not a date: there is no day 0");
        const unsigned last = static_cast<unsigned>(year_month_day_last{year{y} / month{m} / std::chrono::last}.day());
        std::string name(kMonthNames[m - 1]);
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        return "is not a date: " + name + " " + std::to_string(y) + " has " + std::to_string(last) + " days";
    }
    return sys_days{date};
}

std::string TwoDigits(unsigned n) { return std::string(1, static_cast<char>('0' + n / 10)) + char('0' + n % 10); }

// Day and month in digits, then the year, in no order given: refused, with
// the readings it could have in the form that is plain, and the way to say
// the order when there is one.
std::string Refused(int y, unsigned a, unsigned b)
{
    std::string readings;
    for (const auto& [m, d] : {std::pair{a, b}, std::pair{b, a}}) {
        if (!year_month_day{year{y}, month{m}, day{d}}.ok())
            continue;
        const std::string text = std::to_string(y) + "-" + TwoDigits(m) + "-" + TwoDigits(d);
        if (readings.find(text) == std::string::npos)
            readings += (readings.empty() ? "" : " or ") + text;
    }
    std::string reason =
        "has the day and the month in digits before the year, whose order differs from country to country";
    if (readings.empty())
        return reason + "; either way it is not a date";
    return reason + "; write it year first: " + readings + ", or give --date-order mdy or dmy";
}

}  // namespace

DateValue ReadDate(std::string_view text, DateOrder order)
{
    const std::optional<Tokens> cut = Cut(text);
    if (!cut)
        return std::string(kForms);
    const Tokens& t = *cut;
    const auto& [a, s1, b, s2, c] = t.items;
    const auto separator = [](const Token& s, std::string_view allowed) {
        return s.kind == Token::Kind::separator && allowed.find(s.text) != std::string_view::npos && s.text.size() == 1;
    };
    const auto twoDigitYear = [] { return std::string("has a year of two digits; write the year in full"); };

    if (t.count == 1 && IsNumber(a, 8, 8)) {
        const auto m = static_cast<unsigned>(a.value / 100 % 100);
        if (m <= 12)
            return DayOf(a.value / 10000, m, static_cast<unsigned>(a.value % 100));
        // The last four digits are no month and day, but may be a year
        // after the day and the month, as some exports write 15012027: in
        // the order given, or refused as those with separators are.
        const int y = a.value % 10000;
        const auto first = static_cast<unsigned>(a.value / 1000000);
        const auto second = static_cast<unsigned>(a.value / 10000 % 100);
        if (order == DateOrder::monthDayYear)
            return DayOf(y, first, second);
        if (order == DateOrder::dayMonthYear)
            return DayOf(y, second, first);
        if (year_month_day{year{y}, month{first}, day{second}}.ok() ||
            year_month_day{year{y}, month{second}, day{first}}.ok())
            return Refused(y, first, second);
        return DayOf(a.value / 10000, m, static_cast<unsigned>(a.value % 100));
    }
    if (t.count != 5)
        return std::string(kForms);
    const bool sameSeparators = s1.text == s2.text;

    // 2027-01-15, 2027/1/15, 2027.01.15
    if (IsNumber(a, 4, 4) && separator(s1, "-/.") && sameSeparators && IsNumber(b, 1, 2) && IsNumber(c, 1, 2))
        return DayOf(a.value, static_cast<unsigned>(b.value), static_cast<unsigned>(c.value));
    // 01/02/2027, 15.01.2027, 1-2-27
    if (IsNumber(a, 1, 2) && separator(s1, "-/.") && sameSeparators && IsNumber(b, 1, 2)) {
        const auto first = static_cast<unsigned>(a.value);
        const auto second = static_cast<unsigned>(b.value);
        if (IsNumber(c, 4, 4)) {
            if (order == DateOrder::monthDayYear)
                return DayOf(c.value, first, second);
            if (order == DateOrder::dayMonthYear)
                return DayOf(c.value, second, first);
            return Refused(c.value, first, second);
        }
        // With the order known the century is still a guess.
        if (IsNumber(c, 2, 2) && order != DateOrder::unknown)
            return twoDigitYear();
        if (IsNumber(c, 2, 2))
            return std::string("has the day and the month in digits before a year of two digits; write it year "
                               "first, as 2027-01-15");
    }
    // 15 Jan 2027, 15-jan-2027
    if (IsNumber(a, 1, 2) && separator(s1, " -/") && sameSeparators && b.kind == Token::Kind::word &&
        (IsNumber(c, 4, 4) || IsNumber(c, 2, 2))) {
        const unsigned m = MonthNamed(b.text);
        if (m == 0)
            return std::string(kForms);
        if (c.text.size() == 2)
            return twoDigitYear();
        return DayOf(c.value, m, static_cast<unsigned>(a.value));
    }
    // Jan 15 2027, January 15, 2027, Jan-15-2027
    if (a.kind == Token::Kind::word && IsNumber(b, 1, 2) && (IsNumber(c, 4, 4) || IsNumber(c, 2, 2)) &&
        ((separator(s1, " ") && (s2.text == " " || s2.text == ", ")) || (separator(s1, "-") && sameSeparators))) {
        const unsigned m = MonthNamed(a.text);
        if (m == 0)
            return std::string(kForms);
        if (c.text.size() == 2)
            return twoDigitYear();
        return DayOf(c.value, m, static_cast<unsigned>(b.value));
    }
    return std::string(kForms);
}

std::string DateText(sys_days day)
{
    const year_month_day date{day};
    const int y = static_cast<int>(date.year());
    std::string text = std::to_string(y);
    if (y >= 0 && y < 1000)
        text.insert(0, 4 - text.size(), '0');
    return text + "-" + TwoDigits(static_cast<unsigned>(date.month())) + "-" +
           TwoDigits(static_cast<unsigned>(date.day()));
}

}  // namespace tavrix::chain
