// --method exact: every quote's volatility, status and greeks are the exact
// method's to the bit, with several quotes, dividends and bad rows; and
// --method calculator is the run without the option.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chain/reader/block_reader.h"
#include "chain/rows/float_text.h"
#include "core/number_text.h"
#include "memory_io.h"
#include "pricing/exact_black_scholes.h"
#include "pricing/exact_implied_volatility.h"

namespace tavrix::chain {
namespace {

using test::RunOn;
using test::Shortest;

// Any status other than ok and belowRange comes out as above_range, so a new enumerator would
// silently take that name here.
std::string StatusName(RangeStatus status)
{
    return status == RangeStatus::ok ? "ok" : status == RangeStatus::belowRange ? "below_range" : "above_range";
}

// NaN becomes an empty string, which is how an absent number reads back from a CSV field. The
// volatility column goes through here too, not just the greeks.
std::string GreekText(double value)
{
    std::string text;
    if (!std::isnan(value))
        AppendFloat(text, value);
    return text;
}

// Builds 600 random options, prices each with ExactPrice, and sends them through the program as
// CSV. The output fields are then compared as text with direct calls to the exact functions on the
// same requests.
TEST(ChainMethod, exact_gives_the_exact_methods_numbers_for_every_quote)
{
    // The fixed seed repeats the same rows on every run. Adding, removing or reordering a draw
    // below changes all the values drawn after it.
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Row {
        ImpliedVolatilityRequest bid, ask;
    };
    std::vector<Row> rows;
    std::string csv = "type,bid,ask,spot,strike,rate,dividend,days\n";
    for (int i = 0; i < 600; ++i) {
        ImpliedVolatilityRequest q{};
        q.put = i % 2 == 1;
        q.spot = std::round((20 + unit(random) * 300) * 100) / 100;
        q.strike = std::round(q.spot * (0.6 + 0.8 * unit(random)) * 100) / 100;
        q.ratePercent = std::round(unit(random) * 900) / 100;
        // Every third row pays no dividend, and the conditional then skips its draw as well.
        q.dividendPercent = i % 3 == 0 ? 0.0 : std::round(unit(random) * 1200) / 100;
        q.days = 1 + std::round(unit(random) * 900);
        const double value = ExactPrice(q, 5 + unit(random) * 120);
        ImpliedVolatilityRequest bid = q, ask = q;
        // Bid and ask are the model value rounded down and up to the cent: 3.456 gives 3.45 and
        // 3.46. Every seventh bid is 0 instead, to reach the lower end of the range.
        bid.marketPrice = i % 7 == 0 ? 0.0 : std::floor(value * 100) / 100;
        // Spot stays at or below 320 and strike at or below about 448, so adding 10000 puts every
        // eleventh ask above what any volatility can give.
        ask.marketPrice = std::ceil(value * 100) / 100 + (i % 11 == 0 ? 1e4 : 0.0);
        rows.push_back({bid, ask});
        // The expected numbers come from the doubles kept in rows, so this text has to read back
        // as exactly those doubles.
        csv += std::string(q.put ? "put," : "call,") + Shortest(bid.marketPrice) + "," + Shortest(ask.marketPrice) +
               "," + Shortest(q.spot) + "," + Shortest(q.strike) + "," + Shortest(q.ratePercent) + "," +
               Shortest(q.dividendPercent) + "," + Shortest(q.days) + "\n";
    }
    csv += "call,1,x,100,100,1,0,30\n";
    const test::ProgramResult run = RunOn(csv, {"--method", "exact", "--quote", "bid,ask", "--greeks", "-q"});
    ASSERT_EQ(run.status, 0) << run.error;
    test::StringInput input(run.output);
    const std::vector<CsvRecord> out = ReadAllRows(input, ',', 1 << 16, 1 << 20);
    // The two extra records are the header and the bad row.
    ASSERT_EQ(out.size(), rows.size() + 2);
    int statuses[3] = {0, 0, 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& f = out[i + 1].fields;
        ASSERT_EQ(f.size(), 8u + 2 * 8u);
        for (int k = 0; k < 2; ++k) {
            const ImpliedVolatilityRequest& q = k == 0 ? rows[i].bid : rows[i].ask;
            const ExactVolatility v = ExactImpliedVolatility(q);
            // The bid's columns start at 8, after the input columns, and the ask's at 16.
            const std::size_t at = 8 + 8 * static_cast<std::size_t>(k);
            // The status is used as an index, so its values must stay within 0 to 2.
            ++statuses[static_cast<int>(v.status)];
            // Python's spelling (0.0 at the lower bound), and nothing where
            // there is no volatility, as pandas writes a frame.
            const bool none = std::isnan(v.volatilityPercent);
            EXPECT_EQ(f[at], GreekText(v.volatilityPercent)) << i;
            EXPECT_EQ(f[at + 1], none ? "" : WritePercent(v.volatilityPercent));
            EXPECT_EQ(f[at + 2], StatusName(v.status));
            // At either end of the range the greeks must be blank, even where a volatility is
            // written.
            const bool shown = v.status == RangeStatus::ok;
            const OptionGreeks g = ExactGreeksOf(q, v.volatilityPercent);
            EXPECT_EQ(f[at + 3], shown ? GreekText(g.delta) : "") << i;
            EXPECT_EQ(f[at + 4], shown ? GreekText(g.gamma) : "");
            EXPECT_EQ(f[at + 5], shown ? GreekText(g.vega) : "");
            EXPECT_EQ(f[at + 6], shown ? GreekText(g.theta) : "");
            EXPECT_EQ(f[at + 7], shown ? GreekText(g.rho) : "");
        }
    }
    // All three statuses occur, and the bad row still has its own.
    EXPECT_GT(statuses[0], 0);
    EXPECT_GT(statuses[1], 0);
    EXPECT_GT(statuses[2], 0);
    // Field 18 is the ask's status, 16 + 2, and carries the error text in place of a status name.
    EXPECT_EQ(out.back().fields[18], "error: ask \"x\" is not a number");
}

TEST(ChainMethod, calculator_is_the_default_and_other_names_are_refused)
{
    const std::string csv = "type,price,spot,strike,rate,days\ncall,17.54,263.95,250,0.34,17\n";
    const test::ProgramResult plain = RunOn(csv, {"--greeks"});
    const test::ProgramResult calculator = RunOn(csv, {"--greeks", "--method", "calculator"});
    EXPECT_EQ(calculator.status, 0);
    EXPECT_EQ(calculator.output, plain.output);
    // Without this difference, the equality above would also hold if the option were ignored.
    const test::ProgramResult exact = RunOn(csv, {"--greeks", "--method", "exact"});
    EXPECT_NE(exact.output, plain.output);
    const test::ProgramResult wrong = RunOn(csv, {"--method", "fast"});
    EXPECT_EQ(wrong.status, 2);
}

}  // namespace
}  // namespace tavrix::chain
