/*
 * Takes the issues of the sample catalogue through the whole reading path, from package bytes to
 * decoded pictures. The issue numbers are gathered when the parameterised tests are registered,
 * and each number becomes a case of its own. A case writes the package to a zip, unpacks it into
 * the issue folder, and from then on reads only what lies on disk: first the article list, then
 * the files its entries name. One content store serves both the registration and the cases.
 */
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "reader/ArticleListReader.h"
#include "reader/ArticlePageReader.h"
#include "reader/IssueFiles.h"
#include "reader/MagazineArticlePaser.h"
#include "store/ZipExtractor.h"
#include "tests/support/TestSupport.h"
#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/ContentStore.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The static local is built by the first call, which comes from sampleIssues() before a test body
// has run, and later calls share it.
catalogue::ContentStore& store()
{
    std::string error;
    static auto s = catalogue::ContentStore::forFolder(catalogue::CatalogueServer::defaultDataFolder(), error);
    if (!s)
        ADD_FAILURE() << error;
    return *s;
}

std::vector<int> sampleIssues()
{
    std::vector<int> ids;
    for (const auto& issue : store().catalogue().issues())
        ids.push_back(issue.id);
    return ids;
}

class SampleIssue : public testsupport::PlatformTest, public ::testing::WithParamInterface<int> {};

// Every issue of the sample catalogue, unpacked as the download service
// unpacks it, reads whole: its pages, their pictures, every article's page
// blocks and picture list.
TEST_P(SampleIssue, ReadsWhole)
{
    const auto sid = static_cast<uint32_t>(GetParam());
    auto package = store().package(GetParam());
    ASSERT_TRUE(package);
    const std::string zip = sandbox_->file("issue.zip");
    ASSERT_TRUE(platform::files::writeFileAtomically(zip, *package));
    const std::string folder = IssueFiles::issueFolder(sid);
    // Every later step reads from this folder, so a failed extraction ends the case here.
    ASSERT_EQ(ZipExtractor::extract(zip, folder), ZipExtractor::Result::Success);

    ArticleList list = ArticleListReader::readIssue(sid);
    ASSERT_FALSE(list.failure) << *list.failure;
    ASSERT_GE(list.entries.size(), 4u);
    EXPECT_TRUE(platform::Image::fromFile(IssueFiles::coverPicturePath(sid)));

    bool escaped = false, cdata = false;
    std::set<std::string> articles;
    for (const ArticleRecord& entry : list.entries) {
        auto aid = ArticleListReader::value(entry, "aid").value_or("");
        SCOPED_TRACE(aid);
        ASSERT_TRUE(IssueFiles::isSafeArticleId(aid));
        EXPECT_EQ(ArticleListReader::value(entry, "magid"), std::to_string(sid));
        EXPECT_FALSE(ArticleListReader::value(entry, "title").value_or("").empty());
        auto page = IssueFiles::pagePicturePath(sid, aid, ArticleListReader::value(entry, "coverimg"));
        ASSERT_TRUE(page);
        EXPECT_TRUE(platform::Image::fromFile(*page)) << *page;
        // Several entries may belong to one article. Their page pictures are checked for every
        // entry above, the article file just once.
        if (!articles.insert(aid).second)
            continue;

        const std::string file = *IssueFiles::articleFilePath(folder, aid);
        auto raw = platform::files::readFile(file);
        ASSERT_TRUE(raw);
        escaped = escaped || raw->find("&lt;!-- img:") != std::string::npos;
        cdata = cdata || raw->find("<![CDATA[<!-- img:") != std::string::npos;

        ArticleBlocks blocks = ArticlePageReader::readFile(file);
        ASSERT_FALSE(blocks.failure) << *blocks.failure;
        // Picture names in the order the page shows them, repeats included.
        std::vector<std::string> shown;
        size_t paragraphs = 0;
        for (const ArticleBlock& block : blocks.blocks) {
            if (!block.isPicture) {
                ++paragraphs;
                continue;
            }
            auto name = ArticlePageReader::pictureFileName(block.text);
            ASSERT_TRUE(name) << block.text;
            shown.push_back(*name);
        }
        EXPECT_GE(paragraphs, 3u);
        ASSERT_FALSE(shown.empty());

        // The page and the picture list agree on every picture, and each decodes.
        const std::string pictures = *IssueFiles::pictureFolder(folder, aid);
        std::vector<std::string> listed;
        for (const PictureListEntry& p : MagazineArticlePaser::parseArticleDetailFilePath(file, pictures)) {
            // The path starts with the picture folder, so cutting off that many characters leaves
            // the bare name to compare with the page's.
            listed.push_back(p.filePath.substr(pictures.size()));
            EXPECT_TRUE(p.image) << p.filePath;
        }
        // Comparing vectors also holds the two readers to the same order and the same number of
        // repeats.
        EXPECT_EQ(listed, shown);
    }
    // The flags gather over the whole issue: one article may use one form, but every issue must
    // contain both.
    EXPECT_TRUE(escaped && cdata) << "both storage forms of the markup";
}

// The issue number becomes the last part of the test name, so issue 12 runs as
// Catalogue/SampleIssue.ReadsWhole/12. gtest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Catalogue, SampleIssue, ::testing::ValuesIn(sampleIssues()),
    [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
