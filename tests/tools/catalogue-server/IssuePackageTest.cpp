/*
 * Checks the zip package that is built for one magazine issue. The tests get the bytes from a
 * shared content store or build them directly, unpack them into a map from entry path to content,
 * and then follow the links a reader follows: article list, article page, picture files. The XML
 * is read with libxml2, leniently for the list and strictly for the article pages. Two further
 * tests feed hand-made articles to the page writer to check how markup is stored.
 */
#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/ContentStore.h"
#include "tools/catalogue-server/IssuePackage.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <unzip.h>

#include <fstream>
#include <map>
#include <memory>

namespace {

using Files = std::map<std::string, std::string>;

// The store is built on the first call and kept for the rest of the run, so the tests share one
// loaded copy of the data folder.
catalogue::ContentStore& store()
{
    std::string error;
    static auto s = catalogue::ContentStore::forFolder(catalogue::CatalogueServer::defaultDataFolder(), error);
    EXPECT_TRUE(s) << error;
    return *s;
}

// Every entry of a zip archive, read back with minizip's unzip interface.
Files unzipped(const std::string& bytes)
{
    testsupport::TempDir dir;
    // The unnamed stream is closed at the end of this statement. That matters because unzOpen
    // reads the same file next and must find it fully written.
    std::ofstream(dir.file("p.zip"), std::ios::binary) << bytes;
    Files files;
    unzFile zip = unzOpen(dir.file("p.zip").c_str());
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return files;
    // Any code other than UNZ_OK ends the walk, which includes minizip's end-of-list code after
    // the last entry.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // minizip adds the closing zero only if the name is shorter than the buffer, so entry
        // names have to stay below 512 bytes.
        char name[512];
        unz_file_info info;
        EXPECT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK) << name;
        std::string content(info.uncompressed_size, '\0');
        // An entry of size zero, such as a folder, is not read at all and counts as 0 bytes, which
        // agrees with the empty content.
        int read = content.empty() ? 0 : unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        EXPECT_EQ(read, static_cast<int>(content.size())) << name;
        // minizip compares the checksum here, and only once the entry has been read to its end, so
        // the full read above has to come first.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name << ": CRC";
        files[name] = content;
    }
    unzClose(zip);
    return files;
}

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Returns an owning pointer that frees the tree with xmlFreeDoc. It is null when no tree could be
// built, so callers test it before use.
Doc parse(const std::string& xml, bool recover)
{
    // With recover set, libxml2 builds what it can from malformed input and keeps quiet about it;
    // without it, a well-formedness error gives a null document. NONET keeps the parser from
    // fetching anything over the network.
    int options = XML_PARSE_NONET | (recover ? XML_PARSE_RECOVER | XML_PARSE_NOWARNING | XML_PARSE_NOERROR : 0);
    return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", options), xmlFreeDoc);
}

// Returns the text with entities resolved and CDATA sections merged in, so escaped and CDATA
// content compare alike. libxml2 hands out a copy that the caller must release, hence the xmlFree.
std::string textOf(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string name(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// The article list as the readers take it: "//article", child elements only.
std::vector<std::map<std::string, std::string>> articleEntries(const std::string& xml)
{
    std::vector<std::map<std::string, std::string>> entries;
    Doc doc = parse(xml, true);
    EXPECT_TRUE(doc);
    if (!doc)
        return entries;
    xmlXPathContext* context = xmlXPathNewContext(doc.get());
    xmlXPathObject* found = xmlXPathEvalExpression(BAD_CAST "//article", context);
    for (int i = 0; found && found->nodesetval && i < found->nodesetval->nodeNr; ++i) {
        std::map<std::string, std::string> entry;
        // Whitespace between elements shows up as text nodes and is passed over. If a child name
        // repeats, the last one wins.
        for (xmlNode* child = found->nodesetval->nodeTab[i]->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE)
                entry[name(child)] = textOf(child);
        entries.push_back(entry);
    }
    // The node set points into the document, so it is released while doc is still alive. The
    // returned entries hold their own strings.
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return entries;
}

// Looks only at the JPEG start marker FF D8 and end marker FF D9, so a truncated picture fails
// while the image data itself is not decoded. The casts are needed because a signed char would
// hold FF as -1.
bool isJpeg(const std::string& bytes)
{
    return bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
           static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

// The parameter is the issue id.
class IssuePackage : public ::testing::TestWithParam<int> {};

TEST_P(IssuePackage, UnpacksToWhatTheReaderReads)
{
    const int sid = GetParam();
    const std::string s = std::to_string(sid);
    auto bytes = store().package(sid);
    ASSERT_TRUE(bytes);
    Files files = unzipped(*bytes);

    ASSERT_TRUE(files.count("articlelist/" + s + ".xml"));
    ASSERT_TRUE(files.count("articlemisc/cover/" + s + ".jpg"));
    // Indexing a missing path yields an empty string, which isJpeg rejects by its size, so the
    // same pattern further down also catches absent pictures.
    EXPECT_TRUE(isJpeg(files["articlemisc/cover/" + s + ".jpg"]));
    for (const auto& [path, content] : files)
        EXPECT_TRUE(path.back() != '/' || content.empty()) << path;

    auto entries = articleEntries(files["articlelist/" + s + ".xml"]);
    ASSERT_GE(entries.size(), 4u);
    // The lead article spans two named pages; the others are named by their id.
    EXPECT_EQ(entries[0]["aid"], entries[1]["aid"]);
    EXPECT_EQ(entries[0]["coverimg"], "page1");
    EXPECT_EQ(entries[1]["coverimg"], "page2");
    // count leaves the entry alone. Indexing would add an empty coverimg, which the loop below
    // would then take for a page name.
    EXPECT_FALSE(entries[2].count("coverimg"));

    for (auto& entry : entries) {
        const std::string aid = entry["aid"];
        ASSERT_FALSE(aid.empty());
        EXPECT_EQ(aid.find_first_not_of("0123456789"), std::string::npos) << aid;
        EXPECT_EQ(entry["magid"], s);
        EXPECT_FALSE(entry["title"].empty());
        // With coverimg "page1" the picture is page1.jpg in the article's folder; without one it
        // is named by the article id.
        const std::string page = entry.count("coverimg") ? entry["coverimg"] : aid;
        EXPECT_TRUE(isJpeg(files["articlemisc/" + aid + "/" + page + ".jpg"])) << aid << "/" << page;

        // The article page: parsed strictly, the root's direct content children.
        const std::string& xml = files["article/" + aid + ".xml"];
        Doc doc = parse(xml, false);
        ASSERT_TRUE(doc) << aid << " does not parse strictly";
        int pictures = 0, paragraphs = 0;
        for (xmlNode* block = xmlDocGetRootElement(doc.get())->children; block; block = block->next) {
            if (block->type != XML_ELEMENT_NODE || name(block) != "content")
                continue;
            const std::string text = textOf(block);
            // A block holding an image comment is a picture; any other content block has to be a
            // paragraph that begins with "<p>".
            if (text.find("<!-- img:http:") == std::string::npos) {
                ++paragraphs;
                EXPECT_EQ(text.rfind("<p>", 0), 0u) << text;
                continue;
            }
            ++pictures;
            // Both picture-name rules give the same twelve-character name.
            ASSERT_EQ(text.rfind("<!-- img:", 0), 0u);
            const std::string last = text.substr(text.rfind('/') + 1);
            // Keeps the subtraction in the next line from wrapping below zero.
            ASSERT_GT(last.size(), 4u);
            // Drops the closing " -->". For example "pic00001.jpg -->" has 16 characters, and the
            // first 12 are left: "pic00001.jpg". The name already carries its extension, so none
            // is added when the file is looked up.
            const std::string byList = last.substr(0, last.size() - 4);
            EXPECT_EQ(byList, last.substr(0, 12));
            EXPECT_EQ(byList.size(), 12u);
            EXPECT_TRUE(isJpeg(files["articlemisc/" + aid + "/" + byList])) << byList;
        }
        EXPECT_GE(paragraphs, 3) << aid;
        EXPECT_GE(pictures, 1) << aid;
    }
}

TEST_P(IssuePackage, IsTheSameBytesEveryTime)
{
    // A download resumed after the server restarted must continue the same file.
    std::string error;
    // A second catalogue, loaded apart from the one behind store(), stands for the restarted
    // server.
    auto catalogue = catalogue::SampleCatalogue::load(catalogue::CatalogueServer::defaultDataFolder(), error);
    ASSERT_TRUE(catalogue) << error;
    const catalogue::Issue& issue = *catalogue->issue(GetParam());
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole archives.
    EXPECT_TRUE(catalogue::zipArchive(catalogue::packageEntries(*catalogue, issue), issue.date) == *store().package(GetParam()));
}

// The newest issue of a long-running title and the only issue of another.
INSTANTIATE_TEST_SUITE_P(Issues, IssuePackage, ::testing::Values(1008, 5021));

TEST(IssuePackageFiles, MarkupSurvivesInCData)
{
    catalogue::Issue issue;
    issue.id = 7;
    catalogue::Article article;
    article.aid = 71;
    article.title = "A & B <小>";
    // The second paragraph contains "]]>", which would end a CDATA section early if it were
    // written out unchanged.
    article.paragraphs = {"一<br />二", "x ]]> y"};
    Doc doc = parse(catalogue::articleXml(issue, article), false);
    ASSERT_TRUE(doc);
    std::vector<std::string> blocks;
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && name(n) == "content") {
            blocks.push_back(textOf(n));
        } else if (n->type == XML_ELEMENT_NODE && name(n) == "title") {
            EXPECT_EQ(textOf(n), "A & B <小>");
        }
    }
    EXPECT_EQ(blocks, (std::vector<std::string>{"<p>一<br />二</p>", "<p>x ]]> y</p>"}));
}

TEST(IssuePackageFiles, TheLeadArticleHoldsItsMarkupEscaped)
{
    catalogue::Issue issue;
    issue.id = 7;
    catalogue::Article article;
    article.aid = 71;
    article.title = "A";
    // Named pages and a picture are what set this article apart from the one in the test above.
    article.pages = {"page1", "page2"};
    article.paragraphs = {"一<br />二", "x ]]> y"};
    article.pictures = 1;
    const std::string xml = catalogue::articleXml(issue, article);
    // Searched in the raw text, because after parsing, escaped text and CDATA can no longer be
    // told apart.
    EXPECT_EQ(xml.find("CDATA"), std::string::npos);
    EXPECT_NE(xml.find("&lt;!-- img:"), std::string::npos);
    Doc doc = parse(xml, false);
    ASSERT_TRUE(doc);
    std::vector<std::string> blocks;
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && name(n) == "content")
            blocks.push_back(textOf(n));
    // The picture comes after the first paragraph, and its address is made of issue 7, article 71
    // and picture number 1.
    EXPECT_EQ(blocks, (std::vector<std::string>{"<p>一<br />二</p>",
                          "<!-- img:http://images.pelorareader.invalid/7/71/pic00001.jpg -->", "<p>x ]]> y</p>"}));
}

TEST(IssuePackageFiles, PaddingMakesThePackageAsLargeAsAsked)
{
    auto plain = store().package(1001);
    auto padded = store().package(1001, 3'000'000);
    ASSERT_TRUE(plain && padded);
    // Growth by at least the full 3,000,000 bytes shows that the padding is not shrunk by
    // compression.
    EXPECT_GT(padded->size(), plain->size() + 3'000'000 - 1);
    Files files = unzipped(*padded);
    EXPECT_EQ(files["extra/padding.bin"].size(), 3'000'000u);
    EXPECT_TRUE(files.count("articlelist/1001.xml"));
}

}  // namespace
