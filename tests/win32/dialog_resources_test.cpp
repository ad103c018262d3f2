// The dialogs as the Windows dialog manager gets them, read back from the
// compiled resources, against the tables the Qt build makes from the same
// script: both front ends must show the same windows, and each control must
// have exactly the window styles its table entry stands for.

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/utf16.h"
#include "ui/layout/dialog_templates.h"
#include "ui/win32/windows_api.h"

namespace tavrix::test {
namespace {

// The predefined window classes by their ordinals in a dialog template.
constexpr int kButtonClass = 0x0080;
constexpr int kEditClass = 0x0081;
constexpr int kStaticClass = 0x0082;
constexpr int kComboBoxClass = 0x0085;

struct CompiledControl {
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    int id;
    int classOrdinal;  // -1 when the class is given by name
    std::wstring className;
    std::wstring text;
};

struct CompiledDialog {
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    std::wstring caption;
    int pointSize;
    std::wstring font;
    std::vector<CompiledControl> controls;
};

// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX
// entries, which the headers describe only in prose).
class TemplateReader {
public:
    TemplateReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    short Short() { return Read<short>(); }
    BYTE Byte() { return Read<BYTE>(); }

    // A null-terminated UTF-16 string.
    std::wstring String()
    {
        std::wstring text;
        for (WORD c = Word(); c != 0; c = Word())
            text.push_back(static_cast<wchar_t>(c));
        return text;
    }

    // Nothing, an ordinal (0xFFFF and a number) or a string.
    void NameOrOrdinal(int& ordinal, std::wstring& name)
    {
        ordinal = -1;
        name.clear();
        const WORD first = Word();
        if (first == 0xFFFF) {
            ordinal = Word();
        } else if (first != 0) {
            name.push_back(static_cast<wchar_t>(first));
            name += String();
        }
    }

    void AlignToDword() { m_at = (m_at + 3) & ~std::size_t{3}; }
    bool Overrun() const { return m_overrun; }

private:
    template <class T>
    T Read()
    {
        T value{};
        if (m_at + sizeof(T) > m_size) {
            m_overrun = true;
            return value;
        }
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_overrun = false;
};

// The dialog resource with the given id from this program's own resources.
::testing::AssertionResult LoadCompiledDialog(int id, CompiledDialog& dialog)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!found)
        return ::testing::AssertionFailure() << "no dialog resource " << id;
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    TemplateReader in(data, SizeofResource(instance, found));

    const WORD version = in.Word();
    const WORD signature = in.Word();
    if (version != 1 || signature != 0xFFFF)
        return ::testing::AssertionFailure() << "dialog " << id << " is not an extended template";
    in.Dword();  // help id
    dialog.exStyle = in.Dword();
    dialog.style = in.Dword();
    const WORD count = in.Word();
    dialog.x = in.Short();
    dialog.y = in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    int ordinal;
    std::wstring name;
    in.NameOrOrdinal(ordinal, name);  // menu
    if (ordinal != -1 || !name.empty())
        return ::testing::AssertionFailure() << "dialog " << id << " has a menu";
    in.NameOrOrdinal(ordinal, name);  // window class
    if (ordinal != -1 || !name.empty())
        return ::testing::AssertionFailure() << "dialog " << id << " has a window class of its own";
    dialog.caption = in.String();
    dialog.pointSize = in.Word();
    in.Word();  // weight
    in.Byte();  // italic
    in.Byte();  // character set
    dialog.font = in.String();

    for (WORD i = 0; i < count; ++i) {
        in.AlignToDword();
        CompiledControl control;
        in.Dword();  // help id
        control.exStyle = in.Dword();
        control.style = in.Dword();
        control.x = in.Short();
        control.y = in.Short();
        control.cx = in.Short();
        control.cy = in.Short();
        control.id = static_cast<int>(in.Dword());
        in.NameOrOrdinal(control.classOrdinal, control.className);
        int textOrdinal;
        in.NameOrOrdinal(textOrdinal, control.text);
        const WORD extra = in.Word();
        for (WORD b = 0; b < extra; ++b)
            in.Byte();
        dialog.controls.push_back(control);
    }
    if (in.Overrun())
        return ::testing::AssertionFailure() << "dialog " << id << " ends early";
    return ::testing::AssertionSuccess();
}

// The class and window styles a table entry stands for.
struct WindowClass {
    int ordinal;
    const wchar_t* name;
};

WindowClass ClassOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::GroupBox:
    case ControlKind::PushButton:
        return {kButtonClass, L"Button"};
    case ControlKind::Static:
        return {kStaticClass, L"Static"};
    case ControlKind::ComboBox:
        return {kComboBoxClass, L"ComboBox"};
    case ControlKind::Edit:
        return {kEditClass, L"Edit"};
    }
    return {-1, L""};
}

// A template names a predefined class by its ordinal or by its name, in
// any case; the dialog manager takes either.
bool IsClass(const CompiledControl& control, const WindowClass& expected)
{
    if (control.classOrdinal != -1)
        return control.classOrdinal == expected.ordinal;
    return _wcsicmp(control.className.c_str(), expected.name) == 0;
}

DWORD StyleOf(const ControlTemplate& control)
{
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
    case ControlKind::GroupBox:
        style |= BS_GROUPBOX;
        break;
    case ControlKind::PushButton:
        style |= (control.style & kDefPushButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case ControlKind::Static:
        style |= SS_LEFT;
        break;
    case ControlKind::ComboBox:
    case ControlKind::Edit:
        break;
    }
    const struct {
        unsigned bit;
        DWORD style;
    } kStyles[] = {
        {kTabStop, WS_TABSTOP},
        {kGroup, WS_GROUP},
        {kBorder, WS_BORDER},
        {kAutoHScroll, ES_AUTOHSCROLL},
        {kSorted, CBS_SORT},
        {kVScroll, WS_VSCROLL},
        {kDropDownList, CBS_DROPDOWNLIST},
        {kNoPrefix, SS_NOPREFIX},
    };
    for (const auto& entry : kStyles) {
        if (control.style & entry.bit)
            style |= entry.style;
    }
    return style;
}

TEST(DialogResources, every_dialog_matches_its_table_control_by_control)
{
    ASSERT_EQ(ResourceDialogs().size(), 2u);
    for (const DialogTemplate& table : ResourceDialogs()) {
        SCOPED_TRACE(table.caption);
        CompiledDialog dialog;
        ASSERT_TRUE(LoadCompiledDialog(table.id, dialog));
        EXPECT_EQ(dialog.caption, Utf16FromUtf8(table.caption));
        EXPECT_EQ(dialog.x, 0);
        EXPECT_EQ(dialog.y, 0);
        EXPECT_EQ(dialog.cx, table.cx);
        EXPECT_EQ(dialog.cy, table.cy);
        EXPECT_EQ(dialog.pointSize, 8);
        EXPECT_EQ(dialog.font, L"MS Shell Dlg");
        ASSERT_EQ(dialog.controls.size(), table.controls.size());
        for (std::size_t i = 0; i < table.controls.size(); ++i) {
            const ControlTemplate& expected = table.controls[i];
            const CompiledControl& control = dialog.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " (" << expected.text << ")");
            EXPECT_EQ(control.id, expected.id);
            EXPECT_TRUE(IsClass(control, ClassOf(expected.kind)))
                << "ordinal " << control.classOrdinal << ", name " << Utf8FromUtf16(control.className);
            EXPECT_EQ(control.text, Utf16FromUtf8(expected.text));
            EXPECT_EQ(control.x, expected.x);
            EXPECT_EQ(control.y, expected.y);
            EXPECT_EQ(control.cx, expected.cx);
            EXPECT_EQ(control.cy, expected.cy);
            EXPECT_EQ(control.style, StyleOf(expected)) << std::hex << control.style;
            EXPECT_EQ(control.exStyle, 0u);
        }
    }
}

TEST(DialogResources, calculator_is_a_fixed_application_window_and_the_about_box_a_hidden_modal_one)
{
    constexpr DWORD kModalFrame = DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    CompiledDialog calculator;
    ASSERT_TRUE(LoadCompiledDialog(IDD_TAVRIX_DIALOG, calculator));
    EXPECT_EQ(calculator.style, kModalFrame | WS_VISIBLE) << std::hex << calculator.style;
    EXPECT_EQ(calculator.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));

    CompiledDialog about;
    ASSERT_TRUE(LoadCompiledDialog(IDD_ABOUTBOX, about));
    EXPECT_EQ(about.style, kModalFrame) << std::hex << about.style;
    EXPECT_EQ(about.exStyle, 0u);
}

TEST(DialogResources, the_about_entry_is_string_101)
{
    wchar_t text[64] = L"";
    ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 64), 0);
    EXPECT_STREQ(text, L"&About Tavrix...");
    EXPECT_EQ(Utf16FromUtf8(ResourceText(IDS_ABOUTBOX)), L"&About Tavrix...");
}

}  // namespace
}  // namespace tavrix::test
