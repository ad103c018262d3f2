#pragma once

// The few file operations that differ between POSIX and Windows. Each
// throws StreamError with a one-line message when it fails; paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrix::chain {

// A failure that ends the run: a file that cannot be read or written. The
// message is one line, ready to show.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tavrix::chain

namespace tavrix::chain::platform {

// read and write on a file descriptor: the count moved, or -1 with errno set.
long ReadSome(int fd, char* buffer, std::size_t size);
long WriteSome(int fd, const char* bytes, std::size_t size);

// The size of the file fd is open on, when it is a regular file.
std::optional<std::uint64_t> FileSize(int fd);

void Close(int fd);

// A file descriptor open for reading in binary.
int OpenForReading(const std::string& path);

// The output of a run, open for writing in binary.
struct OutputFile {
    int fd = -1;
    // The new file the output goes into, beside the target; empty when the
    // output goes straight into the path.
    std::string temporary;
    // The file that is replaced: the path, or where its symbolic links lead.
    std::string target;
};

// Opens the output, and so finds out before any input is read whether it
// can be written. A regular file, or a name where there is no file yet, is
// written into a new file beside it (beside where its symbolic links lead),
// which a signal that ends the process removes. Anything else (a device, a
// FIFO, /dev/stdout) is written straight into. Messages name `path`.
OutputFile OpenOutput(const std::string& path);

// Makes the new file durable, closes it and puts it in the target's place,
// with the target's permissions and, where the process may set them, its
// owner and group (or those of a new file); an output written straight is
// closed. Either way the file is done with.
void Replace(OutputFile& file, const std::string& path);

// Closes the output and removes the new file: a run that did not succeed.
void Discard(OutputFile& file);

}  // namespace tavrix::chain::platform
