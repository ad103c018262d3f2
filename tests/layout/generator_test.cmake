# The generator on altered copies of the resource script (JOB=tables) or of
# its header (JOB=ids): what the Qt builder cannot show as the Windows build
# would, or an identifier it cannot read as a plain number, must stop the
# build with a message naming the line, never be dropped quietly; what it
# can read must come out as the tables or constants say.
#
#   cmake -DGENERATOR=<DialogTablesFromRc.cmake> -DJOB=tables -DSOURCE=<tavrix.rc> -DWORK=<folder> -P <this file>
#   cmake -DGENERATOR=<DialogTablesFromRc.cmake> -DJOB=ids -DSOURCE=<resource.h> -DWORK=<folder> -P <this file>

if(JOB STREQUAL "tables")
  set(extension rc)
  set(input_variable RC_FILE)
  set(output_variable OUTPUT)
elseif(JOB STREQUAL "ids")
  set(extension h)
  set(input_variable RESOURCE_HEADER)
  set(output_variable IDS_OUTPUT)
else()
  message(FATAL_ERROR "JOB must be tables or ids, not '${JOB}'")
endif()
file(READ "${SOURCE}" source)
file(MAKE_DIRECTORY "${WORK}")

# run(<name> <text to replace> <replacement> <expected output or error>)
function(run name from to expected)
  string(FIND "${source}" "${from}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: the source no longer holds '${from}'")
    return()
  endif()
  string(REPLACE "${from}" "${to}" altered "${source}")
  set(input "${WORK}/${name}.${extension}")
  set(output "${WORK}/${name}_generated.h")
  file(WRITE "${input}" "${altered}")
  file(REMOVE "${output}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -D${input_variable}=${input} -D${output_variable}=${output} -P ${GENERATOR}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  if(expected MATCHES "^error: (.*)$")
    set(message "${CMAKE_MATCH_1}")
    if(status EQUAL 0)
      message(SEND_ERROR "${name}: accepted, but should stop with '${message}'")
    elseif(NOT errors MATCHES "${message}")
      message(SEND_ERROR "${name}: stopped, but not with '${message}':\n${errors}")
    elseif(EXISTS "${output}")
      message(SEND_ERROR "${name}: stopped, but left a header behind")
    else()
      message(STATUS "${name}: ${message}")
    endif()
  else()
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${name}: refused: ${errors}")
      return()
    endif()
    file(READ "${output}" generated)
    string(FIND "${generated}" "${expected}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${name}: the generated header lacks '${expected}':\n${generated}")
    else()
      message(STATUS "${name}: ${expected}")
    endif()
  endif()
endfunction()

if(JOB STREQUAL "tables")
  set(days_label [[CONTROL "Days:", IDC_STATIC, "Static", SS_LEFT | WS_GROUP, 182, 99, 20, 8]])
  run(unchanged "${days_label}" "${days_label}"
      [[{IDC_STATIC, ControlKind::Static, "Days:", 182, 99, 20, 8, kGroup},]])
  run(text_with_list_characters "\"Days:\"" "\"Days; [d], 1|2:\""
      [[{IDC_STATIC, ControlKind::Static, "Days; [d], 1|2:", 182, 99, 20, 8, kGroup},]])
  run(centred_label "SS_LEFT | WS_GROUP, 182" "SS_CENTER | WS_GROUP, 182"
      "error: centred_label[.]rc:[0-9]+: the dialog builder has no meaning for SS_CENTER on a Static control")
  run(edit_style_on_a_label "SS_LEFT | WS_GROUP, 182" "ES_NUMBER | WS_GROUP, 182"
      "error: no meaning for ES_NUMBER on a Static control")
  run(short_form_statement "${days_label}" [[LTEXT "Days:", IDC_STATIC, 182, 99, 20, 8]]
      "error: only CONTROL statements are supported in a dialog: LTEXT")
  run(button_without_its_kind [["Button", BS_PUSHBUTTON | WS_TABSTOP, 41]] [["Button", WS_TABSTOP, 41]]
      "error: a Button control needs BS_PUSHBUTTON, BS_DEFPUSHBUTTON or BS_GROUPBOX")
  run(unknown_window_class [["Edit", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 149]]
      [["RichEdit20W", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 149]]
      "error: the window class must be")
  run(extended_style "182, 99, 20, 8" "182, 99, 20, 8, WS_EX_RIGHT"
      "error: a CONTROL needs text, id, class, style, x, y, cx and cy")
  run(doubled_quote "\"Days:\"" "\"Days \"\"d\"\":\""
      "error: a doubled quote inside a string is not supported")
  run(plain_dialog "IDD_ABOUTBOX DIALOGEX" "IDD_ABOUTBOX DIALOG"
      "error: write IDD_ABOUTBOX as a DIALOGEX")
  run(conditional_control "${days_label}" "#ifdef SHOW_DAYS\n    ${days_label}\n#endif"
      "error: preprocessor lines inside a dialog or string table are not supported")
else()
  set(feeds "#define IDC_FEEDS 1011")
  run(unchanged "${feeds}" "${feeds}" "inline constexpr int IDC_FEEDS = 1011;\n")
  run(bracketed_negative_number "${feeds}" "${feeds}" "inline constexpr int IDC_STATIC = -1;\n")
  run(guard_stays_around_its_constant "${feeds}" "${feeds}" "#ifndef IDOK\ninline constexpr int IDOK = 1;\n#endif\n")
  run(trailing_comment "${feeds}" "${feeds} // the news page" "inline constexpr int IDC_FEEDS = 1011;\n")
  run(expression "${feeds}" "#define IDC_FEEDS (IDC_DAYS + 7)"
      "error: expression[.]h:[0-9]+: only #define NAME number, #ifndef guards and // comments are supported")
  run(hexadecimal_number "${feeds}" "#define IDC_FEEDS 0x3F3" "error: only #define NAME number")
  run(conditional_block "${feeds}" "#ifdef SHOW_FEEDS\n${feeds}\n#endif" "error: only #define NAME number")
  run(block_comment "${feeds}" "/* the news page */\n${feeds}" "error: only #define NAME number")
  run(guard_without_its_end "#define IDC_STATIC (-1)\n#endif" "#define IDC_STATIC (-1)" "error: #ifndef IDC_STATIC has no #endif")
endif()
