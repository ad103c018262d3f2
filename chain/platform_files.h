#pragma once

// The few file operations that differ between POSIX and Windows. Each
// throws StreamError with a one-line message when it fails; paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrix::chain::platform {

// read and write on a file descriptor: the count moved, or -1 with errno set.
long ReadSome(int fd, char* buffer, std::size_t size);
long WriteSome(int fd, const char* bytes, std::size_t size);

// The size of the file fd is open on, when it is a regular file.
std::optional<std::uint64_t> FileSize(int fd);

void Close(int fd);

// A file descriptor open for reading in binary.
int OpenForReading(const std::string& path);

// A new, empty file in the same folder as target, open for writing in
// binary; its path is stored in temporary.
int CreateBeside(const std::string& target, std::string& temporary);

// Makes the written file durable, closes fd and puts the file in target's
// place, with the permissions target had (or a new file's).
void Replace(int fd, const std::string& temporary, const std::string& target);

// Closes fd and removes the file: a run that did not succeed.
void Discard(int fd, const std::string& temporary);

}  // namespace tavrix::chain::platform
