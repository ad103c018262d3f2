// What tavrix-chain takes from the pricing library beyond the search: the
// status of prices at parity, the dividend yield, and the greeks, each the
// library's own to the bit.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chain/reader/block_reader.h"
#include "chain/rows/float_text.h"
#include "core/number_text.h"
#include "memory_io.h"
#include "pricing/black_scholes.h"
#include "pricing/greeks.h"
#include "pricing/implied_volatility.h"
#include "pricing/range_status.h"

namespace tavrix::chain {
namespace {

using test::RunOn;
using test::Shortest;
using test::StringInput;

// The header comes back as row 0, so data row i of the input is found at i + 1.
std::vector<CsvRecord> OutputRows(const std::string& output)
{
    StringInput input(output);
    return ReadAllRows(input, ',', 1 << 16, 1 << 20);
}

// Deep in the money, priced at parity, the model's value hardly moves with
// the volatility, and the search follows rounding noise: such a price
// determines no volatility, and is never ok. A little more is.
TEST(ChainStatuses, a_price_at_parity_is_never_ok)
{
    struct Case {
        const char* row;  // type,price,spot,strike,rate,days
        const char* status;
    };
    // At a rate of 0 parity is the plain difference of spot and strike: 5 - 3.3 = 1.70 for the
    // first call, 5 - 2.82 = 2.18 for the second, 100000 - 10000 = 90000 for the last. Each such
    // price is below_range, and its partner, a little above, is ok; the put has spot and strike
    // exchanged.
    const Case cases[] = {
        // The two rows that once came out 100.25 % below_range and 144.15 % ok,
        // and a thousandth more.
        {"call,1.70,5,3.3,0,1", "below_range"},
        {"call,2.18,5,2.82,0,1", "below_range"},
        {"call,1.71,5,3.3,0,1", "ok"},
        {"call,2.181,5,2.82,0,1", "ok"},
        {"put,1.70,3.3,5,0,1", "below_range"},
        {"put,1.71,3.3,5,0,1", "ok"},
        {"call,150,250,100,0,30", "below_range"},
        {"call,150.01,250,100,0,30", "ok"},
        {"call,0.0170,0.05,0.033,0,1", "below_range"},
        {"call,0.0171,0.05,0.033,0,1", "ok"},
        {"call,90000,100000,10000,0,7", "below_range"},
        {"call,90000.01,100000,10000,0,7", "ok"},
    };
    std::string csv = "type,price,spot,strike,rate,days\n";
    for (const Case& c : cases)
        csv += std::string(c.row) + "\n";
    // With a rate, parity is the spot less the strike's present value: the
    // pricer's own value there.
    for (const bool put : {false, true}) {
        OptionValues at;
        // The arguments are strike, spot, days, volatility and rate, so the 0 is the volatility.
        // The strike comes first here but the spot comes first in the row: the call has spot 400
        // and strike 250, the put the reverse, and both are in the money.
        PriceOptions(at, put ? 400 : 250, put ? 250 : 400, 45, 0, 5);
        csv += std::string(put ? "put," : "call,") + Shortest(put ? at.put : at.call) +
               (put ? ",250,400" : ",400,250") + ",5,45\n";
    }
    const test::ProgramResult run = RunOn(csv, {});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<CsvRecord> rows = OutputRows(run.output);
    // The three rows more are the header and the two priced at a rate of 5. The size is asserted
    // because the checks below index up to the last row.
    ASSERT_EQ(rows.size(), std::size(cases) + 3);
    // The input has six columns, so iv is field 6, iv_text field 7 and the status field 8.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i + 1].fields[8], cases[i].status) << cases[i].row;
    EXPECT_EQ(rows[std::size(cases) + 1].fields[8], "below_range");
    EXPECT_EQ(rows[std::size(cases) + 2].fields[8], "below_range");
    // iv and iv_text stay what the calculator shows for the row.
    EXPECT_EQ(rows[1].fields[6], Shortest(ImpliedVolatilityCall(3.3, 5, 1, 1.70, 0)));
    // Row 1 is the first case, a call with spot 5, strike 3.3 and one day. Its status is
    // below_range, yet both volatility columns are filled: only the status tells that the figure
    // is not to be relied on.
    EXPECT_EQ(rows[1].fields[7], WritePercent(ImpliedVolatilityCall(3.3, 5, 1, 1.70, 0)));
}

// One option in two forms, as the library takes it and as a row of the input file. Both must stand
// for the same doubles, or a comparison to the bit would fail for no fault of the program.
struct Option {
    ImpliedVolatilityRequest request;
    std::string row;  // type,price,spot,strike,rate,dividend,days
};

// Ordinary quotes and some that no volatility explains, with dividend
// yields from 0 to 12 %.
std::vector<Option> Options(std::size_t count)
{
    // The fixed seed repeats the same rows from run to run. The standard fixes the engine's
    // sequence but not the distribution's, so another standard library may give other rows. All
    // values come from one sequence: a draw added or moved changes what comes after it.
    std::mt19937_64 random(20270115);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Option> options;
    for (std::size_t i = 0; i < count; ++i) {
        ImpliedVolatilityRequest q{};
        q.put = i % 2 == 1;
        // Spots run from 0.20 to 800.20. This and the values below are rounded to few decimals, as
        // quotes are, which also keeps the rows short.
        q.spot = std::round(20 + unit(random) * 80000) / 100;
        // Strikes lie between about 0.6 and 1.4 times the spot, so options in and out of the money
        // both occur.
        q.strike = std::round(q.spot * (0.6 + 0.8 * unit(random)) * 100) / 100;
        q.ratePercent = std::round(unit(random) * 800) / 100;
        // Each fifth row has no dividend yield, so the column is tried with plain zeros among the
        // other values.
        q.dividendPercent = i % 5 == 0 ? 0.0 : std::round(unit(random) * 1200) / 100;
        q.days = 1 + std::round(unit(random) * 900);
        OptionValues v;
        // The price is made from a volatility between 5 and 125 %, so that there is usually one to
        // be found again.
        PriceOptions(v, VolatilityFreeTermsOf(q.strike, q.spot, q.days, q.ratePercent, q.dividendPercent),
                     5 + unit(random) * 120);
        // Each ninth row is priced at 0, which is never ok. Rounding to a cent can also bring a
        // price down to its value at zero volatility or below it, so the statuses are not known
        // beforehand and the test asks the library for them.
        q.marketPrice = i % 9 == 0 ? 0.0 : std::round((q.put ? v.put : v.call) * 100) / 100;
        // The fields must keep the order of the header that the dividend test writes, with the
        // dividend before the days.
        options.push_back({q, std::string(q.put ? "put," : "call,") + Shortest(q.marketPrice) + "," + Shortest(q.spot) +
                                  "," + Shortest(q.strike) + "," + Shortest(q.ratePercent) + "," +
                                  Shortest(q.dividendPercent) + "," + Shortest(q.days)});
    }
    return options;
}

// A greek that is not a number gives an empty field rather than the text nan; the pointer to
// member chooses which greek is written.
std::string Greek(const OptionGreeks& g, double OptionGreeks::*which)
{
    std::string text;
    if (!std::isnan(g.*which))
        AppendFloat(text, g.*which);
    return text;
}

TEST(ChainDividends, every_row_is_the_librarys_search_status_and_greeks_to_the_bit)
{
    const std::vector<Option> options = Options(2000);
    std::string csv = "type,price,spot,strike,rate,dividend,days\n";
    for (const Option& o : options)
        csv += o.row + "\n";
    const test::ProgramResult run = RunOn(csv, {"--greeks", "-q"});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<CsvRecord> rows = OutputRows(run.output);
    ASSERT_EQ(rows.size(), options.size() + 1);
    // With seven input columns iv is field 7, iv_text 8 and the status 9, and the greeks take 10
    // to 14. The indexes below rest on this order.
    EXPECT_EQ(rows[0].fields,
              (std::vector<std::string>{"type", "price", "spot", "strike", "rate", "dividend", "days", "iv", "iv_text",
                                        "status", "delta", "gamma", "vega", "theta", "rho"}));
    std::size_t ok = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const ImpliedVolatilityRequest& q = options[i].request;
        const std::vector<std::string>& f = rows[i + 1].fields;
        // The expected values come from calling the library directly on the request, and are
        // compared as text with what the program made of the row.
        const double iv = ImpliedVolatility(q);
        const RangeStatus status = RangeStatusOf(q);
        // Asserted, since f[14] would otherwise be read past the end of a short row.
        ASSERT_EQ(f.size(), 15u);
        EXPECT_EQ(f[7], Shortest(iv)) << options[i].row;
        EXPECT_EQ(f[8], WritePercent(iv));
        EXPECT_EQ(f[9], status == RangeStatus::ok           ? "ok"
                        : status == RangeStatus::belowRange ? "below_range"
                                                            : "above_range");
        // The greeks are computed for each row, but expected in the output only where the status
        // is ok; elsewhere their five fields must be empty.
        const OptionGreeks g = GreeksOf(TermsOf(q), iv);
        const bool shown = status == RangeStatus::ok;
        ok += shown;
        EXPECT_EQ(f[10], shown ? Greek(g, &OptionGreeks::delta) : "") << options[i].row;
        EXPECT_EQ(f[11], shown ? Greek(g, &OptionGreeks::gamma) : "");
        EXPECT_EQ(f[12], shown ? Greek(g, &OptionGreeks::vega) : "");
        EXPECT_EQ(f[13], shown ? Greek(g, &OptionGreeks::theta) : "");
        EXPECT_EQ(f[14], shown ? Greek(g, &OptionGreeks::rho) : "");
    }
    // Most rows are ordinary quotes; the zeros are not ok.
    EXPECT_GT(ok, options.size() / 2);
    // The rows priced at 0 are numbers 0, 9 and so on up to 1998, 223 of the 2000, so at most 1777
    // can be ok.
    EXPECT_LT(ok, options.size());
}

TEST(ChainDividends, a_yield_of_0_gives_the_output_without_one_and_yields_have_their_range)
{
    const std::string rows = "call,17.54,263.95,250,0.34,17\nput,3.10,263.95,250,0.34,17\n";
    const test::ProgramResult without = RunOn("type,price,spot,strike,rate,days\n" + rows, {"--greeks"});
    const test::ProgramResult zero =
        RunOn("type,price,spot,strike,rate,days\n" + rows, {"--greeks", "--dividend", "0"});
    // A yield given as an option adds no column, so the two outputs can be compared whole.
    EXPECT_EQ(zero.output, without.output);
    // The yield as a column, placed last to show that it too is found by name. A yield of 101
    // spoils its own row only; the next row is still solved.
    const test::ProgramResult column =
        RunOn("type,price,spot,strike,rate,days,dividend\ncall,17.54,263.95,250,0.34,17,101\n"
              "call,17.54,263.95,250,0.34,17,1.5\n",
              {"-q"});
    // The members are strike, spot, days, price, rate, put and dividend, which is not the order of
    // the row's columns.
    const ImpliedVolatilityRequest q{250, 263.95, 17, 17.54, 0.34, false, 1.5};
    EXPECT_EQ(column.output, "type,price,spot,strike,rate,days,dividend,iv,iv_text,status\n"
                             "call,17.54,263.95,250,0.34,17,101,,,error: dividend 101 is outside 0 to 100\n"
                             "call,17.54,263.95,250,0.34,17,1.5," +
                                 Shortest(ImpliedVolatility(q)) + "," + WritePercent(ImpliedVolatility(q)) + ",ok\n");
    const test::ProgramResult option = RunOn("type,price,spot,strike,rate,days\n" + rows, {"--dividend", "-1"});
    // The same range holds for the option, but there the mistake concerns the whole run, which
    // stops with status 2 instead of marking rows.
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.error, "tavrix-chain: --dividend -1 is outside 0 to 100\n");
}

// With several quotes each has its greeks after its status; a quote that is
// not ok, or has no price, has none.
TEST(ChainGreeks, follow_each_quote_and_only_ok_ones_have_values)
{
    // The bid is 0 in the first row and no number in the second, while the ask is good in both: a
    // quote without a result must not disturb the one beside it.
    const test::ProgramResult run =
        RunOn("type,bid,ask,spot,strike,rate,days\ncall,0,17.6,263.95,250,0.34,17\ncall,x,17.6,263.95,250,0.34,17\n",
              {"--quote", "bid,ask", "--greeks", "-q"});
    ASSERT_EQ(run.status, 0);
    const ImpliedVolatilityRequest ask{250, 263.95, 17, 17.6, 0.34, false};
    const double iv = ImpliedVolatility(ask);
    const OptionGreeks g = GreeksOf(TermsOf(ask), iv);
    std::string greeks;
    // The order is that of the output columns. Each value brings its own comma in front, so the
    // text can be joined straight to the status.
    for (double OptionGreeks::*which :
         {&OptionGreeks::delta, &OptionGreeks::gamma, &OptionGreeks::vega, &OptionGreeks::theta, &OptionGreeks::rho}) {
        greeks += ',';
        greeks += Greek(g, which);
    }
    const ImpliedVolatilityRequest bid{250, 263.95, 17, 0, 0.34, false};
    const double bidIv = ImpliedVolatility(bid);
    const std::string askOut = Shortest(iv) + "," + WritePercent(iv) + ",ok" + greeks;
    // After the bid's status come six commas: five for its empty greeks and one before the ask's
    // first field. The bid priced at 0 keeps its iv and iv_text, while the unreadable one has
    // neither.
    EXPECT_EQ(run.output,
              "type,bid,ask,spot,strike,rate,days,iv_bid,iv_text_bid,status_bid,delta_bid,gamma_bid,vega_bid,"
              "theta_bid,rho_bid,iv_ask,iv_text_ask,status_ask,delta_ask,gamma_ask,vega_ask,theta_ask,rho_ask\n"
              "call,0,17.6,263.95,250,0.34,17," +
                  Shortest(bidIv) + "," + WritePercent(bidIv) + ",below_range,,,,,," + askOut +
                  "\ncall,x,17.6,263.95,250,0.34,17,,,\"error: bid \"\"x\"\" is not a number\",,,,,," + askOut + "\n");
    // A call's delta lies between 0 and 1, its gamma and vega are positive,
    // and a day's passing costs it value.
    EXPECT_GT(g.delta, 0);
    EXPECT_LT(g.delta, 1);
    EXPECT_GT(g.gamma, 0);
    EXPECT_GT(g.vega, 0);
    EXPECT_LT(g.theta, 0);
}

TEST(FloatText, is_what_python_writes_for_a_float)
{
    struct Case {
        double value;
        const char* text;
    };
    // The cases sit on both sides of the limits between the two notations: 0.0001 is written out
    // and the next double below it has an exponent, 9999999999999998.0 is written out and 1e16 is
    // not. Whole numbers keep a .0, and exponents have a sign and at least two digits.
    const Case cases[] = {
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {9.999999999999999e-05, "9.999999999999999e-05"},
        {1e-05, "1e-05"},
        {1.5e-07, "1.5e-07"},
        {0.30000000000000004, "0.30000000000000004"},
        {125.0, "125.0"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {-2.5e16, "-2.5e+16"},
        {39.97917175292969, "39.97917175292969"},
        {-0.0123, "-0.0123"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const Case& c : cases) {
        std::string text;
        AppendFloat(text, c.value);
        // Comparing the text tells -0.0 from 0.0 and lets nan be checked, neither of which a
        // comparison of doubles would do.
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
}  // namespace tavrix::chain
