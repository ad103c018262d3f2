// Streams over file descriptors, and the output file.

#include "chain/reader/stream_io.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/platform_files.h"

namespace tavrix::chain {

namespace {

std::string Failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

}  // namespace

FdInput::FdInput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

std::size_t FdInput::Read(char* buffer, std::size_t size)
{
    // A signal that arrives before any byte is read makes the call fail with EINTR; nothing is
    // lost, so the call is made again. Zero is passed on as the end of the input.
    for (;;) {
        const long got = platform::ReadSome(fd_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw StreamError(Failure("cannot read " + name_, errno));
    }
}

std::optional<std::uint64_t> FdInput::Size() const { return platform::FileSize(fd_); }

FileInput::FileInput(const std::string& path) : FdInput(platform::OpenForReading(path), path) {}

// FdInput leaves its descriptor open, so the one opened here has to be closed here.
FileInput::~FileInput() { platform::Close(fd_); }

FdOutput::FdOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

void FdOutput::Write(std::string_view bytes)
{
    // A write may take only part of what it is given: of 10 bytes with 4 taken, the next call
    // offers the 6 from offset 4.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const long put = platform::WriteSome(fd_, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                throw ReaderGone{written};
            throw StreamError(Failure("cannot write " + name_, errno));
        }
        written += static_cast<std::size_t>(put);
    }
}

namespace {

platform::OutputFile OpenNamed(const std::string& path)
{
    if (path.empty())
        throw StreamError("-o needs a file name, or - for standard output");
    return platform::OpenOutput(path);
}

}  // namespace

// The base is built before file_, so it starts with -1 and gets the descriptor once the file is
// open.
FileOutput::FileOutput(const std::string& path) : FdOutput(-1, path), file_(OpenNamed(path)) { fd_ = file_.fd; }

FileOutput::~FileOutput()
{
    if (file_.fd >= 0)
        platform::Discard(file_);
}

void FileOutput::Commit()
{
    // Dropped first, so that a later Write no longer reaches the file, even when Replace throws.
    fd_ = -1;
    platform::Replace(file_, name_);
}

}  // namespace tavrix::chain
