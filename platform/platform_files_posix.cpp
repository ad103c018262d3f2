// The file operations on POSIX, and the signal handler that removes an
// unfinished output file.

#include "platform/platform_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrix::chain::platform {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) { throw StreamError(what + ": " + std::strerror(error)); }

// The new file of the moment, for the signal handler, which may only read
// it. The name is in place before the flag says so, and stays in place: the
// flag is cleared only once the file has been renamed or removed, so that
// at worst the handler removes a name that is no longer there.
char gTemporary[PATH_MAX + 1];
std::atomic<bool> gHaveTemporary{false};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndEnd(int signal)
{
    if (gHaveTemporary.load())
        ::unlink(gTemporary);
    // The handler has been reset to the default on entry: the signal now
    // ends the process as it would have, and the shell sees 128 + signal.
    ::raise(signal);
}

sigset_t EndingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals)
        sigaddset(&set, signal);
    return set;
}

void HandleEndingSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        // A signal ignored when the program started (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndEnd;
        action.sa_mask = EndingSignals();
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

// Holds the ending signals off in this thread for the life of the object.
// The output is opened before any other thread is started, so there they are
// held off for the whole process.
class SignalsHeld {
public:
    SignalsHeld()
    {
        const sigset_t set = EndingSignals();
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

void ForgetTemporary() { gHaveTemporary.store(false); }

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether path lies in /proc, where a link such as /proc/self/fd/1 (which
// /dev/stdout leads to) stands for an open descriptor rather than a file.
bool InProc(const std::string& path)
{
    const std::string folder = FolderOf(path);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    const bool inProc = real && std::strncmp(real, "/proc/", 6) == 0;
    std::free(real);
    return inProc;
}

OutputFile OpenStraight(const std::string& path, const std::string& target)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        Fail("cannot write " + path, errno);
    return {fd, {}, target};
}

OutputFile CreateBeside(const std::string& path, const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string pattern = folder + "." + target.substr(folder.size()) + ".XXXXXX";
    if (pattern.size() > PATH_MAX)
        Fail("cannot write " + path, ENAMETOOLONG);
    HandleEndingSignals();
    SignalsHeld held;
    ForgetTemporary();
    std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkostemp(gTemporary, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const std::string where = folder.empty() ? "." : folder;
        if (error == ENOENT)
            throw StreamError("cannot write " + path + ": there is no folder " + where);
        Fail("cannot write " + path + ": cannot create a file in " + where, error);
    }
    gHaveTemporary.store(true);
    return {fd, gTemporary, target};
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

OutputFile OpenOutput(const std::string& path)
{
    // Symbolic links are followed one at a time, so that the new file goes
    // beside the file they lead to and the rename replaces that file, not
    // the link; a link that leads nowhere yet makes the file it names.
    std::string target = path;
    constexpr int kMostLinks = 40;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno != ENOENT)
                Fail("cannot write " + path, errno);
            break;
        }
        if (!S_ISLNK(info.st_mode))
            break;
        if (InProc(target))
            return OpenStraight(path, target);
        if (links == kMostLinks)
            Fail("cannot write " + path, ELOOP);
        std::vector<char> buffer(PATH_MAX);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            Fail("cannot write " + path, errno);
        if (static_cast<std::size_t>(length) == buffer.size())
            Fail("cannot write " + path, ENAMETOOLONG);
        const std::string to(buffer.data(), static_cast<std::size_t>(length));
        target = to[0] == '/' ? to : FolderOf(target) + to;
    }

    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            Fail("cannot write " + path, EISDIR);
        if (!S_ISREG(info.st_mode))
            return OpenStraight(path, target);
    } else if (target.back() == '/') {
        throw StreamError("cannot write " + path + ": a file name cannot end in /");
    }
    return CreateBeside(path, target);
}

void Replace(OutputFile& file, const std::string& path)
{
    const int fd = std::exchange(file.fd, -1);
    if (file.temporary.empty()) {
        if (::close(fd) != 0)
            Fail("cannot write " + path, errno);
        return;
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        Discard(file);
        Fail("cannot write " + path, error);
    };
    struct stat info {};
    mode_t mode;
    if (::stat(file.target.c_str(), &info) == 0) {
        // The owner first: a change of owner clears the set-user-ID bit,
        // which the mode then puts back. Only root may give a file away;
        // anyone may try the group.
        if (::fchown(fd, info.st_uid, info.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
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
        Discard(file);
        Fail("cannot write " + path, error);
    }
    SignalsHeld held;
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        const int error = errno;
        Discard(file);
        Fail("cannot write " + path, error);
    }
    ForgetTemporary();
    file.temporary.clear();
}

void Discard(OutputFile& file)
{
    if (file.fd >= 0)
        ::close(std::exchange(file.fd, -1));
    if (file.temporary.empty())
        return;
    SignalsHeld held;
    ::unlink(file.temporary.c_str());
    ForgetTemporary();
    file.temporary.clear();
}

}  // namespace tavrix::chain::platform
