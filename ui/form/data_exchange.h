// The data exchange: moving values between the form's members and its
// controls, one field at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/input_ranges.h"
#include "ui/form/form_controls.h"

namespace tavrix {

// One direction per instance.
// When reading, each call parses and checks one field and returns false
// after telling the user and focusing the control; the caller stops there,
// so a read reports only its first bad field.
class DataExchange {
public:
    DataExchange(FormControls& controls, bool saveAndValidate)
        : m_controls(controls), m_saveAndValidate(saveAndValidate)
    {
    }

    bool IsReading() const { return m_saveAndValidate; }

    // A real-number field, with an inclusive range checked on reading only.
    bool Number(int id, double& value, std::optional<InputRange> range = std::nullopt);
    // A free-text field, copied as it stands.
    bool Text(int id, std::string& value);
    // The selected entry of a list, -1 for none.
    bool ListIndex(int id, int& index);

private:
    bool Fail(int id, std::string_view message);
    void SetTextIfChanged(int id, const std::string& text);

    FormControls& m_controls;
    bool m_saveAndValidate;
};

}  // namespace tavrix
