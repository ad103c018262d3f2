// The pages' way into the C++: the calculator form over controls the page
// supplies, the dialog layouts, and whole chains run as tavrix-chain runs
// them. Nothing here decides a rule; each function hands JavaScript's
// values to the libraries and their answers back.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/program/chain_options.h"
#include "chain/program/chain_run.h"
#include "chain/reader/block_reader.h"
#include "chain/reader/csv_reader.h"
#include "chain/reader/stream_io.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/row_reader.h"
#include "chain/rows/row_writer.h"
#include "core/number_text.h"
#include "core/status_text.h"
#include "pricing/implied_volatility.h"
#include "pricing/range_status.h"
#include "ui/form/calculator_commands.h"
#include "ui/form/calculator_form.h"
#include "ui/form/form_controls.h"
#include "ui/form/messages.h"
#include "ui/layout/dialog_templates.h"
#include "ui/layout/web_addresses.h"

using emscripten::val;

namespace tavrix::web {

namespace {

// ---- The calculator -------------------------------------------------------

// The page's controls, by id, through the object it passes in.
class PageControls : public FormControls {
public:
    explicit PageControls(val page) : page_(std::move(page)) {}

    std::string ControlText(int id) const override { return page_.call<std::string>("controlText", id); }
    void SetControlText(int id, std::string_view text) override
    {
        page_.call<void>("setControlText", id, std::string(text));
    }
    void AddListString(int id, std::string_view text) override
    {
        page_.call<void>("addListString", id, std::string(text));
    }
    int SelectedIndex(int id) const override { return page_.call<int>("selectedIndex", id); }
    void SetSelectedIndex(int id, int index) override { page_.call<void>("setSelectedIndex", id, index); }
    // The page cannot wait for the user: it opens its modal dialog and
    // applies a focus asked for meanwhile once that dialog is dismissed.
    void ShowMessage(std::string_view text) override { page_.call<void>("showMessage", std::string(text)); }
    void FocusAndSelectAll(int id) override { page_.call<void>("focusAndSelectAll", id); }

private:
    val page_;
};

// The page's handlers of the window's commands.
class PageCommands : public CalculatorCommands {
public:
    explicit PageCommands(val page) : page_(std::move(page)) {}
    void OnCalculate() override { page_.call<void>("onCalculate"); }
    void OnHomePage() override { page_.call<void>("onHomePage"); }
    void OnFeeds() override { page_.call<void>("onFeeds"); }
    void OnAboutBox() override { page_.call<void>("onAboutBox"); }

private:
    val page_;
};

// The form the page shows; one per page.
class PageForm {
public:
    void InitControls(val page)
    {
        PageControls controls(std::move(page));
        form_.InitControls(controls);
    }
    void Calculate(val page)
    {
        PageControls controls(std::move(page));
        form_.OnCalculate(controls);
    }
    bool UpdateData(val page, bool saveAndValidate)
    {
        PageControls controls(std::move(page));
        return form_.UpdateData(controls, saveAndValidate);
    }

private:
    CalculatorForm form_;
};

bool PressButton(int id, val page)
{
    PageCommands commands(std::move(page));
    return RunButtonCommand(commands, id);
}

bool RunWindowMenuCommand(int id, val page)
{
    PageCommands commands(std::move(page));
    return RunMenuCommand(commands, id);
}

// The entries the window menu gains, each after a separator.
val WindowMenu()
{
    val entries = val::array();
    for (const MenuCommand& command : kWindowMenuCommands) {
        const std::string_view text = ResourceText(command.text);
        if (text.empty())
            continue;
        val entry = val::object();
        entry.set("id", command.id);
        entry.set("text", std::string(text));
        entries.call<void>("push", entry);
    }
    return entries;
}

const char* KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::GroupBox:
        return "groupbox";
    case ControlKind::Static:
        return "static";
    case ControlKind::ComboBox:
        return "combobox";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::PushButton:
        return "button";
    }
    return "static";
}

val TemplateObject(const DialogTemplate& dialog)
{
    val controls = val::array();
    for (const ControlTemplate& c : dialog.controls) {
        val control = val::object();
        control.set("id", c.id);
        control.set("kind", std::string(KindName(c.kind)));
        control.set("text", std::string(c.text));
        control.set("x", c.x);
        control.set("y", c.y);
        control.set("cx", c.cx);
        control.set("cy", c.cy);
        control.set("tabStop", (c.style & kTabStop) != 0);
        control.set("noPrefix", (c.style & kNoPrefix) != 0);
        control.set("defaultButton", (c.style & kDefPushButton) != 0);
        controls.call<void>("push", control);
    }
    val object = val::object();
    object.set("id", dialog.id);
    object.set("caption", std::string(dialog.caption));
    object.set("cx", dialog.cx);
    object.set("cy", dialog.cy);
    object.set("controls", controls);
    return object;
}

val CalculatorTemplate() { return TemplateObject(CalculatorDialogTemplate()); }
val AboutTemplate() { return TemplateObject(AboutBoxTemplate()); }
std::string HomePage() { return TAVRIX_HOME_PAGE; }
std::string FeedsPage() { return TAVRIX_FEEDS_PAGE; }
std::string NoHelpMessage() { return std::string(kNoHelpMessage); }

// The number functions the calculator uses, for the tests that compare
// them with the native build's.
double SearchVolatility(bool put, double strike, double spot, double days, double marketPrice, double rate,
                        double dividend)
{
    if (dividend == 0)
        return put ? ImpliedVolatilityPut(strike, spot, days, marketPrice, rate)
                   : ImpliedVolatilityCall(strike, spot, days, marketPrice, rate);
    return ImpliedVolatility({strike, spot, days, marketPrice, rate, put, dividend});
}

val ReadNumberText(const std::string& text)
{
    const std::optional<double> value = ReadNumber(text);
    return value ? val(*value) : val::null();
}

// ---- Chains ---------------------------------------------------------------

// The file the page opened, read in pieces as the run asks for them.
class PageInput : public chain::Input {
public:
    explicit PageInput(val source) : source_(std::move(source)), size_(source_["size"].as<double>()) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        const auto n = source_.call<unsigned>("read", reinterpret_cast<std::uintptr_t>(buffer), size);
        if (n > size)
            throw chain::StreamError("the file could not be read");
        return n;
    }
    std::optional<std::uint64_t> Size() const override { return static_cast<std::uint64_t>(size_); }

private:
    val source_;
    double size_;
};

class PageOutput : public chain::Output {
public:
    explicit PageOutput(val sink) : sink_(std::move(sink)) {}
    void Write(std::string_view bytes) override
    {
        sink_.call<void>("write", reinterpret_cast<std::uintptr_t>(bytes.data()), bytes.size());
    }

private:
    val sink_;
};

// The run's standard streams. Its messages are the program's own, for a
// page that is not a program and a file that is not standard input: the
// program's name is left off and the file is named as the user opened it.
class PageIo : public chain::ProgramIo {
public:
    PageIo(val io, std::string fileName)
        : io_(std::move(io)), input_(io_["input"]), output_(io_["output"]), fileName_(std::move(fileName))
    {
    }
    chain::Input& StandardInput() override { return input_; }
    chain::Output& StandardOutput() override { return output_; }
    void WriteError(std::string_view text) override
    {
        std::string lines;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
            text.remove_prefix(line.size());
            constexpr std::string_view program = "tavrix-chain: ";
            constexpr std::string_view standardInput = "<stdin>";
            if (line.starts_with(program))
                line.remove_prefix(program.size());
            if (line.starts_with(standardInput)) {
                lines += fileName_;
                line.remove_prefix(standardInput.size());
            }
            lines += line;
        }
        io_.call<void>("error", lines);
    }
    bool ErrorIsTerminal() const override { return false; }

private:
    val io_;
    PageInput input_;
    PageOutput output_;
    std::string fileName_;
};

std::vector<std::string> Arguments(val args)
{
    std::vector<std::string> all{"tavrix-chain"};
    for (const std::string& arg : emscripten::vecFromJSArray<std::string>(args))
        all.push_back(arg);
    return all;
}

// What the options say, or the message of options that cannot be run.
struct PageOptions {
    std::optional<chain::ChainOptions> options;
    int status = 0;
    std::string text;
};

PageOptions ParseOptions(val args)
{
    const std::vector<std::string> all = Arguments(std::move(args));
    std::vector<const char*> argv;
    for (const std::string& a : all)
        argv.push_back(a.c_str());
    chain::CommandLine line = chain::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    PageOptions result;
    result.status = line.exitStatus;
    result.text = line.text;
    if (!line.options)
        return result;
    // The page reads the file that was opened and offers the output for
    // download; a file named in the options would be a file on a machine
    // the page cannot reach.
    if (line.options->input != "-" || line.options->output != "-") {
        result.status = 2;
        result.text = "the page reads the file you open and offers its output for download: name no file in the "
                      "options\n";
        return result;
    }
    line.options->threads = 1;
    line.options->quiet = false;
    result.options = std::move(line.options);
    return result;
}

// The run of one file: the exit status tavrix-chain would give.
int RunChain(val args, std::string fileName, val io)
{
    PageOptions parsed = ParseOptions(std::move(args));
    if (!parsed.options) {
        io.call<void>("error", parsed.text);
        return parsed.status == 0 ? 2 : parsed.status;
    }
    PageIo pageIo(std::move(io), std::move(fileName));
    return chain::RunChain(*parsed.options, pageIo);
}

// The options' help text, as tavrix-chain --help prints it.
std::string ChainHelp()
{
    const char* argv[] = {"tavrix-chain", "--help"};
    return chain::ParseCommandLine(2, argv).text;
}

// The first rows of an output, split into fields, with what the smile
// picture needs of each: its strike, its days to expiry, call or put, the
// spot and the volatility of each quote (NaN where the quote is not ok). The rows are read with the same
// rules as the input's, from the input's own columns at their start.
val PreviewRows(const std::string& output, val args, unsigned maxRows)
{
    val result = val::object();
    val rows = val::array();
    result.set("rows", rows);
    PageOptions parsed = ParseOptions(std::move(args));
    if (!parsed.options)
        return result;
    const chain::ColumnOptions& columns = parsed.options->columns;
    const char delimiter = columns.delimiter;
    std::string_view text(output);
    if (text.starts_with(chain::kByteOrderMark))
        text.remove_prefix(chain::kByteOrderMark.size());

    chain::RowScanner scanner(text, delimiter);
    std::vector<std::string_view> fields;
    std::string scratch;
    std::vector<std::vector<std::string>> table;
    std::size_t p = 0;
    while (p < text.size() && table.size() <= maxRows) {
        const chain::RowScanner::Row row = scanner.RowAt(p);
        // A last row cut off by the end of the preview is left out.
        if (!row.terminated)
            break;
        p = row.next;
        if (row.end == row.begin)
            continue;
        chain::SplitFields(text.substr(row.begin, row.end - row.begin), delimiter, fields, scratch);
        table.emplace_back(fields.begin(), fields.end());
    }
    for (const std::vector<std::string>& row : table) {
        val cells = val::array();
        for (const std::string& cell : row)
            cells.call<void>("push", cell);
        rows.call<void>("push", cells);
    }
    if (table.empty())
        return result;

    // The layout of the input's header: the output's header less the
    // columns the run added.
    chain::ChainLayout layout;
    try {
        const std::vector<std::string_view> names(table[0].begin(), table[0].end());
        layout = chain::PlanColumns(names, columns);
        const std::size_t added = chain::AddedColumns(layout).size();
        if (names.size() < added)
            return result;
        const std::vector<std::string_view> inputNames(names.begin(), names.end() - static_cast<long>(added));
        layout = chain::PlanColumns(inputNames, columns);
    } catch (const std::exception&) {
        return result;
    }
    val quotes = val::array();
    for (std::size_t k = 0; k < layout.quoteCount; ++k)
        quotes.call<void>("push", std::string(chain::NameOf(layout.quotes[k])));
    result.set("quotes", quotes);

    const std::size_t perQuote = chain::kResultColumns.size() + (layout.greeks ? chain::kGreekColumns.size() : 0);
    std::vector<double> points;
    chain::RowRead read;
    for (std::size_t r = 1; r < table.size(); ++r) {
        const std::vector<std::string>& row = table[r];
        if (row.size() != layout.fieldCount + perQuote * layout.quoteCount)
            continue;
        chain::ReadRow(
            layout,
            [&](int position) {
                chain::FieldInput input;
                if (position >= 0)
                    input.text = row[static_cast<std::size_t>(position)];
                return input;
            },
            read);
        points.push_back(read.option.strike);
        points.push_back(read.option.days);
        points.push_back(read.option.put ? 1.0 : 0.0);
        points.push_back(read.option.spot);
        // Only a volatility the price determines is drawn: below_range and
        // above_range show the calculator's text, not the market's.
        for (std::size_t k = 0; k < layout.quoteCount; ++k) {
            const std::size_t at = layout.fieldCount + k * perQuote;
            const std::string& iv = row[at];
            double value = std::nan("");
            if (!iv.empty() && row[at + 2] == StatusText(RangeStatus::ok))
                std::from_chars(iv.data(), iv.data() + iv.size(), value);
            points.push_back(value);
        }
    }
    result.set("points", val::array(points));
    return result;
}

}  // namespace

}  // namespace tavrix::web

EMSCRIPTEN_BINDINGS(tavrix)
{
    using namespace emscripten;
    using namespace tavrix::web;
    class_<PageForm>("CalculatorForm")
        .constructor<>()
        .function("initControls", &PageForm::InitControls)
        .function("calculate", &PageForm::Calculate)
        .function("updateData", &PageForm::UpdateData);
    function("pressButton", &PressButton);
    function("runWindowMenuCommand", &RunWindowMenuCommand);
    function("windowMenu", &WindowMenu);
    function("calculatorTemplate", &CalculatorTemplate);
    function("aboutTemplate", &AboutTemplate);
    function("homePage", &HomePage);
    function("feedsPage", &FeedsPage);
    function("noHelpMessage", &NoHelpMessage);
    function("searchVolatility", &SearchVolatility);
    function("readNumber", &ReadNumberText);
    function("writeNumber", &tavrix::WriteNumber);
    function("writePercent", &tavrix::WritePercent);
    function("runChain", &RunChain);
    function("chainHelp", &ChainHelp);
    function("previewRows", &PreviewRows);
}
