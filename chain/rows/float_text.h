#pragma once

// Doubles as text in the spelling Python and pandas give a float, so that a
// frame written by pandas and a file written here hold the same bytes.

#include <string>

namespace tavrix::chain {

// The shortest text that reads back to the same double, as Python's repr
// writes it: positional from 0.0001 to below 1e16, with ".0" on a whole
// number (1.0, -0.0), otherwise with an exponent of at least two digits
// (1e-05, 2.5e+16); "inf", "-inf", "nan".
void AppendFloat(std::string& out, double value);

}  // namespace tavrix::chain
