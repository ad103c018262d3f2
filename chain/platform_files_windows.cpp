// The file operations on Windows, over the C runtime's descriptors and the
// wide-character API, so that a path may be any Unicode text.

#include "chain/platform_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>
#include <windows.h>

#include "chain/stream_io.h"
#include "platform/utf16.h"

namespace tavrix::chain::platform {

namespace {

// Opens, reads, writes and replaces files by UTF-8 path, converting the path to UTF-16 for the
// wide calls and working on C runtime descriptors after that. New output takes two stages:
// CreateBeside makes a temporary file next to the target, then Replace moves it over the target or
// Discard deletes it. Failures to open, create or replace are thrown as StreamError, while
// ReadSome and WriteSome hand the runtime's result back.
[[noreturn]] void Fail(const std::string& what, int error)
{
    throw StreamError(what + ": " + std::strerror(error));
}

std::string SystemMessage(DWORD error)
{
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    ::LocalFree(text);
    // System messages tend to end in a full stop and a line break, which would split the one-line
    // error this text is put into.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

// The C runtime takes counts as unsigned int; blocks are far smaller.
long ReadSome(int fd, char* buffer, std::size_t size)
{
    // A request above 1 GiB is cut to that, which also fits the int result, so a caller must go by
    // the count returned and not by the size it asked for.
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

long WriteSome(int fd, const char* bytes, std::size_t size)
{
    return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

std::optional<std::uint64_t> FileSize(int fd)
{
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0 || !(info.st_mode & _S_IFREG))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

void Close(int fd) { ::_close(fd); }

int OpenForReading(const std::string& path)
{
    // Binary mode keeps CRLF pairs and Ctrl-Z bytes as they stand in the file.
    const int fd = ::_wopen(Utf16FromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        Fail("cannot open " + path, errno);
    struct _stat64 info {};
    if (::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFDIR)) {
        ::_close(fd);
        Fail("cannot read " + path, EISDIR);
    }
    return fd;
}

int CreateBeside(const std::string& target, std::string& temporary)
{
    const std::size_t slash = target.find_last_of("/\\");
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        // Staying in the target's directory keeps the later move on one volume: out/iv.csv gives a
        // name like out/.iv.csv.48213.
        temporary = target.substr(0, nameAt) + "." + target.substr(nameAt) + "." + std::to_string(random() % 1000000);
        const int fd = ::_wopen(Utf16FromUtf8(temporary).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return fd;
        // _O_EXCL refuses a name already in use, and only that clash is worth another number.
        // Attempts count from 0, so the 101st failure gives up.
        if (errno != EEXIST || attempt == 100)
            Fail("cannot create a file beside " + target, errno);
    }
}

void Replace(int fd, const std::string& temporary, const std::string& target)
{
    const std::wstring from = Utf16FromUtf8(temporary);
    if (::_commit(fd) != 0 || ::_close(fd) != 0) {
        // Saved first, since the unlink can change errno.
        const int error = errno;
        ::_wunlink(from.c_str());
        Fail("cannot write " + target, error);
    }
    if (!::MoveFileExW(from.c_str(), Utf16FromUtf8(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::_wunlink(from.c_str());
        throw StreamError("cannot write " + target + ": " + SystemMessage(error));
    }
}

void Discard(int fd, const std::string& temporary)
{
    ::_close(fd);
    ::_wunlink(Utf16FromUtf8(temporary).c_str());
}

}  // namespace tavrix::chain::platform
