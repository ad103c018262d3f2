// The file operations on POSIX.

#include "chain/platform_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "chain/stream_io.h"

namespace tavrix::chain::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, int error)
{
    throw StreamError(what + ": " + std::strerror(error));
}

}  // namespace

long ReadSome(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }

long WriteSome(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }

std::optional<std::uint64_t> FileSize(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

void Close(int fd) { ::close(fd); }

int OpenForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("cannot open " + path, errno);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        Fail("cannot read " + path, EISDIR);
    }
    return fd;
}

int CreateBeside(const std::string& target, std::string& temporary)
{
    const std::size_t slash = target.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = target.substr(0, nameAt) + "." + target.substr(nameAt) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        Fail("cannot create a file beside " + target, errno);
    temporary.assign(buffer.data());
    return fd;
}

void Replace(int fd, const std::string& temporary, const std::string& target)
{
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail("cannot write " + target, error);
    };
    // The new file gets the old one's permissions, or those of a new file.
    mode_t mode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    // On disk before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty one.
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("cannot write " + target, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("cannot write " + target, error);
    }
}

void Discard(int fd, const std::string& temporary)
{
    ::close(fd);
    ::unlink(temporary.c_str());
}

}  // namespace tavrix::chain::platform
