/*
 * Checks the sample data that the catalogue server serves, and the loader that reads it. Most
 * tests load the default data folder afresh and look at counts, text, barcodes, article ids and
 * search results. The last one works on a temporary folder instead, where it leaves files out or
 * damages them and expects the loader to fail with a message that names the cause.
 */
#include "tools/catalogue-server/CatalogueServer.h"
#include "tools/catalogue-server/SampleCatalogue.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using catalogue::SampleCatalogue;

// After a failed load this reports the reason and returns an empty catalogue, so the calling test
// can go on without touching an empty result.
SampleCatalogue load()
{
    std::string error;
    auto c = SampleCatalogue::load(catalogue::CatalogueServer::defaultDataFolder(), error);
    EXPECT_TRUE(c) << error;
    return c ? std::move(*c) : SampleCatalogue();
}

// One matching byte is enough. For example 小 is E5 B0 8F in UTF-8 and matches on E5; continuation
// bytes lie between 80 and BF and cannot match. The unsigned type is needed for the comparison, as
// a plain char may be negative.
bool hasChinese(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0xe4 && c <= 0xe9)  // lead bytes of the CJK block in UTF-8
            return true;
    return false;
}

// Weighs the first twelve digits 1, 3, 1, 3 and so on, and compares the check digit. For
// 9780000000002 the sum is 9 + 21 + 8 = 38, so the check digit must be 10 - 8 = 2, which it is.
bool validEan13(const std::string& code)
{
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[static_cast<std::size_t>(i)] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == code[12] - '0';
}

TEST(SampleCatalogue, HoldsAtLeastWhatTheStorefrontShows)
{
    SampleCatalogue c = load();
    EXPECT_GE(c.categories().size(), 4u);
    EXPECT_GE(c.titles().size(), 10u);
    EXPECT_GE(c.issues().size(), 30u);
    EXPECT_FALSE(c.homeSlides().empty());
    EXPECT_FALSE(c.homeRecommends().empty());
    EXPECT_FALSE(c.popular().empty());
    EXPECT_FALSE(c.tags().empty());
    EXPECT_GE(c.newPubs().size(), 2u);
    // More apps than two pages of six, so that the app page pages.
    EXPECT_GT(c.apps().size(), 12u);
    // Any type other than "magazine" is counted as "web", so the set reaches two members only if
    // both kinds occur.
    std::set<std::string> slideTypes;
    for (const auto& s : c.homeSlides())
        slideTypes.insert(s.type == "magazine" ? "magazine" : "web");
    EXPECT_EQ(slideTypes.size(), 2u) << "slides of both kinds";
}

TEST(SampleCatalogue, TextsAreChineseAndDatesAreIso)
{
    SampleCatalogue c = load();
    for (const auto& i : c.issues()) {
        EXPECT_TRUE(hasChinese(i.period) && hasChinese(i.intro) && hasChinese(i.topic)) << i.id;
        // Only the shape is tested: ten characters with dashes at positions 4 and 7, as in
        // 2000-01-31.
        EXPECT_EQ(i.date.size(), 10u) << i.id;
        EXPECT_EQ(i.date[4], '-') << i.id;
        EXPECT_EQ(i.date[7], '-') << i.id;
    }
    for (const auto& t : c.titles())
        EXPECT_TRUE(hasChinese(t.name)) << t.id;
    for (const auto& k : c.categories())
        EXPECT_TRUE(hasChinese(k.name) && !k.englishName.empty()) << k.id;
}

TEST(SampleCatalogue, BarcodesAreEan13AndNameOneTitle)
{
    SampleCatalogue c = load();
    // Kept across the titles, so a code repeated within one title or shared by two is caught.
    std::set<std::string> seen;
    for (const auto& t : c.titles()) {
        EXPECT_FALSE(t.barcodes.empty()) << t.id;
        for (const auto& code : t.barcodes) {
            EXPECT_TRUE(validEan13(code)) << code;
            EXPECT_TRUE(seen.insert(code).second) << code << " twice";
            ASSERT_NE(c.titleForBarcode(code), nullptr);
            EXPECT_EQ(c.titleForBarcode(code)->id, t.id);
        }
    }
    // This code has a correct check digit, so the lookup has to fail because no title carries it,
    // not because it is malformed.
    EXPECT_EQ(c.titleForBarcode("9780000000002"), nullptr);
}

TEST(SampleCatalogue, ArticleIdsAreUniqueAcrossIssues)
{
    // Favourites are keyed by article id alone.
    SampleCatalogue c = load();
    // Declared outside the loop, so an id used in two different issues is caught as well.
    std::set<int> aids;
    for (const auto& i : c.issues()) {
        auto articles = c.articlesOfIssue(i.id);
        EXPECT_GE(articles.size(), 3u) << i.id;
        for (const auto& a : articles)
            EXPECT_TRUE(aids.insert(a.aid).second) << a.aid;
    }
}

TEST(SampleCatalogue, SearchMatchesNamesTagsAndCategories)
{
    SampleCatalogue c = load();
    // Blanks around the key words do not change the result, and an empty search finds nothing
    // rather than everything.
    struct Case {
        const char* keyWords;
        std::vector<int> titles;
    } cases[] = {
        {"周刊", {102}},
        {"  周刊 ", {102}},
        {"数码", {301, 302}},
        {"生活", {102, 401, 402, 403, 601, 101}},
        {"fashion", {101, 102, 403}},
        {"", {}},
        {"不存在的杂志", {}},
    };
    for (const Case& k : cases) {
        // Collected in a set, so neither the order of the results nor the order in the table
        // matters.
        std::set<int> found;
        for (const auto* t : c.search(k.keyWords))
            found.insert(t->id);
        EXPECT_EQ(found, std::set<int>(k.titles.begin(), k.titles.end())) << k.keyWords;
    }
    for (const auto& tag : c.tags())
        EXPECT_FALSE(c.search(tag).empty()) << "the tag " << tag << " finds nothing";
}

TEST(SampleCatalogue, BadDataIsRefusedWithAReason)
{
    testsupport::TempDir dir;
    std::string error;
    // The folder is still empty here, and the reason has to name categories.json.
    EXPECT_FALSE(SampleCatalogue::load(dir.path(), error));
    EXPECT_NE(error.find("categories.json"), std::string::npos) << error;

    // A copy of the data with one broken reference.
    const std::string source = catalogue::CatalogueServer::defaultDataFolder();
    for (const char* name : {"categories.json", "titles.json", "issues.json", "home.json", "apps.json", "pages.json",
                             "articles.json", "paging.json"}) {
        std::ifstream in(source + "/" + name, std::ios::binary);
        // Both streams close at the end of each round, so the copies are complete before the
        // loader reads them.
        std::ofstream out(dir.file(name), std::ios::binary);
        out << in.rdbuf();
    }
    // Opening the file again empties it, so this replaces the good copy. Issue 424242 is not in
    // the data, while the JSON itself is well formed, so the refusal must come from checking
    // references.
    std::ofstream(dir.file("home.json"))
        << R"({"slides": [], "recommends": [424242], "popular": [], "tags": []})";
    EXPECT_FALSE(SampleCatalogue::load(dir.path(), error));
    EXPECT_NE(error.find("unknown issue"), std::string::npos) << error;

    // Now the syntax is broken, and the message has to name the file at fault.
    std::ofstream(dir.file("home.json")) << "{ not json";
    EXPECT_FALSE(SampleCatalogue::load(dir.path(), error));
    EXPECT_NE(error.find("home.json"), std::string::npos) << error;
}

}  // namespace
