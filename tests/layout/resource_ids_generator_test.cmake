# The generator of the resource identifiers on altered copies of the
# resource script's header: every identifier becomes a constant with its
# number, a guard around one stays around it, and anything the generator
# cannot read as a plain number stops the build with the line rather than
# leave an identifier out.
#
#   cmake -DGENERATOR=<DialogTablesFromRc.cmake> -DHEADER=<resource.h> -DWORK=<folder> -P <this file>

file(READ "${HEADER}" header)
file(MAKE_DIRECTORY "${WORK}")

# run(<name> <text to replace> <replacement> <expected output or error>)
function(run name from to expected)
  string(FIND "${header}" "${from}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: the header no longer holds '${from}'")
    return()
  endif()
  string(REPLACE "${from}" "${to}" altered "${header}")
  file(WRITE "${WORK}/${name}.h" "${altered}")
  file(REMOVE "${WORK}/${name}_ids.h")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DRESOURCE_HEADER=${WORK}/${name}.h -DIDS_OUTPUT=${WORK}/${name}_ids.h -P ${GENERATOR}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  if(expected MATCHES "^error: (.*)$")
    set(message "${CMAKE_MATCH_1}")
    if(status EQUAL 0)
      message(SEND_ERROR "${name}: accepted, but should stop with '${message}'")
    elseif(NOT errors MATCHES "${message}")
      message(SEND_ERROR "${name}: stopped, but not with '${message}':\n${errors}")
    elseif(EXISTS "${WORK}/${name}_ids.h")
      message(SEND_ERROR "${name}: stopped, but left a header behind")
    else()
      message(STATUS "${name}: ${message}")
    endif()
  else()
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${name}: refused: ${errors}")
      return()
    endif()
    file(READ "${WORK}/${name}_ids.h" ids)
    string(FIND "${ids}" "${expected}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${name}: the constants lack '${expected}':\n${ids}")
    else()
      message(STATUS "${name}: found")
    endif()
  endif()
endfunction()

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
