// The table of hard cases, made on Linux, holds on every build: on Linux it
// proves the table right, on Windows it proves the numbers are the same
// there. Each test goes through one function's whole table and lists the
// first rows that differ.

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/number_text.h"
#include "pricing/pricing.h"
#include "tests/cross_platform/hard_cases_table.h"
#include "tests/support/same_bits.h"

namespace {

using namespace tavrix::hard_cases;

// Copies the bits unchanged, so a negative zero, a subnormal or an infinity from the table arrives
// exactly as stored; 0x3ff0000000000000 becomes 1.0.
double Double(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Every number to the bit; a NaN as any NaN.
bool Same(std::uint64_t expected, double actual) { return tavrix::test::SameBitsOrBothNaN(Double(expected), actual); }

std::string Show(double x)
{
    // Seventeen significant digits tell any two finite doubles apart, and the bit pattern settles
    // the rest. std::hex changes only how integers print, so 1.0 shows as "1
    // (0x3ff0000000000000)".
    std::ostringstream os;
    os.precision(17);
    os << x << " (0x" << std::hex << std::bit_cast<std::uint64_t>(x) << ")";
    return os.str();
}

// Counts from zero over the rows of the array; the comment lines between the table's groups don't
// count.
std::string RowNumber(std::size_t i) { return "row " + std::to_string(i) + ": "; }

void CheckFunction(std::span<const FunctionCase> table, double (*f)(double), const char* name)
{
    // With no rows the loop would pass having checked nothing. A failed ASSERT returns from this
    // function, which therefore has to return void.
    ASSERT_FALSE(table.empty());
    int mismatches = 0;
    std::string report;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double got = f(Double(table[i].x));
        // The increment runs only when the row differs, and it runs for each such row, while the
        // text stops after eight: eleven bad rows give a count of 11 and eight lines of report.
        if (!Same(table[i].result, got) && ++mismatches <= 8)
            report += "\n  " + RowNumber(i) + name + "(" + Show(Double(table[i].x)) + ") = " + Show(got) +
                      ", expected " + Show(Double(table[i].result));
    }
    EXPECT_EQ(0, mismatches) << "of " << table.size() << report;
}

TEST(HardCases, exp_is_correctly_rounded_at_the_table_s_arguments) { CheckFunction(kExp, tavrix::Exp, "Exp"); }

TEST(HardCases, log_is_correctly_rounded_at_the_table_s_arguments) { CheckFunction(kLog, tavrix::Log, "Log"); }

TEST(HardCases, cumulative_normal_gives_the_table_s_bits)
{
    CheckFunction(kCumulativeNormal, tavrix::CumulativeNormal, "CumulativeNormal");
}

// The pricing tables, with and without a dividend: every field of the record.
template <class Case>
void CheckPricing(std::span<const Case> table, double (*dividendOf)(const Case&))
{
    ASSERT_FALSE(table.empty());
    int mismatches = 0;
    std::string report;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        tavrix::OptionValues v;
        tavrix::PriceOptions(v, Double(c.strike), Double(c.spot), Double(c.days), Double(c.volatilityPercent),
                             Double(c.ratePercent), dividendOf(c));
        // The three arrays run in parallel: index k must mean the same field in each, or a right
        // value is compared with the wrong column.
        const std::uint64_t want[] = {c.d1, c.d2, c.call, c.put};
        const double got[] = {v.d1, v.d2, v.call, v.put};
        const char* const field[] = {"d1", "d2", "call", "put"};
        for (int k = 0; k < 4; ++k) {
            // The limit of eight is on fields, not rows, so two rows wrong in all four fields
            // already fill the report.
            if (!Same(want[k], got[k]) && ++mismatches <= 8)
                report +=
                    "\n  " + RowNumber(i) + field[k] + " = " + Show(got[k]) + ", expected " + Show(Double(want[k]));
        }
    }
    EXPECT_EQ(0, mismatches) << "of " << 4 * table.size() << " fields" << report;
}

TEST(HardCases, pricing_gives_the_table_s_bits_in_every_field)
{
    // PricingCase has no yield, so its rows are priced at a yield of zero, as the generator priced
    // them. The template argument is spelled out because neither an array nor a lambda lets the
    // compiler deduce Case.
    CheckPricing<PricingCase>(kPricing, [](const PricingCase&) { return 0.0; });
}

TEST(HardCases, pricing_with_a_dividend_gives_the_table_s_bits_in_every_field)
{
    CheckPricing<DividendPricingCase>(kDividendPricing,
                                      [](const DividendPricingCase& c) { return Double(c.dividendPercent); });
}

// The search tables: the calculator's searches without a dividend, the
// request's with one; the volatility and its text.
template <class Case>
void CheckSearches(std::span<const Case> table, double (*search)(const Case&))
{
    ASSERT_FALSE(table.empty());
    int mismatches = 0;
    std::string report;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Case& c = table[i];
        const double got = search(c);
        // The text is made from the volatility just found, not from the table's, so a change in
        // formatting fails the row even when the bits agree. A row wrong in both counts once.
        const std::string text = tavrix::WritePercent(got);
        if ((!Same(c.volatility, got) || text != c.text) && ++mismatches <= 8)
            report += "\n  " + RowNumber(i) + (c.put ? "put " : "call ") + Show(got) + " \"" + text + "\", expected " +
                      Show(Double(c.volatility)) + " \"" + c.text + "\"";
    }
    EXPECT_EQ(0, mismatches) << "of " << table.size() << report;
}

TEST(HardCases, implied_volatility_and_its_text_match_the_table)
{
    CheckSearches<SearchCase>(kSearches, [](const SearchCase& c) {
        // Both functions share one signature, so the row's flag can pick between them.
        const auto search = c.put ? tavrix::ImpliedVolatilityPut : tavrix::ImpliedVolatilityCall;
        return search(Double(c.strike), Double(c.spot), Double(c.days), Double(c.marketPrice), Double(c.ratePercent));
    });
}

TEST(HardCases, implied_volatility_with_a_dividend_and_its_text_match_the_table)
{
    CheckSearches<DividendSearchCase>(kDividendSearches, [](const DividendSearchCase& c) {
        // The fields go by position: the put flag stands between the rate and the yield here,
        // though it comes first in the table's row.
        return tavrix::ImpliedVolatility({Double(c.strike), Double(c.spot), Double(c.days), Double(c.marketPrice),
                                          Double(c.ratePercent), c.put, Double(c.dividendPercent)});
    });
}

}  // namespace
