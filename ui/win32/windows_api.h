// The Windows API for the front end, with the program's resource
// identifiers.
#pragma once

// Either order works: the identifiers' header leaves out IDOK and IDCANCEL
// where <windows.h> has defined them already, and the macros <windows.h>
// defines afterwards give the same numbers.
#include "ui/form/resource_ids.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
