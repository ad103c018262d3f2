# What `cmake --install` puts in place, packed for each platform by CPack:
#
#   Linux:    cmake --build build && (cd build && cpack)
#             -> three Debian packages in build/, installing under /usr, their
#                run-time dependencies on shared libraries found by
#                dpkg-shlibdeps from the binaries rather than listed by hand:
#                tavrix_1.0.0.1_amd64.deb          the programs (Qt 6, oneTBB)
#                python3-tavrix_1.0.0.1_amd64.deb  the Python module, for
#                                                  Debian's python3 and NumPy
#                libtavrix-dev_1.0.0.1_amd64.deb   the C++ library, headers
#                                                  and CMake package
#   Windows:  cmake --build --preset windows && cpack --preset windows
#             -> build-windows/Tavrix-1.0.0.1-win64.zip, a folder holding the
#                program and a read-me; nothing to install

set(CPACK_PACKAGE_VENDOR "Brennox")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVRIX_HOME_PAGE}")
set(CPACK_PACKAGE_CONTACT "Tavrix maintainers <tavrix@brennox.example>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_NAME "Tavrix")
  set(CPACK_PACKAGE_FILE_NAME "Tavrix-${PROJECT_VERSION}-win64")
  # Unpacks into a folder of its own rather than into wherever it is opened.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

  # Windows line ends, so that every editor there shows it as written.
  configure_file(${PROJECT_SOURCE_DIR}/res/ReadMe.txt.in ${PROJECT_BINARY_DIR}/ReadMe.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/ReadMe.txt DESTINATION .)
else()
  set(CPACK_GENERATOR "DEB")
  set(CPACK_PACKAGE_NAME "tavrix")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # One package for each part of the installation (the top-level
  # CMakeLists.txt names them). Each description starts with its own
  # summary line, so the project's summary is not put before them all.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL programs development)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME "tavrix")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION "math")
  # Qt's Wayland platform plug-in: with it the window is a native Wayland
  # client on a Wayland desktop instead of going through XWayland.
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "qt6-wayland")
  # CPack indents every line after the first, the summary.
  set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${PROJECT_DESCRIPTION}
Type the market price of a European call or put, the spot price, the strike,
the risk-free rate in percent and the days to expiry; Tavrix finds the annual
volatility at which Black-Scholes reproduces that price.")

  # Headers, a static library and a CMake package: nothing to run, so no
  # dependency; CMake only for find_package(Tavrix).
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libtavrix-dev")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Implied volatilities of European options: C++ library
The Tavrix calculator's Black-Scholes prices and implied-volatility search
(one option or many at once), on correctly rounded exp and log of its own,
so that every result is the same double on every machine. Headers under
/usr/include/tavrix, a static library and a CMake package:
find_package(Tavrix CONFIG REQUIRED) and the target Tavrix::pricing.")

  if(TAVRIX_PYTHON)
    list(APPEND CPACK_COMPONENTS_ALL python)
    # Built for one minor version of Debian's python3, like the modules
    # Debian builds itself; NumPy holds the arrays, pandas is for frames.
    math(EXPR tavrix_python_next "${TAVRIX_PYTHON_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME "python3-tavrix")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= 3.${TAVRIX_PYTHON_MINOR}~), python3 (<< 3.${tavrix_python_next}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-pandas")
    # Only the examples use them: chains on a Dask cluster, a smile plotted.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-matplotlib")
    set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Implied volatilities of European options on NumPy arrays
The Python module tavrix: the Tavrix calculator's implied volatilities,
with whether each price determines one, Black-Scholes(-Merton) prices with
a dividend yield, the greeks and percent text on NumPy arrays, and
tavrix.chain, tavrix-chain's columns for a pandas frame of options; bit for
bit the calculator's numbers, on every core without holding the
interpreter's lock. Examples in /usr/share/doc/python3-tavrix/examples:
chains on a Dask cluster, a volatility smile plotted with matplotlib.")
    # Byte-compiled on installation and cleaned on removal, as Debian does
    # for its own modules, so that no stray cache is left behind.
    set(tavrix_scripts ${PROJECT_BINARY_DIR}/python3-tavrix-scripts)
    file(WRITE ${tavrix_scripts}/postinst [=[#!/bin/sh
set -e
if [ "$1" = configure ] && command -v py3compile >/dev/null 2>&1; then
    py3compile -p python3-tavrix
fi
]=])
    file(WRITE ${tavrix_scripts}/prerm [=[#!/bin/sh
set -e
if command -v py3clean >/dev/null 2>&1; then
    py3clean -p python3-tavrix
fi
]=])
    file(CHMOD ${tavrix_scripts}/postinst ${tavrix_scripts}/prerm
         PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA "${tavrix_scripts}/postinst;${tavrix_scripts}/prerm")
  endif()
endif()

include(CPack)
