/*
 * Checks ZipExtractor on packages built for each purpose: ordinary issues, names that lead out of
 * the folder, damaged data, oversized content, name clashes and cancellation. The fixture keeps
 * the package and the target folder side by side in one temporary directory. Most tests write a
 * package, extract it and then check both the result code and what reached the disk.
 */
#include "platform/core/Files.h"
#include "store/ZipExtractor.h"
#include "tests/store/PackageBuilder.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

using namespace platform;
using storetest::PackageEntry;
using Result = ZipExtractor::Result;

namespace {

class ZipExtractorTest : public ::testing::Test {
protected:
    // Everything under the test's folder, relative, sorted.
    std::vector<std::string> everything() const
    {
        std::vector<std::string> found;
        for (auto& item : std::filesystem::recursive_directory_iterator(dir_.path()))
            found.push_back(std::filesystem::relative(item.path(), dir_.path()).string());
        // Directory iteration has no fixed order, so the names are sorted to make them comparable.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string package() const { return dir_.file("issue.zip"); }
    std::string folder() const { return dir_.file("issue"); }
    // Overwrites the previous package but leaves the target folder as it is, so a test that needs
    // a clean folder removes it first.
    Result unpack(const std::vector<PackageEntry>& entries, const ZipExtractor::Limits& limits = {})
    {
        EXPECT_TRUE(storetest::writePackage(package(), entries));
        return ZipExtractor::extract(package(), folder(), limits);
    }

    testsupport::TempDir dir_;
};

TEST_F(ZipExtractorTest, AnIssueUnpacksWithItsFoldersAndFiles)
{
    auto entries = storetest::issueEntries(42);
    ASSERT_EQ(unpack(entries), Result::Success);
    for (auto& entry : entries) {
        std::string path = folder() + "/" + entry.name;
        if (entry.kind == PackageEntry::Kind::Directory)
            EXPECT_TRUE(files::isDirectory(path)) << entry.name;
        else
            EXPECT_EQ(files::readFile(path), entry.content) << entry.name;
    }
    EXPECT_TRUE(files::exists(folder() + "/articlelist/42.xml"));
    EXPECT_TRUE(files::exists(folder() + "/articlemisc/cover/42.jpg"));
}

TEST_F(ZipExtractorTest, NamesAreMadeSafeOrRefused)
{
    struct Case {
        const char* name;
        std::optional<std::string> path;
        bool directory = false;
    };
    // Backslashes count as separators, and "." and empty parts are dropped. A part that is exactly
    // ".." refuses the name, even in "a/b/.." which would stay inside, while "a..b" and "c.." are
    // plain names. Absolute paths and drive prefixes are refused too.
    for (auto c : {Case {"article/1.xml", "article/1.xml"}, Case {"./a.txt", "a.txt"}, Case {"a//b.txt", "a/b.txt"},
             Case {"dir\\file.txt", "dir/file.txt"}, Case {"a..b/c..", "a..b/c.."}, Case {"folder/", "folder", true},
             Case {"./", "", true}, Case {"../evil.txt", std::nullopt}, Case {"a/../../evil.txt", std::nullopt},
             Case {"a/b/..", std::nullopt}, Case {"/etc/passwd", std::nullopt}, Case {"\\abs.txt", std::nullopt},
             Case {"..\\evil.txt", std::nullopt}, Case {"C:/evil.txt", std::nullopt}, Case {"C:evil.txt", std::nullopt},
             Case {"", std::nullopt}}) {
        auto made = ZipExtractor::safeEntryPath(c.name);
        ASSERT_EQ(made.has_value(), c.path.has_value()) << c.name;
        if (made) {
            EXPECT_EQ(made->path, *c.path) << c.name;
            EXPECT_EQ(made->isDirectory, c.directory) << c.name;
        }
    }
}

TEST_F(ZipExtractorTest, AHostileEntryRefusesThePackageAndWritesNothingAnywhere)
{
    for (auto hostile : {PackageEntry {"../outside.txt", "escaped"}, PackageEntry {"a/../../outside.txt", "escaped"},
             PackageEntry {"/tmp/outside.txt", "escaped"}, PackageEntry {"..\\outside.txt", "escaped"},
             PackageEntry {"C:/outside.txt", "escaped"},
             PackageEntry {"articlemisc/link", "/etc", PackageEntry::Kind::Symlink}}) {
        files::removeRecursively(folder());
        auto entries = storetest::issueEntries(1);
        // Placed after the article list and the first article, so an extractor that checked names
        // while writing would already have left those two files behind.
        entries.insert(entries.begin() + 2, hostile);
        EXPECT_EQ(unpack(entries), Result::UnsafeEntry) << hostile.name;
        // The folder lies directly under the test's directory, so a file that escaped by one ".."
        // would be listed here. The absolute name lands elsewhere and is checked separately.
        EXPECT_EQ(everything(), std::vector<std::string> {"issue.zip"}) << hostile.name;
        EXPECT_FALSE(files::exists("/tmp/outside.txt"));
    }
}

TEST_F(ZipExtractorTest, DamagedPackagesFail)
{
    ASSERT_TRUE(storetest::writePackage(package(), storetest::issueEntries(3, 20)));
    std::string whole = *files::readFile(package());

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Result> expected;
    };
    std::string flipped = whole;
    // Inside the first article's deflated data, past its local header.
    for (size_t i = 200; i < 260; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);
    // A zip's directory is at its end, so the first half alone cannot be opened. The flipped copy
    // keeps its directory, opens, and fails later, when its data is read.
    for (auto& c : {Case {"truncated", whole.substr(0, whole.size() / 2), {Result::CannotOpen}},
             Case {"not a zip", "<html><body>404 Not Found</body></html>", {Result::CannotOpen}},
             Case {"empty file", "", {Result::CannotOpen}},
             Case {"damaged data", flipped, {Result::Corrupt}}}) {
        files::removeRecursively(folder());
        ASSERT_TRUE(files::writeFileAtomically(package(), c.bytes));
        Result result = ZipExtractor::extract(package(), folder());
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), result), c.expected.end())
            << c.what << ": " << ZipExtractor::describe(result);
    }
    EXPECT_EQ(ZipExtractor::extract(dir_.file("missing.zip"), folder()), Result::CannotOpen);
}

TEST_F(ZipExtractorTest, DamageInsideAStoredEntryIsFoundByItsChecksum)
{
    // Fills the picture with varied bytes, so misplaced or repeated blocks would not compare
    // equal.
    std::string picture(100000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(storetest::writePackage(package(), {{"a/1.jpg", picture, PackageEntry::Kind::File, true},
                                                       {"a/2.xml", "<p>text</p>"}}));
    std::string whole = *files::readFile(package());
    // The undamaged package must unpack first, so that the later failure can be put down to the
    // changed bit.
    ASSERT_EQ(ZipExtractor::extract(package(), folder()), Result::Success);
    EXPECT_EQ(files::readFile(folder() + "/a/1.jpg"), picture);

    std::string damaged = whole;
    // Offset 50000 falls within the first entry's 100000 stored bytes. Without compression there
    // is no structure for the flipped bit to break, so only the checksum can reveal it.
    damaged[50000] = char(damaged[50000] ^ 0x01);
    ASSERT_TRUE(files::writeFileAtomically(package(), damaged));
    files::removeRecursively(folder());
    EXPECT_EQ(ZipExtractor::extract(package(), folder()), Result::Corrupt);
}

TEST_F(ZipExtractorTest, SizesAreBoundedAgainstBombs)
{
    // 8 MiB of zeros deflate to a small fraction of that, which makes the package small and its
    // ratio very high.
    std::string zeros(8 << 20, '\0');
    ZipExtractor::Limits small;
    small.maxTotalBytes = 1 << 20;
    EXPECT_EQ(unpack({{"big.bin", zeros}}, small), Result::TooLarge);
    // Not even the folder exists, so the refusal came before anything was written.
    EXPECT_FALSE(files::exists(folder()));

    ZipExtractor::Limits fewEntries;
    fewEntries.maxEntries = 3;
    // Two articles make 8 entries, well over the limit of 3.
    EXPECT_EQ(unpack(storetest::issueEntries(1, 2), fewEntries), Result::TooLarge);

    ZipExtractor::Limits ratio;
    // The floor decides when the compression ratio counts. The same 8 MiB package is refused with
    // a floor of 1 MiB, which it exceeds, and accepted with one of 16 MiB, which it does not
    // reach.
    ratio.ratioFloorBytes = 1 << 20;
    EXPECT_EQ(unpack({{"big.bin", zeros}}, ratio), Result::TooLarge);
    ratio.ratioFloorBytes = 16 << 20;
    EXPECT_EQ(unpack({{"big.bin", zeros}}, ratio), Result::Success);
}

TEST_F(ZipExtractorTest, AnEntryNeverWritesMoreThanItDeclares)
{
    std::string zeros(16 << 20, '\0');
    // The second entry inflates to 16 MiB but declares 1024 bytes.
    Result result = unpack({{"small.txt", "fine"}, {"bomb.bin", zeros, PackageEntry::Kind::File, false, 1024}});
    // Any failure will do. The file may be absent, which counts as 0, or cut off at no more than
    // the declared 1024 bytes.
    EXPECT_NE(result, Result::Success) << ZipExtractor::describe(result);
    auto size = files::fileSize(folder() + "/bomb.bin");
    EXPECT_LE(size.value_or(0), 1024u);
}

TEST_F(ZipExtractorTest, LaterEntriesAndExistingFilesAreReplaced)
{
    ASSERT_TRUE(files::createDirectories(folder()));
    // Longer than either new text, so writing over it without truncating would leave part of it
    // behind.
    ASSERT_TRUE(files::writeFileAtomically(folder() + "/a.txt", "old content that is long"));
    // The name a.txt occurs twice in the package, and the later entry must win.
    ASSERT_EQ(unpack({{"a.txt", "first"}, {"b/c.txt", "c"}, {"a.txt", "second"}}), Result::Success);
    EXPECT_EQ(files::readFile(folder() + "/a.txt"), "second");
    EXPECT_EQ(files::readFile(folder() + "/b/c.txt"), "c");
}

TEST_F(ZipExtractorTest, AFileWhereAFolderMustGoFails)
{
    // Both names are acceptable by themselves; the clash appears on disk, where the file "a"
    // stands in the way of a folder "a". Hence WriteFailed and not UnsafeEntry.
    EXPECT_EQ(unpack({{"a", "file"}, {"a/b.txt", "under a file"}}), Result::WriteFailed);
}

TEST_F(ZipExtractorTest, CancellingStopsTheExtraction)
{
    ASSERT_TRUE(storetest::writePackage(package(), storetest::issueEntries(1, 10)));
    int asked = 0;
    // The callback answers false three times and true from the fourth call on, so extraction has
    // to keep asking as it works through the 32 entries.
    Result result = ZipExtractor::extract(package(), folder(), {}, [&] { return ++asked > 3; });
    EXPECT_EQ(result, Result::Cancelled);
}

}  // namespace
