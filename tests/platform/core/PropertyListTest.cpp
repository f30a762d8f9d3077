/*
 * Checks reading and writing of property lists, in XML and in a hand-built binary form. Small
 * helpers encode single binary objects and wrap them, or an XML body, into a complete document, so
 * that a damaged sample can differ from a sound one in one detail. The tests cover the round trip,
 * refusal of malformed input, refusal to write values that cannot be stored, setting damaged files
 * aside, and what a write leaves in the folder.
 */
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// A binary property list of one dictionary entry, key and value given as
// their encoded objects.
std::string binaryPlist(const std::string& key, const std::string& value)
{
    // The layout is the 8-byte header, the objects, one offset byte per object, then a 32-byte
    // trailer. With ascii("a") and ascii("x") the objects start at 8, 11 and 13, the offset table
    // at 15, and the whole takes 50 bytes.
    std::string bytes = "bplist00";
    std::string offsets;
    auto add = [&](const std::string& object) {
        // The offset is noted before the object is appended, so it marks the object's first byte.
        // It is kept in one byte, so the objects must stay short enough for each offset to fit.
        offsets += char(bytes.size());
        bytes += object;
    };
    // A dictionary with one entry, whose key is object 1 and whose value is object 2. It must be
    // added first, because the trailer's zero bytes name object 0 as the root. The length is given
    // explicitly, as for other byte strings here.
    add(std::string("\xd1\x01\x02", 3));
    add(key);
    add(value);
    size_t table = bytes.size();
    bytes += offsets;
    std::string trailer(32, '\0');
    // The trailer's larger fields are big-endian, so setting their last bytes, 15 and 31, is
    // enough for small values.
    trailer[6] = 1;   // offset width
    trailer[7] = 1;   // reference width
    trailer[15] = 3;  // objects
    trailer[31] = char(table);
    return bytes + trailer;
}

// The low half of the marker byte holds the length, and 15 there means that a longer count
// follows, so this works for texts of up to 14 bytes.
std::string ascii(const std::string& text) { return char(0x50 + text.size()) + text; }

std::string utf16(const std::u16string& text)
{
    // The count is in UTF-16 units, not bytes, with the same limit of 14; each unit follows with
    // its high byte first.
    std::string object(1, char(0x60 + text.size()));
    for (char16_t c : text) {
        object += char(c >> 8);
        object += char(c & 0xff);
    }
    return object;
}

std::string date(double since2001)
{
    uint64_t raw = 0;
    // Copying the bytes gives the double's bit pattern unchanged; a cast would convert the number
    // instead.
    std::memcpy(&raw, &since2001, sizeof raw);
    std::string object(1, '\x33');
    // Shifting from 56 down to 0 writes the highest byte first, whatever the byte order of the
    // machine.
    for (int shift = 56; shift >= 0; shift -= 8)
        object += char(raw >> shift);
    return object;
}

// "a", a NUL, then "b".
std::string nulBetween(const std::string& a, const std::string& b) { return a + std::string(1, '\0') + b; }

std::string xmlPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>" + body + "</dict>\n</plist>\n";
}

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
    // An empty result would make the dereferences below undefined, hence the ASSERT before them.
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

TEST_F(PropertyListTest, DamageTheLibraryCannotTakeIsMalformedNotFatal)
{
    // Well-formed ones first, to show the damage is all that differs.
    EXPECT_EQ(*parsePropertyList(binaryPlist(ascii("a"), ascii("x")))->find("a")->string(), "x");
    EXPECT_EQ(*parsePropertyList(binaryPlist(utf16(u"键"), utf16(u"值")))->find("键")->string(), "值");
    // Binary dates count from the start of 2001, so 0 comes out as 978307200, the seconds from
    // 1970 to 2001.
    EXPECT_EQ(parsePropertyList(binaryPlist(ascii("d"), date(0)))->find("d")->date()->secondsSince1970, 978307200);
    // The two accepted dates are the ends of a signed 32-bit count of seconds from 2001; the
    // damaged list holds the dates one second beyond each.
    EXPECT_TRUE(parsePropertyList(xmlPlist("<key>d</key><date>2069-01-19T03:14:07Z</date>")));
    EXPECT_TRUE(parsePropertyList(xmlPlist("<key>d</key><date>1932-12-13T20:45:52Z</date>")));

    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"NUL in an XML key", xmlPlist(nulBetween("<key>a", "b</key><string>x</string>"))},
        {"NUL in an XML string", xmlPlist(nulBetween("<key>a</key><string>x", "y</string>"))},
        {"NUL in a binary key", binaryPlist(utf16(std::u16string(u"a\0b", 3)), ascii("x"))},
        {"NUL in a binary string", binaryPlist(ascii("a"), utf16(std::u16string(u"x\0y", 3)))},
        {"NUL in a binary ASCII string", binaryPlist(ascii("a"), ascii(nulBetween("x", "y")))},
        {"XML date past 2069", xmlPlist("<key>d</key><date>2069-01-19T03:14:08Z</date>")},
        {"XML date before 1932-12-13T20:45:52Z", xmlPlist("<key>d</key><date>1932-12-13T20:45:51Z</date>")},
        {"XML date of a huge year", xmlPlist("<key>d</key><date>99999999-01-01T00:00:00Z</date>")},
        {"XML date that is no date", xmlPlist("<key>d</key><date>tomorrow</date>")},
        {"binary huge date", binaryPlist(ascii("d"), date(1e300))},
        {"binary date not a number", binaryPlist(ascii("d"), date(std::nan("")))},
        {"binary date past 2069", binaryPlist(ascii("d"), date(2147483648.0))},
        {"truncated XML", xmlPlist("<key>a</key><string>x</string>").substr(0, 90)},
        {"truncated binary", binaryPlist(ascii("a"), ascii("x")).substr(0, 30)},
    };
    for (auto& [name, bytes] : damaged)
        EXPECT_FALSE(parsePropertyList(bytes)) << name;
}

TEST_F(PropertyListTest, WhatAPropertyListCannotHoldIsNotWritten)
{
    std::string path = sandbox_->file("refused.plist");
    // Each value can be built in memory but not stored. The nested case shows that the check goes
    // down through arrays and dictionaries.
    const std::vector<std::pair<std::string, PlistValue>> refused = {
        {"NUL in a text", PlistValue(PlistValue::Dictionary{{"a", nulBetween("x", "y")}})},
        {"NUL in a key", PlistValue(PlistValue::Dictionary{{nulBetween("a", "b"), "x"}})},
        {"NUL deep inside", PlistValue(PlistValue::Array{PlistValue::Dictionary{{"a", std::string(1, '\0')}}})},
        {"date past 2069", PlistValue(PlistValue::Dictionary{{"d", PlistValue::Date{4102444800.0}}})},
        {"date of a huge year", PlistValue(PlistValue::Dictionary{{"d", PlistValue::Date{1e300}}})},
        {"date not a number", PlistValue(PlistValue::Dictionary{{"d", PlistValue::Date{std::nan("")}}})},
    };
    for (auto& [name, value] : refused) {
        // Serialising reports refusal as an empty string and writing reports it as false, and the
        // refused write leaves no file at the path.
        EXPECT_EQ(serializePropertyList(value), "") << name;
        EXPECT_FALSE(writePropertyListFile(path, value)) << name;
        EXPECT_FALSE(files::exists(path)) << name;
    }
}

TEST_F(PropertyListTest, ADamagedDictionaryFileIsMovedAsideWithItsBytes)
{
    std::string path = sandbox_->file("PeloraReader.plist");
    // A file that is not there is told apart from a damaged one, and nothing is set aside for it.
    EXPECT_EQ(readDictionaryFileSettingDamageAside(path).state, DictionaryFileRead::State::Missing);

    ASSERT_TRUE(writePropertyListFile(path, PlistValue(PlistValue::Dictionary{{"isSunOrMoon", "NO"}})));
    auto good = readDictionaryFileSettingDamageAside(path);
    EXPECT_EQ(good.state, DictionaryFileRead::State::Read);
    EXPECT_EQ(*good.dictionary.at("isSunOrMoon").string(), "NO");

    std::string nul = xmlPlist(nulBetween("<key>isSunOrMoon</key><string>N", "O</string>"));
    const std::string damaged[] = {nul, "<plist><dict><key>x", std::string("bplist00\xff\xff\xff\xff\x00\x01", 14),
        serializePropertyList(PlistValue(PlistValue::Array{"not", "a", "dictionary"}))};
    // Earlier copies stay in place over the rounds, so each new one needs a fresh name: ".damaged"
    // first, then numbers from 2 up.
    std::vector<std::string> asides = {path + ".damaged", path + ".damaged-2", path + ".damaged-3",
        path + ".damaged-4"};
    for (size_t i = 0; i < std::size(damaged); ++i) {
        // The previous round moved the file away, so each round starts by writing it anew.
        ASSERT_TRUE(files::writeFileAtomically(path, damaged[i]));
        auto read = readDictionaryFileSettingDamageAside(path);
        EXPECT_EQ(read.state, DictionaryFileRead::State::Damaged) << i;
        EXPECT_TRUE(read.dictionary.empty()) << i;
        EXPECT_EQ(read.setAsidePath, asides[i]);
        EXPECT_FALSE(files::exists(path)) << i;
        // The bytes are compared exactly: setting aside must not repair or shorten the content.
        EXPECT_EQ(files::readFile(asides[i]), damaged[i]) << i;
    }
}

TEST_F(PropertyListTest, AWriteLeavesNoTemporaryFileBehind)
{
    std::string path = sandbox_->file("SetFont.plist");
    ASSERT_TRUE(writePropertyListFile(path, PlistValue(PlistValue::Dictionary{{"font", "10"}})));
    ASSERT_TRUE(writePropertyListFile(path, PlistValue(PlistValue::Dictionary{{"font", "32"}})));
    // The second write replaced an existing file, so both the first creation and the replacement
    // have had their chance to leave something behind.
    auto names = files::listDirectory(sandbox_->path());
    ASSERT_TRUE(names);
    EXPECT_EQ(std::count(names->begin(), names->end(), "SetFont.plist"), 1);
    for (auto& name : *names)
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
    EXPECT_EQ(*readPropertyListFile(path)->find("font")->string(), "32");
}

TEST_F(PropertyListTest, AWriteIntoAMissingFolderFailsAndSaysSo)
{
    // The parent folders are not made on the way, so the caller must create them first.
    EXPECT_FALSE(writePropertyListFile(sandbox_->file("no/such/folder/x.plist"), PlistValue()));
}

}  // namespace
