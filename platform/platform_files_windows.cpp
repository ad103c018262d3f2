// The file operations on Windows, over the C runtime's descriptors and the
// wide-character API, so that a path may be any Unicode text; and the
// console handler that removes an unfinished output file on Ctrl+C.

#include "platform/platform_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>
#include <utility>
#include <windows.h>

#include "platform/utf16.h"

namespace tavrix::chain::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) { throw StreamError(what + ": " + std::strerror(error)); }

std::string SystemMessage(DWORD error)
{
    char* text = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

[[noreturn]] void FailSystem(const std::string& what, DWORD error)
{
    throw StreamError(what + ": " + SystemMessage(error));
}

// The new file of the moment, for the console's handler, which runs on a
// thread of its own and may only read it. The name is in place before the
// flag says so, and the flag is cleared only once the file has been renamed
// or removed.
wchar_t gTemporary[32768];
std::atomic<bool> gHaveTemporary{false};

BOOL WINAPI RemoveTemporary(DWORD)
{
    // The file is open with FILE_SHARE_DELETE: it goes once the process has
    // ended, which the next handler, the system's, sees to.
    if (gHaveTemporary.load())
        ::DeleteFileW(gTemporary);
    return FALSE;
}

std::size_t NameAt(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

OutputFile OpenStraight(const std::string& path)
{
    const int fd = ::_wopen(Utf16FromUtf8(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        Fail("cannot write " + path, errno);
    return {fd, {}, path};
}

OutputFile CreateBeside(const std::string& path, const std::wstring& target)
{
    static const bool handlerSet = ::SetConsoleCtrlHandler(RemoveTemporary, TRUE) != 0;
    (void)handlerSet;
    const std::size_t nameAt = NameAt(target);
    const std::wstring folder = target.substr(0, nameAt);
    const std::string folderText = folder.empty() ? "." : Utf8FromUtf16(folder);
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const std::wstring temporary =
            folder + L"." + target.substr(nameAt) + L"." + std::to_wstring(random() % 1000000);
        if (temporary.size() >= std::size(gTemporary))
            Fail("cannot write " + path, ENAMETOOLONG);
        gHaveTemporary.store(false);
        std::copy(temporary.begin(), temporary.end(), gTemporary);
        gTemporary[temporary.size()] = L'\0';
        const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS && attempt < 100)
                continue;
            if (error == ERROR_PATH_NOT_FOUND)
                throw StreamError("cannot write " + path + ": there is no folder " + folderText);
            FailSystem("cannot write " + path + ": cannot create a file in " + folderText, error);
        }
        gHaveTemporary.store(true);
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(temporary.c_str());
            gHaveTemporary.store(false);
            Fail("cannot write " + path, EMFILE);
        }
        return {fd, Utf8FromUtf16(temporary), Utf8FromUtf16(target)};
    }
}

}  // namespace

// The C runtime takes counts as unsigned int; blocks are far smaller.
long ReadSome(int fd, char* buffer, std::size_t size)
{
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

long WriteSome(int fd, const char* bytes, std::size_t size)
{
    const long put = ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    // A pipe whose reader has gone fails with "the pipe is being closed"
    // (wine: "no process is on the other end"), which the C runtime reports
    // as EINVAL: it is a closed pipe, as EPIPE says on POSIX.
    if (put < 0 &&
        (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED || _doserrno == ERROR_BROKEN_PIPE))
        errno = EPIPE;
    return put;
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

OutputFile OpenOutput(const std::string& path)
{
    const std::wstring wide = Utf16FromUtf8(path);
    std::wstring target = wide;
    // Opened without access, only to learn what the path is. A symbolic
    // link is followed, so that the file it leads to is replaced.
    const HANDLE existing = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            FailSystem("cannot write " + path, error);
        if (NameAt(wide) == wide.size())
            throw StreamError("cannot write " + path + ": a file name cannot end in / or \\");
        return CreateBeside(path, target);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool onDisk = ::GetFileType(existing) == FILE_TYPE_DISK && ::GetFileInformationByHandle(existing, &info);
    if (onDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(existing);
        Fail("cannot write " + path, EISDIR);
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (onDisk && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::wstring resolved(32768, L'\0');
        const DWORD length = ::GetFinalPathNameByHandleW(existing, resolved.data(), static_cast<DWORD>(resolved.size()),
                                                         FILE_NAME_NORMALIZED);
        if (length > 0 && length < resolved.size())
            target.assign(resolved, 0, length);
    }
    ::CloseHandle(existing);
    // A device (NUL, CON) or a pipe is written straight into.
    if (!onDisk)
        return OpenStraight(path);
    return CreateBeside(path, target);
}

void Replace(OutputFile& file, const std::string& path)
{
    const int fd = std::exchange(file.fd, -1);
    if (file.temporary.empty()) {
        if (::_close(fd) != 0)
            Fail("cannot write " + path, errno);
        return;
    }
    if (::_commit(fd) != 0 || ::_close(fd) != 0) {
        const int error = errno;
        Discard(file);
        Fail("cannot write " + path, error);
    }
    const std::wstring from = Utf16FromUtf8(file.temporary);
    const std::wstring to = Utf16FromUtf8(file.target);
    // ReplaceFileW keeps the replaced file's attributes and permissions; a
    // file that is not there yet is simply renamed.
    if (!::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) &&
        !::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        Discard(file);
        FailSystem("cannot write " + path, error);
    }
    gHaveTemporary.store(false);
    file.temporary.clear();
}

void Discard(OutputFile& file)
{
    if (file.fd >= 0)
        ::_close(std::exchange(file.fd, -1));
    if (file.temporary.empty())
        return;
    ::_wunlink(Utf16FromUtf8(file.temporary).c_str());
    gHaveTemporary.store(false);
    file.temporary.clear();
}

}  // namespace tavrix::chain::platform
