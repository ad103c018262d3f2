# The Debian package: what `cmake --install` puts in place, under /usr, with
# its run-time dependencies (the Qt 6 libraries and the C++ runtime) found by
# dpkg-shlibdeps from the executable itself rather than listed by hand.
#
#   cmake --build build && (cd build && cpack)   ->  build/tavrix_1.0.0.1_amd64.deb

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavrix")
set(CPACK_PACKAGE_VENDOR "Brennox")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TAVRIX_HOME_PAGE}")
set(CPACK_PACKAGE_CONTACT "Tavrix maintainers <tavrix@brennox.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary on the first line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Type the market price of a European call or put, the spot price, the strike,
the risk-free rate in percent and the days to expiry; Tavrix finds the annual
volatility at which Black-Scholes reproduces that price.")

include(CPack)
