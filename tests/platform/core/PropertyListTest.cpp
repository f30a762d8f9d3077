#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class PropertyListTest : public testsupport::PlatformTest {};

TEST_F(PropertyListTest, EveryKindOfValueSurvivesAWriteAndARead)
{
    PlistValue::Dictionary dict{
        {"font", "17"},
        {"chinese", "字体大小"},
        {"flag", true},
        {"count", int64_t(42)},
        {"negative", int64_t(-7)},
        {"ratio", 0.25},
        {"opened", PlistValue::Date{1700000000}},
        {"bytes", PlistValue::Data{0, 1, 254, 255}},
        {"list", PlistValue::Array{"a", int64_t(1), false}},
        {"nested", PlistValue::Dictionary{{"k", "v"}}},
    };
    std::string path = sandbox_->file("all.plist");
    ASSERT_TRUE(writePropertyListFile(path, PlistValue(dict)));
    auto read = readPropertyListFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PlistValue(dict));
    EXPECT_EQ(*read->find("negative")->integer(), -7);
    EXPECT_NEAR(read->find("opened")->date()->secondsSince1970, 1700000000.0, 1e-6);
}

TEST_F(PropertyListTest, MissingOrMalformedFilesReadAsNone)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not xml", "font=17"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>font</key><string>17"},
        {"binary header only", "bplist00"},
        {"binary garbage", std::string("bplist00\xff\xff\xff\xff\x00\x01", 14)},
    };
    EXPECT_FALSE(readPropertyListFile(sandbox_->file("missing.plist")));
    for (auto& [name, content] : cases) {
        std::string path = sandbox_->file(name + ".plist");
        ASSERT_TRUE(files::writeFileAtomically(path, content));
        EXPECT_FALSE(readPropertyListFile(path)) << name;
    }
}

TEST_F(PropertyListTest, AWriteLeavesNoTemporaryFileBehind)
{
    std::string path = sandbox_->file("SetFont.plist");
    ASSERT_TRUE(writePropertyListFile(path, PlistValue(PlistValue::Dictionary{{"font", "10"}})));
    ASSERT_TRUE(writePropertyListFile(path, PlistValue(PlistValue::Dictionary{{"font", "32"}})));
    auto names = files::listDirectory(sandbox_->path());
    ASSERT_TRUE(names);
    EXPECT_EQ(std::count(names->begin(), names->end(), "SetFont.plist"), 1);
    for (auto& name : *names)
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
    EXPECT_EQ(*readPropertyListFile(path)->find("font")->string(), "32");
}

TEST_F(PropertyListTest, AWriteIntoAMissingFolderFailsAndSaysSo)
{
    EXPECT_FALSE(writePropertyListFile(sandbox_->file("no/such/folder/x.plist"), PlistValue()));
}

}  // namespace
