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

    auto stored = readPropertyListFile(UserDefaults::path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored->find("isSunOrMoon")->string(), "NO");
    EXPECT_EQ(stored->find("screen_name"), nullptr);
    EXPECT_TRUE(defaults.boolean("flag"));
    EXPECT_DOUBLE_EQ(defaults.number("expiry"), 1.5);
}

TEST_F(StoresTest, MalformedUserDefaultsFileReadsAsEmpty)
{
    ASSERT_TRUE(files::writeFileAtomically(UserDefaults::path(), "<plist><dict><key>x"));
    EXPECT_FALSE(UserDefaults::standard().string("x"));
    UserDefaults::standard().setString("x", "y");
    EXPECT_EQ(UserDefaults::standard().string("x"), "y");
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
    EXPECT_TRUE(store.removeItem("never-stored"));
}

}  // namespace
