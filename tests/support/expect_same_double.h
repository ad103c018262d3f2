#pragma once

// EXPECT_SAME_DOUBLE: GoogleTest's check that a double is the expected one
// to the bit (a NaN matching any NaN), showing both in decimal and in hex.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/same_bits.h"

#define EXPECT_SAME_DOUBLE(expected, actual) EXPECT_PRED_FORMAT2(::tavrix::test::AssertSameDouble, expected, actual)

namespace tavrix::test {

// 17 significant digits and the exact value in hex.
inline std::string ShowDouble(double x)
{
    std::ostringstream os;
    os.precision(17);
    os << x << " (" << std::hexfloat << x << ")";
    return os.str();
}

inline testing::AssertionResult AssertSameDouble(const char* expectedText, const char* actualText, double expected,
                                                 double actual)
{
    if (SameBitsOrBothNaN(expected, actual))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actualText << " is " << ShowDouble(actual) << ", expected " << expectedText
                                       << " = " << ShowDouble(expected);
}

}  // namespace tavrix::test
