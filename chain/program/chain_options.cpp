// The command line parsed with CLI11, and the help text.

#include "chain/program/chain_options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string_view>

#include "chain/rows/message_text.h"

namespace tavrix::chain {

namespace {

// Turns argv into either a set of options to run with or a text to show and an exit status. CLI11
// writes the values into local variables and a ChainOptions; what it cannot judge itself, the
// thread count and the delimiter, is taken as text and read by the helpers here once parsing has
// succeeded. Nothing is printed: help, version and error texts travel back in the CommandLine, and
// the caller picks the stream. The options are filled in only on the path where every check here
// has passed, so their presence is what tells a run from an exit.
constexpr const char* kDescription =
    "tavrix-chain: the implied volatility of every option in a CSV file, exactly as the Tavrix "
    "calculator computes and shows it.";

// Shown after the option list by --help. It is a raw string, so line breaks and quotes appear as
// typed, and a closing parenthesis directly followed by a double quote would end it early. Several
// figures repeat constants of the run and must change with them: the 10 rows reported under
// --quiet, the 1 MiB row limit and the exit statuses 0, 1 and 2.
constexpr const char* kFooter = R"(Input: a header row, then one option a row; lines end in LF, CRLF or CR.
Columns, by name in any order and any case:
  type      call, put, c or p
  price     the option's market price (see --quote for bid and ask)
  bid, ask  the bid and the ask
  spot      the underlying's price
  strike
  rate      the risk-free rate, percent a year
  dividend  the dividend yield, percent a year, continuously compounded
            (none: 0)
  days      calendar days to expiry, or instead:
  expiry    the expiry date, with --as-of DATE or an as_of column: the
            days are the calendar days from the as-of date to the expiry
            (0 when they are the same; an expiry before it is an error).
            There is no default: the clock is never read
  symbol    an option symbol, BRNX270115C00250000: root, YYMMDD, C or P,
            strike x 1000 in 8 digits; it gives the type, the strike and
            the expiry where no column or option does
--column FIELD=HEADER takes a field from a column of another name, as
--column type=Call/Put; HEADER is the header's text, or in another case
when no column has it exactly. A value every row shares can be given once
instead, as --spot 263.95. A field given both ways, or given by --column
or an option and used by nothing, is an error. Other columns pass through
unchanged; so do columns named expiry or symbol where days, or type and
strike, come from their own columns.
Numbers are plain decimal text (17.54, 1e-5); spot and strike must be 0 to
100000, rate and dividend 0 to 100 and days 0 to 5000, as in the calculator.
Dates are 2027-01-15, 20270115, 2027/01/15, or with the month's English
name: 15 Jan 2027, 15-Jan-2027, Jan 15 2027, January 15, 2027. Day and
month in digits before the year (01/15/2027, 15.01.2027), whose order
differs from country to country, are read only in the order --date-order
gives, mdy (month/day/year, as US exports write them) or dmy
(day/month/year), for every date of the run; without it they are refused.
Years of two digits are refused always.

Quotes: --quote bid,mid,ask solves each quote named, of price, bid, ask and
mid, (bid + ask) / 2. By default: price where there is a price column or
--price, else mid where there are bid and ask columns. A bid of 0 is a
quote like any other; a bid above the ask is an error of the mid alone,
and a bad field (an empty bid) of the quotes that need it.

Output: the input columns, then for each quote iv (the volatility in
percent, every digit needed to read it back exactly), iv_text (the
calculator's text, 39.98%) and status, each name ending in _price, _bid,
_ask or _mid when there are several quotes:
  ok           the price lies above the option's value at zero volatility
               and below its value at 500 % by more than the pricer's
               rounding: it determines the volatility
  below_range  the price is below the option's value at zero volatility
               (its discounted intrinsic value), or above it by no more
               than the pricer's rounding
  above_range  the price is above the option's value at 500 % volatility,
               or below it by no more than the pricer's rounding, or no
               volatility gives the option a value (zero days, spot equal
               to strike)
  error: why   the row could not be read; iv and iv_text are empty
For below_range and above_range, iv and iv_text are what the calculator
shows for the row, not a volatility the market implies.
--method exact solves with the exact Black-Scholes-Merton method instead:
iv is the volatility whose exact price is the quote, to the accuracy the
price allows, and the greeks are the exact closed form's. Its statuses: ok
for a price strictly between the values at zero and at infinite volatility;
below_range at or below the first (iv 0 at it, nan below), above_range at or
above the second (iv inf at it, nan above) or where no volatility gives the
option a value (zero days).
--greeks adds delta, gamma, vega, theta and rho after each status, at the
implied volatility, for ok quotes (empty otherwise): delta and gamma per
unit of spot, vega per volatility point, theta per calendar day (the
derivative by the time that passes, not the change over a day), rho per
rate point.
A row with another number of fields than the header, or longer than 1 MiB,
is an error row; it is written with the header's number of fields. The
output keeps the input's UTF-8 byte-order mark, and every row ends in CRLF
where the header row does; otherwise (CR alone too) in LF.

With -o, a regular file is replaced by a new one (with the old one's
permissions) only when the run succeeds; a device or a FIFO is written
straight into.

Each error row is also reported on standard error as FILE:LINE: why, and
at the end the number of error rows; with --quiet, only the first 10 rows
and no count. Exit status: 0 when the run completed, also with error rows;
1 when --strict stopped at a bad row; 2 when the run could not be done (a
file that cannot be read or written, a missing column, a bad option).
)";

// Returns false and leaves the delimiter untouched when the text cannot serve as one.
bool ParseDelimiter(const std::string& text, char& delimiter)
{
    // A tab is hard to type in a shell, so the word, the two characters backslash and t, and a
    // real tab all stand for it.
    if (text == "tab" || text == "\\t" || text == "\t") {
        delimiter = '\t';
        return true;
    }
    // The size is counted in bytes, so a character that takes several in UTF-8 is refused. A quote
    // or a line break already has a meaning of its own in CSV and could not also separate fields.
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        return false;
    delimiter = text[0];
    return true;
}

// A count of threads: digits, and not 0. A count past what 64 bits hold
// is still a count, only more than any machine has cores for.
std::optional<std::uint64_t> ReadThreadCount(std::string_view text)
{
    // Only one plus sign is dropped: +4 reads as 4, while ++4 meets the second sign in the loop
    // and is refused.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    // Covers an empty text and a lone plus sign, which would otherwise leave the loop as a count
    // of 0.
    if (text.empty())
        return std::nullopt;
    std::uint64_t count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The bound is tested before multiplying, so nothing wraps. After 1844674407370955161, a 5
        // still gives exactly UINT64_MAX, but for a 6 the bound drops to 1844674407370955160 and
        // the count sticks at the maximum. It stays there for further digits, while the loop goes
        // on checking that they are digits.
        count = count > (UINT64_MAX - digit) / 10 ? UINT64_MAX : count * 10 + digit;
    }
    // Also catches 000. In ChainOptions a count of 0 means every core, so a typed 0 must not get
    // through as that.
    if (count == 0)
        return std::nullopt;
    return count;
}

// "The following argument was not expected: --frobnicate" and the like, on
// one line, as every other message of the program is.
std::string ParserMessage(std::string_view what)
{
    std::string line;
    for (const char c : what) {
        if (c == '\n') {
            // A run of line breaks gives one separator, because the first leaves a space at the
            // end: "a", two breaks and "b" become "a; b". Breaks at the start give none.
            if (!line.empty() && line.back() != ' ')
                line += "; ";
            continue;
        }
        line += c;
    }
    // Takes off the separator that a line break at the end of the message has left behind.
    while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
        line.pop_back();
    // A sentence's capital, not a name's (FILE, CSV): lower case after the
    // program's name.
    if (line.size() > 1 && line[0] >= 'A' && line[0] <= 'Z' && line[1] >= 'a' && line[1] <= 'z')
        line[0] = static_cast<char>(line[0] - 'A' + 'a');
    return "tavrix-chain: " + line + " (tavrix-chain --help lists the options)\n";
}

}  // namespace

// The parser holds references to the locals declared here and fills them during parse, so they
// must outlive that call, and their values mean nothing before it. Defaults are simply what the
// variables hold beforehand.
CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    ChainOptions options;
    CLI::App app(kDescription, "tavrix-chain");
    app.footer(kFooter);
    // The same options on every system: on Windows, /path is a file too.
    app.allow_windows_style_options(false);
    // The two literals are joined by the compiler, so TAVRIX_VERSION has to be defined as a quoted
    // string.
    app.set_version_flag("--version", "tavrix-chain " TAVRIX_VERSION);
    app.add_option("FILE", options.input, "CSV file to read; standard input when absent or -")->type_name("");
    app.add_option("-o,--output", options.output,
                   "write to FILE, replaced only when the run succeeds, instead of standard output")
        ->type_name("FILE");
    // Kept as a string because "tab" is accepted as well as a single character; ParseDelimiter
    // reads it after the parse.
    std::string delimiter = ",";
    app.add_option("-d,--delimiter", delimiter, "field delimiter: , (the default), ; or tab")->type_name("CHAR");
    // Each --column takes one value. In "--column type=Kind chain.csv" the file name therefore
    // stays the FILE argument and is not taken as a second mapping.
    app.add_option("--column", options.columns.columns,
                   "the column that holds FIELD (type, price, bid, ask, spot, strike, rate, dividend, days, "
                   "expiry, symbol, as_of); repeat for each")
        ->type_name("FIELD=HEADER")
        ->allow_extra_args(false);
    std::string quotes;
    app.add_option("--quote", quotes, "the quotes to solve, of price, bid, ask and mid, as bid,mid,ask")
        ->type_name("LIST");
    app.add_flag("--greeks", options.columns.greeks, "add delta, gamma, vega, theta and rho for each quote");
    // The check refuses other words, and other capitals, during the parse, so the comparison with
    // "exact" further down has just two cases to tell apart.
    std::string method = "calculator";
    app.add_option("--method", method,
                   "calculator (the default: the calculator's numbers, to the bit) or exact (the exact "
                   "Black-Scholes-Merton inverse and greeks)")
        ->type_name("METHOD")
        ->check(CLI::IsMember({"calculator", "exact"}));
    // Not checked against mdy and dmy here; the text is passed on as typed.
    std::string dateOrder;
    app.add_option("--date-order", dateOrder,
                   "read dates with the day and the month in digits before the year as mdy (01/15/2027) or "
                   "dmy (15/01/2027)")
        ->type_name("ORDER");
    // One option for each field that may be given once for all rows. The loop index is both the
    // Field's value and its place in the shared array, so the enumerators have to run from 0 to
    // kFieldCount - 1 without gaps.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        if (!CanBeShared(field))
            continue;
        const std::string name(NameOf(field));
        const bool date = field == Field::expiry || field == Field::asOf;
        // Three fields need wording of their own, for the meaning or the unit; the rest are
        // described by name, as in "the spot of every row, instead of a column".
        const std::string what = field == Field::asOf       ? "the date the days to expiry are counted from"
                                 : field == Field::dividend ? "the dividend yield of every row, percent a year"
                                 : field == Field::rate     ? "the rate of every row, percent a year"
                                                            : "the " + name + " of every row";
        app.add_option(OptionName(field), options.columns.shared[i], what + ", instead of a column")
            ->type_name(field == Field::type ? "call|put"
                        : date               ? "DATE"
                                             : "NUMBER");
    }
    app.add_flag("--strict", options.strict, "stop at the first row with an error, with exit status 1");
    app.add_flag("-q,--quiet", options.quiet,
                 "no progress line, no more than 10 error rows reported and no count of them at the end");
    // Read as text, so that a count too large for 64 bits is capped by ReadThreadCount and not
    // refused by the parser's own number conversion.
    std::string threads;
    app.add_option("-j,--threads", threads, "threads to use, at most one a core; every core by default")
        ->type_name("N");
    // For tests and measurements: the size of the blocks rows are read in.
    app.add_option("--block-size", options.blockSize)
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30))
        ->group("");

    // The parser's complaints in the program's own form: one line that
    // names the program, and where to look.
    app.failure_message([](const CLI::App*, const CLI::Error& e) { return ParserMessage(e.what()); });

    CommandLine result;
    try {
        // CLI11 throws for --help and --version too, as a ParseError whose exit code is 0, so the
        // handler below serves both those texts and real mistakes.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out;
        std::ostringstream err;
        // The exit call only formats the text and returns a code. Given string streams, it prints
        // nothing itself.
        const int code = app.exit(e, out, err);
        // CLI11 has a different nonzero code for each kind of mistake; they all become 2, the
        // status for a run that could not be done.
        result.exitStatus = code == 0 ? 0 : 2;
        result.text = code == 0 ? out.str() : err.str();
        result.textIsError = code != 0;
        return result;
    }
    // Without the option the text is empty, which ReadThreadCount would refuse; skipping it leaves
    // the count at 0, for every core.
    if (app.count("--threads") > 0) {
        const std::optional<std::uint64_t> count = ReadThreadCount(threads);
        if (!count) {
            result.exitStatus = 2;
            result.text = "tavrix-chain: --threads " + QuotedForMessage(threads, 40) +
                          ": give a whole number of threads, 1 or more\n";
            result.textIsError = true;
            return result;
        }
        options.threads = *count;
        // The typed digits are kept because a capped count no longer shows them: a 1 with 30 zeros
        // is stored as UINT64_MAX, but the message about using fewer threads should name what was
        // asked for.
        options.threadsText = ShortenedForMessage(threads, 40);
    }
    // Copied only when given, so that an absent option leaves the field at its own default. The
    // same holds for the date order.
    if (app.count("--quote") > 0)
        options.columns.quotes = quotes;
    if (app.count("--date-order") > 0)
        options.columns.dateOrder = dateOrder;
    options.columns.exact = method == "exact";
    if (!ParseDelimiter(delimiter, options.columns.delimiter)) {
        result.exitStatus = 2;
        result.text = "--delimiter: one character other than a quote or a line break, or tab\n";
        result.textIsError = true;
        return result;
    }
    // From here on the result means a run; each earlier return left the options empty.
    result.options = options;
    return result;
}

}  // namespace tavrix::chain
