# The identifiers of the resource script's header (res/resource.h) as C++
# constants, so that the program's code and the resource script cannot give
# a resource two numbers. Included by DialogTablesFromRc.cmake.
#
# The header may hold only what the resource compiler and this reader agree
# on: `#define NAME number` (a number in brackets too, `(-1)`), `#ifndef NAME`
# … `#endif` around such lines, `#pragma once`, blank lines and // comments.
# Anything else stops the build with the line, rather than leave a number
# out.

function(write_resource_ids header output)
  get_filename_component(header_name "${header}" NAME)
  set(source_name "${header_name}")
  read_lines("${header}" lines)
  set(line_number 0)
  set(guard "")
  set(constants "")
  set(count 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(STRIP "${code}" code)
    if(code STREQUAL "" OR code STREQUAL "#pragma once")
      continue()
    elseif(code MATCHES "^#[ \t]*ifndef[ \t]+([A-Za-z_][A-Za-z0-9_]*)$")
      if(guard)
        fail("#ifndef inside #ifndef ${guard} is not supported")
      endif()
      set(guard "${CMAKE_MATCH_1}")
      string(APPEND constants "#ifndef ${guard}\n")
    elseif(code MATCHES "^#[ \t]*endif$")
      if(NOT guard)
        fail("#endif without its #ifndef")
      endif()
      set(guard "")
      string(APPEND constants "#endif\n")
    elseif(code MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+(-?[0-9]+|\\((-?[0-9]+)\\))$")
      set(name "${CMAKE_MATCH_1}")
      set(number "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_3)
        set(number "${CMAKE_MATCH_3}")
      endif()
      string(APPEND constants "inline constexpr int ${name} = ${number};\n")
      math(EXPR count "${count} + 1")
    else()
      fail("only #define NAME number, #ifndef guards and // comments are supported: ${code}")
    endif()
  endforeach()
  if(guard)
    fail("#ifndef ${guard} has no #endif")
  endif()
  if(count EQUAL 0)
    fail("the header defines no identifier")
  endif()

  set(generated "// Generated from ${header_name} by DialogTablesFromRc.cmake when the program is
// built: the resource identifiers as constants, for code that includes no
// Windows header. Edit ${header_name}, not this file.
#pragma once

// A name that ${header_name} defines only where a Windows header has not
// (IDOK, IDCANCEL) keeps that header's macro when it comes first; the
// numbers are the same.

namespace tavrix {

${constants}
}  // namespace tavrix
")
  restore_list_characters("${generated}" generated)
  write_if_changed("${output}" "${generated}")
endfunction()
