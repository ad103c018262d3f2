#pragma once

// The few things about the process itself that differ between POSIX and
// Windows: how its standard streams are set up, whether one is a terminal,
// and its arguments as UTF-8.

#include <string>
#include <vector>

namespace tavrix::chain::platform {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Readies the standard streams for a filter, before anything else is
// opened: one that was closed when the program started is opened on the
// null device, so that no file the run opens takes its place (and gets its
// messages); bytes pass unchanged; a closed pipe shows up as an error from a
// write rather than ending the process.
void PrepareStandardStreams();

bool IsTerminal(int fd);

// The command line's arguments as the user typed them, in UTF-8, whatever
// the system's code page.
std::vector<std::string> Arguments(int argc, char* argv[]);

}  // namespace tavrix::chain::platform
