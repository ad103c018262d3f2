# The pieces of the resource-script language that DialogTablesFromRc.cmake
# reads, shared by its two jobs: reading a file into lines, splitting a line
# into tokens and fields, and turning fields into C++.
#
# The includer sets `source_name` (the file's name, for messages) and keeps
# `line_number` current; fail() names both.

# CMake lists are strings split at ';' and cut short by unbalanced brackets:
# such characters travel through the parser as stand-ins and come back in
# the output (restore_list_characters).
string(ASCII 31 kSemicolon)
string(ASCII 30 kOpenBracket)
string(ASCII 29 kCloseBracket)

function(fail message)
  message(FATAL_ERROR "${source_name}:${line_number}: ${message}")
endfunction()

# The file's lines as a list, with the stand-ins in place.
function(read_lines file out)
  file(READ "${file}" content)
  string(REPLACE ";" "${kSemicolon}" content "${content}")
  string(REPLACE "[" "${kOpenBracket}" content "${content}")
  string(REPLACE "]" "${kCloseBracket}" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(restore_list_characters text out)
  string(REPLACE "${kSemicolon}" ";" text "${text}")
  string(REPLACE "${kOpenBracket}" "[" text "${text}")
  string(REPLACE "${kCloseBracket}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the file only when its text changes, so that an edit elsewhere in
# the source rebuilds nothing.
function(write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

# Splits one line into tokens: S<text> for a string literal, I<name>,
# N<number>, and the punctuation , | - as themselves. A // comment ends the
# line.
function(tokenize line out)
  set(tokens "")
  string(STRIP "${line}" rest)
  while(NOT rest STREQUAL "")
    if(rest MATCHES "^//")
      break()
    elseif(rest MATCHES "^\"([^\"]*)\"(.*)$")
      set(text "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
      if(rest MATCHES "^\"")
        fail("a doubled quote inside a string is not supported")
      endif()
      if(text MATCHES "\\\\")
        fail("escape sequences in strings are not supported: \"${text}\"")
      endif()
      list(APPEND tokens "S${text}")
    elseif(rest MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(.*)$")
      list(APPEND tokens "I${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
    elseif(rest MATCHES "^(0[xX][0-9A-Fa-f]+|[0-9]+)[lL]?(.*)$")
      list(APPEND tokens "N${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
    elseif(rest MATCHES "^([,|-])(.*)$")
      list(APPEND tokens "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
    elseif(rest MATCHES "^\"")
      fail("a string does not end on its line")
    else()
      fail("cannot read '${rest}'")
    endif()
    string(STRIP "${rest}" rest)
  endwhile()
  set(${out} "${tokens}" PARENT_SCOPE)
endfunction()

# Splits tokens at their commas into fields; each field is its tokens joined
# by spaces (tokens hold no spaces of their own except inside strings, which
# the callers turn back into C++ one field at a time).
function(split_fields tokens out)
  set(fields "")
  set(field "")
  foreach(token IN LISTS tokens)
    if(token STREQUAL ",")
      list(APPEND fields "${field}")
      set(field "")
    else()
      string(APPEND field "${token}\n")
    endif()
  endforeach()
  list(APPEND fields "${field}")
  set(${out} "${fields}" PARENT_SCOPE)
endfunction()

# The tokens of one field, as a list again.
function(field_tokens field out)
  string(REGEX REPLACE "\n$" "" field "${field}")
  string(REPLACE "\n" ";" tokens "${field}")
  set(${out} "${tokens}" PARENT_SCOPE)
endfunction()

# A text field as a C++ expression: string literals and macro names side by
# side.
function(cxx_text field what out)
  field_tokens("${field}" tokens)
  if(NOT tokens)
    fail("${what} is missing")
  endif()
  set(parts "")
  foreach(token IN LISTS tokens)
    if(token MATCHES "^S(.*)$")
      list(APPEND parts "\"${CMAKE_MATCH_1}\"")
    elseif(token MATCHES "^I(.*)$")
      list(APPEND parts "${CMAKE_MATCH_1}")
    else()
      fail("${what} must be strings and macro names, not '${token}'")
    endif()
  endforeach()
  list(JOIN parts " " text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An identifier field: a macro name or a number (possibly negative).
function(cxx_id field what out)
  field_tokens("${field}" tokens)
  list(JOIN tokens "" joined)
  if(joined MATCHES "^I([A-Za-z_][A-Za-z0-9_]*)$")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(joined MATCHES "^(-?)N([0-9]+)$")
    set(${out} "${CMAKE_MATCH_1}${CMAKE_MATCH_2}" PARENT_SCOPE)
  else()
    fail("${what} must be a name or a number")
  endif()
endfunction()

function(cxx_number field what out)
  field_tokens("${field}" tokens)
  if(NOT tokens MATCHES "^N([0-9]+)$")
    fail("${what} must be a decimal number")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
