/*
 * Checks the parsing of numbers and the walk over command-line options. A walk calls next() to
 * reach an option, then value() or amount() if that option takes a word or a number. A missing or
 * malformed value ends the process, so those cases run as death tests.
 */
#include "tools/server-support/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLineTest, ANumberIsWholeAndNotBelowZero)
{
    // "nan", "inf" and "1e300" are forms a general number parser may accept, yet they are refused
    // here; the largest 32-bit int still passes.
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"0", true, 0}, {"8080", true, 8080}, {"2.5", true, 2.5},
        {"", false, 0}, {"-1", false, 0}, {"12abc", false, 0}, {"abc", false, 0}, {"nan", false, 0}, {"inf", false, 0}, {"1e300", false, 0}, {"2147483647", true, 2147483647},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a success that forgot to store its result would
        // show.
        double out = -7;
        EXPECT_EQ(testserver::parseNumber(c.text, out), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

// argv as the program gets it; the words live as long as the test.
struct Words {
    // The pointers lead into the strings of words_, so that vector must not change once they are
    // taken.
    explicit Words(std::vector<std::string> words) : words_(std::move(words))
    {
        for (auto& w : words_)
            pointers_.push_back(w.data());
    }
    int argc() const { return static_cast<int>(pointers_.size()); }
    char** argv() { return pointers_.data(); }
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

TEST(CommandLineTest, WalksTheOptionsAndTheirValues)
{
    // The walk begins after the program name. "--port 0" shows that zero counts as a proper
    // amount.
    Words words({"server", "--port", "0", "--data", "dir", "--verbose"});
    testserver::CommandLine line(words.argc(), words.argv(), "server", "usage\n");
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.option(), "--port");
    EXPECT_EQ(line.amount(), 0);
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.option(), "--data");
    EXPECT_STREQ(line.value(), "dir");
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.option(), "--verbose");
    EXPECT_FALSE(line.next());
}

TEST(CommandLineDeathTest, AMissingOrBadValueEndsTheProgramSayingWhy)
{
    Words missing({"server", "--port"});
    // The statement runs in a child process, which must exit with status 2 and print the message
    // to stderr.
    EXPECT_EXIT(
        {
            testserver::CommandLine line(missing.argc(), missing.argv(), "server", "usage\n");
            line.next();
            line.value();
        },
        ::testing::ExitedWithCode(2), "server: --port needs a value");
    Words bad({"server", "--delay", "soon"});
    EXPECT_EXIT(
        {
            testserver::CommandLine line(bad.argc(), bad.argv(), "server", "usage\n");
            line.next();
            line.amount();
        },
        ::testing::ExitedWithCode(2), "server: --delay needs a number, not soon");
}

}  // namespace
