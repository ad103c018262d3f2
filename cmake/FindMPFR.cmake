# MPFR, the tests' reference for Exp and Log, through its pkg-config file.
# Being a package, it answers to find_package's own switches: REQUIRED, QUIET
# and CMAKE_DISABLE_FIND_PACKAGE_MPFR, which the check of the run build uses
# to make it unfindable. Defines the target PkgConfig::MPFR.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(MPFR QUIET IMPORTED_TARGET mpfr)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MPFR REQUIRED_VARS MPFR_LINK_LIBRARIES VERSION_VAR MPFR_VERSION
  REASON_FAILURE_MESSAGE "MPFR is found through pkg-config (Debian: pkg-config and libmpfr-dev)")
