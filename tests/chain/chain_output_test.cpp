// Where tavrix-chain writes: the output file replaced only on success, a
// reader that closes the pipe, and the threads it writes with.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chain/program/pipeline.h"
#include "chain/rows/thread_count.h"
#include "memory_io.h"

namespace tavrix::chain {
namespace {

using test::kDefaults;
using test::kDefaultsOut;
using test::kHeader;
using test::RunOn;

TEST(ChainProgram, takes_more_threads_than_cores_down_to_the_cores_saying_so_unless_quiet)
{
    const unsigned cores = DefaultThreadCount();
    const test::ProgramResult loud = RunOn(kHeader + kDefaults, {"--threads", "4096"});
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.error, "tavrix-chain: --threads 4096: there are " + std::to_string(cores) +
                              (cores == 1 ? " core" : " cores") + "; using " + std::to_string(cores) + "\n");
    EXPECT_NE(loud.output.find(kDefaultsOut), std::string::npos);
    const test::ProgramResult quiet = RunOn(kHeader + kDefaults, {"--threads", "4096", "-q"});
    EXPECT_EQ(quiet.error, "");
    EXPECT_EQ(quiet.output, loud.output);
}

// However many are asked for: a count past 4096, or past what 64 bits
// hold, is as much more than the cores as any other.
TEST(ChainProgram, takes_any_count_of_threads_down_to_the_cores)
{
    const unsigned cores = DefaultThreadCount();
    const std::string using_ = ": there are " + std::to_string(cores) + (cores == 1 ? " core" : " cores") + "; using " +
                               std::to_string(cores) + "\n";
    for (const std::string asked : {"10000", "1099511627776", "18446744073709551616", "+4097"}) {
        const test::ProgramResult run = RunOn(kHeader + kDefaults, {"-j", asked});
        EXPECT_EQ(run.status, 0) << asked;
        EXPECT_EQ(run.error, "tavrix-chain: --threads " + asked + using_);
        EXPECT_EQ(run.output, "type,price,spot,strike,rate,days,iv,iv_text,status\n" +
                                  kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut + "\n");
    }
    for (const std::string asked : {"0", "-1", "00", "1.5", "abc", ""}) {
        const test::ProgramResult run = RunOn(kHeader + kDefaults, {"--threads", asked});
        EXPECT_EQ(run.status, 2) << asked;
        EXPECT_EQ(run.error, "tavrix-chain: --threads \"" + asked + "\": give a whole number of threads, 1 or more\n");
        EXPECT_EQ(run.output, "");
    }
}

TEST(CappedThreadCount, is_the_count_asked_for_up_to_the_cores)
{
    struct Case {
        std::uint64_t requested;
        unsigned cores;
        unsigned expected;
    };
    for (const Case c : {Case{1, 15, 1}, Case{14, 15, 14}, Case{15, 15, 15}, Case{16, 15, 15}, Case{10000, 15, 15},
                         Case{std::uint64_t{1} << 40, 15, 15}, Case{UINT64_MAX, 15, 15},
                         Case{(std::uint64_t{1} << 32) + 3, 64, 64}, Case{3, 1, 1}, Case{3, 0, 1}}) {
        EXPECT_EQ(CappedThreadCount(c.requested, c.cores), c.expected) << c.requested << " on " << c.cores;
    }
}

// A terminal for standard error, an input file whose size is known and
// which is slow enough for the progress line to show, and a reader that
// takes `accepted` bytes and then closes the pipe.
class ClosingPipeIo : public ProgramIo {
public:
    ClosingPipeIo(std::string input, std::size_t accepted) : input_(std::move(input)), output_(accepted) {}
    Input& StandardInput() override { return input_; }
    Output& StandardOutput() override { return output_; }
    void WriteError(std::string_view text) override { error += text; }
    bool ErrorIsTerminal() const override { return true; }
    std::string error;

private:
    class SlowFile : public test::StringInput {
    public:
        explicit SlowFile(const std::string& text) : StringInput(text, 4096), size_(text.size()) {}
        std::size_t Read(char* buffer, std::size_t size) override
        {
            if (++reads_ == 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return StringInput::Read(buffer, size);
        }
        std::optional<std::uint64_t> Size() const override { return size_; }

    private:
        std::uint64_t size_;
        int reads_ = 0;
    };
    class ClosingOutput : public Output {
    public:
        explicit ClosingOutput(std::size_t accepted) : left_(accepted) {}
        void Write(std::string_view bytes) override
        {
            if (bytes.size() > left_)
                throw ReaderGone{std::exchange(left_, 0)};
            left_ -= bytes.size();
        }

    private:
        std::size_t left_;
    };
    SlowFile input_;
    ClosingOutput output_;
};

// The reader leaves in the block with two bad rows, between them: the
// first row's message was due, the second's never is; and the progress line
// does not stay behind, whether or not a bad row cleared it already.
TEST(ChainProgram, a_closed_pipe_clears_the_progress_line_and_says_what_was_due)
{
    std::string good;
    for (int i = 0; i < 1500; ++i)
        good += kDefaults;
    const std::string bad = "call,1,2,3,4,x\n";
    const std::size_t goodOut = 1500 * (kDefaults.size() + kDefaultsOut.size() + 1);
    const std::string headerOut = "type,price,spot,strike,rate,days,iv,iv_text,status\n";
    const std::vector<const char*> argv = {"tavrix-chain", "--block-size", "4096", "-j1"};

    ClosingPipeIo withBadRows(kHeader + good + bad + kDefaults + bad, headerOut.size() + goodOut + 40);
    EXPECT_EQ(RunProgram(4, argv.data(), withBadRows), 0);
    EXPECT_NE(withBadRows.error.find(" rows/s"), std::string::npos) << withBadRows.error;
    EXPECT_TRUE(withBadRows.error.ends_with("\r\033[K<stdin>:1502: days \"x\" is not a number\n")) << withBadRows.error;

    ClosingPipeIo withoutBadRows(kHeader + good + good, headerOut.size() + goodOut);
    EXPECT_EQ(RunProgram(4, argv.data(), withoutBadRows), 0);
    EXPECT_NE(withoutBadRows.error.find(" rows/s"), std::string::npos) << withoutBadRows.error;
    EXPECT_TRUE(withoutBadRows.error.ends_with(" rows/s\r\033[K")) << withoutBadRows.error;
}

class ChainOutputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tavrix-chain-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        target_ = (folder_ / "out.csv").string();
        std::ofstream(target_) << "old contents\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Target() const
    {
        std::ifstream in(target_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder_;
    std::string target_;
};

TEST_F(ChainOutputFile, is_replaced_when_the_run_succeeds)
{
    const test::ProgramResult run = RunOn(kHeader + kDefaults, {"-o", target_});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Target(), "type,price,spot,strike,rate,days,iv,iv_text,status\n" +
                            kDefaults.substr(0, kDefaults.size() - 1) + "," + kDefaultsOut + "\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ChainOutputFile, is_left_alone_when_the_run_fails)
{
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--strict", "-o", target_}, {"--days", "x", "-o", target_}}) {
        const test::ProgramResult run = RunOn(kHeader + kDefaults + "put,1,1,1,1,-5\n", arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(Target(), "old contents\n");
        EXPECT_EQ(FilesInFolder(), 1u);
    }
    const test::ProgramResult missing = RunOn("type,price\n", {"-o", target_});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(Target(), "old contents\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ChainOutputFile, is_not_created_when_a_strict_run_stops)
{
    const std::string fresh = (folder_ / "fresh.csv").string();
    const test::ProgramResult run = RunOn(kHeader + "put,1,1,1,1,-5\n", {"--strict", "-o", fresh});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
}  // namespace tavrix::chain
