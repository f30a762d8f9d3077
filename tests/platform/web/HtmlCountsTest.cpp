#include "platform/web/HtmlCounts.h"
#include "platform/web/WebDocument.h"
#include "tests/platform/web/WebTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace webtest;

namespace {

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

size_t occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(HtmlCountsTest, SpansBecomePlainNumbersWithinHtmlsLimits)
{
    struct Case {
        const char* page;
        const char* bounded;
    };
    const Case cases[] = {
        {"<td colspan=2>a", "<td colspan=\"2\">a"},
        {"<td colspan=-100000>a", "<td colspan=\"1\">a"},
        {"<td colspan=100000000>a", "<td colspan=\"1000\">a"},
        {"<td colspan=2147483647>a", "<td colspan=\"1000\">a"},
        {"<td colspan=99999999999999999999999>a", "<td colspan=\"1000\">a"},
        {"<td colspan='1e8'>a", "<td colspan=\"1\">a"},  // the digits before the "e"
        {"<td colspan=abc>a", "<td colspan=\"1\">a"},
        {"<td colspan=0>a", "<td colspan=\"1\">a"},
        {"<td colspan>a", "<td colspan=\"1\">a"},
        {"<td colspan=\"\">a", "<td colspan=\"1\">a"},
        {"<td colspan=\" +7\">a", "<td colspan=\"7\">a"},
        {"<td colspan=\"&#45;3\">a", "<td colspan=\"1\">a"},
        {"<td colspan=\"&#x31;&#48\">a", "<td colspan=\"10\">a"},
        {"<TD COLSPAN=3 ROWSPAN=-2>a", "<TD colspan=\"3\" rowspan=\"1\">a"},
        {"<th rowspan=99999999>a", "<th rowspan=\"65534\">a"},
        {"<td rowspan=0>a", "<td rowspan=\"1\">a"},
        {"<td colspan=\"4\"rowspan=2 class=x>a", "<td colspan=\"4\"rowspan=\"2\" class=x>a"},
        // The first of repeated attributes counts; both are rewritten.
        {"<td colspan=3 colspan=-1>a", "<td colspan=\"3\" colspan=\"3\">a"},
        {"<td colspan=5/>a", "<td colspan=\"5\">a"},
        // A tag cut off by the end of the page still counts.
        {"<td colspan=-9", "<td colspan=\"1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boundHtmlCounts(c.page), c.bounded) << c.page;
}

TEST(HtmlCountsTest, TextThatHoldsNoTagsIsLeftAlone)
{
    const char* const untouched[] = {
        "<p>a span of text</p><span class=x>b</span>",
        "<!-- <td colspan=-1> -->",
        "<!-- a --!><p>b</p><!-- <td colspan=-1>",
        "<script>var s = '<td colspan=-1>';</script>",
        "<style>td[colspan='-1'] { color: red }</style>",
        "<title><td colspan=-1></title>",
        "<textarea><td colspan=-1></textarea>",
        "<div title=\"<td colspan=-1>\">a</div>",
        "<td data-colspan=-1>a",
        "</td colspan=-1>",
    };
    for (const char* page : untouched)
        EXPECT_EQ(boundHtmlCounts(page), page);
    // Comments closed at once, and raw text ended, hide nothing after them.
    EXPECT_EQ(boundHtmlCounts("<!--><td colspan=-1>"), "<!--><td colspan=\"1\">");
    EXPECT_EQ(boundHtmlCounts("<!---><td colspan=-1>"), "<!---><td colspan=\"1\">");
    EXPECT_EQ(boundHtmlCounts("<script>x</SCRIPT ><td colspan=-1>"), "<script>x</SCRIPT ><td colspan=\"1\">");
    EXPECT_EQ(boundHtmlCounts("<script>x</scripts><td colspan=-1>"), "<script>x</scripts><td colspan=-1>");
}

TEST(HtmlCountsTest, TablesWhoseSpansWouldMakeHugeGridsLoseThem)
{
    // A small table keeps its spans.
    std::string small = "<table><tr><td colspan=3>a</td></tr><tr><td rowspan=2>b</td><td>c</td></tr>"
                        "<tr><td>d</td></tr></table>";
    EXPECT_EQ(occurrences(boundHtmlCounts(small), "colspan=\"3\""), 1u);
    EXPECT_EQ(occurrences(boundHtmlCounts(small), "rowspan=\"2\""), 1u);

    // A cell spans no more rows than its table has below it.
    EXPECT_EQ(boundHtmlCounts("<table><tr><td rowspan=9>a</td></tr><tr><td>b</td></tr></table>"),
        "<table><tr><td rowspan=\"2\">a</td></tr><tr><td>b</td></tr></table>");

    // Each row 1000 columns wide: 3,000,000 cells for 100 KB of page.
    std::string wide = "<table>" + repeat("<tr><td colspan=1000>a</td></tr>", 3000) + "</table>";
    std::string bounded = boundHtmlCounts(wide);
    EXPECT_EQ(occurrences(bounded, "colspan=\"1\""), 3000u);
    EXPECT_EQ(occurrences(bounded, "colspan=\"1000\""), 0u);

    // One wide cell makes every row of its table as wide.
    std::string tall = "<table><tr><td colspan=1000>a</td></tr>" + repeat("<tr><td>b</td></tr>", 3000) + "</table>";
    EXPECT_EQ(occurrences(boundHtmlCounts(tall), "colspan=\"1\""), 1u);

    // Cells spanning all rows below push each row further right: a grid of
    // rows squared.
    std::string stairs = "<table>" + repeat("<tr><td rowspan=2000>a</td></tr>", 2000) + "</table>";
    EXPECT_EQ(occurrences(boundHtmlCounts(stairs), "rowspan=\"1\""), 2000u);

    // The allowance is for the page: many tables that each fit do not all fit.
    std::string table = "<table>" + repeat("<tr><td colspan=1000>a</td></tr>", 50) + "</table>";
    std::string many = boundHtmlCounts(repeat(table, 20));
    EXPECT_GT(occurrences(many, "colspan=\"1000\""), 0u);
    EXPECT_LT(occurrences(many, "colspan=\"1000\""), 20u * 50);

    // A table inside a cell has a grid of its own.
    std::string nested = "<table><tr><td><table><tr><td colspan=2>a</td></tr></table></td><td>b</td></tr></table>";
    EXPECT_EQ(occurrences(boundHtmlCounts(nested), "colspan=\"2\""), 1u);
}

class HostileTableTest : public WebViewTest {};

TEST_F(HostileTableTest, PagesWithHostileSpansAreShown)
{
    const std::string pages[] = {
        "<table><tr><td colspan=-100000>a</td><td>b</td></tr></table>",
        "<table><tr><td rowspan=-100000>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
        "<table><tr><td colspan=100000000>a</td><td>b</td></tr></table>",
        "<table><tr><td colspan=2147483647 rowspan=2147483647>a</td></tr></table>",
        "<table><tr><td colspan=1e8>a</td><td colspan=abc>b</td></tr></table>",
        "<table>" + repeat("<tr><td colspan=1000>a</td></tr>", 3000) + "</table>",
        "<table>" + repeat("<tr><td rowspan=2000>a</td></tr>", 2000) + "</table>",
    };
    int loads = 0;
    for (const std::string& page : pages) {
        auto web = makeWebView();
        web->loadHTMLString(page, std::nullopt);
        ASSERT_TRUE(waitForLoads(++loads)) << page.substr(0, 80);
        render();
        auto cell = web->document()->root()->select_one("td");
        ASSERT_TRUE(cell) << page.substr(0, 80);
        EXPECT_GT(WebDocument::frameOf(cell).size.height, 0) << page.substr(0, 80);
        // At most HTML's 1000 columns of a couple of points each.
        EXPECT_LT(web->contentSize().width, 5000) << page.substr(0, 80);
        web->removeFromSuperview();
    }
}

}  // namespace
