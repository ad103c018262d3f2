// In-memory controls for the form's tests, which record what the form did
// to them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form/form_controls.h"

namespace tavrix::test {

class FakeControls : public FormControls {
public:
    std::map<int, std::string> texts;
    std::vector<std::string> listEntries;  // in the order they were added
    int selected = -1;

    std::vector<std::string> messages;
    std::vector<int> textWrites;  // ids, in the order they were set
    int focused = 0;              // control focused with its text selected
    bool focusAfterMessage = false;

    std::string ControlText(int id) const override
    {
        const auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetControlText(int id, std::string_view text) override
    {
        texts[id] = std::string(text);
        textWrites.push_back(id);
    }
    void AddListString(int, std::string_view text) override { listEntries.emplace_back(text); }
    int SelectedIndex(int) const override { return selected; }
    void SetSelectedIndex(int, int index) override { selected = index; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void FocusAndSelectAll(int id) override
    {
        focused = id;
        focusAfterMessage = !messages.empty();
    }
};

}  // namespace tavrix::test
