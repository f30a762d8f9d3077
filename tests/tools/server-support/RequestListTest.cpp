/*
 * Checks a bounded list of recorded requests and the helpers that decode and look up request text.
 * The list drops its oldest entry when full and can be queried by path prefix.
 */
#include "tools/server-support/RequestList.h"
#include "tools/server-support/RequestText.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    std::string path;
    int n = 0;
};

std::vector<int> numbers(const std::vector<Entry>& entries)
{
    // Reduces entries to their numbers, so that content and order are compared in one go.
    std::vector<int> out;
    for (const auto& e : entries)
        out.push_back(e.n);
    return out;
}

TEST(RequestListTest, KeepsTheNewestUpToItsCapacityAndMatchesPathPrefixes)
{
    testserver::RequestList<Entry> list(3);
    list.add({"/a/1", 1});
    list.add({"/b/2", 2});
    list.add({"/a/3", 3});
    list.add({"/a/4", 4});  // the oldest goes
    EXPECT_EQ(numbers(list.entries()), (std::vector<int>{2, 3, 4}));
    // A filter keeps the oldest-first order. "/b" matches "/b/2" because it is compared as a
    // prefix, not as a whole path.
    EXPECT_EQ(numbers(list.entries("/a/")), (std::vector<int>{3, 4}));
    EXPECT_EQ(list.count("/b"), 1u);
    EXPECT_EQ(list.count("/c"), 0u);
    ASSERT_TRUE(list.last("/b"));
    EXPECT_EQ(list.last("/b")->n, 2);
    EXPECT_EQ(list.last()->n, 4);
    EXPECT_FALSE(list.last("/c"));
    list.clear();
    EXPECT_EQ(list.count(), 0u);
}

TEST(RequestTextTest, PercentDecodingLeavesBrokenEscapesAndPlusesAsTheyAreUnlessAForm)
{
    struct Case {
        std::string text;
        bool form;
        std::string decoded;
    };
    // In a form, "a+b%2B" must become "a b+": the plain plus turns into a space, while the plus
    // that comes out of an escape stays a plus.
    const Case cases[] = {
        {"a%20b", false, "a b"},
        {"%e4%B8%AD", false, "\xe4\xb8\xad"},
        {"a+b", false, "a+b"},
        {"a+b%2B", true, "a b+"},
        {"100%", false, "100%"},
        {"%4", false, "%4"},
        {"%zz", true, "%zz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testserver::percentDecoded(c.text, c.form), c.decoded) << c.text;
}

TEST(RequestTextTest, HeadersAreFoundWithoutCaseAndValuesByTheirExactName)
{
    // "a" appears twice to show that the first match wins, and "A" between them to show that case
    // counts for valueOf.
    const testserver::NamedValues pairs{{"Content-Type", "text/plain"}, {"a", "1"}, {"A", "2"}, {"a", "3"}};
    EXPECT_EQ(testserver::headerValue(pairs, "content-type"), "text/plain");
    EXPECT_EQ(testserver::valueOf(pairs, "A"), "2");
    EXPECT_EQ(testserver::valueOf(pairs, "a"), "1");
    EXPECT_FALSE(testserver::valueOf(pairs, "content-type"));
}

}  // namespace
