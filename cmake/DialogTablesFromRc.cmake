# Makes, from the Windows resource script and its header, what the C++ code
# needs of them, so that both front ends are built from the one description
# of the windows and their identifiers:
#
#   cmake -DRC_FILE=<script.rc> -DOUTPUT=<tables.h> -P DialogTablesFromRc.cmake
#       the dialogs and the string table as C++ tables for the Qt dialog
#       builder (and for the Windows build's tests of its compiled dialogs)
#   cmake -DRESOURCE_HEADER=<resource.h> -DIDS_OUTPUT=<resource_ids.h> -P DialogTablesFromRc.cmake
#       the identifiers of the script's header as C++ constants
#       (ResourceIdsFromHeader.cmake)
#
# Both may be asked for at once. For the tables it reads the subset of the
# resource-script language that the program's script is written in, and
# stops with an error on anything else rather than guess:
#
#   NAME DIALOGEX x, y, cx, cy
#   STYLE ... / EXSTYLE ... / FONT ...      (the Qt build does not need them)
#   CAPTION <text>
#   BEGIN
#       CONTROL <text>, <id>, "<class>", <style | style ...>, x, y, cx, cy
#   END
#
#   STRINGTABLE
#   BEGIN
#       <id> <text>
#   END
#
# A <text> is one or more string literals and macro names side by side; the
# resource compiler and the C++ compiler both join them, and the macros come
# from headers the generated file includes as the script does. Controls are
# the four window classes the builder knows, each with its styles spelled
# out; a style the builder has no meaning for is an error.

cmake_minimum_required(VERSION 3.25)

set(usage "usage: cmake [-DRC_FILE=<script.rc> -DOUTPUT=<tables.h>] \
[-DRESOURCE_HEADER=<resource.h> -DIDS_OUTPUT=<resource_ids.h>] -P ${CMAKE_CURRENT_LIST_FILE}")
if(NOT (RC_FILE AND OUTPUT) AND NOT (RESOURCE_HEADER AND IDS_OUTPUT))
  message(FATAL_ERROR "${usage}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ResourceScriptSyntax.cmake)

if(RESOURCE_HEADER AND IDS_OUTPUT)
  include(${CMAKE_CURRENT_LIST_DIR}/ResourceIdsFromHeader.cmake)
  write_resource_ids("${RESOURCE_HEADER}" "${IDS_OUTPUT}")
endif()
if(NOT (RC_FILE AND OUTPUT))
  return()
endif()

get_filename_component(source_name "${RC_FILE}" NAME)
read_lines("${RC_FILE}" lines)
set(line_number 0)

# Every style the builder can honour, by window class: what it means to the
# builder (a ControlStyle bit, or "kind:" for a style that picks the kind of
# control), or "-" for a style that only states the builder's default.
set(common_styles
  WS_TABSTOP=kTabStop WS_GROUP=kGroup WS_CHILD=- WS_VISIBLE=-)
set(Static_styles SS_LEFT=- SS_NOPREFIX=kNoPrefix)
set(Edit_styles ES_LEFT=- ES_AUTOHSCROLL=kAutoHScroll WS_BORDER=kBorder)
set(ComboBox_styles CBS_DROPDOWNLIST=kDropDownList CBS_SORT=kSorted WS_VSCROLL=kVScroll)
set(Button_styles BS_PUSHBUTTON=kind:PushButton BS_DEFPUSHBUTTON=kind:PushButton+kDefPushButton
                  BS_GROUPBOX=kind:GroupBox)

# A control's window class and styles as the builder's kind and style bits.
function(cxx_kind_and_style class_field style_field out_kind out_style)
  field_tokens("${class_field}" class_tokens)
  set(class "")
  foreach(known Static Edit ComboBox Button)
    string(TOLOWER "S${known}" lower_known)
    string(TOLOWER "${class_tokens}" lower_class)
    if(lower_class STREQUAL lower_known)
      set(class ${known})
    endif()
  endforeach()
  if(NOT class)
    fail("the window class must be \"Static\", \"Edit\", \"ComboBox\" or \"Button\"")
  endif()
  set(kind "")
  if(NOT class STREQUAL "Button")
    set(kind ${class})
  endif()

  field_tokens("${style_field}" tokens)
  set(bits "")
  set(expect_name TRUE)
  foreach(token IN LISTS tokens)
    if(expect_name)
      if(NOT token MATCHES "^I(.*)$")
        fail("styles must be names joined by |, not '${token}'")
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(meaning "")
      foreach(entry IN LISTS common_styles ${class}_styles)
        if(entry MATCHES "^${name}=(.*)$")
          set(meaning "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      if(NOT meaning)
        fail("the dialog builder has no meaning for ${name} on a ${class} control")
      endif()
      if(meaning MATCHES "^kind:([A-Za-z]+)\\+?(.*)$")
        if(kind)
          fail("two styles give the ${class} control its kind")
        endif()
        set(kind "${CMAKE_MATCH_1}")
        set(meaning "${CMAKE_MATCH_2}")
      endif()
      if(meaning AND NOT meaning STREQUAL "-")
        list(APPEND bits "${meaning}")
      endif()
      set(expect_name FALSE)
    elseif(token STREQUAL "|")
      set(expect_name TRUE)
    else()
      fail("styles must be names joined by |, not '${token}'")
    endif()
  endforeach()
  if(expect_name)
    fail("the style list is empty or ends with |")
  endif()
  if(NOT kind)
    fail("a Button control needs BS_PUSHBUTTON, BS_DEFPUSHBUTTON or BS_GROUPBOX")
  endif()
  if(bits)
    list(JOIN bits " | " style)
  else()
    set(style kNoStyle)
  endif()
  set(${out_kind} "${kind}" PARENT_SCOPE)
  set(${out_style} "${style}" PARENT_SCOPE)
endfunction()

set(state outside)
set(dialog_names "")
set(dialogs_cxx "")
set(strings_cxx "")
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" stripped)
  if(state STREQUAL "outside")
    if(stripped MATCHES "^([A-Za-z_][A-Za-z0-9_]*|[0-9]+)[ \t]+DIALOG[ \t]")
      fail("write ${CMAKE_MATCH_1} as a DIALOGEX")
    elseif(stripped MATCHES "^([A-Za-z_][A-Za-z0-9_]*|[0-9]+)[ \t]+DIALOGEX[ \t]+(.*)$")
      set(dialog "${CMAKE_MATCH_1}")
      tokenize("${CMAKE_MATCH_2}" tokens)
      split_fields("${tokens}" fields)
      list(LENGTH fields count)
      if(NOT count EQUAL 4)
        fail("a DIALOGEX needs x, y, cx and cy")
      endif()
      list(GET fields 2 cx_field)
      list(GET fields 3 cy_field)
      cxx_number("${cx_field}" "the dialog's width" dialog_cx)
      cxx_number("${cy_field}" "the dialog's height" dialog_cy)
      set(caption "")
      set(controls_cxx "")
      set(state dialog_head)
    elseif(stripped MATCHES "^STRINGTABLE")
      set(state strings_head)
    endif()
  elseif(stripped STREQUAL "" OR stripped MATCHES "^//")
    # blank or comment
  elseif(stripped MATCHES "^#")
    fail("preprocessor lines inside a dialog or string table are not supported")
  elseif(state STREQUAL "dialog_head")
    if(stripped MATCHES "^(STYLE|EXSTYLE|FONT)[ \t]")
      # The Qt windows take their frame and font from the desktop.
    elseif(stripped MATCHES "^CAPTION[ \t]+(.*)$")
      tokenize("${CMAKE_MATCH_1}" tokens)
      split_fields("${tokens}" fields)
      cxx_text("${fields}" "the caption" caption)
    elseif(stripped STREQUAL "BEGIN")
      set(state dialog_body)
    else()
      fail("unsupported dialog statement: ${stripped}")
    endif()
  elseif(state STREQUAL "dialog_body")
    if(stripped STREQUAL "END")
      if(caption STREQUAL "")
        set(caption "\"\"")
      endif()
      list(APPEND dialog_names "${dialog}")
      string(APPEND dialogs_cxx
        "inline constexpr ControlTemplate k${dialog}Controls[] = {\n${controls_cxx}};\n\n")
      set(dialog_${dialog}_cxx "    {${dialog}, ${caption}, ${dialog_cx}, ${dialog_cy}, k${dialog}Controls},\n")
      set(state outside)
    elseif(stripped MATCHES "^CONTROL[ \t]+(.*)$")
      tokenize("${CMAKE_MATCH_1}" tokens)
      split_fields("${tokens}" fields)
      list(LENGTH fields count)
      if(NOT count EQUAL 8)
        fail("a CONTROL needs text, id, class, style, x, y, cx and cy (and no extended style)")
      endif()
      list(GET fields 0 text_field)
      list(GET fields 1 id_field)
      list(GET fields 2 class_field)
      list(GET fields 3 style_field)
      cxx_text("${text_field}" "the control's text" text)
      cxx_id("${id_field}" "the control's id" id)
      cxx_kind_and_style("${class_field}" "${style_field}" kind style)
      set(numbers "")
      foreach(index 4 5 6 7)
        list(GET fields ${index} field)
        cxx_number("${field}" "a control's position and size" number)
        list(APPEND numbers ${number})
      endforeach()
      list(JOIN numbers ", " numbers)
      string(APPEND controls_cxx "    {${id}, ControlKind::${kind}, ${text}, ${numbers}, ${style}},\n")
    else()
      fail("only CONTROL statements are supported in a dialog: ${stripped}")
    endif()
  elseif(state STREQUAL "strings_head")
    if(stripped STREQUAL "BEGIN")
      set(state strings_body)
    else()
      fail("unsupported string-table statement: ${stripped}")
    endif()
  elseif(state STREQUAL "strings_body")
    if(stripped STREQUAL "END")
      set(state outside)
    else()
      tokenize("${stripped}" tokens)
      list(POP_FRONT tokens id_token)
      if(tokens MATCHES "^,")
        list(POP_FRONT tokens)
      endif()
      cxx_id("${id_token}\n" "a string's id" id)
      list(JOIN tokens "\n" text_field)
      cxx_text("${text_field}" "the string" text)
      string(APPEND strings_cxx "    {${id}, ${text}},\n")
    endif()
  endif()
endforeach()
if(NOT state STREQUAL "outside")
  fail("the script ends inside a dialog or string table")
endif()
if(NOT dialog_names)
  fail("the script holds no dialog")
endif()

set(dialog_list "")
foreach(dialog IN LISTS dialog_names)
  string(APPEND dialog_list "${dialog_${dialog}_cxx}")
endforeach()
if(strings_cxx STREQUAL "")
  set(strings_cxx "    {0, \"\"},\n")
endif()

set(generated "// Generated from ${source_name} by DialogTablesFromRc.cmake when the program is
// built; edit the resource script, not this file.
#pragma once

#include \"ui/form/resource_ids.h\"
#include \"ui/layout/dialog_template.h\"
#include \"ui/layout/web_addresses.h\"

namespace tavrix::resource_script {

${dialogs_cxx}// Every dialog of the script, in script order.
inline constexpr DialogTemplate kDialogs[] = {
${dialog_list}};

// The string table, in script order.
inline constexpr ResourceString kStrings[] = {
${strings_cxx}};

}  // namespace tavrix::resource_script
")
restore_list_characters("${generated}" generated)
write_if_changed("${OUTPUT}" "${generated}")
