// tavrix-chain: option chains from CSV to CSV with the calculator's numbers.
// The only file outside the library: the standard streams as the program's.

#include <string>
#include <vector>

#include "chain/program/chain_run.h"
#include "platform/platform_files.h"
#include "platform/platform_process.h"

namespace {

namespace platform = tavrix::chain::platform;

// Connects the program to the process's own streams. main prepares the streams, takes the
// arguments from the platform layer and passes them to RunProgram with a StandardIo, whose input
// and output over the standard descriptors last for the whole run. The status RunProgram returns
// becomes the exit status.
class StandardIo : public tavrix::chain::ProgramIo {
public:
    tavrix::chain::Input& StandardInput() override { return input_; }
    tavrix::chain::Output& StandardOutput() override { return output_; }
    void WriteError(std::string_view text) override
    {
        // One call may write less than it was given, so the rest is offered again.
        while (!text.empty()) {
            const long put = platform::WriteSome(platform::kStandardError, text.data(), text.size());
            // Gives up without a word, as there is nowhere left to report to; retrying after a 0
            // could loop forever.
            if (put <= 0)
                return;
            text.remove_prefix(static_cast<std::size_t>(put));
        }
    }
    bool ErrorIsTerminal() const override { return platform::IsTerminal(platform::kStandardError); }

private:
    tavrix::chain::FdInput input_{platform::kStandardInput, "standard input"};
    tavrix::chain::FdOutput output_{platform::kStandardOutput, "standard output"};
};

}  // namespace

int main(int argc, char* argv[])
{
    platform::PrepareStandardStreams();
    const std::vector<std::string> arguments = platform::Arguments(argc, argv);
    // These point into the strings of arguments, which must stay unchanged until RunProgram
    // returns.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    StandardIo io;
    return tavrix::chain::RunProgram(static_cast<int>(pointers.size()), pointers.data(), io);
}
