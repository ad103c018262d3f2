// The process on POSIX: standard streams, terminals, arguments.

#include "chain/platform_process.h"

#include <csignal>
#include <unistd.h>

namespace tavrix::chain::platform {

void PrepareStandardStreams()
{
    // A closed pipe shows up as EPIPE from write, and the run ends quietly.
    std::signal(SIGPIPE, SIG_IGN);
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

// Arguments are bytes, and taken as UTF-8.
std::vector<std::string> Arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

}  // namespace tavrix::chain::platform
