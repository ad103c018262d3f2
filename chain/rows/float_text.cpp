// Python's spelling of a double, from the standard library's shortest
// conversion.

#include "chain/rows/float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tavrix::chain {

void AppendFloat(std::string& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    char text[64];
    const double magnitude = std::fabs(value);
    // The shortest digits decide the notation by their exponent, which is
    // below -4 exactly when the value is below the double nearest 1e-4, and
    // 16 or more exactly when it is at least 1e16.
    if (std::isinf(value) || magnitude >= 1e16 || (magnitude < 1e-4 && magnitude != 0)) {
        out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
        return;
    }
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    out.append(text, end);
    if (std::string_view(text, static_cast<std::size_t>(end - text)).find('.') == std::string_view::npos)
        out += ".0";
}

}  // namespace tavrix::chain
