/*
 * Exercises the user defaults and the credential store against real files. Each test either
 * changes a store through its singleton and then looks at the file on disk, or plants a broken
 * file and asks the store for a value. A damaged file is expected to move to the same path with
 * `.damaged` added, after which the store carries on as if empty. The credential tests also check
 * permission bits, which have to hold for the file, its folder and a damaged copy.
 */
#include "platform/core/CredentialStore.h"
#include "platform/core/Files.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

using namespace platform;

namespace {

class StoresTest : public testsupport::PlatformTest {};

TEST_F(StoresTest, UserDefaultsPersistAndForgetRemovedKeys)
{
    auto& defaults = UserDefaults::standard();
    EXPECT_FALSE(defaults.string("isSunOrMoon"));
    EXPECT_FALSE(defaults.boolean("missing"));
    defaults.setString("isSunOrMoon", "NO");
    defaults.setString("screen_name", "读者");
    defaults.setBool("flag", true);
    defaults.setNumber("expiry", 1.5);
    defaults.removeObject("screen_name");

    // Read from the file and not through `defaults`, which shows that the values reached the disk
    // without a separate save call.
    auto stored = readPropertyListFile(UserDefaults::path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored->find("isSunOrMoon")->string(), "NO");
    EXPECT_EQ(stored->find("screen_name"), nullptr);
    EXPECT_TRUE(defaults.boolean("flag"));
    EXPECT_DOUBLE_EQ(defaults.number("expiry"), 1.5);
}

TEST_F(StoresTest, MalformedUserDefaultsFileReadsAsEmpty)
{
    // The markup breaks off inside a key, so nothing can be parsed. The store must answer with no
    // value and still accept the next write.
    ASSERT_TRUE(files::writeFileAtomically(UserDefaults::path(), "<plist><dict><key>x"));
    EXPECT_FALSE(UserDefaults::standard().string("x"));
    UserDefaults::standard().setString("x", "y");
    EXPECT_EQ(UserDefaults::standard().string("x"), "y");
}

// What a damaged file looks like: a text with a NUL inside, which the
// property-list library would abort on.
std::string damagedPlist(const std::string& key)
{
    // The NUL is added as a one-character std::string, because a literal turned into a string
    // would end at it.
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>" + key + "</key><string>x"
        + std::string(1, '\0') + "y</string></dict></plist>";
}

TEST_F(StoresTest, ADamagedUserDefaultsFileIsSetAsideNotLost)
{
    std::string path = UserDefaults::path();
    ASSERT_TRUE(files::createDirectories(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(files::writeFileAtomically(path, damagedPlist("isSunOrMoon")));
    // This read is what finds the damage and sets the file aside.
    EXPECT_FALSE(UserDefaults::standard().string("isSunOrMoon"));
    EXPECT_EQ(files::readFile(path + ".damaged"), damagedPlist("isSunOrMoon"));

    UserDefaults::standard().setString("isSunOrMoon", "YES");
    EXPECT_EQ(*readPropertyListFile(path)->find("isSunOrMoon")->string(), "YES");
    // The new write must leave the damaged copy as it was, byte for byte.
    EXPECT_EQ(files::readFile(path + ".damaged"), damagedPlist("isSunOrMoon"));
}

TEST_F(StoresTest, ADamagedCredentialFileIsSetAsideStillPrivate)
{
    auto& store = CredentialStore::shared();
    // A good file is written first, so the damage appears beneath a store already in use, and the
    // next read has to notice it.
    ASSERT_TRUE(store.setItem("Microblog_UserID", "12345"));
    std::string path = CredentialStore::path();
    ASSERT_TRUE(files::writeFileAtomically(path, damagedPlist("Microblog_AccessToken"), 0600));

    EXPECT_FALSE(store.item("Microblog_AccessToken"));
    // Moved, not copied: nothing stays at the old path until the next write.
    EXPECT_FALSE(files::exists(path));
    EXPECT_EQ(files::readFile(path + ".damaged"), damagedPlist("Microblog_AccessToken"));
    struct stat info {};
    ASSERT_EQ(::stat((path + ".damaged").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(store.setItem("Microblog_AccessToken", "fresh"));
    EXPECT_EQ(store.item("Microblog_AccessToken"), "fresh");
    EXPECT_EQ(files::readFile(path + ".damaged"), damagedPlist("Microblog_AccessToken"));
}

TEST_F(StoresTest, CredentialFileIsReadableOnlyByItsOwner)
{
    auto& store = CredentialStore::shared();
    EXPECT_FALSE(store.item("Microblog_AccessToken"));
    ASSERT_TRUE(store.setItem("Microblog_AccessToken", "token-value"));
    ASSERT_TRUE(store.setItem("Microblog_UserID", "12345"));
    EXPECT_EQ(store.item("Microblog_AccessToken"), "token-value");

    struct stat info {};
    ASSERT_EQ(::stat(CredentialStore::path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string folder = CredentialStore::path().substr(0, CredentialStore::path().rfind('/'));
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(store.removeItem("Microblog_AccessToken"));
    EXPECT_FALSE(store.item("Microblog_AccessToken"));
    EXPECT_EQ(store.item("Microblog_UserID"), "12345");
    // Removing a key that was never there counts as success.
    EXPECT_TRUE(store.removeItem("never-stored"));
}

}  // namespace
