# Windows test programs run under wine: CTest starts each through
# CMAKE_CROSSCOMPILING_EMULATOR, a script that gives wine a prefix inside this
# build folder. A test that runs a Windows program declares
#
#   FIXTURES_REQUIRED wine
#
# so that the prefix is made (once) and a wine server is up before it starts,
# and the server is stopped after the last such test. tools/screenshot.sh and
# the start-up benchmark run their Windows programs through the same script.

find_program(TAVRIX_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine
             DOC "wine's 64-bit loader (Debian keeps it off PATH)")
find_program(TAVRIX_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine
             DOC "wine's server")
if(NOT TAVRIX_WINE64 OR NOT TAVRIX_WINESERVER)
  if(BUILD_TESTING)
    message(WARNING "wine64 not found (Debian: wine64): the Windows tests are built but not run")
  endif()
  return()
endif()

set(TAVRIX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TAVRIX_WINE_RUN ${PROJECT_BINARY_DIR}/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIX_WINE_RUN})

if(BUILD_TESTING)
  add_test(NAME wine_prefix_is_ready COMMAND ${TAVRIX_WINE_RUN} --start)
  add_test(NAME wine_server_is_stopped COMMAND ${TAVRIX_WINE_RUN} --stop)
  set_tests_properties(wine_prefix_is_ready PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
  set_tests_properties(wine_server_is_stopped PROPERTIES FIXTURES_CLEANUP wine)
endif()
