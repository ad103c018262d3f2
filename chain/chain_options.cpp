// The command line parsed with CLI11, and the help text.

#include "chain/chain_options.h"

#include <CLI/CLI.hpp>
#include <sstream>

namespace tavrix::chain {

namespace {

constexpr const char* kDescription =
    "tavrix-chain: the implied volatility of every option in a CSV file, exactly as the Tavrix "
    "calculator computes and shows it.";

constexpr const char* kFooter = R"(Input: a header row, then one option a row; lines end in LF, CRLF or CR.
Columns, by name in any order and any case: type (call, put, c or p), price
(the option's market price), spot, strike, rate (percent a year) and days
(calendar days to expiry). A column every row shares can be given once
instead, as --spot 263.95 and so on; other columns pass through unchanged.
Numbers are plain decimal text (17.54, 1e-5); spot and strike must be 0 to
100000, rate 0 to 100 and days 0 to 5000, as in the calculator.

Output: the input columns, then iv (the volatility in percent, every digit
needed to read it back exactly), iv_text (the calculator's text, 39.98%) and
status:
  ok           the price is from the option's value at zero volatility to
               its value at 500 %: a volatility in the search's bracket
               gives it
  below_range  the price is below the option's value at zero volatility
               (its discounted intrinsic value); iv is the search's lowest
               result, 0.00%
  above_range  the price is above the option's value at 500 % volatility,
               or no volatility gives the option a value at all (zero days
               with spot equal to strike); iv is the search's highest
               result, 500.00%
  error: why   the row could not be read; iv and iv_text are empty
A row with another number of fields than the header, or longer than 1 MiB,
is an error row; it is written with the header's number of fields.

With -o, a regular file is replaced by a new one (with the old one's
permissions) only when the run succeeds; a device or a FIFO is written
straight into.

Each error row is also reported on standard error as FILE:LINE: why, and
at the end the number of error rows, unless --quiet. Exit status: 0 when the
run completed, also with error rows; 1 when --strict stopped at a bad row; 2
when the run could not be done (a file that cannot be read or written, a
missing column, a bad option).
)";

bool ParseDelimiter(const std::string& text, char& delimiter)
{
    if (text == "tab" || text == "\\t" || text == "\t") {
        delimiter = '\t';
        return true;
    }
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n')
        return false;
    delimiter = text[0];
    return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[])
{
    ChainOptions options;
    CLI::App app(kDescription, "tavrix-chain");
    app.footer(kFooter);
    // The same options on every system: on Windows, /path is a file too.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "tavrix-chain " TAVRIX_VERSION);
    app.add_option("FILE", options.input, "CSV file to read; standard input when absent or -")->type_name("");
    app.add_option("-o,--output", options.output,
                   "write to FILE, replaced only when the run succeeds, instead of standard output")
        ->type_name("FILE");
    std::string delimiter = ",";
    app.add_option("-d,--delimiter", delimiter, "field delimiter: , (the default), ; or tab")
        ->type_name("CHAR");
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const std::string name(kColumnNames[i]);
        app.add_option("--" + name, options.columns.shared[i], "the " + name + " of every row, instead of a column")
            ->type_name(i == 0 ? "call|put" : "NUMBER");
    }
    app.add_flag("--strict", options.strict, "stop at the first row with an error, with exit status 1");
    app.add_flag("-q,--quiet", options.quiet, "no progress line and no count of error rows at the end");
    app.add_option("-j,--threads", options.threads, "threads to use, at most one a core; every core by default")
        ->check(CLI::Range(1u, 4096u).description(""))
        ->type_name("N");
    // For tests and measurements: the size of the blocks rows are read in.
    app.add_option("--block-size", options.blockSize)->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30))
        ->group("");

    CommandLine result;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = app.exit(e, out, err);
        result.exitStatus = code == 0 ? 0 : 2;
        result.text = code == 0 ? out.str() : err.str();
        result.textIsError = code != 0;
        return result;
    }
    if (!ParseDelimiter(delimiter, options.columns.delimiter)) {
        result.exitStatus = 2;
        result.text = "--delimiter: one character other than a quote or a line break, or tab\n";
        result.textIsError = true;
        return result;
    }
    result.options = options;
    return result;
}

}  // namespace tavrix::chain
