// A frame's columns through tavrix-chain's own rules: the plan from the
// column names and the options, each row read from float64 or object
// columns with the chain's field readers, the quotes solved with the
// chain's batch, and the added columns as arrays. The Python layer (in
// tavrix/_chain.py) picks the columns the plan needs and builds the frame.
#include "python/chain_frame.h"

#include <datetime.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chain/rows/block_solver.h"
#include "chain/rows/calendar_date.h"
#include "chain/rows/column_plan.h"
#include "chain/rows/quote_solver.h"
#include "chain/rows/row_reader.h"
#include "chain/rows/row_writer.h"
#include "chain/rows/whole_number.h"
#include "core/number_text.h"
#include "core/status_text.h"
#include "python/strided_arrays.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

using chain::ChainLayout;
using chain::FieldInput;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rates a frame's rows may hold, in percent a year. The calculator's
// form and tavrix-chain take 0 to 100; the pricing library takes any rate,
// and negative rates are real (they were for years in the euro and the
// yen): from Python, -100 to 100, as the array functions take them.
constexpr double kLowestRate = -100;
constexpr std::string_view kRateOutsideForm = " is outside 0 to 100";
constexpr std::string_view kRateOutside = " is outside -100 to 100";

// A rate below the form's range that a frame may still hold, if `value`
// is one.
std::optional<double> NegativeRate(double value)
{
    if (value >= kLowestRate && value < 0)
        return value;
    return std::nullopt;
}

std::optional<double> NegativeRate(const FieldInput& input)
{
    if (input.isNumber)
        return NegativeRate(input.number);
    // Most rates are not negative: only those are read twice.
    if (input.text.empty() || input.text.front() != '-')
        return std::nullopt;
    const std::optional<double> value = chain::ReadWholeNumber(input.text);
    return value ? NegativeRate(*value) : std::nullopt;
}

// A message about a rate in the form's range, in the frame's.
std::string WithFrameRateRange(std::string text)
{
    if ((text.starts_with("rate ") || text.starts_with("--rate ")) && text.ends_with(kRateOutsideForm))
        text.replace(text.size() - kRateOutsideForm.size(), kRateOutsideForm.size(), kRateOutside);
    return text;
}

// The layout of a frame, and the columns it reads, by their position.
struct ChainPlan {
    ChainLayout layout;
    std::vector<int> needed;
    std::vector<std::string> added;
};

ChainPlan MakePlan(const std::vector<std::string>& names, const std::map<std::string, std::string>& shared,
                   const std::vector<std::string>& columns, const std::optional<std::string>& quotes, bool greeks,
                   const std::optional<std::string>& dateOrder, bool exact)
{
    chain::ColumnOptions options;
    std::optional<double> sharedRate;
    for (const auto& [name, value] : shared) {
        const std::optional<chain::Field> field = chain::FieldNamed(name);
        if (!field || !chain::CanBeShared(*field))
            throw py::value_error("no field " + name + " can be given for every row");
        options.shared[chain::IndexOf(*field)] = value;
        if (*field == chain::Field::rate) {
            // Planned as 0, which the plan's range takes, then set.
            if ((sharedRate = NegativeRate(FieldInput{value})))
                options.shared[chain::IndexOf(*field)] = "0";
        }
    }
    options.columns = columns;
    options.quotes = quotes;
    options.greeks = greeks;
    options.dateOrder = dateOrder;
    options.exact = exact;
    const std::vector<std::string_view> views(names.begin(), names.end());
    ChainPlan plan;
    try {
        plan.layout = chain::PlanColumns(views, options);
    } catch (const std::runtime_error& error) {
        // HeaderError and OptionError, with tavrix-chain's words.
        throw py::value_error(WithFrameRateRange(error.what()));
    }
    if (sharedRate)
        plan.layout.shared[chain::IndexOf(chain::Field::rate)] = *sharedRate;
    for (std::size_t i = 0; i < plan.layout.readCount; ++i)
        plan.needed.push_back(plan.layout.position[chain::IndexOf(plan.layout.readOrder[i])]);
    plan.added = chain::AddedColumns(plan.layout);
    return plan;
}

// A frame's column as the rows read it: a float64 array, or the fields of
// an object array, read with the interpreter held.
class FrameColumn {
public:
    FrameColumn(const py::array& array, bool whole) : whole_(whole)
    {
        if (array.ndim() != 1)
            throw py::value_error("a column must be one-dimensional");
        if (py::isinstance<py::array_t<double, 0>>(array)) {
            numbers_ = static_cast<const std::byte*>(array.data());
            stride_ = array.strides(0);
            return;
        }
        if (array.dtype().kind() != 'O')
            throw py::value_error("a column must be float64 or object");
        const auto* base = static_cast<const std::byte*>(array.data());
        inputs_.resize(static_cast<std::size_t>(array.shape(0)));
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            PyObject* item;
            std::memcpy(&item, base + static_cast<py::ssize_t>(i) * array.strides(0), sizeof item);
            inputs_[i] = Read(item);
        }
    }

    FieldInput At(std::size_t row) const
    {
        if (numbers_ == nullptr)
            return inputs_[row];
        double value;
        std::memcpy(&value, numbers_ + static_cast<py::ssize_t>(row) * stride_, sizeof value);
        return FieldInput{{}, value, true, whole_};
    }

private:
    // An object's field: text as it is, bytes as the text they hold, a float
    // as a number (whose text is Python's), a date as ISO 8601 writes it, None as an empty field,
    // anything else as str() gives it.
    FieldInput Read(PyObject* item)
    {
        if (item == Py_None)
            return {};
        if (PyFloat_Check(item))
            return FieldInput{{}, PyFloat_AS_DOUBLE(item), true};
        // Bytes are text in some encoding, most likely UTF-8 or ASCII: read
        // (and shown in messages) as the text they hold, not as their repr.
        // Kept by the bytes object, which the frame holds.
        if (PyBytes_Check(item))
            return FieldInput{
                std::string_view(PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item)))};
        if (PyUnicode_Check(item)) {
            Py_ssize_t length = 0;
            // Kept by the string object itself, which the frame holds.
            if (const char* utf8 = PyUnicode_AsUTF8AndSize(item, &length))
                return FieldInput{std::string_view(utf8, static_cast<std::size_t>(length))};
            PyErr_Clear();
            return Keep(
                py::reinterpret_borrow<py::str>(item).attr("encode")("utf-8", "backslashreplace").cast<std::string>());
        }
        if (PyDate_Check(item)) {
            using namespace std::chrono;
            const year_month_day date{year{PyDateTime_GET_YEAR(item)},
                                      month{static_cast<unsigned>(PyDateTime_GET_MONTH(item))},
                                      day{static_cast<unsigned>(PyDateTime_GET_DAY(item))}};
            return Keep(chain::DateText(sys_days{date}));
        }
        return Keep(py::str(py::reinterpret_borrow<py::object>(item)).cast<std::string>());
    }

    FieldInput Keep(std::string text) { return FieldInput{made_.emplace_back(std::move(text))}; }

    bool whole_;
    const std::byte* numbers_ = nullptr;
    py::ssize_t stride_ = 0;
    std::vector<FieldInput> inputs_;
    std::deque<std::string> made_;  // texts made here, which stay where they are
};

// What the rows give for one quote, row by row.
struct QuoteColumns {
    std::vector<double> iv;
    std::vector<std::array<char, 8>> ivText;  // the calculator's text, NUL-padded; empty for an error
    std::vector<std::uint8_t> status;         // a RangeStatus, or kError
    std::array<std::vector<double>, 5> greeks;
};
constexpr std::uint8_t kError = 255;

struct Solved {
    std::vector<QuoteColumns> quotes;
    // Block by block, the status text of each quote that could not be read,
    // by row * quotes + quote.
    std::vector<std::map<std::size_t, std::string>> reasons;
};

void SolveRows(const ChainLayout& layout, const std::vector<const FrameColumn*>& byPosition, std::size_t rows,
               unsigned threads, Solved& solved)
{
    const std::size_t quoteCount = layout.quoteCount;
    ForEachBlock(rows, threads, [&](std::size_t first, std::size_t count) {
        chain::RowRead read;
        std::vector<ImpliedVolatilityRequest> requests;
        std::vector<std::size_t> where;  // row * quotes + quote of each request
        std::map<std::size_t, std::string>& reasons = solved.reasons[first / kBlockSize];
        const int ratePosition = layout.position[chain::IndexOf(chain::Field::rate)];
        for (std::size_t row = first; row < first + count; ++row) {
            const auto field = [&](int position) { return byPosition[static_cast<std::size_t>(position)]->At(row); };
            chain::ReadRow(layout, field, read);
            // A row the rate alone may have failed is read again with the
            // rate as 0, which the rows' range takes, and then the rate set:
            // negative rates are rare, and the rows without one keep the
            // reader's quick path.
            if (read.badQuotes != 0 && ratePosition >= 0) {
                if (const std::optional<double> negative = NegativeRate(field(ratePosition))) {
                    const auto asZero = [&](int position) {
                        return position == ratePosition ? FieldInput{{}, 0.0, true} : field(position);
                    };
                    chain::ReadRow(layout, asZero, read);
                    read.option.ratePercent = *negative;
                }
            }
            for (std::size_t k = 0; k < quoteCount; ++k) {
                if ((read.badQuotes >> k & 1u) != 0) {
                    reasons[row * quoteCount + k] = ErrorText(WithFrameRateRange(read.reasons[k]));
                    continue;
                }
                ImpliedVolatilityRequest& request = requests.emplace_back(read.option);
                request.marketPrice = read.prices[k];
                where.push_back(row * quoteCount + k);
            }
        }
        std::vector<double> iv(requests.size());
        std::vector<RangeStatus> status(requests.size());
        std::vector<OptionGreeks> greeks(layout.greeks ? requests.size() : 0);
        chain::SolveQuotes(requests, iv, status, greeks,
                           layout.exact ? chain::SolveMethod::exact : chain::SolveMethod::calculator);
        for (std::size_t row = first; row < first + count; ++row) {
            for (std::size_t k = 0; k < quoteCount; ++k) {
                QuoteColumns& q = solved.quotes[k];
                q.iv[row] = kNaN;
                q.status[row] = kError;
                q.ivText[row] = {};
                for (std::vector<double>& g : q.greeks) {
                    if (!g.empty())
                        g[row] = kNaN;
                }
            }
        }
        for (std::size_t r = 0; r < requests.size(); ++r) {
            QuoteColumns& q = solved.quotes[where[r] % quoteCount];
            const std::size_t row = where[r] / quoteCount;
            q.iv[row] = iv[r];
            q.status[row] = static_cast<std::uint8_t>(status[r]);
            // No text where there is no volatility, as tavrix-chain writes it.
            if (!std::isnan(iv[r])) {
                const std::string text = WritePercent(iv[r]);
                std::copy_n(text.begin(), std::min(text.size(), q.ivText[row].size()), q.ivText[row].begin());
            }
            if (layout.greeks && status[r] == RangeStatus::ok) {
                for (std::size_t g = 0; g < chain::kGreeks.size(); ++g)
                    q.greeks[g][row] = greeks[r].*chain::kGreeks[g];
            }
        }
    });
}

// The added columns, in AddedColumns' order: iv, iv_text, status and the
// greeks of each quote.
py::list SolveChain(const ChainPlan& plan, const std::vector<py::array>& columns, const std::vector<bool>& whole,
                    std::size_t rows, unsigned threads)
{
    const ChainLayout& layout = plan.layout;
    if (columns.size() != plan.needed.size() || whole.size() != columns.size())
        throw py::value_error("the columns must be those the plan needs");
    std::deque<FrameColumn> frame;
    std::vector<const FrameColumn*> byPosition(layout.fieldCount, nullptr);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].ndim() != 1 || static_cast<std::size_t>(columns[i].shape(0)) != rows)
            throw py::value_error("every column must have one element a row");
        byPosition[static_cast<std::size_t>(plan.needed[i])] = &frame.emplace_back(columns[i], whole[i]);
    }
    Solved solved;
    solved.quotes.resize(layout.quoteCount);
    for (QuoteColumns& q : solved.quotes) {
        q.iv.resize(rows);
        q.ivText.resize(rows);
        q.status.resize(rows);
        for (std::vector<double>& g : q.greeks)
            g.resize(layout.greeks ? rows : 0);
    }
    solved.reasons.resize((rows + kBlockSize - 1) / kBlockSize);
    {
        py::gil_scoped_release release;
        SolveRows(layout, byPosition, rows, threads, solved);
    }

    const std::array<py::str, 3> statusTexts = {py::str(StatusText(RangeStatus::ok)),
                                                py::str(StatusText(RangeStatus::belowRange)),
                                                py::str(StatusText(RangeStatus::aboveRange))};
    const py::str empty("");
    py::list added;
    for (std::size_t k = 0; k < layout.quoteCount; ++k) {
        const QuoteColumns& q = solved.quotes[k];
        added.append(py::array_t<double>(static_cast<py::ssize_t>(rows), q.iv.data()));
        const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(rows)};
        py::array texts(py::dtype("O"), shape);
        py::array statuses(py::dtype("O"), shape);
        auto* textItems = static_cast<PyObject**>(texts.mutable_data());
        auto* statusItems = static_cast<PyObject**>(statuses.mutable_data());
        for (std::size_t row = 0; row < rows; ++row) {
            py::object text = empty;
            py::object status;
            if (q.status[row] == kError) {
                status = py::str(solved.reasons[row / kBlockSize].at(row * layout.quoteCount + k));
            } else {
                const std::array<char, 8>& t = q.ivText[row];
                text = py::str(t.data(), static_cast<std::size_t>(std::find(t.begin(), t.end(), '\0') - t.begin()));
                status = statusTexts[q.status[row]];
            }
            // NumPy made the arrays empty (or of None); each element takes
            // its new object.
            Py_XDECREF(textItems[row]);
            textItems[row] = text.release().ptr();
            Py_XDECREF(statusItems[row]);
            statusItems[row] = status.release().ptr();
        }
        added.append(texts);
        added.append(statuses);
        if (layout.greeks) {
            for (const std::vector<double>& g : q.greeks)
                added.append(py::array_t<double>(static_cast<py::ssize_t>(rows), g.data()));
        }
    }
    return added;
}

}  // namespace

void AddChainFunctions(py::module_& module)
{
    PyDateTime_IMPORT;
    py::class_<ChainPlan>(module, "ChainPlan")
        .def(py::init(&MakePlan), py::arg("names"), py::arg("shared"), py::arg("columns"), py::arg("quotes"),
             py::arg("greeks"), py::arg("date_order"), py::arg("exact"))
        .def_readonly("needed", &ChainPlan::needed)
        .def_property_readonly(
            "type_position",
            [](const ChainPlan& plan) { return plan.layout.position[chain::IndexOf(chain::Field::type)]; })
        .def_property_readonly(
            "rate_position",
            [](const ChainPlan& plan) { return plan.layout.position[chain::IndexOf(chain::Field::rate)]; })
        .def_readonly("added", &ChainPlan::added);
    module.def("solve_chain", &SolveChain, py::arg("plan"), py::arg("columns"), py::arg("whole"), py::arg("rows"),
               py::arg("threads"));
}

}  // namespace tavrix::python
