// One run of the program: the input opened, the header read and the
// columns planned, the output opened, the rows streamed through, and every
// way the run can end turned into its messages and exit status.

#include "chain/program/chain_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/program/pipeline.h"
#include "chain/program/progress.h"
#include "chain/reader/block_reader.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/row_writer.h"
#include "chain/rows/thread_count.h"

namespace tavrix::chain {

namespace {

constexpr std::string_view kProgram = "tavrix-chain: ";
constexpr std::size_t kMaxRowSize = std::size_t{1} << 20;

// Ends the run with a one-line message and exit status 2.
struct Stop {
    std::string message;
};

// --strict met a bad row.
struct StrictStop {
    std::string message;
};

std::string Where(const std::string& inputName, std::uint64_t line)
{
    return inputName + ":" + std::to_string(line) + ": ";
}

struct Totals {
    std::uint64_t rows = 0;
    std::uint64_t bad = 0;
};

// With --quiet, the bad rows told of on standard error: the first few, so
// that a file whose every row fails still shows why at once, and not a
// line for each of a million rows, whose status columns say it anyway.
constexpr std::uint64_t kQuietReports = 10;

// The rows reported so far, and how many may be.
struct ReportBudget {
    std::uint64_t left = UINT64_MAX;
    bool toldOfTheRest = false;
};

// The messages of a block's bad rows whose output starts before `upTo`,
// as far as the budget goes, and once it is spent a line that says so.
std::string ReportLines(const SolvedBlock& block, const std::string& inputName, std::size_t upTo, ReportBudget& budget)
{
    std::string lines;
    for (const RowReport& bad : block.reports) {
        if (bad.outputOffset >= upTo)
            continue;
        if (budget.left > 0) {
            --budget.left;
            lines += Where(inputName, bad.line) + bad.reason + "\n";
        } else if (!budget.toldOfTheRest) {
            budget.toldOfTheRest = true;
            lines += std::string(kProgram) + "more rows could not be read, which --quiet does not report; their "
                                             "status says why\n";
        }
    }
    return lines;
}

// The data rows, from the block after the header to the end of the input,
// written out with their reports.
Totals Stream(const ChainOptions& options, unsigned threads, const ChainLayout& layout, BlockReader& reader,
              RowBlock first, Output& output, ProgramIo& io, const std::string& inputName, Progress* progress)
{
    Totals totals;
    ReportBudget budget;
    if (options.quiet)
        budget.left = kQuietReports;
    std::optional<RowBlock> pending(std::move(first));
    const auto read = [&](RowBlock& block) {
        if (pending) {
            block = std::move(*pending);
            pending.reset();
            return true;
        }
        return reader.Next(block);
    };
    const auto write = [&](SolvedBlock& block) {
        if (progress && !block.reports.empty())
            progress->Clear();
        if (options.strict && !block.reports.empty()) {
            const RowReport& bad = block.reports.front();
            output.Write(std::string_view(block.output).substr(0, bad.outputOffset));
            throw StrictStop{Where(inputName, bad.line) + bad.reason};
        }
        try {
            output.Write(block.output);
        } catch (const ReaderGone& gone) {
            // The rows that went out before the reader left have had their
            // say; the rest are never seen.
            const std::string lines = ReportLines(block, inputName, gone.written, budget);
            if (!lines.empty())
                io.WriteError(lines);
            throw;
        }
        const std::string lines = ReportLines(block, inputName, block.output.size(), budget);
        if (!lines.empty())
            io.WriteError(lines);
        totals.rows += block.rows;
        totals.bad += block.reports.size();
        if (progress)
            progress->Advance(block.input.bytes.size(), block.rows);
    };
    SolveInOrder(threads, layout, read, write);
    return totals;
}

// The threads asked for, but no more than there are cores: more would only
// cost memory, and the thread library would warn on the terminal.
unsigned ThreadsToUse(const ChainOptions& options, ProgramIo& io)
{
    const unsigned cores = DefaultThreadCount();
    if (options.threads == 0)
        return cores;
    const unsigned threads = CappedThreadCount(options.threads, cores);
    if (threads < options.threads && !options.quiet) {
        const std::string asked = options.threadsText.empty() ? std::to_string(options.threads) : options.threadsText;
        io.WriteError(std::string(kProgram) + "--threads " + asked + ": there are " + std::to_string(cores) +
                      (cores == 1 ? " core" : " cores") + "; using " + std::to_string(threads) + "\n");
    }
    return threads;
}

// The first added column whose name the header already has: run on its own
// output, the program would write a second iv, iv_text and status.
std::optional<std::string> NameAlreadyInHeader(const Header& header, const ChainLayout& layout)
{
    for (const std::string& added : AddedColumns(layout)) {
        if (std::find(header.names.begin(), header.names.end(), added) != header.names.end())
            return added;
    }
    return std::nullopt;
}

}  // namespace

int RunChain(const ChainOptions& options, ProgramIo& io)
{
    const bool fromStdin = options.input == "-";
    const std::string inputName = fromStdin ? "<stdin>" : options.input;
    std::optional<Progress> progress;
    // The run ends early with one line on standard error.
    const auto end = [&](const std::string& message, int status) {
        if (progress)
            progress->Clear();
        io.WriteError(message + "\n");
        return status;
    };
    try {
        const unsigned threads = ThreadsToUse(options, io);
        // What can be known to fail is found before any input is read: a bad
        // value in the options, an output that cannot be written.
        CheckOptions(options.columns);
        std::unique_ptr<FileOutput> named;
        if (options.output != "-")
            named = std::make_unique<FileOutput>(options.output);
        Output& output = named ? *named : io.StandardOutput();

        std::unique_ptr<FileInput> file;
        if (!fromStdin)
            file = std::make_unique<FileInput>(options.input);
        Input& input = file ? *file : io.StandardInput();
        if (!options.quiet && io.ErrorIsTerminal())
            progress.emplace(io, input.Size());

        const char delimiter = options.columns.delimiter;
        BlockReader reader(input, delimiter, options.blockSize, kMaxRowSize);
        RowBlock first;
        const std::optional<Header> header = ReadHeader(reader, first, delimiter);
        if (!header)
            throw Stop{inputName + ": no header row; the first row must name the columns"};
        if (header->skipped)
            throw Stop{Where(inputName, header->line) + SkippedRowReason(*header->skipped, "the header row")};
        // A header whose quote is never closed has taken every row after it
        // as its own: there is nothing left to compute, however short the
        // file.
        if (header->quoteLeftOpen)
            throw Stop{Where(inputName, header->line) + QuoteLeftOpenReason()};
        const std::vector<std::string_view> names(header->names.begin(), header->names.end());
        ChainLayout layout;
        try {
            layout = PlanColumns(names, options.columns);
        } catch (const HeaderError& error) {
            throw Stop{Where(inputName, header->line) + error.what()};
        }
        // Said rather than refused: a column of that name may well be the
        // file's own, and the added one still follows it.
        if (const std::optional<std::string> taken = NameAlreadyInHeader(*header, layout); taken && !options.quiet) {
            if (progress)
                progress->Clear();
            io.WriteError(std::string(kProgram) + Where(inputName, header->line) +
                          "the header already has a column named " + *taken +
                          ", a name tavrix-chain adds: the output has two (is the input tavrix-chain's own output?)\n");
        }

        // A spreadsheet's file goes back to it as it came: with its
        // byte-order mark, and with its line ends when they are CRLF.
        layout.lineEnd = header->endsInCrLf ? "\r\n" : "\n";
        std::string headerOut(reader.StartedWithByteOrderMark() ? kByteOrderMark : "");
        AppendHeader(headerOut, *header, layout);
        output.Write(headerOut);
        const Totals totals = Stream(options, threads, layout, reader, std::move(first), output, io, inputName,
                                     progress ? &*progress : nullptr);
        output.Commit();
        if (progress)
            progress->Clear();
        if (totals.bad > 0 && !options.quiet) {
            const std::string rows = std::to_string(totals.bad) + " of " + std::to_string(totals.rows) +
                                     (totals.rows == 1 ? " row" : " rows");
            io.WriteError(std::string(kProgram) + rows +
                          (layout.quoteCount == 1 ? " could not be read; their status says why\n"
                                                  : " have a quote that could not be read; their status columns "
                                                    "say why\n"));
        }
        return 0;
    } catch (const ReaderGone&) {
        if (progress)
            progress->Clear();
        return 0;
    } catch (const StrictStop& stop) {
        return end(stop.message, 1);
    } catch (const Stop& stop) {
        return end(std::string(kProgram) + stop.message, 2);
    } catch (const OptionError& error) {
        return end(std::string(kProgram) + error.what(), 2);
    } catch (const StreamError& error) {
        return end(std::string(kProgram) + error.what(), 2);
    }
}

int RunProgram(int argc, const char* const argv[], ProgramIo& io)
{
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.options) {
        if (commandLine.textIsError) {
            io.WriteError(commandLine.text);
            return commandLine.exitStatus;
        }
        try {
            io.StandardOutput().Write(commandLine.text);
        } catch (const ReaderGone&) {
        } catch (const StreamError& error) {
            io.WriteError(std::string(kProgram) + error.what() + "\n");
            return 2;
        }
        return commandLine.exitStatus;
    }
    return RunChain(*commandLine.options, io);
}

}  // namespace tavrix::chain
