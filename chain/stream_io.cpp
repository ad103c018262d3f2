// Streams over file descriptors, and the output file replaced on success.

#include "chain/stream_io.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "chain/platform_files.h"

namespace tavrix::chain {

namespace {

std::string Failure(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

}  // namespace

FdInput::FdInput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

std::size_t FdInput::Read(char* buffer, std::size_t size)
{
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

FileInput::~FileInput() { platform::Close(fd_); }

FdOutput::FdOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

void FdOutput::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const long put = platform::WriteSome(fd_, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                throw ReaderGone{};
            throw StreamError(Failure("cannot write " + name_, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

ReplacingFileOutput::ReplacingFileOutput(const std::string& path) : FdOutput(-1, path), target_(path)
{
    fd_ = platform::CreateBeside(path, temporary_);
}

ReplacingFileOutput::~ReplacingFileOutput()
{
    if (fd_ >= 0)
        platform::Discard(fd_, temporary_);
}

void ReplacingFileOutput::Commit() { platform::Replace(std::exchange(fd_, -1), temporary_, target_); }

}  // namespace tavrix::chain
