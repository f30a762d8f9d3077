/*
 * Checks URLEncodedString against a table of texts with their escaped forms, and allKeytoLowerCase
 * on small header maps. Both are called directly, without a fixture.
 */
#include "service/StringAdditions.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    std::string text;
    std::string encoded;
};

TEST(URLEncodedString, EncodesEveryByteButTheUnreservedOnes)
{
    // Escapes are made for each byte, in upper-case hex: 中 is three bytes in UTF-8 and becomes
    // three escapes. The row with the bytes 00, 7F and FF gives its length, 3, because a string
    // built from the bare literal would end at the zero byte.
    const EncodingCase cases[] = {
        {"abc", "abc"},
        {"ABC xyz 019", "ABC%20xyz%20019"},
        {"-._~", "-._~"},
        {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
        {"%", "%25"},
        {"中", "%E4%B8%AD"},
        {"", ""},
        {"a\"<>\\^`{|}", "a%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
        {"reader@example.com", "reader%40example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLEncodedString(c.text), c.encoded) << c.text;
}

TEST(URLEncodedString, LeavesAnUnreservedSessionIdAsItIs)
{
    EXPECT_EQ(URLEncodedString("q3k0v8l2m7g1h5_a-b.c~d"), "q3k0v8l2m7g1h5_a-b.c~d");
}

TEST(AllKeytoLowerCase, LowersEveryKeyAndKeepsValues)
{
    platform::HeaderMap headers {{"Result", "success"}, {"Total-Count", "12"}, {"page-num", "2"}};
    platform::HeaderMap expected {{"result", "success"}, {"total-count", "12"}, {"page-num", "2"}};
    EXPECT_EQ(allKeytoLowerCase(headers), expected);
}

TEST(AllKeytoLowerCase, KeysDifferingOnlyInCaseKeepOneValue)
{
    platform::HeaderMap headers {{"RESULT", "failure"}, {"Result", "success"}};
    auto lowered = allKeytoLowerCase(headers);
    // Which of the two values stays is not checked, so nothing here promises it.
    ASSERT_EQ(lowered.size(), 1u);
    EXPECT_TRUE(lowered.count("result"));
    EXPECT_TRUE(allKeytoLowerCase({}).empty());
}

}  // namespace
