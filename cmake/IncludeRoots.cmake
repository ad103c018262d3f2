# Each library is found through an include root of its own in the build
# tree, a folder that holds nothing but a link to the library's source
# folder under the same path: "pricing/black_scholes.h" resolves through
# pricing's root, and only for targets that link pricing. So a source can
# include no header of a library it does not link, and the spellings stay
# those of the tree.
#
#   tavrix_include_root(<target> <folder>...)
#
# gives <target> the root holding <folder>... (paths from the project's
# root, such as "ui/form"), PUBLIC for a library that others link
# (INTERFACE for a library of headers only), PRIVATE for a program.
function(tavrix_include_root target)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  # Made afresh, so that a link left by an earlier layout is never walked
  # through into the sources (the removal takes links, not what they point
  # at).
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
    set(scope PUBLIC)
  else()
    set(scope PRIVATE)
  endif()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()
