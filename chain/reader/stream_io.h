#pragma once

// The program's input and output as byte streams, so that the run itself
// can be driven from memory in tests and from file descriptors in main().

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/platform_files.h"

namespace tavrix::chain {

// The reader of the output has gone away (a closed pipe): the run ends
// quietly, as a filter's does.
struct ReaderGone {
    std::size_t written = 0;  // of the bytes being written, those that went out first
};

class Input {
public:
    virtual ~Input() = default;
    // Up to size bytes; 0 at the end of the input. Throws StreamError.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // The whole input's size, when it is a file whose size is known.
    virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

class Output {
public:
    virtual ~Output() = default;
    // Throws StreamError, or ReaderGone for a closed pipe.
    virtual void Write(std::string_view bytes) = 0;
    // Makes what was written final; throws StreamError when it cannot.
    virtual void Commit() {}
};

class FdInput : public Input {
public:
    // Does not take ownership of fd; name is used in messages.
    FdInput(int fd, std::string name);
    std::size_t Read(char* buffer, std::size_t size) override;
    std::optional<std::uint64_t> Size() const override;

protected:
    int fd_;
    std::string name_;
};

// An input file, opened for the run and closed after it.
class FileInput : public FdInput {
public:
    explicit FileInput(const std::string& path);  // throws StreamError
    ~FileInput() override;
};

class FdOutput : public Output {
public:
    FdOutput(int fd, std::string name);
    void Write(std::string_view bytes) override;

protected:
    int fd_;
    std::string name_;
};

// The output file given by name. A regular file, or one that is not there
// yet, is written into a new file beside it and renamed over it on Commit,
// so that a run that fails leaves it as it was, whether or not it existed;
// without a Commit the new file is removed. Anything else (a device, a
// FIFO, /dev/stdout) is written straight into.
class FileOutput : public FdOutput {
public:
    // Opens the file, so that an output that cannot be written is known
    // before any input is read. Throws StreamError.
    explicit FileOutput(const std::string& path);
    ~FileOutput() override;
    void Commit() override;

private:
    platform::OutputFile file_;
};

// What the program is connected to: its standard streams.
class ProgramIo {
public:
    virtual ~ProgramIo() = default;
    virtual Input& StandardInput() = 0;
    virtual Output& StandardOutput() = 0;
    // Standard error; a failure to write there is ignored.
    virtual void WriteError(std::string_view text) = 0;
    virtual bool ErrorIsTerminal() const = 0;
};

}  // namespace tavrix::chain
