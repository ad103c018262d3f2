// Finds the dialogs and strings in the tables made from the resource script.
#include "ui/layout/dialog_templates.h"

#include <cstddef>
#include <iterator>

#include "ui/form/resource_ids.h"
#include "ui/layout/resource_script_tables.h"

namespace tavrix {

namespace {

// Where the dialog is in the script's list, -1 if it is not there.
consteval int FindDialog(int id)
{
    for (std::size_t i = 0; i < std::size(resource_script::kDialogs); ++i) {
        if (resource_script::kDialogs[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// The program is built around these two; a resource script without them
// does not compile.
constexpr int kCalculatorDialog = FindDialog(IDD_TAVRIX_DIALOG);
constexpr int kAboutBox = FindDialog(IDD_ABOUTBOX);
static_assert(kCalculatorDialog >= 0, "the resource script has no IDD_TAVRIX_DIALOG");
static_assert(kAboutBox >= 0, "the resource script has no IDD_ABOUTBOX");

}  // namespace

const DialogTemplate& CalculatorDialogTemplate() { return resource_script::kDialogs[kCalculatorDialog]; }

const DialogTemplate& AboutBoxTemplate() { return resource_script::kDialogs[kAboutBox]; }

std::span<const DialogTemplate> ResourceDialogs() { return resource_script::kDialogs; }

std::string_view ResourceText(int id)
{
    for (const ResourceString& entry : resource_script::kStrings) {
        if (entry.id == id && entry.text)
            return entry.text;
    }
    return {};
}

}  // namespace tavrix
