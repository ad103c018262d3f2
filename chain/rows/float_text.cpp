// Python's spelling of a double, from the shortest digits.

#include "chain/rows/float_text.h"

#include "core/shortest_text.h"

namespace tavrix::chain {

void AppendFloat(std::string& out, double value)
{
    char text[kShortestTextSize];
    out.append(text, WritePythonFloat(text, value));
}

}  // namespace tavrix::chain
