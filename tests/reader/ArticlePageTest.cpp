/*
 * Pins down how an article's XML becomes the HTML of the reading page and how that page reports
 * back. Blocks read from the issue folder turn into paragraphs and picture tags, markup fragments
 * pass an allow-list, and the address of a tapped picture is turned back into an index into the
 * picture list. Apart from the test that works in a temporary folder, the tests call static
 * functions on literal input and share no state. Generated markup is compared as whole text, so
 * even a changed space or quote fails here.
 */
#include "platform/core/Files.h"
#include "platform/web/Url.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/ArticleFragmentFilter.h"
#include "reader/ArticlePageBuilder.h"
#include "reader/ArticlePictureBridge.h"
#include "reader/IssueFiles.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Mode = ArticlePageBuilder::Mode;

// The tag expected for the marker of pic00001.jpg in both page tests. It is compared byte for
// byte, so the space after "style=" belongs to it.
const char* const kPicture =
    "<img src='pic00001.jpg' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";

// The flag marks a picture block. The first block holds two breaks and so becomes three
// paragraphs.
std::vector<ArticleBlock> sampleBlocks()
{
    return {
        {"<p>清晨的湖面<br />飘着薄雾<br />远处是山</p>", false},
        {"<!-- img:http://pics.example/7/120/pic00001.jpg -->", true},
        {"<p>第二段</p>", false},
    };
}

// The size reaches the page as a percentage of six times its number: 10 gives 60%, 17 gives 102%,
// 32 gives 192%. Normal mode adds font-family and word-break to the body style, and Favourites has
// neither.
TEST(ArticlePageTest, ThePageOfBothModesInDayAndNightColoursAtTheSmallestUsualAndLargestSizes)
{
    struct Case {
        Mode mode;
        const char* color;
        int size;
        const char* body;
    };
    const Case cases[] = {
        {Mode::Normal, "252230", 10,
            "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 60%;font-family:黑体;"
            "line-height:25px;text-indent:1em;word-break:break-all;'>"},
        {Mode::Normal, "252230", 17,
            "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 102%;font-family:黑体;"
            "line-height:25px;text-indent:1em;word-break:break-all;'>"},
        {Mode::Normal, "717171", 32,
            "<body style='background-color: transparent;color:717171;-webkit-text-size-adjust: 192%;font-family:黑体;"
            "line-height:25px;text-indent:1em;word-break:break-all;'>"},
        {Mode::Normal, "717171", 17,
            "<body style='background-color: transparent;color:717171;-webkit-text-size-adjust: 102%;font-family:黑体;"
            "line-height:25px;text-indent:1em;word-break:break-all;'>"},
        {Mode::Favourites, "252230", 10,
            "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 60%;"
            "line-height:25px;text-indent:1em;'>"},
        {Mode::Favourites, "252230", 17,
            "<body style='background-color: transparent;color:252230;-webkit-text-size-adjust: 102%;"
            "line-height:25px;text-indent:1em;'>"},
        {Mode::Favourites, "717171", 32,
            "<body style='background-color: transparent;color:717171;-webkit-text-size-adjust: 192%;"
            "line-height:25px;text-indent:1em;'>"},
    };
    // Each "<br />" ends a paragraph; no closing tag follows the last block.
    const std::string blocks =
        std::string("<p>清晨的湖面</p> <p>飘着薄雾</p> <p>远处是山</p>") + kPicture + "<p>第二段</p>";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.color) + " " + std::to_string(c.size));
        // The blocks part is the same for every row: colour, size and mode change the body tag
        // alone.
        EXPECT_EQ(ArticlePageBuilder::pageText(sampleBlocks(), c.color, c.size, c.mode), c.body + blocks);
    }
}

TEST(ArticlePageTest, ThePageIsReadFromTheArticleFileOfTheIssueFolder)
{
    testsupport::TempDir folder;
    std::string issue = folder.path() + "/Application/7";
    // The three blocks arrive as escaped markup, a CDATA marker and CDATA text. The 0x01 byte in
    // the last one is not legal in XML 1.0 and would fail a strict parse, so it has to be removed
    // first.
    readertest::writeFile(issue + "/article/120.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articledetail><aid>120</aid>"
        "<content>&lt;p&gt;一段&lt;br /&gt;两行&lt;/p&gt;</content>"
        "<content><![CDATA[<!-- img:http://pics.example/7/120/pic00001.jpg -->]]></content>"
        "<content><![CDATA[<p>尾\x01声</p>]]></content></articledetail>");
    readertest::writeFile(issue + "/articlemisc/120/pic00001.jpg", readertest::jpegOfColour(0x884422, 60, 40));

    ArticlePage page = ArticlePageBuilder::read(issue, "120");
    EXPECT_FALSE(page.failure);
    EXPECT_EQ(page.blocksText, std::string("<p>一段</p> <p>两行</p>") + kPicture + "<p>尾声</p>");
    EXPECT_EQ(page.pictureFolder, issue + "/articlemisc/120/");
    // This call gets the folder and the id, not the page. It needs a real JPEG on disk, because
    // the image must decode as well as be found.
    auto pictures = ArticlePageBuilder::readPictures(issue, "120");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].filePath, issue + "/articlemisc/120/pic00001.jpg");
    EXPECT_TRUE(pictures[0].image);

    // Not well-formed: the page has the body tag only; an id that names no file: nothing is read.
    readertest::writeFile(issue + "/article/121.xml", "<articledetail><content>&lt;p&gt;x</articledetail>");
    ArticlePage broken = ArticlePageBuilder::read(issue, "121");
    EXPECT_TRUE(broken.failure);
    EXPECT_EQ(broken.blocksText, "");
    // Joined to the path, this id would climb out of the article folder. The refusal also leaves
    // pictureFolder empty, so the caller has no folder to load pictures from.
    ArticlePage outside = ArticlePageBuilder::read(issue, "../../etc/passwd");
    EXPECT_TRUE(outside.failure);
    EXPECT_EQ(outside.pictureFolder, "");
    EXPECT_TRUE(ArticlePageBuilder::readPictures(issue, "../../etc/passwd").empty());
}

// How much is dropped depends on the case. Script, style and form go together with their content,
// an unknown element goes but its text stays, and a refused attribute goes while its element
// stays. An img without an acceptable src is removed whole.
TEST(ArticlePageTest, FragmentsReachThePageOnlyThroughTheAllowList)
{
    struct Case {
        const char* markup;
        const char* shown;
    };
    // Addresses are judged after decoding: the character reference 106 is "j", so that row is a
    // javascript address too. Style is filtered by property: color and text-align stay, background
    // and position go, and a style with nothing left disappears. The output is also normalised to
    // lower-case names, double quotes and closed paragraphs.
    const Case cases[] = {
        {"<p>一<script>document.cookie</script>二</p>", "<p>一二</p>"},
        {"<p onclick=\"steal()\" onmouseover='x()'>点</p>", "<p>点</p>"},
        {"<a href=\"javascript:alert(1)\">链接</a>", "<a>链接</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">链接</a>", "<a>链接</a>"},
        {"<a href=\"&#106;avascript:alert(1)\">链接</a>", "<a>链接</a>"},
        {"<a href=\"vbscript:x\">链接</a>", "<a>链接</a>"},
        {"<a href=\"../../../etc/passwd\">链接</a>", "<a>链接</a>"},
        {"<a href=\"http://example.com/a?b=1&amp;c=2\" target=\"_blank\">链接</a>",
            "<a href=\"http://example.com/a?b=1&amp;c=2\">链接</a>"},
        {"<a href=\"#note1\" name=\"back1\">注</a>", "<a href=\"#note1\" name=\"back1\">注</a>"},
        {"<img src=\"http://tracker.example/t.gif\">", ""},
        {"<img src=\"pic00002.jpg\" onerror=\"x()\" alt=\"图\">", "<img src=\"pic00002.jpg\" alt=\"图\">"},
        {"<img src=\"../../../../etc/hosts\">", ""},
        {"<iframe src=\"http://evil.example/\"></iframe><p>正文</p>", "<p>正文</p>"},
        {"<object data=\"x.swf\"><embed src=\"x.swf\"></object><p>正文</p>", "<p>正文</p>"},
        {"<style>p{display:none}</style><p>正文</p>", "<p>正文</p>"},
        {"<link rel=\"stylesheet\" href=\"http://evil.example/a.css\"><p>正文</p>", "<p>正文</p>"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\"><p>正文</p>", "<p>正文</p>"},
        {"<form action=\"http://evil.example/\"><input name=\"q\"><button>发</button></form><p>正文</p>",
            "<p>正文</p>"},
        {"<p style=\"color:#c00;background:url(http://evil.example/x.png);position:fixed;text-align:center\">字</p>",
            "<p style=\"color:#c00;text-align:center\">字</p>"},
        {"<p style=\"behavior:expression(alert(1))\">字</p>", "<p>字</p>"},
        {"<p>1 &lt; 2 &amp;&amp; 3 &gt; 2</p>", "<p>1 &lt; 2 &amp;&amp; 3 &gt; 2</p>"},
        {"<p>前<!-- img:ftp://pics.example/7/120/pic00003.jpg -->后</p>", "<p>前后</p>"},
        {"<font color=\"#c00\" face=\"黑体\">红字</font>", "<font color=\"#c00\" face=\"黑体\">红字</font>"},
        {"<P CLASS=\"lead\"><B>粗</B><unknown>留字</unknown></P>", "<p class=\"lead\"><b>粗</b>留字</p>"},
        {"<p>没有结尾", "<p>没有结尾</p>"},
        {"<table border=\"1\"><tr><td colspan=\"2\" onclick=\"x()\">格</td></tr></table>",
            "<table border=\"1\"><tr><td colspan=\"2\">格</td></tr></table>"},
        {"<p title='\"&gt;<script>'>引</p>", "<p title=\"&quot;&gt;&lt;script&gt;\">引</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ArticleFragmentFilter::filter(c.markup), c.shown);
    }
}

// The name is cut to twelve characters first and escaped afterwards. In the third row
// "a'onclick=alert(1)'.jpg" is cut to "a'onclick=al", and then its quote becomes a reference.
// Escaping first would make the reference use up part of the twelve.
TEST(ArticlePageTest, APictureNameGoesIntoItsAttributeOnlyAsAPlainFileNameEscaped)
{
    struct Case {
        const char* marker;
        std::optional<std::string> src;
    };
    const Case cases[] = {
        {"<!-- img:http://pics.example/7/120/pic00001.jpg -->", "pic00001.jpg"},
        // A quote cannot end the attribute.
        {"<!-- img:http://pics.example/7/120/it's0001.jpg -->", "it&#39;s0001.jpg"},
        {"<!-- img:http://pics.example/7/120/a'onclick=alert(1)'.jpg -->", "a&#39;onclick=al"},
        // Not a plain file of the folder: a scheme, an escape, fewer than 12 characters.
        {"<!-- img:http://pics.example/7/javascript:1.jpg -->", std::nullopt},
        {"<!-- img:http://pics.example/7/%2e%2e%2fa.jpg -->", std::nullopt},
        {"<!-- img:http://pics.example/7/x.jpg -->", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        auto tag = ArticlePageBuilder::pictureTag(c.marker);
        // A refused marker gives no tag at all, so there is nothing to dereference for this row.
        if (!c.src) {
            EXPECT_FALSE(tag);
            continue;
        }
        ASSERT_TRUE(tag);
        EXPECT_EQ(*tag, "<img src='" + *c.src +
                "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>");
    }
}

// A tap arrives as "image++" followed by the picture's address. The file name alone does not
// decide the match: an http address ending in pic00002.jpg finds nothing.
TEST(ArticlePageTest, APictureTapFindsItsPictureByItsWholeDecodedNormalisedPath)
{
    const std::string folder = "/data root/Application/7/articlemisc/120/";
    // The first path returns at index 3 and the later one wins, so a 0 in this table can come only
    // from the fallback. The last folder contains "++" itself, which checks that the address is
    // cut at the prefix and not at a later "++".
    const std::vector<std::string> paths = {
        folder + "pic00001.jpg", folder + "pic00002.jpg", "/data/文章/pic00003.jpg", folder + "pic00001.jpg",
        "/data/a++b/pic00005.jpg"};
    auto tap = [](const std::string& path) { return "image++" + platform::Url::fileUrl(path).text(); };
    struct Case {
        std::string address;
        size_t index;
    };
    // Percent 32 is the digit 2, so "pic0000%32.jpg" is pic00002.jpg, and "/./x/../120/"
    // normalises to "/120/". Both rows must give index 1.
    const Case cases[] = {
        {tap(folder + "pic00002.jpg"), 1},
        // Spaces and Chinese come percent-encoded; the path is decoded whole.
        {"image++file:///data%20root/Application/7/articlemisc/120/pic00002.jpg", 1},
        {"image++file:///data/%E6%96%87%E7%AB%A0/pic00003.jpg", 2},
        {"image++file:///data%20root/Application/7/articlemisc/120/pic0000%32.jpg", 1},
        {"image++file:///data%20root/Application/7/articlemisc/./x/../120/pic00002.jpg", 1},
        // The later of two equal paths.
        {tap(folder + "pic00001.jpg"), 3},
        {tap("/data/a++b/pic00005.jpg"), 4},
        // Nothing matches: the first picture.
        {tap(folder + "pic00009.jpg"), 0},
        {"image++http://pics.example/7/120/pic00002.jpg", 0},
        {"image++not an address", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Being a tap depends on the prefix, not on a match: even "image++not an address" counts
        // and falls back to index 0.
        EXPECT_TRUE(ArticlePictureBridge::isPictureTap(c.address));
        EXPECT_EQ(ArticlePictureBridge::pictureIndex(c.address, paths), c.index);
    }
    // The prefix with nothing after it is not a tap, and neither is an address with "++" further
    // on.
    for (const char* other : {"image++", "image", "http://example.com/a++b", "imagex++file:///a.jpg",
             "file:///data/a.jpg", "about:blank"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(ArticlePictureBridge::isPictureTap(other));
    }
}

// Each part brings its own surroundings: "@" and a space for the account, underscores around the
// name, a lead-in before the address. A part without a value takes them along, so no lone "@" or
// pair of underscores is left. An empty name counts as missing.
TEST(ArticlePageTest, TheShareTextNamesTheIssueAndLeavesOutWhatHasNoValue)
{
    struct Case {
        std::optional<std::string> name;
        std::string account;
        std::string site;
        std::string text;
    };
    const Case cases[] = {
        {"城市画报 第八期", "城市画报", "http://www.example.com", "@城市画报 我刚刚阅读了_城市画报 第八期_觉得内容很精彩,"
                                                                    "推荐给大家！分享自:http://www.example.com/m/x/1008/"},
        {std::nullopt, "城市画报", "http://www.example.com",
            "@城市画报 我刚刚阅读了觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/1008/"},
        {"第八期", "", "http://www.example.com",
            "我刚刚阅读了_第八期_觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/1008/"},
        {"第八期", "城市画报", "", "@城市画报 我刚刚阅读了_第八期_觉得内容很精彩,推荐给大家！"},
        {"", "城市画报", "http://www.example.com",
            "@城市画报 我刚刚阅读了觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/1008/"},
        // A site written with a closing slash gives the same address.
        {"第八期", "城市画报", "http://www.example.com/",
            "@城市画报 我刚刚阅读了_第八期_觉得内容很精彩,推荐给大家！分享自:http://www.example.com/m/x/1008/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArticleDetailViewController::shareText(c.name, 1008, c.account, c.site), c.text);
}

// The size comes in as text and uses the same factor of six as pageText: "20" gives 120 and "10"
// gives 60. The script prints six decimals where the body tag has a whole number, but the value is
// the same.
TEST(ArticlePageTest, TheFontPanelsSizeReachesThePageAsASizeAdjustment)
{
    EXPECT_EQ(ArticleDetailViewController::fontSizeScript("20"),
        "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='120.000000%'");
    EXPECT_EQ(ArticleDetailViewController::fontSizeScript("10"),
        "document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='60.000000%'");
}

}  // namespace
