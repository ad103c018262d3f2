// The process on Windows: standard streams, terminals, arguments.

#include "platform/platform_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/utf16.h"

namespace tavrix::chain::platform {

void PrepareStandardStreams()
{
    // The C runtime keeps descriptors 0 to 2 for the standard streams even
    // when the process has none, so no file can take their place. Bytes in
    // and out as they are: no CRLF translation. Windows has no SIGPIPE: a
    // closed pipe is already an error from the write.
    ::_setmode(kStandardInput, _O_BINARY);
    ::_setmode(kStandardOutput, _O_BINARY);
    ::_setmode(kStandardError, _O_BINARY);
}

bool IsTerminal(int fd) { return ::_isatty(fd) != 0; }

// argv holds the arguments in the code page, which may not hold what was
// typed; the wide command line does.
std::vector<std::string> Arguments(int, char*[])
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromUtf16(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace tavrix::chain::platform
