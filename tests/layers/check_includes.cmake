# Fails when a source file of the programs and libraries includes a header
# across a layer it may not. Each folder below is a layer; a file may
# include, in quotes, only headers of its own layer and of those the table
# gives it. The Python module reaches the chain only through the row
# library.
#
# cmake -DSOURCE_DIR=<tree> -P check_includes.cmake
#
# Tests, benchmarks, fuzzers and tools are no layer and may include what
# they test.
cmake_policy(VERSION 3.25)

# layer: the layers it may include besides itself.
set(layers
  "pricing:"
  "core:pricing"
  "platform:"
  "res:ui/layout"
  "ui/form:core,pricing,res"
  "ui/layout:ui/form"
  "ui/qt:ui/layout,ui/form,core,pricing"
  "ui/win32:ui/layout,ui/form,core,pricing,platform,res"
  "chain/reader:platform"
  "chain/rows:chain/reader,core,pricing"
  "chain/program:chain/rows,chain/reader,core,pricing,platform"
  "python:chain/rows,core,pricing,include/tavrix"
  "include/tavrix:pricing"
  "app/qt:ui/qt"
  "app/win32:ui/win32"
  "web:chain/program,chain/rows,chain/reader,ui/layout,ui/form,core,pricing"
)
# The resource script takes the maker's addresses from the header the
# layouts' build makes from the settings: res: ui/layout above.
# How an include names a layer that is not its folder's path.
set(spelled_include/tavrix "tavrix")

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check_includes.cmake")
endif()

set(names)
foreach(entry IN LISTS layers)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${entry}")
  set(name ${CMAKE_MATCH_1})
  string(REPLACE "," ";" may_${name} "${CMAKE_MATCH_2}")
  list(APPEND names ${name})
endforeach()

# The layer an include spelling names: the longest layer whose path (or
# spelling) begins it.
function(layer_of spelling out)
  set(best "")
  set(best_length 0)
  foreach(name IN LISTS names)
    set(prefix ${name})
    if(DEFINED spelled_${name})
      set(prefix ${spelled_${name}})
    endif()
    string(LENGTH "${prefix}/" length)
    string(SUBSTRING "${spelling}" 0 ${length} head)
    if(head STREQUAL "${prefix}/" AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(faults)
set(checked 0)
foreach(name IN LISTS names)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${name}/*.h ${SOURCE_DIR}/${name}/*.cpp ${SOURCE_DIR}/${name}/*.in ${SOURCE_DIR}/${name}/*.rc)
  foreach(file IN LISTS files)
    # A file of a deeper layer (ui/form under ui/) is checked as that one's.
    layer_of("${file}" own)
    if(NOT own STREQUAL name)
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
      set(spelling ${CMAKE_MATCH_1})
      # Beside the file, by its bare name: its own layer.
      if(NOT spelling MATCHES "/")
        continue()
      endif()
      layer_of("${spelling}" target)
      if(target STREQUAL "")
        list(APPEND faults "${file} includes \"${spelling}\", which is in no layer")
      elseif(NOT target STREQUAL own AND NOT target IN_LIST may_${own})
        list(APPEND faults "${file} (${own}) includes \"${spelling}\" (${target}), which ${own} may not")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes across the layers:\n  ${text}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE_DIR}")
endif()
message(STATUS "${checked} files keep to their layers")
