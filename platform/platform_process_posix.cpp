// The process on POSIX: standard streams, terminals, arguments.

#include "platform/platform_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrix::chain::platform {

void PrepareStandardStreams()
{
    // Taken in order, a closed descriptor is the lowest free one, which is
    // what open gives.
    for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null = ::open("/dev/null", fd == kStandardInput ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
        }
    }
    // A closed pipe shows up as EPIPE from write, and the run ends quietly.
    std::signal(SIGPIPE, SIG_IGN);
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

// Arguments are bytes, and taken as UTF-8.
std::vector<std::string> Arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

}  // namespace tavrix::chain::platform
