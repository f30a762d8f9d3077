/*
 * Checks how an issue's files are located and read: the article list, the article files and their
 * pictures. The article list and the picture list are read leniently and keep what a damaged file
 * still yields, while the article page is parsed strictly and has no blocks when the XML is not
 * well-formed. Picture list and page also differ in the markers they accept and in how they cut
 * the file name, so one article text is run through both. Files are written below the sandbox
 * folder, and PictureListTest fills a picture folder there before each of its tests.
 */
#include "platform/core/Files.h"
#include "reader/ArticleListReader.h"
#include "reader/ArticlePageReader.h"
#include "reader/CatalogPicModel.h"
#include "reader/IssueFiles.h"
#include "reader/MagazineArticlePaser.h"
#include "store/DataRoot.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using readertest::article;
using readertest::articleList;
using readertest::writeFile;

// An entry without a title shows up as "?", so it fails the comparison instead of silently
// shortening the list.
std::vector<std::string> titles(const std::vector<ArticleRecord>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(ArticleListReader::value(e, "title").value_or("?"));
    return out;
}

using ContentFilesTest = testsupport::PlatformTest;

// --- The article list --------------------------------------------------

// Three readers, three rules for entries that share an aid.
TEST_F(ContentFilesTest, EachReaderKeepsDuplicateArticlesByItsOwnRule)
{
    ArticleList list = ArticleListReader::parse(articleList({
        article("11", "A1"),
        article("11", "A2"),
        "<article><title>no aid 1</title></article>",
        "<article><title>no aid 2</title></article>",
        article("011", "B"),
        article("12", "C"),
        article("x", "D"),
    }));
    ASSERT_FALSE(list.failure);
    using Rule = ArticleListReader::SameArticle;
    // By text, "011" differs from "11", and entries without an aid are not treated as equal, so
    // both of them stay. By integer value "011" is 11, while a missing aid and "x" both count as
    // 0, so the first entry without an aid displaces the second one and "D".
    struct Case {
        const char* reader;
        std::optional<Rule> rule;
        std::vector<std::string> kept;
    } cases[] = {
        {"page stack pages", std::nullopt, {"A1", "A2", "no aid 1", "no aid 2", "B", "C", "D"}},
        {"article sequence, favourites", Rule::ByText, {"A1", "no aid 1", "no aid 2", "B", "C", "D"}},
        {"contents list", Rule::ByIntegerValue, {"A1", "no aid 1", "C"}},
    };
    for (const auto& c : cases) {
        // Without a rule the entries are used as read, duplicates included.
        auto kept = c.rule ? ArticleListReader::firstOfEachArticle(list.entries, *c.rule) : list.entries;
        EXPECT_EQ(titles(kept), c.kept) << c.reader;
    }
}

TEST_F(ContentFilesTest, AnEntryIsItsChildElementsWithTheirTextContent)
{
    ArticleList list = ArticleListReader::parse(articleList({
        "<article aid=\"9\">\n  text between children\n  <title>first</title>\n  <!-- a comment -->"
        "<title>前<!-- skipped --><b>中</b><![CDATA[<后>]]><?pi ignored?>&amp;</title>"
        "<coverimg/><deep><aid>8</aid></deep><extra>kept</extra></article>",
    }));
    ASSERT_EQ(list.entries.size(), 1u);
    const ArticleRecord& e = list.entries[0];
    // A later element of one name wins; character data at any depth, CDATA
    // included, makes the text; comments and processing instructions add nothing.
    EXPECT_EQ(ArticleListReader::value(e, "title"), "前中<后>&");
    // Present but empty is the empty text, not a missing value.
    EXPECT_EQ(ArticleListReader::value(e, "coverimg"), "");
    // Attributes and deeper elements are not keys.
    EXPECT_FALSE(ArticleListReader::value(e, "aid"));
    // The nested aid does not become a key of the article, but its text still counts as the text
    // of deep.
    EXPECT_EQ(ArticleListReader::value(e, "deep"), "8");
    EXPECT_EQ(ArticleListReader::value(e, "extra"), "kept");

    // The model keeps the same distinction as the record: a missing element gives no value, an
    // empty one gives the empty text.
    CatalogPicModel model = CatalogPicModel::fromRecord(e);
    EXPECT_FALSE(model.aid);
    EXPECT_EQ(model.title, "前中<后>&");
    EXPECT_EQ(model.coverimg, "");
    EXPECT_FALSE(model.magId);
}

// Wrapping elements do not change the order: the article two levels down, inside section and part,
// comes out between its neighbours.
TEST_F(ContentFilesTest, ArticlesAreFoundAtAnyDepthInDocumentOrder)
{
    ArticleList list = ArticleListReader::parse(
        "<issue><article><aid>1</aid><title>one</title></article>"
        "<section><part><article><aid>2</aid><title>two</title><magid>5</magid></article></part></section>"
        "<article><aid>3</aid><title>three</title></article></issue>");
    ASSERT_FALSE(list.failure);
    EXPECT_EQ(titles(list.entries), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(CatalogPicModel::fromRecord(list.entries[1]).magId, "5");
}

TEST_F(ContentFilesTest, DamagedMarkupStillGivesTheEntriesTheParserCanSave)
{
    // An unescaped ampersand and a list cut off before its end.
    ArticleList list = ArticleListReader::parse(
        "<articlelist><article><aid>1</aid><title>A & B</title></article><article><aid>2</aid><title>cut");
    ASSERT_FALSE(list.failure);
    // How much of the cut-off second article survives is left to the parser, so the count is a
    // lower bound. The first article is closed before the cut and has to be there.
    ASSERT_GE(list.entries.size(), 1u);
    EXPECT_EQ(ArticleListReader::value(list.entries[0], "aid"), "1");
}

// A file that yields no document is a failure, and the message names its path. A list that parses
// but holds no articles is not a failure, so a caller can tell an unreadable list from an empty
// one.
TEST_F(ContentFilesTest, AListThatGivesNoDocumentIsAClearFailure)
{
    const std::string folder = sandbox_->path() + "/lists";
    // The binary row passes its length, 10, because otherwise the string would end before its two
    // zero bytes.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        bool fails;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"empty", "", true},
        {"not xml", "this is not a list", true},
        {"only a comment", "<?xml version=\"1.0\"?><!-- nothing -->", true},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true},
        {"no articles", "<articlelist><magazine>x</magazine></articlelist>", false},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name + ".xml";
        if (c.content)
            writeFile(path, *c.content);
        ArticleList list = ArticleListReader::readFile(path);
        EXPECT_TRUE(list.entries.empty()) << c.name;
        EXPECT_EQ(list.failure.has_value(), c.fails) << c.name;
        if (list.failure) {
            EXPECT_NE(list.failure->find(path), std::string::npos) << *list.failure;
        }
    }
}

// Either outcome is accepted for the list: no entries at all, or a title that stays below a
// million characters.
TEST_F(ContentFilesTest, EntitiesAreNotExpandedIntoAHugeText)
{
    // Nested entities that would expand to a billion characters.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity is ten references to the one before it. As a is ten characters long, b stands
    // for 100 and c for 1000, and so on up to j, which the title uses.
    for (char c = 'b'; c <= 'j'; ++c) {
        bomb += std::string("<!ENTITY ") + c + " \"";
        // For b this appends the reference to a ten times. The subtraction gives an int, so the
        // cast is needed to append a letter.
        for (int i = 0; i < 10; ++i)
            bomb += std::string("&") + static_cast<char>(c - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><l><article><aid>1</aid><title>&j;</title></article></l>";
    ArticleList list = ArticleListReader::parse(bomb);
    for (const auto& e : list.entries)
        EXPECT_LT(ArticleListReader::value(e, "title").value_or("").size(), 1000000u);
    EXPECT_TRUE(ArticlePageReader::parse(bomb).blocks.empty());
}

// --- Paths ---------------------------------------------------------------

TEST_F(ContentFilesTest, OnlyAllDigitArticleIdsGoIntoAPath)
{
    const std::string folder = IssueFiles::issueFolder(7);
    // A safe id is non-empty and made of ASCII digits, so signs, spaces and the full-width digits
    // of the last row are refused. The path functions apply the same rule and return no path, so a
    // caller that did not ask isSafeArticleId first gets nothing to open.
    struct Case {
        const char* aid;
        bool safe;
    } cases[] = {
        {"10011", true}, {"007", true}, {"", false}, {"..", false}, {"../1", false}, {"1/2", false},
        {"/etc", false}, {"12a", false}, {" 12", false}, {"-1", false}, {"+1", false}, {"１２", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IssueFiles::isSafeArticleId(c.aid), c.safe) << c.aid;
        auto article = IssueFiles::articleFilePath(folder, c.aid);
        auto pictures = IssueFiles::pictureFolder(folder, c.aid);
        auto page = IssueFiles::pagePicturePath(7, c.aid, std::nullopt);
        EXPECT_EQ(article.has_value(), c.safe) << c.aid;
        EXPECT_EQ(pictures.has_value(), c.safe) << c.aid;
        EXPECT_EQ(page.has_value(), c.safe) << c.aid;
        if (c.safe) {
            // The id goes into the path as written: "007" gives 007.xml, not 7.xml.
            EXPECT_EQ(*article, folder + "/article/" + c.aid + ".xml");
            EXPECT_EQ(*pictures, folder + "/articlemisc/" + c.aid + "/");
            EXPECT_EQ(*page, folder + "/articlemisc/" + c.aid + "/" + c.aid + ".jpg");
        }
    }
}

// A missing coverimg falls back to the aid, but an empty one is taken as it is and gives ".jpg".
// The ending is added to the name, which turns ".." into the harmless file name "...jpg". A name
// with a "/" could lead to another folder and gives no path.
TEST_F(ContentFilesTest, ThePagePictureIsNamedByCoverimgOrElseByTheAid)
{
    const std::string misc = DataRoot::path("/Application/7/articlemisc/11/");
    struct Case {
        std::optional<std::string> coverimg;
        std::optional<std::string> path;
    } cases[] = {
        {std::nullopt, misc + "11.jpg"},
        {"page1", misc + "page1.jpg"},
        {"", misc + ".jpg"},
        {"..", misc + "...jpg"},  // one file name, still inside the folder
        {"../../x", std::nullopt},
        {"a/b", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IssueFiles::pagePicturePath(7, "11", c.coverimg), c.path) << c.coverimg.value_or("(none)");
    EXPECT_EQ(IssueFiles::articleListPath(7), DataRoot::path("/Application/7/articlelist/7.xml"));
    // The cover sits in its own folder beside the article folders and is named after the issue,
    // not after an article.
    EXPECT_EQ(IssueFiles::coverPicturePath(7), DataRoot::path("/Application/7/articlemisc/cover/7.jpg"));
}

// integerValue is forgiving: it skips leading space, accepts a sign, stops at the first character
// that is no digit, gives 0 when there is no number and clamps at the limits of int.
TEST_F(ContentFilesTest, TextsReadAsNumbers)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12}, {" 12abc", 12}, {"-3", -3}, {"+4", 4}, {"abc", 0}, {"", 0}, {"0012", 12},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IssueFiles::integerValue(c.text), c.value) << c.text;
    // articleIdNumber is strict by contrast. The whole text must be a number that fits 32 unsigned
    // bits, so 4294967295 is the largest and one more gives no value. Leading zeros do not mean
    // octal: "0010" is 10.
    EXPECT_EQ(IssueFiles::articleIdNumber("4294967295"), 4294967295u);
    EXPECT_FALSE(IssueFiles::articleIdNumber("4294967296"));
    EXPECT_EQ(IssueFiles::articleIdNumber("0010"), 10u);
    EXPECT_FALSE(IssueFiles::articleIdNumber("1x"));
}

// --- The picture list ----------------------------------------------------

class PictureListTest : public ContentFilesTest {
protected:
    // Three of the files decode as pictures and one does not. The base SetUp has to run first,
    // because sandbox_ is used right after it.
    void SetUp() override
    {
        ContentFilesTest::SetUp();
        folder = sandbox_->path() + "/issue/articlemisc/11/";
        writeFile(folder + "pic00001.jpg", readertest::jpegOfColour(0x102030));
        writeFile(folder + "pic00002.jpg", readertest::jpegOfColour(0x203040));
        writeFile(folder + "图片一二三四五六七八.jpg", readertest::jpegOfColour(0x304050));
        writeFile(folder + "broken.jpg", "not a picture");
    }
    // The closing "/" matters: one test gets the bare file name by cutting this length off a
    // listed path.
    std::string folder;
};

// dealDate takes what follows the last "/" and drops the final four characters, the length of "
// -->". So "pic00001.jpg -->" has 16 characters and leaves 12. With four or fewer there is no
// entry. The count is in characters, not bytes: "图片一二" is twelve bytes in UTF-8 but only four
// characters.
TEST_F(PictureListTest, ABlockIsAMarkerOnlyWhenItStartsWithOne)
{
    struct Case {
        std::string text;
        std::optional<std::string> file;  // none: no entry
        bool image;
    } cases[] = {
        {"<!-- img:http://h/1/11/pic00001.jpg -->", "pic00001.jpg", true},
        {"<!-- img:http://h/1/11/pic00009.jpg -->", "pic00009.jpg", false},  // no such file
        {"<!-- img:http://h/1/11/broken.jpg -->", "broken.jpg", false},      // does not decode
        {"<!-- img:file:///x/pic00002.jpg -->", "pic00002.jpg", true},       // any address form
        {"<!-- img:http://h/图片一二三四五六七八.jpg -->", "图片一二三四五六七八.jpg", true},
        {"<!-- img:pic00001.jpg -->", "<!-- img:pic00001.jpg", false},       // no "/": the whole text
        {"<!-- img:http://h/abcd", std::nullopt, false},                     // 4 characters after "/"
        {"<!-- img:http://h/图片一二", std::nullopt, false},
        {"<!-- img:http://h/", std::nullopt, false},
        {"", std::nullopt, false},
        {" <!-- img:http://h/pic00001.jpg -->", std::nullopt, false},
        {"<p>see <!-- img:http://h/pic00001.jpg --></p>", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto entry = MagazineArticlePaser::dealDate(c.text, folder);
        ASSERT_EQ(entry.has_value(), c.file.has_value()) << c.text;
        if (!entry)
            continue;
        EXPECT_EQ(entry->filePath, platform::files::join(folder, *c.file)) << c.text;
        // A picture that is missing or does not decode keeps its entry and its path, with a null
        // image.
        EXPECT_EQ(entry->image != nullptr, c.image) << c.text;
    }
}

// One article file with markers in both storage forms, deep and inside
// text, read by both readers.
const char* kArticle =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<articledetail>\n"
    "  <title>标题</title>\n"
    "  <content><![CDATA[<p>第一段<br />第二行</p>]]></content>\n"
    "  <content><![CDATA[<!-- img:http://h/1/11/pic00001.jpg -->]]></content>\n"
    "  <content>&lt;!-- img:http://h/1/11/pic00002.jpg --&gt;</content>\n"
    "  <section><content><![CDATA[<!-- img:http://h/1/11/pic00003.jpg -->]]></content></section>\n"
    "  <content><![CDATA[<p>见下图</p><!-- img:http://h/1/11/pic00004.jpg -->]]></content>\n"
    "  <content><!-- img:http://h/1/11/pic00005.jpg --></content>\n"
    "  <content><![CDATA[<!-- img:file:///local/pic00006.jpg -->]]></content>\n"
    "</articledetail>\n";

// Four of the seven content elements are listed. No files exist for pic00003 and pic00006, so they
// appear without an image, and that alone does not count as a failure.
TEST_F(PictureListTest, ThePictureListTakesMarkersOfEveryDepthInEitherForm)
{
    writeFile(sandbox_->path() + "/issue/article/11.xml", kArticle);
    std::string failure;
    auto pictures = MagazineArticlePaser::parseArticleDetailFilePath(sandbox_->path() + "/issue/article/11.xml", folder,
        &failure);
    std::vector<std::string> files;
    std::vector<bool> decoded;
    for (const auto& p : pictures) {
        files.push_back(p.filePath.substr(folder.size()));
        decoded.push_back(p.image != nullptr);
    }
    // The marker inside text and the real comment are not listed.
    EXPECT_EQ(files, (std::vector<std::string>{"pic00001.jpg", "pic00002.jpg", "pic00003.jpg", "pic00006.jpg"}));
    EXPECT_EQ(decoded, (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(failure.empty());
}

// Six of the seven content elements are direct children of the root. The page's pictures are
// pic00001, pic00002 and pic00004, whereas the picture list of the same article has pic00001,
// pic00002, pic00003 and pic00006. A position in one is therefore not a position in the other.
TEST_F(PictureListTest, TheArticlePageTakesTheRootsBlocksAndMarkersAnywhereInThem)
{
    ArticleBlocks page = ArticlePageReader::parse(kArticle);
    ASSERT_FALSE(page.failure);
    std::vector<std::string> texts;
    std::vector<bool> pictures;
    for (const auto& b : page.blocks) {
        texts.push_back(b.text);
        pictures.push_back(b.isPicture);
    }
    // The nested block is not the page's; the marker after a paragraph is a
    // picture; the real comment is an empty text; a marker without "http:" is not a picture.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "<p>第一段<br />第二行</p>");
    EXPECT_EQ(texts[2], "<!-- img:http://h/1/11/pic00002.jpg -->");
    EXPECT_EQ(texts[4], "");
    EXPECT_EQ(pictures, (std::vector<bool>{false, true, true, true, false, false}));
    EXPECT_EQ(ArticlePageReader::pictureFileName(texts[1]), "pic00001.jpg");
    EXPECT_EQ(ArticlePageReader::pictureFileName(texts[3]), "pic00004.jpg");
}

// The page counts from the front, while dealDate cuts from the end. A marker without the space
// before "-->" therefore still gives the right name here, but a name of 14 characters loses its
// last two, "pg". Fewer than twelve characters after the "/" give no name.
TEST_F(PictureListTest, TheArticlePageNamesPicturesByTheirFirstTwelveCharacters)
{
    struct Case {
        const char* text;
        std::optional<std::string> name;
    } cases[] = {
        {"<!-- img:http://h/pic00001.jpg -->", "pic00001.jpg"},
        {"<!-- img:http://h/pic00001.jpg-->", "pic00001.jpg"},
        {"<!-- img:http://h/p1.jpg -->", std::nullopt},       // "p1.jpg -->" is only 10
        {"<!-- img:http://h/图片一二三四五六七八.jpg -->", "图片一二三四五六七八.j"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArticlePageReader::pictureFileName(c.text), c.name) << c.text;
}

TEST_F(PictureListTest, ADamagedArticleHasNoPageButMayStillListPictures)
{
    // The bare ampersand and the element that is opened but not closed each break well-formedness
    // on their own.
    std::string damaged = std::string(kArticle);
    damaged.replace(damaged.find("<title>标题</title>"), 17, "<title>A & B</title><open>");
    const std::string path = sandbox_->path() + "/issue/article/12.xml";
    writeFile(path, damaged);

    ArticleBlocks page = ArticlePageReader::readFile(path);
    EXPECT_TRUE(page.blocks.empty());
    ASSERT_TRUE(page.failure);
    EXPECT_NE(page.failure->find("not well-formed"), std::string::npos) << *page.failure;

    auto pictures = MagazineArticlePaser::parseArticleDetailFilePath(path, folder);
    // Which markers survive depends on the parser's recovery, so the test asks only that the list
    // is not empty.
    EXPECT_FALSE(pictures.empty());
}

TEST_F(PictureListTest, MissingAndUnreadableArticlesAreClearFailures)
{
    const std::string base = sandbox_->path() + "/issue/article/";
    writeFile(base + "empty.xml", "");
    // XML without a declared encoding is read as UTF-8. There 0xE9 starts a three-byte character,
    // and the "<" after it cannot continue one.
    writeFile(base + "latin1.xml", "<a><content>caf\xe9</content></a>");
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.xml", "no file"},
        {"empty.xml", "empty"},
        {"latin1.xml", "not well-formed"},
    };
    for (const auto& c : cases) {
        ArticleBlocks page = ArticlePageReader::readFile(base + c.file);
        EXPECT_TRUE(page.blocks.empty()) << c.file;
        ASSERT_TRUE(page.failure) << c.file;
        EXPECT_NE(page.failure->find(c.says), std::string::npos) << *page.failure;
    }
    // The picture list reports its failure through an optional pointer, because the return value
    // is just the list.
    std::string failure;
    MagazineArticlePaser::parseArticleDetailFilePath(base + "missing.xml", folder, &failure);
    EXPECT_NE(failure.find("no file"), std::string::npos) << failure;
}

// Tab, newline, carriage return and 0x7F stay, since XML 1.0 allows them. The other control
// characters tested here are not allowed and would make the strict parser refuse the whole
// article.
TEST_F(ContentFilesTest, ControlCharactersAreRemovedBeforeTheStrictParse)
{
    // The literal is split after each escape because a hex escape takes in every hex digit that
    // follows: 01 followed by b would become the single byte 1B. The length 21 is twelve bytes for
    // the pairs, six up to 0x7F and three for "中".
    EXPECT_EQ(ArticlePageReader::removeControlCharacters(std::string("a\x01" "b\x08" "c\x0B" "d\x0C" "e\x0E" "f\x1F"
                                                                     "g\t\n\rh\x7F" "中", 21)),
        "abcdefg\t\n\rh\x7F中");
    // The explicit length keeps the zero byte in the input. Without it the string would end after
    // "x".
    EXPECT_EQ(ArticlePageReader::removeControlCharacters(std::string("x\0y", 3)), "xy");

    // Without the removal this file is not well-formed XML.
    std::string text = std::string("<articledetail><content>\x02&lt;p&gt;正文\x1B&lt;/p&gt;\x0C</content>\n"
                                   "<content>tab\there</content></articledetail>");
    // The raw text goes straight into parse, so parse has to remove the characters itself. The tab
    // in the second block must come through unchanged.
    ArticleBlocks page = ArticlePageReader::parse(text);
    ASSERT_FALSE(page.failure) << *page.failure;
    ASSERT_EQ(page.blocks.size(), 2u);
    EXPECT_EQ(page.blocks[0].text, "<p>正文</p>");
    EXPECT_EQ(page.blocks[1].text, "tab\there");
}

}  // namespace
