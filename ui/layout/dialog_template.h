// A dialog layout as data: every control in template order (which is also
// the tab order), measured in dialog units so that the layout scales with
// the dialog font.
#pragma once

#include <span>

// The tables are made from the Windows resource script when the program is
// built, so both front ends show the same windows. Controls nobody addresses
// by id carry IDC_STATIC (ui/form/resource_ids.h).

namespace tavrix {

enum class ControlKind { GroupBox, Static, ComboBox, Edit, PushButton };

// Control styles the builder understands, named after the window styles
// of the resource script they come from.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kTabStop = 1u << 0,        // reachable with Tab
    kGroup = 1u << 1,          // starts a group of controls
    kBorder = 1u << 2,         // edit box with a frame
    kAutoHScroll = 1u << 3,    // edit text scrolls sideways as it grows
    kSorted = 1u << 4,         // list entries kept in alphabetical order
    kVScroll = 1u << 5,        // list has a vertical scroll bar
    kDropDownList = 1u << 6,   // closed list the user picks from, no typing
    kDefPushButton = 1u << 7,  // Enter presses this button
    kNoPrefix = 1u << 8,       // "&" is shown, not a mnemonic
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8, exactly as shown
    int x;
    int y;
    int cx;
    int cy;  // for a drop-down list: the height of the open list
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int cx;               // client area in dialog units
    int cy;
    std::span<const ControlTemplate> controls;
};

// An entry of the resource script's string table.
struct ResourceString {
    int id;
    const char* text;  // UTF-8
};

}  // namespace tavrix
