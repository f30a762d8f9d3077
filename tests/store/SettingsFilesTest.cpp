/*
 * Checks how SettingsFiles reads the font size and the page-turn sound from their property lists,
 * and what it falls back to when a file is absent, damaged or holds something unexpected. Each
 * test first reads without a file, then runs a table of file contents written straight to disk,
 * and ends by using the setter and reading the value back.
 */
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "store/DataRoot.h"
#include "store/SettingsFiles.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using SettingsFilesTest = testsupport::PlatformTest;

// Creates the folder first, as no setter may have run yet. ASSERT_TRUE needs a void function and
// on failure leaves just this helper, so the calling test goes on.
void writeRaw(const std::string& file, const std::string& bytes)
{
    platform::files::createDirectories(DataRoot::applicationFolder());
    ASSERT_TRUE(platform::files::writeFileAtomically(DataRoot::path(file), bytes));
}

// The value is passed as a whole XML element, so a case can choose its type as well as its text.
std::string plist(const std::string& key, const std::string& valueXml)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>)" + key + "</key>" + valueXml +
           "</dict></plist>";
}

TEST_F(SettingsFilesTest, TheFontSizeIsAWholeNumberFromTenToThirtyTwoElseSeventeen)
{
    EXPECT_EQ(SettingsFiles::fontSize(), 17);  // no file
    // Both ends of the range are tried from either side: 10 and 32 are kept, while 9 and 33 fall
    // back to 17.
    struct Case {
        std::string bytes;
        int size;
    } cases[] = {
        {plist("font", "<string>10</string>"), 10},
        {plist("font", "<string>32</string>"), 32},
        {plist("font", "<string>21</string>"), 21},
        {plist("font", "<string>9</string>"), 17},
        {plist("font", "<string>33</string>"), 17},
        {plist("font", "<string>20.5</string>"), 17},
        {plist("font", "<string>big</string>"), 17},
        {plist("font", "<string></string>"), 17},
        {plist("font", "<integer>20</integer>"), 17},  // the file holds text
        {plist("size", "<string>20</string>"), 17},
        {"not a property list", 17},
    };
    for (auto& c : cases) {
        writeRaw("/Application/SetFont.plist", c.bytes);
        EXPECT_EQ(SettingsFiles::fontSize(), c.size) << c.bytes;
    }
    // The last case left a file that is no property list, so the setter must also cope with
    // replacing that.
    ASSERT_TRUE(SettingsFiles::setFontSize(24));
    EXPECT_EQ(SettingsFiles::fontSize(), 24);
    auto stored = platform::readPropertyListFile(DataRoot::path("/Application/SetFont.plist"));
    // Each part is tested before the next one uses it, which makes the dereferences below valid.
    ASSERT_TRUE(stored && stored->find("font") && stored->find("font")->string());
    EXPECT_EQ(*stored->find("font")->string(), "24");
}

TEST_F(SettingsFilesTest, OnlyTheExactTextYesTurnsThePageTurnSoundOn)
{
    EXPECT_FALSE(SettingsFiles::pageTurnSound());
    // The match is case-sensitive and needs text: "yes" and a boolean true both leave the sound
    // off.
    struct Case {
        std::string bytes;
        bool on;
    } cases[] = {
        {plist("sound", "<string>YES</string>"), true},
        {plist("sound", "<string>yes</string>"), false},
        {plist("sound", "<string>NO</string>"), false},
        {plist("sound", "<true/>"), false},
        {"damaged", false},
    };
    for (auto& c : cases) {
        writeRaw("/Application/SetSound.plist", c.bytes);
        EXPECT_EQ(SettingsFiles::pageTurnSound(), c.on) << c.bytes;
    }
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    EXPECT_TRUE(SettingsFiles::pageTurnSound());
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(false));
    EXPECT_FALSE(SettingsFiles::pageTurnSound());
}

}  // namespace
