#include "platform/core/StringTrimming.h"

#include <gtest/gtest.h>

#include <string>

using platform::trimmingWhitespaceAndNewlines;

namespace {

struct Case {
    std::string text;
    std::string trimmed;
};

TEST(StringTrimming, TrimsEveryKindOfSpaceAndLineEndAtBothEnds)
{
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n ", ""},
        {"abc", "abc"},
        {"  abc  ", "abc"},
        {"\n杂志\n", "杂志"},
        {"\u3000\u3000", ""},                      // full-width spaces only
        {"\u3000时装\u3000", "时装"},
        {"\u00a0\u2003a b\u205f\u2029", "a b"},    // no-break, em, maths spaces; paragraph end
        {"a \u3000 b", "a \u3000 b"},              // spaces inside stay
        {"\u200b", "\u200b"},                      // a zero-width space is not white space
        {"\xff  ", "\xff"},                        // not UTF-8: kept, the spaces after it go
        {"  \xe3\x80", "\xe3\x80"},                // a cut-off sequence stops the trimming
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmingWhitespaceAndNewlines(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(StringTrimming, KnowsTheSpaceSeparatorsAndNotTheirNeighbours)
{
    for (char32_t c : {U'\u0009', U'\u000d', U'\u0020', U'\u0085', U'\u1680', U'\u2000', U'\u200a', U'\u202f', U'\u3000'})
        EXPECT_TRUE(platform::isWhitespaceOrNewline(c)) << std::hex << uint32_t(c);
    for (char32_t c : {U'\u0008', U'\u000e', U'\u0021', U'\u200b', U'\u2030', U'\u3001', U'\ufeff', U'a'})
        EXPECT_FALSE(platform::isWhitespaceOrNewline(c)) << std::hex << uint32_t(c);
}

}  // namespace
