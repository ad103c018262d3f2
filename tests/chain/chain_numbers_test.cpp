// The numbers tavrix-chain writes: every volatility the scalar search's to the
// bit, the same for any threads and blocks, and the status at each end of the
// bracket.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "chain/reader/block_reader.h"
#include "core/number_text.h"
#include "memory_io.h"
#include "pricing/black_scholes.h"
#include "pricing/implied_volatility.h"

namespace tavrix::chain {
namespace {

using test::RunOn;
using test::Shortest;
using test::StringInput;

struct Option {
    bool put;
    double price, spot, strike, rate, days;
};

// Options of every kind the search meets: ordinary ones, prices at and past
// both ends of the bracket, zero days, spot equal to strike, zero strike or
// spot, and prices that are rounding noise.
std::vector<Option> GeneratedOptions(std::size_t count)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Option> options;
    for (std::size_t i = 0; i < count; ++i) {
        Option o{};
        o.put = random() % 2 == 1;
        o.spot = std::round(unit(random) * 50000) / 100;
        o.strike = i % 17 == 0 ? o.spot : std::round(o.spot * (0.5 + unit(random)) * 100) / 100;
        o.rate = i % 11 == 0 ? 0.0 : std::round(unit(random) * 1000) / 100;
        o.days = i % 13 == 0 ? 0.0 : std::round(unit(random) * 1000);
        if (i % 29 == 0)
            o.strike = 0;
        if (i % 31 == 0)
            o.spot = 0;
        OptionValues v;
        PriceOptions(v, o.strike, o.spot, o.days, unit(random) * 200, o.rate);
        const double model = o.put ? v.put : v.call;
        switch (i % 7) {
        case 0:
            o.price = 0.0;
            break;
        case 1:
            o.price = -unit(random);
            break;
        case 2:
            o.price = model * 3 + 1000;
            break;
        case 3:
            o.price = std::nextafter(model, 0.0);
            break;
        default:
            o.price = std::round(model * 100) / 100;
            break;
        }
        if (!std::isfinite(o.price))
            o.price = 1.0;
        options.push_back(o);
    }
    return options;
}

std::string ChainCsv(const std::vector<Option>& options)
{
    std::string csv = "id,Type,Price,Spot,Strike,Rate,Days,note\n";
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        csv += std::to_string(i) + (o.put ? ",put," : ",call,") + Shortest(o.price) + "," + Shortest(o.spot) + "," +
               Shortest(o.strike) + "," + Shortest(o.rate) + "," + Shortest(o.days) + ",";
        // Now and then a quoted field with a line break, and a bad row.
        if (i % 97 == 0)
            csv += "\"a note,\non two lines\"";
        csv += "\n";
        if (i % 101 == 0)
            csv += "bad,call,1,x,1,1,1,\n";
    }
    return csv;
}

std::vector<CsvRecord> OutputRows(const std::string& output)
{
    StringInput input(output);
    return ReadAllRows(input, ',', 1 << 16, 1 << 20);
}

TEST(ChainNumbers, every_iv_is_the_scalar_search_to_the_bit_and_iv_text_is_the_windows_text)
{
    const std::vector<Option> options = GeneratedOptions(3000);
    const test::ProgramResult run = RunOn(ChainCsv(options), {"--quiet"});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<CsvRecord> rows = OutputRows(run.output);
    std::size_t checked = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& f = rows[r].fields;
        ASSERT_EQ(f.size(), 11u);
        if (f[0] == "bad")
            continue;
        const Option& o = options[std::stoul(f[0])];
        const double want = o.put ? ImpliedVolatilityPut(o.strike, o.spot, o.days, o.price, o.rate)
                                  : ImpliedVolatilityCall(o.strike, o.spot, o.days, o.price, o.rate);
        double got = 0;
        const auto [end, ec] = std::from_chars(f[8].data(), f[8].data() + f[8].size(), got);
        ASSERT_TRUE(ec == std::errc{} && end == f[8].data() + f[8].size()) << f[8];
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << "row " << f[0];
        EXPECT_EQ(f[8], Shortest(want));
        EXPECT_EQ(f[9], WritePercent(want));
        ++checked;
    }
    EXPECT_EQ(checked, options.size());
}

TEST(ChainNumbers, output_is_the_same_for_any_number_of_threads_and_block_size)
{
    const std::string csv = ChainCsv(GeneratedOptions(4000));
    const test::ProgramResult reference = RunOn(csv, {"--threads", "1"});
    ASSERT_EQ(reference.status, 0);
    EXPECT_NE(reference.error.find("could not be read"), std::string::npos);
    const std::vector<std::vector<std::string>> runs = {
        {"--threads", "2"},
        {},
        {"--threads", "1", "--block-size", "100"},
        {"--block-size", "100"},
        {"--threads", "2", "--block-size", "1000000"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const test::ProgramResult run = RunOn(csv, arguments, 4093);
        std::string how;
        for (const std::string& a : arguments)
            how += a + " ";
        EXPECT_EQ(run.status, 0) << how;
        EXPECT_TRUE(run.output == reference.output) << how;
        EXPECT_EQ(run.error, reference.error) << how;
    }
}

// The flags at their edges. The prices are the pricer's own values at zero
// volatility and at the top of the bracket, written in full, and the
// doubles next to them.
struct FlagCase {
    const char* name;
    bool put;
    double spot, strike, rate, days;
    double volatilityOfEdge;  // 0 or 500: which end the price is taken from
    int step;                 // -1, 0, +1: the double below, the value itself, the double above
    const char* status;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class RangeFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RangeFlags, follow_the_price_against_the_value_at_each_end_of_the_bracket)
{
    const FlagCase& c = GetParam();
    OptionValues v;
    PriceOptions(v, c.strike, c.spot, c.days, c.volatilityOfEdge, c.rate);
    double edge = c.put ? v.put : v.call;
    if (std::isnan(edge))
        edge = 0.0;
    double price = edge;
    if (c.step < 0)
        price = std::nextafter(edge, -std::numeric_limits<double>::infinity());
    if (c.step > 0)
        price = std::nextafter(edge, std::numeric_limits<double>::infinity());
    const std::string csv = std::string("type,price,spot,strike,rate,days\n") + (c.put ? "put," : "call,") +
                            Shortest(price) + "," + Shortest(c.spot) + "," + Shortest(c.strike) + "," +
                            Shortest(c.rate) + "," + Shortest(c.days) + "\n";
    const test::ProgramResult run = RunOn(csv, {});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<CsvRecord> rows = OutputRows(run.output);
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::string>& f = rows[1].fields;
    EXPECT_EQ(f[8], c.status) << "price " << Shortest(price);
    const double iv = c.put ? ImpliedVolatilityPut(c.strike, c.spot, c.days, price, c.rate)
                            : ImpliedVolatilityCall(c.strike, c.spot, c.days, price, c.rate);
    EXPECT_EQ(f[6], Shortest(iv));
    EXPECT_TRUE(run.error.empty()) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Edges, RangeFlags,
                         ::testing::Values(
                             // In the money: the value at zero volatility is the discounted intrinsic value.
                             FlagCase{"call_below_intrinsic", false, 263.95, 250, 0.34, 17, 0, -1, "below_range"},
                             FlagCase{"call_at_intrinsic", false, 263.95, 250, 0.34, 17, 0, 0, "below_range"},
                             FlagCase{"put_below_intrinsic", true, 240, 250, 0.34, 17, 0, -1, "below_range"},
                             FlagCase{"put_at_intrinsic", true, 240, 250, 0.34, 17, 0, 0, "below_range"},
                             // Out of the money the value at zero volatility is exactly 0.
                             FlagCase{"out_of_the_money_put_at_zero", true, 263.95, 250, 0.34, 17, 0, 0, "below_range"},
                             FlagCase{"out_of_the_money_put_below_zero", true, 263.95, 250, 0.34, 17, 0, -1,
                                      "below_range"},
                             FlagCase{"call_at_top_of_bracket", false, 263.95, 250, 0.34, 17, 500, 0, "above_range"},
                             FlagCase{"call_above_top_of_bracket", false, 263.95, 250, 0.34, 17, 500, 1, "above_range"},
                             FlagCase{"put_at_top_of_bracket", true, 263.95, 250, 0.34, 17, 500, 0, "above_range"},
                             FlagCase{"put_above_top_of_bracket", true, 263.95, 250, 0.34, 17, 500, 1, "above_range"},
                             // Zero days: the value does not depend on the volatility at all.
                             FlagCase{"zero_days_at_intrinsic", false, 263.95, 250, 0.34, 0, 0, 0, "below_range"},
                             FlagCase{"zero_days_above_intrinsic", false, 263.95, 250, 0.34, 0, 0, 1, "below_range"},
                             FlagCase{"zero_days_below_intrinsic", false, 263.95, 250, 0.34, 0, 0, -1, "below_range"},
                             // Zero days with spot equal to strike: the model price is NaN at every volatility.
                             FlagCase{"model_price_nan", false, 250, 250, 0.34, 0, 0, 0, "above_range"},
                             // Spot equal to strike at rate 0: no value at zero volatility itself, worth 0 there.
                             FlagCase{"at_the_forward_price_zero", false, 250, 250, 0, 30, 0, 0, "below_range"},
                             FlagCase{"at_the_forward_price_below_zero", true, 250, 250, 0, 30, 0, -1, "below_range"}),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// A call and a put on the same option one after another share one pricing
// of the bracket's ends; each still gets the flag of its own type and price.
TEST(RangeFlagsInAChain, follow_each_rows_type_when_neighbours_share_strike_spot_days_and_rate)
{
    const std::string csv = "type,price,spot,strike,rate,days\n"
                            "call,13.95,263.95,250,0.34,17\n"  // just below the discounted intrinsic value 13.9896
                            "put,-0.01,263.95,250,0.34,17\n"   // out of the money: below 0
                            "put,0,263.95,250,0.34,17\n"       // at 0
                            "call,17.54,263.95,250,0.34,17\n"
                            "call,300,263.95,250,0.34,17\n"  // above the spot: above anything the model gives
                            "put,17.54,263.95,250,0.34,17\n"
                            "put,17.54,263.95,250,0.34,0\n"  // the same but for the days: zero days, out of the money
                            "call,17.54,263.95,250,0,17\n";  // and now the rate
    const std::vector<std::string> want = {"below_range", "below_range", "below_range", "ok",
                                           "above_range", "ok",          "above_range", "ok"};
    // All rows in one block, and each row in a block of its own.
    for (const char* blockSize : {"65536", "1"}) {
        const test::ProgramResult run = RunOn(csv, {"--block-size", blockSize});
        ASSERT_EQ(run.status, 0) << run.error;
        const std::vector<CsvRecord> rows = OutputRows(run.output);
        ASSERT_EQ(rows.size(), want.size() + 1);
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(rows[i + 1].fields[8], want[i]) << "row " << i + 1 << ", blocks of " << blockSize;
    }
}

}  // namespace
}  // namespace tavrix::chain
