/*
 * Checks the file helpers against a real folder: making and removing trees, permission bits,
 * atomic replacement, writing to a descriptor, extended attributes and path joining. Results are
 * read back with the helpers themselves or, for modes, with stat. The permission tests change the
 * process's umask through a scope object that puts the old one back.
 */
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

class FilesTest : public testsupport::PlatformTest {};

TEST_F(FilesTest, FoldersAreMadeWithTheirParentsAndRemovedWhole)
{
    std::string deep = sandbox_->file("Application/7/articlemisc/cover");
    ASSERT_TRUE(files::createDirectories(deep));
    ASSERT_TRUE(files::writeFileAtomically(deep + "/7.jpg", "jpeg"));
    EXPECT_EQ(files::fileSize(deep + "/7.jpg"), 4u);
    EXPECT_TRUE(files::removeRecursively(sandbox_->file("Application/7")));
    EXPECT_FALSE(files::exists(deep));
    // Removing what is not there counts as success, whereas asking for the size of a missing file
    // gives no value.
    EXPECT_TRUE(files::removeRecursively(sandbox_->file("never-there")));
    EXPECT_FALSE(files::fileSize(deep + "/7.jpg"));
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// failed stat gives 0, which matches none of the expected modes, so a missing folder fails the
// check.
unsigned modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The process's umask for the scope's life.
struct UmaskScope {
    // umask() sets the new mask and returns the old one in the same call, which is how the value
    // to restore is obtained.
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
    mode_t saved;
};

TEST_F(FilesTest, FoldersAreTheOwnersAloneWhateverTheUmask)
{
    // With a mask of 0 the system strips nothing, so 0700 can only come from the mode
    // createDirectories asks for.
    UmaskScope open(0);
    std::string top = sandbox_->file("data");
    ASSERT_TRUE(files::createDirectories(top + "/pelorareader/Documents/"));
    for (const char* folder : {"", "/pelorareader", "/pelorareader/Documents"})
        EXPECT_EQ(modeOf(top + folder), 0700u) << folder;
    // A folder that is there already keeps its mode.
    ASSERT_EQ(::chmod(top.c_str(), 0750), 0);
    ASSERT_TRUE(files::createDirectories(top + "/other"));
    EXPECT_EQ(modeOf(top), 0750u);
    EXPECT_EQ(modeOf(top + "/other"), 0700u);

    // The home and its folders, parents included.
    Sandbox::setHome(sandbox_->file("xdg/share/pelorareader"));
    for (const char* folder : {"xdg", "xdg/share", "xdg/share/pelorareader", "xdg/share/pelorareader/Documents",
             "xdg/share/pelorareader/Library", "xdg/share/pelorareader/Library/Caches",
             "xdg/share/pelorareader/Library/Preferences", "xdg/share/pelorareader/tmp"})
        EXPECT_EQ(modeOf(sandbox_->file(folder)), 0700u) << folder;

    {
        // A mask of 077 would cut a requested 0755 down to 0700, so getting 0755 shows that the
        // mode holds regardless of the mask.
        UmaskScope strict(077);
        ASSERT_TRUE(files::createDirectories(sandbox_->file("shared"), 0755));
        EXPECT_EQ(modeOf(sandbox_->file("shared")), 0755u);
    }

    EXPECT_FALSE(files::createDirectories(""));
    ASSERT_TRUE(files::writeFileAtomically(sandbox_->file("plain"), "x"));
    // A regular file stands where a parent folder is needed, so the path cannot be made.
    EXPECT_FALSE(files::createDirectories(sandbox_->file("plain/below")));
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndSetsTheMode)
{
    std::string path = sandbox_->file("secret");
    ASSERT_TRUE(files::writeFileAtomically(path, "one", 0600));
    ASSERT_TRUE(files::writeFileAtomically(path, "two", 0600));
    EXPECT_EQ(files::readFile(path), "two");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, WriteAllWritesEveryByteOrSaysItCouldNot)
{
    std::string path = sandbox_->file("whole");
    std::string content(300000, 'x');
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(files::writeAll(fd, content));
    ::close(fd);
    EXPECT_EQ(files::readFile(path), content);

    // Writing to a read-only descriptor fails, which gives the error case without filling a disk.
    // Empty content still succeeds on it, as there is nothing to write.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(files::writeAll(fd, "more"));
    EXPECT_TRUE(files::writeAll(fd, ""));
    ::close(fd);
}

TEST_F(FilesTest, ExtendedAttributesLiveInTheUserNamespace)
{
    std::string folder = sandbox_->file("Application");
    ASSERT_TRUE(files::createDirectories(folder));
    // Support depends on the file system under the sandbox, so a refusal here skips the test
    // instead of failing it.
    if (!files::setExtendedAttribute(folder, "probe", "1"))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    EXPECT_EQ(files::extendedAttribute(folder, "probe"), "1");
    EXPECT_FALSE(files::extendedAttribute(folder, "absent"));
}

TEST_F(FilesTest, JoinPutsOneSlashBetweenParts)
{
    EXPECT_EQ(files::join("/a", "b"), "/a/b");
    // Slashes on both sides of the seam collapse into one, and an empty first part adds none, so
    // "b" stays relative.
    EXPECT_EQ(files::join("/a/", "/Application/1.zip"), "/a/Application/1.zip");
    EXPECT_EQ(files::join("/a", "/b"), "/a/b");
    EXPECT_EQ(files::join("", "b"), "b");
}

}  // namespace
