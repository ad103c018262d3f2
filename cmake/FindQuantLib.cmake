# QuantLib, the benchmarks' rival, through its pkg-config file. Being a
# package, it answers to find_package's own switches: REQUIRED, QUIET and
# CMAKE_DISABLE_FIND_PACKAGE_QuantLib, which the check of the run build uses
# to make it unfindable. Defines the target PkgConfig::QuantLib.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(QuantLib QUIET IMPORTED_TARGET quantlib)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QuantLib REQUIRED_VARS QuantLib_LINK_LIBRARIES VERSION_VAR QuantLib_VERSION
  REASON_FAILURE_MESSAGE "QuantLib is found through pkg-config (Debian: pkg-config and libquantlib0-dev)")
