// Reading and writing the form's fields, one call a field, with the range
// check and the message of a bad field.
#include "ui/form/data_exchange.h"

#include "core/number_text.h"
#include "ui/form/messages.h"

namespace tavrix {

bool DataExchange::Number(int id, double& value, std::optional<InputRange> range)
{
    if (!m_saveAndValidate) {
        SetTextIfChanged(id, WriteNumber(value));
        return true;
    }

    const std::optional<double> read = ReadNumber(m_controls.ControlText(id));
    if (!read)
        return Fail(id, kEnterNumberMessage);
    value = *read;
    // ReadNumber never yields a NaN (it refuses "nan" as it refuses any
    // word), so the value is always ordered: a magnitude beyond the double
    // range reads as an infinity and fails here like any number out of range.
    if (range && (value < range->min || value > range->max))
        return Fail(id, RangeMessage(WriteNumber(range->min), WriteNumber(range->max)));
    return true;
}

bool DataExchange::Text(int id, std::string& value)
{
    if (m_saveAndValidate)
        value = m_controls.ControlText(id);
    else
        SetTextIfChanged(id, value);
    return true;
}

bool DataExchange::ListIndex(int id, int& index)
{
    if (m_saveAndValidate)
        index = m_controls.SelectedIndex(id);
    else
        m_controls.SetSelectedIndex(id, index);
    return true;
}

bool DataExchange::Fail(int id, std::string_view message)
{
    m_controls.ShowMessage(message);
    // After the message box has gone, so that closing it cannot take the
    // focus away again.
    m_controls.FocusAndSelectAll(id);
    return false;
}

void DataExchange::SetTextIfChanged(int id, const std::string& text)
{
    // Rewriting an unchanged text would move the caret and drop a selection.
    if (m_controls.ControlText(id) != text)
        m_controls.SetControlText(id, text);
}

}  // namespace tavrix
