// The few window operations the calculator form needs, by control id.
#pragma once

#include <string>
#include <string_view>

namespace tavrix {

// The window implements these over real widgets; tests use an in-memory
// table. Texts are UTF-8.
class FormControls {
public:
    virtual ~FormControls() = default;

    virtual std::string ControlText(int id) const = 0;
    virtual void SetControlText(int id, std::string_view text) = 0;

    // Adds an entry to a list control; a sorted list puts it in its
    // alphabetical place.
    virtual void AddListString(int id, std::string_view text) = 0;
    // Selected entry of a list control, -1 when none is selected.
    virtual int SelectedIndex(int id) const = 0;
    virtual void SetSelectedIndex(int id, int index) = 0;

    // Shows a warning that the user must dismiss; returns once it is gone.
    virtual void ShowMessage(std::string_view text) = 0;

    // Moves the keyboard focus to the control and selects all of its text.
    virtual void FocusAndSelectAll(int id) = 0;
};

}  // namespace tavrix
