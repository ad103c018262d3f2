#pragma once

// The program's streams in memory, the whole program run on a string, and
// the rows most cases start from.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "chain/program/chain_run.h"
#include "chain/reader/stream_io.h"

namespace tavrix::test {

// A header with the six columns in their order, and a row and what it gives.
inline const std::string kHeader = "type,price,spot,strike,rate,days\n";
inline const std::string kDefaults = "call,17.54,263.95,250,0.34,17\n";
inline const std::string kDefaultsOut = "39.97917175292969,39.98%,ok";

// Input from a string, handed out in pieces of at most `piece` bytes so that
// rows and quotes fall across reads.
class StringInput : public chain::Input {
public:
    explicit StringInput(std::string text, std::size_t piece = 1 << 20) : text_(std::move(text)), piece_(piece) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

class StringOutput : public chain::Output {
public:
    void Write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

// The program's standard streams in memory.
class MemoryIo : public chain::ProgramIo {
public:
    explicit MemoryIo(std::string input, std::size_t piece = 1 << 20) : input_(std::move(input), piece) {}
    chain::Input& StandardInput() override { return input_; }
    chain::Output& StandardOutput() override { return output_; }
    void WriteError(std::string_view text) override { error += text; }
    bool ErrorIsTerminal() const override { return false; }

    const std::string& Written() const { return output_.text; }
    std::string error;

private:
    StringInput input_;
    StringOutput output_;
};

struct ProgramResult {
    int status;
    std::string output;
    std::string error;
};

// Runs the whole program on `input` as standard input with these arguments.
inline ProgramResult RunOn(const std::string& input, std::vector<std::string> arguments, std::size_t piece = 1 << 20)
{
    MemoryIo io(input, piece);
    arguments.insert(arguments.begin(), "tavrix-chain");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    const int status = chain::RunProgram(static_cast<int>(argv.size()), argv.data(), io);
    return {status, io.Written(), io.error};
}

// The shortest text that reads back to the same double, as the iv column
// writes it.
inline std::string Shortest(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace tavrix::test
