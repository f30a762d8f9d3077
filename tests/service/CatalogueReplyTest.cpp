/*
 * Checks the cataloguereply functions from the smallest up: integers out of text and JSON, fields
 * and lists out of a parsed element, header numbers, UTF-8 and body framing, and at the end the
 * two readers that take a whole reply. Larger tests walk a table of cases with EXPECT checks, so
 * one bad row does not hide the rows after it. The cases keep two outcomes apart: input without a
 * number often reads as 0, while a value that cannot be held or has the wrong type gives
 * std::nullopt or throws BuildFailure. No server is involved.
 */
#include "service/CatalogueReply.h"

#include <gtest/gtest.h>

#include <limits>

using cataloguereply::Container;
using nlohmann::json;

namespace {

// Leading white space and one plus sign are skipped, then digits are read up to the first other
// character, so "12.9" gives 12. Text without leading digits gives 0, not nullopt.
TEST(CatalogueReply, IntegerFromText)
{
    struct Case {
        std::string text;
        // Empty when a number was read but does not fit in uint32_t: 4294967295 is the last that
        // fits, and "-1" is refused although "-0" is 0.
        std::optional<uint32_t> value;
    };
    const Case cases[] = {
        {"25", 25},
        {"  25", 25},
        {"\t\n 7", 7},
        {"+12", 12},
        {"12abc", 12},
        {"12.9", 12},
        {"007", 7},
        {"abc", 0},
        {"", 0},
        {" ", 0},
        {"+", 0},
        {"-", 0},
        {"-0", 0},
        {"x12", 0},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"-1", std::nullopt},
        {" -25", std::nullopt},
    };
    // The quotes in the message let the empty and blank rows be told apart when one fails.
    for (const auto& c : cases)
        EXPECT_EQ(cataloguereply::integerFromText(c.text), c.value) << '"' << c.text << '"';
}

// Fractions are cut towards zero, so 25.9 gives 25 and -0.5 gives 0. Strings follow the text
// rules, which is why "none" is 0 while a JSON null, list or object has no number at all.
TEST(CatalogueReply, IntegerFromJson)
{
    struct Case {
        json value;
        std::optional<uint32_t> number;
    };
    // The range has to be checked before any cast, because converting a double such as 1e300 to an
    // integer type that cannot hold it is undefined in C++. The literal 4294967296u does not wrap
    // to 0: it takes a wider unsigned type.
    const Case cases[] = {
        {json(25), 25},
        {json(25.9), 25},
        {json(0.5), 0},
        {json(-0.5), 0},
        {json("25"), 25},
        {json(" 3 issues"), 3},
        {json("none"), 0},
        {json(true), 1},
        {json(false), 0},
        {json(4294967295u), 4294967295u},
        {json(4294967296u), std::nullopt},
        {json(-1), std::nullopt},
        {json(1e300), std::nullopt},
        {json(-1e300), std::nullopt},
        {json(std::numeric_limits<int64_t>::min()), std::nullopt},
        {json(nullptr), std::nullopt},
        {json::array({1}), std::nullopt},
        {json::object(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cataloguereply::integerFromJson(c.value), c.number) << c.value.dump();
}

// A missing key is tolerated by these readers, but a value of the wrong kind raises BuildFailure.
// They differ on an explicit null: integerField throws, textField treats it as missing.
TEST(CatalogueReply, FieldReaders)
{
    json element = json::parse(R"({"id": "25", "gone": null, "name": "读者", "count": 12, "flag": true,
        "list": [1], "object": {"a": 1}, "big": 5000000000})");
    EXPECT_EQ(cataloguereply::integerField(element, "id"), 25u);
    EXPECT_EQ(cataloguereply::integerField(element, "missing"), 0u);
    EXPECT_THROW(cataloguereply::integerField(element, "gone"), cataloguereply::BuildFailure);
    EXPECT_THROW(cataloguereply::integerField(element, "list"), cataloguereply::BuildFailure);
    EXPECT_THROW(cataloguereply::integerField(element, "object"), cataloguereply::BuildFailure);
    EXPECT_THROW(cataloguereply::integerField(element, "big"), cataloguereply::BuildFailure);

    EXPECT_EQ(cataloguereply::textField(element, "name"), "读者");
    EXPECT_EQ(cataloguereply::textField(element, "missing"), std::nullopt);
    EXPECT_EQ(cataloguereply::textField(element, "gone"), std::nullopt);
    // Numbers and booleans are turned into their JSON spelling; lists and objects have no such
    // text and throw.
    EXPECT_EQ(cataloguereply::textField(element, "count"), "12");
    EXPECT_EQ(cataloguereply::textField(element, "flag"), "true");
    EXPECT_THROW(cataloguereply::textField(element, "list"), cataloguereply::BuildFailure);
    EXPECT_THROW(cataloguereply::textField(element, "object"), cataloguereply::BuildFailure);

    EXPECT_EQ(cataloguereply::rawField(element, "list"), json::array({1}));
    // A missing key comes back as a JSON null, not as an exception, so a caller has to look at the
    // type before using the value.
    EXPECT_TRUE(cataloguereply::rawField(element, "missing").is_null());

    EXPECT_THROW(cataloguereply::objectElement(json(3)), cataloguereply::BuildFailure);
}

// A null pointer stands for "nothing to read": key missing, empty list or empty object, which the
// caller cannot tell apart. Other values must be lists made up of objects, so the 2 in "mixed"
// spoils that whole list.
TEST(CatalogueReply, NestedLists)
{
    json reply = json::parse(R"({"empty": [], "emptyObject": {}, "two": [{"id": 1}, {"id": 2}],
        "text": "x", "number": 3, "null": null, "truth": true, "object": {"id": 1}, "mixed": [{"id": 1}, 2]})");
    EXPECT_EQ(cataloguereply::nestedList(reply, "missing"), nullptr);
    EXPECT_EQ(cataloguereply::nestedList(reply, "empty"), nullptr);
    EXPECT_EQ(cataloguereply::nestedList(reply, "emptyObject"), nullptr);
    const json* two = cataloguereply::nestedList(reply, "two");
    // ASSERT ends the test here, since the next line goes through the pointer.
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->size(), 2u);
    for (const char* key : {"text", "number", "null", "truth", "object", "mixed"})
        EXPECT_THROW(cataloguereply::nestedList(reply, key), cataloguereply::BuildFailure) << key;
}

// Header values follow the text rules, so "x" reads as 0 just like a missing header, while
// 12345678901 is above 4294967295 and throws.
TEST(CatalogueReply, HeaderIntegers)
{
    platform::HeaderMap headers {{"total-count", "12"}, {"page-num", "x"}, {"huge", "12345678901"}};
    EXPECT_EQ(cataloguereply::headerInteger(headers, "total-count"), 12u);
    EXPECT_EQ(cataloguereply::headerInteger(headers, "page-num"), 0u);
    EXPECT_EQ(cataloguereply::headerInteger(headers, "missing"), 0u);
    EXPECT_THROW(cataloguereply::headerInteger(headers, "huge"), cataloguereply::BuildFailure);
}

TEST(CatalogueReply, Utf8Validity)
{
    EXPECT_TRUE(cataloguereply::isValidUtf8(""));
    EXPECT_TRUE(cataloguereply::isValidUtf8("plain [1, 2]"));
    EXPECT_TRUE(cataloguereply::isValidUtf8("中文 \xF0\x9F\x93\x96"));
    EXPECT_FALSE(cataloguereply::isValidUtf8("\xFF"));
    EXPECT_FALSE(cataloguereply::isValidUtf8("\xE4\xB8"));  // cut short
    EXPECT_FALSE(cataloguereply::isValidUtf8("\xC0\xAF"));  // overlong "/"
    // These bytes decode to U+D800, the first surrogate, which UTF-8 may not carry.
    EXPECT_FALSE(cataloguereply::isValidUtf8("\xED\xA0\x80"));  // surrogate
    // Decodes to 0x110000, one above the highest code point.
    EXPECT_FALSE(cataloguereply::isValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(cataloguereply::isValidUtf8("\x80"));
}

// A body counts as parsed when it is valid UTF-8, one complete JSON value with nothing after it,
// and its outermost value is the expected container.
TEST(CatalogueReply, BodyFraming)
{
    struct Case {
        std::string body;
        Container expected;
        bool parsed;
    };
    const Case cases[] = {
        {"[]", Container::List, true},
        {"[{\"id\": 1}]", Container::List, true},
        {"{}", Container::List, false},
        {"{}", Container::Object, true},
        {"[]", Container::Object, false},
        {"", Container::List, false},
        {"[1,", Container::List, false},
        {"\"text\"", Container::List, false},
        {"3", Container::Object, false},
        {"null", Container::Object, false},
        {"[\"\xFF\"]", Container::List, false},
        {"[\"\xC0\xAF\"]", Container::List, false},
        {"[] trailing", Container::List, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cataloguereply::parseBody(c.body, c.expected).has_value(), c.parsed) << c.body;
}

// Header names match in any letter case, but the value must be exactly "success". Success also
// needs a body of the expected kind.
TEST(CatalogueReply, ReadingAReply)
{
    using H = platform::HeaderMap;
    const H ok{{"result", "success"}};
    struct Case {
        const char* what;
        std::optional<H> headers;
        std::string body;
        Container expected;
        bool succeeded;
        // Filled when the result is not a success and the server sent a code; a broken body under
        // a success leaves it empty.
        std::optional<std::string> errorCode;
    };
    const Case cases[] = {
        {"a list", ok, "[]", Container::List, true, std::nullopt},
        {"an object", ok, "{}", Container::Object, true, std::nullopt},
        {"result in capitals", H{{"RESULT", "success"}}, "[]", Container::List, true, std::nullopt},
        {"Result as a proxy writes it", H{{"Result", "success"}}, "[]", Container::List, true, std::nullopt},
        {"the value Success", H{{"result", "Success"}}, "[]", Container::List, false, std::nullopt},
        {"failure with a code", H{{"result", "failure"}, {"Error-Code", "104"}}, "not json", Container::List, false,
         "104"},
        {"failure with a well-formed body", H{{"result", "failure"}, {"error-code", "104"}}, "[]", Container::List,
         false, "104"},
        {"no result, a code", H{{"error-code", "104"}}, "[]", Container::List, false, "104"},
        {"no headers at all", std::nullopt, "[]", Container::List, false, std::nullopt},
        {"an object for a list", ok, "{}", Container::List, false, std::nullopt},
        {"a list for an object", ok, "[]", Container::Object, false, std::nullopt},
        {"no body", ok, "", Container::List, false, std::nullopt},
        {"not UTF-8", ok, "\xFF[]", Container::List, false, std::nullopt},
        {"cut off", ok, "[1", Container::List, false, std::nullopt},
        {"a success's stray code is not passed on", H{{"result", "success"}, {"error-code", "104"}}, "{}",
         Container::List, false, std::nullopt},
    };
    for (const auto& c : cases) {
        cataloguereply::Reply reply{c.headers, c.body};
        auto verdict = cataloguereply::readBody(reply, c.expected);
        EXPECT_EQ(verdict.succeeded, c.succeeded) << c.what;
        EXPECT_EQ(verdict.errorCode, c.errorCode) << c.what;
        // isStorable has to agree with readBody on each row, or a reply could be stored that
        // cannot be read back.
        EXPECT_EQ(cataloguereply::isStorable(reply, c.expected), c.succeeded) << c.what;
        // Bodies such as "not json" would make json::parse throw, so the comparison is limited to
        // successes.
        if (c.succeeded) {
            EXPECT_EQ(verdict.body, json::parse(c.body)) << c.what;
        }
    }
}

// For these replies the headers decide alone: invalid bytes in the body do not prevent a success.
// A missing header map and an empty one both count as failure.
TEST(CatalogueReply, ReadingARecordsHeaders)
{
    using H = platform::HeaderMap;
    auto success = cataloguereply::readHeaders({H{{"Result", "success"}, {"UpdateUrl", "u"}}, "\xFF not json"});
    EXPECT_TRUE(success.succeeded);
    EXPECT_EQ(success.headers.at("updateurl"), "u");
    auto failure = cataloguereply::readHeaders({H{{"result", "failure"}, {"ERROR-CODE", "101"}}, ""});
    EXPECT_FALSE(failure.succeeded);
    EXPECT_EQ(failure.errorCode, "101");
    EXPECT_FALSE(cataloguereply::readHeaders({std::nullopt, ""}).succeeded);
    EXPECT_FALSE(cataloguereply::readHeaders({H{}, ""}).succeeded);
}

}  // namespace
