// Checks the number reader against an independent oracle: the accepted
// grammar as a regular expression, then the C library's own conversion in
// the C locale on the prefix the expression matched.

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace {

const std::regex& NumberPrefix()
{
    static const std::regex pattern(R"(^[ \t\n\v\f\r]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)",
                                    std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

std::optional<double> Oracle(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string head(text.substr(0, 399));
    std::smatch match;
    if (!std::regex_search(head, match, NumberPrefix(), std::regex_constants::match_continuous))
        return std::nullopt;
    const std::string prefix = match.str(0);
    return strtod_l(prefix.c_str(), nullptr, cLocale);
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that any read past the end is caught.
    auto copy = std::make_unique<char[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    const std::string_view text(copy.get(), size);

    const std::optional<double> got = tavrix::ReadNumber(text);
    const std::optional<double> want = Oracle(text);
    if (got.has_value() != want.has_value() || (got && !SameDouble(*got, *want))) {
        std::fprintf(stderr, "reader %s, oracle %s\n", got ? tavrix::WriteNumber(*got).c_str() : "no number",
                     want ? tavrix::WriteNumber(*want).c_str() : "no number");
        std::abort();
    }
    return 0;
}
