// Every catalogue call against the sample catalogue server: what is sent,
// what the screen receives.
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "service/AppDownLoadRecordInterface.h"
#include "service/DeviceUtil.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "service/SoftwareDownloadRecordInterface.h"
#include "service/StringAdditions.h"
#include "tests/service/CatalogueTestSupport.h"
#include "tests/service/RawHttpServer.h"
#include "tests/service/ScriptedServer.h"
#include "tools/catalogue-server/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using nlohmann::json;
using servicetest::Recorder;

namespace {

using MakeCall = std::function<std::shared_ptr<BaseInteerface>(const std::shared_ptr<Recorder>&)>;

// Creates the endpoint with the recorder as its delegate and sends it.
template <class T, class Send> MakeCall making(Send send)
{
    // Every run of the returned function makes a fresh endpoint, so one MakeCall can be sent
    // several times without state carried over. The endpoint is returned so that the caller can
    // keep it alive until its answer has come. The sender is copied in, but whatever it captured
    // by reference must still exist when the call is made.
    return [send](const std::shared_ptr<Recorder>& recorder) {
        auto endpoint = std::make_shared<T>();
        endpoint->setDelegate(recorder);
        send(*endpoint);
        return std::shared_ptr<BaseInteerface>(endpoint);
    };
}

std::string text(int value) { return std::to_string(value); }

// Works out the expected answers from the catalogue object the running server itself serves, so
// the tests hold for other sample data as long as it has the entries they pick. The outer server()
// is the fixture's wrapper with the log and the switches; the inner one knows the catalogue and
// builds its addresses.
class CatalogueCallsTest : public servicetest::CatalogueTest {
protected:
    const catalogue::SampleCatalogue& sample() { return server().server().catalogue(); }
    std::string picture(const std::string& kind, int id) { return server().server().pictureUrl(kind, id); }
    std::string package(int id) { return server().server().packageUrl(id); }
    std::string page(const std::string& name) { return server().baseUrl() + "/pages/" + name + ".html"; }
    std::string titleName(const catalogue::Issue& issue) { return sample().title(issue.title)->name; }

    // One recorded answer of a call made by `make`.
    json answerOf(const MakeCall& make)
    {
        // Waits for the first answer and then drains the run loop, so that a second answer already
        // queued is seen too. One answer is returned as it is. With more, the whole list comes
        // back as an array, which cannot equal a single expected object and shows the surplus in
        // the failure message. A timeout gives the string "no answer".
        auto recorder = std::make_shared<Recorder>();
        auto call = make(recorder);
        if (!waitForCalls(*recorder, 1))
            return "no answer";
        platform::RunLoop::main().runPending();
        return recorder->calls.size() == 1 ? recorder->calls[0] : json(recorder->calls);
    }

    // Fields without a value are written as explicit nulls, because a missing key and a null key
    // do not compare equal in nlohmann::json. An older issue keeps the nulls; the current one gets
    // its download number, name, detail picture and intro filled in.
    json issueModel(const catalogue::Issue& i, bool current)
    {
        json model = {{"sid", i.id}, {"period", i.period}, {"series", nullptr}, {"downLoadNum", nullptr},
            {"historyArray", nullptr}, {"name", nullptr}, {"imageDetail", nullptr}, {"starDetail", nullptr},
            {"star", i.star}, {"intro", nullptr}, {"downLoadUrl", package(i.id)},
            {"imageCover", picture("cover", i.id)}};
        if (current) {
            model["downLoadNum"] = i.downloadNum;
            model["name"] = titleName(i);
            model["imageDetail"] = picture("detail", i.id);
            model["intro"] = i.intro;
        }
        return model;
    }

    // The newest issue of a title with one page of the older ones.
    json issueList(int titleId, int pageNum)
    {
        // Relies on the newest issue coming first, and on the title having at least one issue.
        auto issues = sample().issuesOfTitle(titleId);
        json current = issueModel(*issues.front(), true);
        size_t size = size_t(sample().paging().backIssuesPerPage);
        json history = json::array();
        // Index 0 is the current issue, so the older ones start at 1. With 10 to a page, page 1
        // covers indexes 1 to 10 and page 2 starts at 1 + (2 - 1) * 10 = 11. Pages count from 1. A
        // page past the end skips the loop and leaves the history empty.
        for (size_t k = 1 + (size_t(pageNum) - 1) * size; k < issues.size() && history.size() < size; ++k)
            history.push_back(issueModel(*issues[k], false));
        // An empty page leaves historyArray at the null set by issueModel, not at an empty array.
        if (!history.empty())
            current["historyArray"] = history;
        // The total counts the current issue as well as the older ones, and pageNum repeats the
        // page that was asked for.
        return {{"model", current}, {"totalCount", issues.size()}, {"pageNum", pageNum}};
    }

    // The models of at most `count` titles from index `first`; the slice is cut short at the end
    // of the list. Each title in it needs an issue, since lastUpdate is the date of the first one.
    json titleModels(const std::vector<const catalogue::Title*>& titles, size_t first, size_t count)
    {
        json models = json::array();
        for (size_t k = first; k < titles.size() && k < first + count; ++k) {
            const auto& t = *titles[k];
            models.push_back({{"scategoryId", t.id}, {"logoUrl", picture("logo", t.id)}, {"sname", t.name},
                {"lastUpdate", sample().issuesOfTitle(t.id).front()->date}});
        }
        return models;
    }

    // A slide as the category recommendations carry it: the keys keep the server's spelling and
    // the numbers are text. A slide that is no magazine has the id "0" and a page link, while a
    // magazine has its issue number and an empty link. The home slides of EveryEndpoint hold the
    // same facts with numeric ids and other key names.
    json rawSlide(const catalogue::Slide& s)
    {
        bool magazine = s.type == "magazine";
        return {{"slide_id", text(s.slideId)}, {"type", s.type}, {"id", text(magazine ? s.issue : 0)},
            {"intro", s.intro}, {"image", picture("slide", s.slideId)}, {"link", magazine ? "" : page(s.page)}};
    }

    // Adds the name of the delegate call to its arguments, giving the flat object that the
    // recorder's entries are compared with. `rest` is taken by value, so the caller's object stays
    // unchanged.
    json op(const char* name, json rest)
    {
        rest["op"] = name;
        return rest;
    }
};

// Builds all expected answers first and then sends the calls one after another, comparing both the
// delegate's answer and the request line the server logged.
TEST_F(CatalogueCallsTest, EveryEndpoint)
{
    std::string session = logIn();
    const auto& cat = sample();

    json slides = json::array();
    for (const auto& s : cat.homeSlides()) {
        // A slide leads either to an issue or to a page: a magazine has its issue as sid and an
        // empty link, any other type has sid 0 and a page address.
        bool magazine = s.type == "magazine";
        slides.push_back({{"slideId", s.slideId}, {"intro", s.intro}, {"sid", magazine ? s.issue : 0},
            {"imageString", picture("slide", s.slideId)}, {"link", magazine ? "" : page(s.page)}, {"type", s.type}});
    }
    json covers = json::array();
    // The covers come back in the same model as the slides, but only the issue and its picture are
    // filled in.
    for (int id : cat.homeRecommends())
        covers.push_back({{"slideId", 0}, {"intro", nullptr}, {"sid", id}, {"imageString", picture("cover", id)},
            {"link", nullptr}, {"type", nullptr}});
    json popular = json::array();
    for (const auto& p : cat.popular()) {
        const auto& i = *cat.issue(p.issue);
        popular.push_back({{"sid", i.id}, {"period", i.period}, {"imageCover", picture("cover", i.id)},
            {"date", i.date}, {"name", titleName(i)}, {"star", i.star}, {"tend", p.tend},
            {"downLoadUrl", package(i.id)}, {"downLoadNum", i.downloadNum}});
    }
    json groups = json::array();
    for (const auto& g : cat.newPubs()) {
        json issues = json::array();
        for (const auto* i : g.issues)
            issues.push_back({{"sid", i->id}, {"name", titleName(*i)}, {"logoPath", picture("cover", i->id)},
                {"filePath", nullptr}, {"fileUrl", nullptr}, {"downloadState", 0}});
        groups.push_back({{"dateString", g.date}, {"arrayPub", issues}});
    }
    const auto& issue = cat.issues().front();
    // The other issues of the same title, without the issue itself. Their ids stay text here,
    // unlike the numeric sid of the model around them.
    json series = json::array();
    for (const auto* other : cat.issuesOfTitle(issue.title))
        if (other->id != issue.id)
            series.push_back({{"id", text(other->id)}, {"period", other->period}});
    // Starts from the fully filled model and then takes back the star and the download number,
    // which the detail answer leaves null.
    json detail = issueModel(issue, true);
    detail["series"] = series;
    detail["star"] = nullptr;
    detail["downLoadNum"] = nullptr;
    json categories = json::array();
    for (const auto& c : cat.categories())
        categories.push_back({{"mcategoryid", c.id}, {"ename", c.englishName}, {"mname", c.name}});
    const auto& category = cat.categories().front();
    auto categoryTitles = cat.titlesOfCategory(category.id);
    // For the titles of a category, the expected pageNum is the number of pages, not the page
    // asked for. It is rounded up: 21 titles at 20 to a page give (21 + 19) / 20 = 2. Asking for
    // page 99 is still a success, with the same two totals and an empty list.
    size_t titlePage = size_t(cat.paging().subCategoryPageSize);
    const auto& recommends = *cat.recommends(category.id);
    json top = json::array(), middle = json::array();
    for (const auto& s : recommends.top)
        top.push_back(rawSlide(s));
    for (int id : recommends.middle)
        middle.push_back({{"id", text(id)}, {"name", titleName(*cat.issue(id))}, {"period", cat.issue(id)->period}});
    // The target depends on the type: an advertisement leads to a page address, anything else to
    // an id written as text.
    const auto& ad = recommends.bottom;
    json bottom = {{"aid", text(ad.aid)}, {"image", picture("ad", ad.aid)}, {"type", ad.type},
        {"target", ad.type == "advertise" ? page(ad.page) : text(ad.target)}};
    json apps = json::array();
    // Apps count their pages from 0, so page 1 of size 6 covers indexes 6 to 11. The second bound
    // cuts the page short when there are fewer apps, while totalCount in the answer still counts
    // them all.
    for (size_t k = 6; k < 12 && k < cat.apps().size(); ++k) {
        const auto& a = cat.apps()[k];
        apps.push_back(
            {{"sid", a.id}, {"icon", picture("icon", a.id)}, {"lIntro", a.longIntro}, {"sIntro", a.shortIntro},
                {"name", a.name}, {"developer", a.developer}, {"downLoad", page("app-" + text(a.id))}});
    }
    // A tag is a bare word that comes back in the category model, with id 0 and no English name.
    json tags = json::array();
    for (const auto& t : cat.tags())
        tags.push_back({{"mcategoryid", 0}, {"ename", nullptr}, {"mname", t}});
    // The spaces at both ends and the Chinese characters have to survive the trip: they go out
    // percent-encoded, with %20 for a space, and the server must read back exactly this text,
    // untrimmed.
    const std::string keyWords = " 潮流 ";
    auto found = cat.search(keyWords);
    // The barcode belongs to this title, so the barcode search is expected to give the same issue
    // list as asking for the title itself.
    const auto& title = *cat.title(categoryTitles.front()->id);
    const std::string barcode = title.barcodes.front();

    // The path and the parameters are kept apart because the session id goes between them in the
    // request line.
    struct Case {
        const char* name;
        MakeCall make;
        std::string path;
        std::string parameters;  // the query after the session id, as sent
        platform::HeaderMap parameterHeaders;  // decoded, as the server reads them
        json answer;
    };
    // Many of the senders capture the locals above by reference. That works because the calls are
    // made in the loop below, while those locals still exist.
    const Case cases[] = {
        {"home slides", making<IndexSlideInterface>([](auto& e) { e.getIndexSlidePicture(); }),
            "/pelorareader/recommend/index_slide/iphone", "", {},
            op("getIndexSlidePictureSuccessed", {{"models", slides}})},
        {"home covers", making<IndexRecommendsInterface>([](auto& e) { e.getIndexRecommends(); }),
            "/pelorareader/recommend/index_recommends", "", {},
            op("getIndexRecommendsSuccessed", {{"models", covers}})},
        {"ranking", making<MagazineDownloadPopularInterface>([](auto& e) { e.getMagazineDownloadPopular(); }),
            "/pelorareader/magazine2/popular", "", {},
            op("getMagazineDownloadPopularSuccessed", {{"models", popular}})},
        {"new issues", making<NewPubsInterface>([](auto& e) { e.getNewPubs(); }), "/pelorareader/magazine2/new_pubs",
            "", {}, op("getNewPubsSuccessed", {{"models", groups}})},
        {"detail", making<MagazineDetailInterface>([&](auto& e) { e.getMagezineDetailWithMagid(issue.id); }),
            "/pelorareader/magazine2/detail/" + text(issue.id), "", {},
            op("getMagazineDetailSuccessed", {{"model", detail}})},
        {"main categories", making<MainCategoryInterface>([](auto& e) { e.getMainCategory(); }),
            "/pelorareader/magazine2/main_category", "", {}, op("getMainCategorySuccessed", {{"models", categories}})},
        {"titles of a category", making<SubCategory>([&](auto& e) { e.getSubCategoryWithMcategoryid(category.id, 1); }),
            "/pelorareader/magazine2/sub_category/" + text(category.id) + "/1", "", {},
            op("getSubCategorySuccess",
                {{"models", titleModels(categoryTitles, 0, titlePage)}, {"totalCount", categoryTitles.size()},
                    {"pageNum", (categoryTitles.size() + titlePage - 1) / titlePage}})},
        {"titles of a category past the last page",
            making<SubCategory>([&](auto& e) { e.getSubCategoryWithMcategoryid(category.id, 99); }),
            "/pelorareader/magazine2/sub_category/" + text(category.id) + "/99", "", {},
            op("getSubCategorySuccess",
                {{"models", json::array()}, {"totalCount", categoryTitles.size()},
                    {"pageNum", (categoryTitles.size() + titlePage - 1) / titlePage}})},
        {"category recommendations", making<McategoryRecommendsInterface>([&](auto& e) {
             e.getMcatagoryRecommendsWithMcategoryid(uint32_t(category.id));
         }),
            "/pelorareader/recommend/mcategory_recommends/" + text(category.id) + "/iphone", "", {},
            op("getMcategoryRecommendsSuccessed",
                {{"model", {{"middleArray", middle}, {"topArray", top}, {"bottomDic", bottom}}}})},
        {"issues of a title", making<MagazinesInterface>([&](auto& e) { e.getMagazinesWithScategoryid(title.id, 1); }),
            "/pelorareader/magazine2/magazines/" + text(title.id) + "/1", "", {},
            op("getMagazinesSuccess", issueList(title.id, 1))},
        {"issues of a title past the last page",
            making<MagazinesInterface>([&](auto& e) { e.getMagazinesWithScategoryid(title.id, 40); }),
            "/pelorareader/magazine2/magazines/" + text(title.id) + "/40", "", {},
            op("getMagazinesSuccess", issueList(title.id, 40))},
        {"apps", making<AppRecommendInterface>([](auto& e) { e.getAppRecommendWithPageNum(1, 6); }),
            "/software/recommend_for/p_iphone", "&page-no=1&page-size=6", {{"page-no", "1"}, {"page-size", "6"}},
            op("getAppRecommendSuccessed", {{"models", apps}, {"totalCount", cat.apps().size()}})},
        {"search tags", making<SearchTagsInterface>([](auto& e) { e.getSearchTags(); }),
            "/pelorareader/magazine2/search_tags", "", {}, op("getSearchTagsSuccessed", {{"models", tags}})},
        {"search", making<SearchInterface>([&](auto& e) { e.getSearchResultWithKeyWords(keyWords, 1); }),
            "/pelorareader/magazine2/search", "&kw=%20%E6%BD%AE%E6%B5%81%20&page=1", {{"kw", keyWords}, {"page", "1"}},
            op("getSearchResultSuccessed",
                {{"models", titleModels(found, 0, size_t(cat.paging().searchPageSize))}, {"totalCount", found.size()},
                    {"pageNum", 1}})},
        {"barcode", making<BarCodeSearchInterface>([&](auto& e) { e.getBarBookWithBarNumber(barcode, 1); }),
            "/pelorareader/magazine2/d1code/" + barcode + "/1", "", {},
            op("getBarBookSucceed", issueList(title.id, 1))},
    };
    for (const auto& c : cases) {
        // Emptied before each call, so that the count and the last entry below speak of this call
        // alone.
        server().log().clear();
        json answer = answerOf(c.make);
        EXPECT_EQ(answer, c.answer) << c.name << "\n" << answer.dump(1).substr(0, 4000);
        auto sent = server().log().last();
        ASSERT_TRUE(sent.has_value()) << c.name;
        EXPECT_EQ(server().log().count(), 1u) << c.name;
        // The whole request line is compared, so a change in the order of the parameters or in
        // their encoding shows up here. For the apps it ends in "?phpsessid=", the session id and
        // "&page-no=1&page-size=6".
        EXPECT_EQ(sent->target, c.path + "?phpsessid=" + session + c.parameters) << c.name;
        // The parameters travel a second time as request headers, and the server must read the
        // same values from those.
        for (const auto& [name, value] : c.parameterHeaders)
            EXPECT_EQ(sent->header(name), value) << c.name << " " << name;
    }
    // The sample data has to exercise what is compared above.
    EXPECT_FALSE(found.empty());
    EXPECT_GT(categoryTitles.size(), 0u);
    // With a single issue the history would be null, and the paging of older issues would go
    // unchecked.
    EXPECT_GT(cat.issuesOfTitle(title.id).size(), 1u);
}

// The code in each failure comes from the server and must reach the delegate unchanged. In these
// cases 103 answers an id or barcode that names nothing, and 101 a page or a page size of 0. The
// spelling of the failure names differs between endpoints, "Faild" among them, and is compared
// letter by letter.
TEST_F(CatalogueCallsTest, FailuresCarryTheServersErrorCode)
{
    logIn();
    struct Case {
        const char* name;
        MakeCall make;
        json answer;
    };
    const Case cases[] = {
        {"no such issue", making<MagazineDetailInterface>([](auto& e) { e.getMagezineDetailWithMagid(999999); }),
            servicetest::failure("getMagazineDetailFailed", "103")},
        {"no such category", making<SubCategory>([](auto& e) { e.getSubCategoryWithMcategoryid(999, 1); }),
            servicetest::failure("getSubCategoryFailed", "103")},
        {"page 0 of a category", making<SubCategory>([](auto& e) { e.getSubCategoryWithMcategoryid(1, 0); }),
            servicetest::failure("getSubCategoryFailed", "101")},
        {"no such title", making<MagazinesInterface>([](auto& e) { e.getMagazinesWithScategoryid(-5, 1); }),
            servicetest::failure("getMagazinesFailed", "103")},
        {"no such category's recommendations",
            making<McategoryRecommendsInterface>([](auto& e) { e.getMcatagoryRecommendsWithMcategoryid(999); }),
            servicetest::failure("getMcategoryRecommendsFailed", "103")},
        {"apps: page size 0", making<AppRecommendInterface>([](auto& e) { e.getAppRecommendWithPageNum(0, 0); }),
            servicetest::failure("getAppRecommendFailed", "101")},
        {"search: page 0", making<SearchInterface>([](auto& e) { e.getSearchResultWithKeyWords("x", 0); }),
            servicetest::failure("getSearchResultFaild", "101")},
        {"unknown barcode", making<BarCodeSearchInterface>([](auto& e) { e.getBarBookWithBarNumber("0000", 1); }),
            servicetest::failure("getBarBookFailed", "103")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answerOf(c.make), c.answer) << c.name;

    // A server fault without catalogue headers: the failure has no code.
    server().switches().setServerError(true, "/pelorareader/magazine2/popular");
    // Failure() without a second argument stands for an answer that carries no error code, which
    // differs from one carrying a code.
    EXPECT_EQ(answerOf(making<MagazineDownloadPopularInterface>([](auto& e) { e.getMagazineDownloadPopular(); })),
        servicetest::failure("getMagazineDownloadPopularFaild"));
}

TEST_F(CatalogueCallsTest, ACutOffBodyGetsTheFailureOnce)
{
    logIn();
    server().switches().setMalformedJson(true);
    // Both endpoints report to the same recorder, so a surplus answer from either one would show
    // in the list below.
    auto recorder = std::make_shared<Recorder>();
    auto popular = std::make_shared<MagazineDownloadPopularInterface>();
    popular->setDelegate(recorder);
    popular->getMagazineDownloadPopular();
    auto detail = std::make_shared<MagazineDetailInterface>();
    detail->setDelegate(recorder);
    detail->getMagezineDetailWithMagid(sample().issues().front().id);
    // Waiting on each endpoint, not on a number of recorded calls, makes sure that both have
    // ended. Draining the run loop afterwards lets a second answer that is already queued arrive
    // before the comparison.
    ASSERT_TRUE(waitUntilAnswered(*popular));
    ASSERT_TRUE(waitUntilAnswered(*detail));
    platform::RunLoop::main().runPending();
    std::vector<json> expected {servicetest::failure("getMagazineDownloadPopularFaild"),
        servicetest::failure("getMagazineDetailFailed")};
    // Two calls are under way at once and may end in either order, so both lists are sorted before
    // they are compared.
    std::sort(recorder->calls.begin(), recorder->calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recorder->calls, expected);
    // One request for each endpoint: a reply that cannot be parsed is not asked for again.
    EXPECT_EQ(server().log().count(), 2u);
}

TEST_F(CatalogueCallsTest, BarcodeTextIsPercentEncodedInThePath)
{
    logIn();
    // Left unencoded, the question mark would start the query and the number sign a fragment, so
    // the server would see only part of the code.
    const std::string code = "97 71?#中&x";
    auto recorder = std::make_shared<Recorder>();
    auto search = std::make_shared<BarCodeSearchInterface>();
    search->setDelegate(recorder);
    search->getBarBookWithBarNumber(code, 2);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("getBarBookFailed", "103"));
    auto sent = server().log().last();
    ASSERT_TRUE(sent.has_value());
    // The first comparison ties the path to the shared encoding function, the second pins the
    // actual bytes. A change in that function would pass the first and fail the second.
    EXPECT_EQ(sent->path, "/pelorareader/magazine2/d1code/" + URLEncodedString(code) + "/2");
    EXPECT_EQ(sent->path, "/pelorareader/magazine2/d1code/97%2071%3F%23%E4%B8%AD%26x/2");
    EXPECT_EQ(sent->query, "phpsessid=" + *MySingleton::sharedSingleton().sessionId());
}

TEST_F(CatalogueCallsTest, ABarcodeThatWouldNameAnotherPathIsNotSent)
{
    logIn();
    // An empty code would leave an empty path segment, and the other two are dot segments, which
    // URL handling resolves away: d1code/../1 would become just 1 under magazine2.
    // Percent-encoding does not help, as a dot is an unreserved character.
    for (const char* code : {"", ".", ".."}) {
        server().log().clear();
        auto recorder = std::make_shared<Recorder>();
        auto search = std::make_shared<BarCodeSearchInterface>();
        search->setDelegate(recorder);
        search->getBarBookWithBarNumber(code, 1);
        // The refusal is reported later, through the run loop, like any other answer. A caller can
        // thus rely on not being called back while it is still inside the request method.
        EXPECT_TRUE(recorder->calls.empty()) << "answered inside the request operation: " << code;
        // No request object was made, so nothing could have gone out.
        EXPECT_EQ(search->request(), nullptr) << code;
        ASSERT_TRUE(waitUntilAnswered(*search)) << code;
        platform::RunLoop::main().runPending();
        // Exactly one failure, and without a code, since no server has answered.
        EXPECT_EQ(json(recorder->calls), json({servicetest::failure("getBarBookFailed")})) << code;
        EXPECT_EQ(server().log().count(), 0u) << code;
    }
    // Dots inside a code are only text.
    auto recorder = std::make_shared<Recorder>();
    // Three dots are no dot segment, so this code is sent as it stands.
    auto search = std::make_shared<BarCodeSearchInterface>();
    search->setDelegate(recorder);
    search->getBarBookWithBarNumber("...", 1);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(server().log().last()->path, "/pelorareader/magazine2/d1code/.../1");
}

// The first round runs without an update link and the second with one. The record succeeds both
// times, and the missing link must arrive as null.
TEST_F(CatalogueCallsTest, AppStartRecordWithAndWithoutUpdateLink)
{
    logIn();
    const std::string mac = DeviceUtil::getMacAddress();
    for (std::optional<std::string> link :
        {std::optional<std::string>(), std::optional<std::string>(server().baseUrl() + "/pages/update.html")}) {
        server().switches().setUpdateUrl(link);
        server().log().clear();
        auto recorder = std::make_shared<Recorder>();
        // The constructor itself sends the record; no further method is called. The delegate is
        // set only afterwards, which works because the answer arrives later, while waitForCalls
        // runs.
        auto access = std::make_shared<PeloraReaderAccessInterface>("pelorareader", "appStore", "appstore", 212, mac);
        access->setDelegate(recorder);
        ASSERT_TRUE(waitForCalls(*recorder, 1));
        EXPECT_EQ(recorder->calls[0],
            json({{"op", "PeloraReaderProductUpdateConnectDidFinished"}, {"result", "success"},
                {"updateurl", link ? json(*link) : json()}}));
        auto sent = server().log().last("/record/access/iphone");
        ASSERT_TRUE(sent.has_value());
        // After the session id the parameters stand in alphabetical order of their names, not in
        // the order of the constructor's arguments.
        EXPECT_EQ(sent->query,
            "phpsessid=" + *MySingleton::sharedSingleton().sessionId() + "&childversion=appStore&mac=" + mac
                + "&product=pelorareader&qudao=appstore&versioncode=212");
        // Read from the headers, which repeat the query's values.
        EXPECT_EQ(sent->header("mac"), mac);
        EXPECT_EQ(sent->header("versioncode"), "212");
    }
}

TEST_F(CatalogueCallsTest, AppStartRecordFailingWithItsCode)
{
    logIn();
    auto recorder = std::make_shared<Recorder>();
    // The empty third argument is the one sent as qudao. The server turns this record down, and
    // its code must reach the delegate.
    auto access = std::make_shared<PeloraReaderAccessInterface>("pelorareader", "appStore", "", 212, "mac");
    access->setDelegate(recorder);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("PeloraReaderProductUpdateConnectDidFailed", "101"));
}

TEST_F(CatalogueCallsTest, ClickAndDownloadRecords)
{
    std::string session = logIn();
    struct Case {
        const char* name;
        MakeCall make;
        std::string target;
        json answer;
    };
    // The id is the last part of the path, and a negative one is written with its sign. The
    // answers hold nothing but the name of the delegate call.
    const Case cases[] = {
        {"slide 7", making<SlideClickInterface>([](auto& e) { e.commitSlideClickWithSlideId(7); }),
            "/pelorareader/record/slide_click/iphone/7", {{"op", "commitSlideClickSuccessed"}}},
        {"slide -7", making<SlideClickInterface>([](auto& e) { e.commitSlideClickWithSlideId(-7); }),
            "/pelorareader/record/slide_click/iphone/-7", {{"op", "commitSlideClickSuccessed"}}},
        {"advertisement 3", making<AdClickInterface>([](auto& e) { e.commitAdClickWithAid(3); }),
            "/pelorareader/record/advertise_click/iphone/3", {{"op", "commitAdClickSuccessed"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerOf(c.make), c.answer) << c.name;
        EXPECT_EQ(server().log().last()->target, c.target + "?phpsessid=" + session) << c.name;
    }

    // No delegate is set here, so the test waits on the endpoint itself and looks at what the
    // server logged.
    auto download = std::make_shared<AppDownLoadRecordInterface>();
    download->commitAppDownLoadRecordWithAppid(1008);
    ASSERT_TRUE(waitUntilAnswered(*download));
    EXPECT_EQ(server().log().last()->target, "/record/magazine_download/1008?phpsessid=" + session);

    // Nobody keeps the software record; it lives until its call has ended.
    std::weak_ptr<SoftwareDownloadRecordInterface> software;
    {
        // The only strong pointer of the test goes away with this block, right after the call is
        // started. The weak one then tells when the record has been released.
        auto record = std::make_shared<SoftwareDownloadRecordInterface>();
        record->pushToServiceWithID(5);
        software = record;
    }
    // Expiry proves two things at once: the record stayed alive long enough to send, checked
    // below, and it does not keep itself alive for good.
    ASSERT_TRUE(runUntil([&] { return software.expired(); }));
    auto sent = server().log().last();
    EXPECT_EQ(sent->target, "/software/download_record?phpsessid=" + session + "&id=5");
    EXPECT_EQ(sent->header("id"), "5");
}

TEST_F(CatalogueCallsTest, FeedbackTextIsPercentEncodedInQueryAndHeaders)
{
    std::string session = logIn();
    // Each special character would change the query if sent bare: & would end the parameter, +
    // could be read as a space, and % would start an escape.
    const std::string suggestion = "排版 很好&a=b+1%";
    const std::string email = "reader@example.com";
    auto recorder = std::make_shared<Recorder>();
    auto send = std::make_shared<SuggestionSendInterface>();
    send->setDelegate(recorder);
    send->commitSuggestionWithSuggestion(suggestion, email);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], json({{"op", "commitSuggestionSuccessed"}}));

    auto sent = server().log().last();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->path, "/suggestion/send/pelorareader_iphone");
    // The raw value shows what was sent, the decoded one further down that it reads back as the
    // same text.
    EXPECT_EQ(sent->rawParam("suggestion"), "%E6%8E%92%E7%89%88%20%E5%BE%88%E5%A5%BD%26a%3Db%2B1%25");
    EXPECT_EQ(sent->rawParam("sugemail"), "reader%40example.com");
    EXPECT_EQ(sent->param("suggestion"), suggestion);
    // The header carries the same encoded text; the server's library decodes it.
    EXPECT_EQ(sent->header("suggestion"), suggestion);
    EXPECT_EQ(sent->header("sugemail"), email);

    // An empty text is refused by the server.
    recorder->calls.clear();
    // The same endpoint is used for a second call. The recorder has to be emptied first, or the
    // wait below would end at once on the earlier answer.
    send->commitSuggestionWithSuggestion("", email);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    // Although the server did answer, this failure carries no code, unlike those of the catalogue
    // reads.
    EXPECT_EQ(recorder->calls[0], json({{"op", "commitSuggestionFailed"}}));
}

TEST_F(CatalogueCallsTest, FeedbackHeadersGoOutEncodedAsTheyAreSent)
{
    // The sample server's library decodes header values; this one keeps them as they came.
    servicetest::RawHttpServer raw("result: success\r\nContent-Length: 0\r\n\r\n");
    useBaseUrl(raw.baseUrl());
    // Set by hand, without a login call.
    MySingleton::sharedSingleton().setSessionId("s");
    auto recorder = std::make_shared<Recorder>();
    auto send = std::make_shared<SuggestionSendInterface>();
    send->setDelegate(recorder);
    // The line break followed by "x: y" would end the header and begin another one if it went out
    // bare. Encoded, it becomes %0D%0Ax%3A%20y and stays inside the value.
    send->commitSuggestionWithSuggestion("排版 很好&a=b+1%\r\nx: y", "reader@example.com");
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], json({{"op", "commitSuggestionSuccessed"}}));
    auto heads = raw.heads();
    ASSERT_EQ(heads.size(), 1u);
    const std::string encoded = "%E6%8E%92%E7%89%88%20%E5%BE%88%E5%A5%BD%26a%3Db%2B1%25%0D%0Ax%3A%20y";
    // The line breaks on both sides make the search match a complete header line, so a value with
    // anything added to it would not be found.
    EXPECT_NE(heads[0].find("\r\nsuggestion: " + encoded + "\r\n"), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find("\r\nsugemail: reader%40example.com"), std::string::npos) << heads[0];
    // The suggestion is the last query parameter, hence the space and the protocol version right
    // after it.
    EXPECT_NE(heads[0].find("&suggestion=" + encoded + " HTTP/1.1"), std::string::npos) << heads[0];
    EXPECT_EQ(heads[0].find("\r\nx: y"), std::string::npos) << "a line break in the text made a header";
}

TEST_F(CatalogueCallsTest, RecordsFailWhenNothingReachesTheServer)
{
    // The address has to be read while the server still exists. Once it is gone, the same address
    // is used again, so the calls go where the server no longer answers.
    std::string base = server().baseUrl();
    server_.reset();
    useBaseUrl(base);
    MySingleton::sharedSingleton().setSessionId("s");
    struct Case {
        MakeCall make;
        json answer;
    };
    // With no reply there is no code to pass on, so these failures hold only the name of the
    // delegate call.
    const Case cases[] = {
        {making<SlideClickInterface>([](auto& e) { e.commitSlideClickWithSlideId(7); }),
            {{"op", "commitSlideClickFailed"}}},
        {making<AdClickInterface>([](auto& e) { e.commitAdClickWithAid(3); }), {{"op", "commitAdClickFailed"}}},
        {making<SuggestionSendInterface>([](auto& e) { e.commitSuggestionWithSuggestion("t", "e"); }),
            {{"op", "commitSuggestionFailed"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answerOf(c.make), c.answer);
    auto recorder = std::make_shared<Recorder>();
    // Handled apart from the table because this record is sent by its constructor and takes
    // arguments, while making() needs a default constructor.
    auto access = std::make_shared<PeloraReaderAccessInterface>("pelorareader", "appStore", "appstore", 212, "m");
    access->setDelegate(recorder);
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("PeloraReaderProductUpdateConnectDidFailed"));
}

TEST_F(CatalogueCallsTest, OfflineTheStoredReplyIsParsedAsIfFresh)
{
    logIn();
    // Used for several rounds below. Each round creates a new endpoint, so an equal answer cannot
    // come from state left in an earlier one.
    auto categories = making<MainCategoryInterface>([](auto& e) { e.getMainCategory(); });
    json online = answerOf(categories);
    // Makes sure there is a real answer to compare with; otherwise two equal failures or two empty
    // lists would pass as well.
    ASSERT_EQ(online["op"], "getMainCategorySuccessed");
    ASSERT_FALSE(online["models"].empty());

    // Another session, no network: the reply stored under the first one.
    logIn();
    platform::Settings::shared().set("reachability", "offline");
    server().log().clear();
    EXPECT_EQ(answerOf(categories), online);
    // The setting alone decides here: the server is still running, yet it is not asked.
    EXPECT_EQ(server().log().count(), 0u);

    // Nothing stored for this one, and no server to ask.
    std::string base = server().baseUrl();
    server_.reset();
    useBaseUrl(base);
    // The result stays the same with the server gone, so the stored reply survives having been
    // read before.
    EXPECT_EQ(answerOf(categories), online);
    // The tags were not loaded earlier in this test, so there is no stored reply to fall back on
    // and the failure comes through.
    EXPECT_EQ(answerOf(making<SearchTagsInterface>([](auto& e) { e.getSearchTags(); })),
        servicetest::failure("getSearchTagsFailed"));
}

TEST_F(CatalogueCallsTest, AFailedLoadFallsBackToTheStoredReply)
{
    logIn();
    auto detail = making<SubCategory>([](auto& e) { e.getSubCategoryWithMcategoryid(1, 1); });
    json online = answerOf(detail);
    ASSERT_EQ(online["op"], "getSubCategorySuccess");

    std::string base = server().baseUrl();
    // Unlike the offline test, the reachability setting is left alone. The request is really
    // tried, fails, and only then is the stored reply used.
    server_.reset();
    useBaseUrl(base);
    // A different session from the one the reply was stored under, so a match on the full address
    // would find nothing.
    MySingleton::sharedSingleton().setSessionId("gone");
    EXPECT_EQ(answerOf(detail), online);
}

TEST_F(CatalogueCallsTest, RecordsAreNeverAnsweredFromTheCache)
{
    // A server whose record answers carry a body, so that a cache would keep them.
    std::atomic<bool> up {true};
    servicetest::ScriptedServer scripted([&](const servicetest::ScriptedServer::Received&) {
        if (!up)
            return servicetest::ScriptedServer::Answer {{}, "down", 503};
        // One reply suits every call of this test: the headers satisfy the records, and the empty
        // array is a valid list for the slides.
        return servicetest::ScriptedServer::Answer {{{"result", "success"}, {"updateurl", "http://u.test/"}}, "[]"};
    });
    useBaseUrl(scripted.baseUrl());
    MySingleton::sharedSingleton().setSessionId("s");

    auto click = making<SlideClickInterface>([](auto& e) { e.commitSlideClickWithSlideId(7); });
    auto ad = making<AdClickInterface>([](auto& e) { e.commitAdClickWithAid(3); });
    auto feedback = making<SuggestionSendInterface>([](auto& e) { e.commitSuggestionWithSuggestion("好", "a@b.c"); });
    // Written out because making() creates its endpoint without arguments, while this record needs
    // some and is sent from its constructor.
    auto access = [](const std::shared_ptr<Recorder>& recorder) {
        auto record = std::make_shared<PeloraReaderAccessInterface>("pelorareader", "appStore", "appstore", 212, "m");
        record->setDelegate(recorder);
        return std::shared_ptr<BaseInteerface>(record);
    };
    auto slides = making<IndexSlideInterface>([](auto& e) { e.getIndexSlidePicture(); });
    // The first round goes through the working server, so that a cache, if the records used one,
    // would now hold a successful reply for each of them.
    EXPECT_EQ(answerOf(click)["op"], "commitSlideClickSuccessed");
    EXPECT_EQ(answerOf(ad)["op"], "commitAdClickSuccessed");
    EXPECT_EQ(answerOf(feedback)["op"], "commitSuggestionSuccessed");
    EXPECT_EQ(answerOf(access)["op"], "PeloraReaderProductUpdateConnectDidFinished");
    EXPECT_EQ(answerOf(slides)["op"], "getIndexSlidePictureSuccessed");
    size_t sent = scripted.received().size();

    // Offline with the server failing: a read is answered from its stored
    // reply, but no record claims to have reached the server.
    platform::Settings::shared().set("reachability", "offline");
    up = false;
    EXPECT_EQ(answerOf(slides)["op"], "getIndexSlidePictureSuccessed");
    // The count has not moved, so the slides came from storage and not from the failing server.
    EXPECT_EQ(scripted.received().size(), sent);
    // The records are sent in spite of the offline setting. The server turns them down with 503,
    // and that must reach the delegate as a failure without a code.
    EXPECT_EQ(answerOf(click), json({{"op", "commitSlideClickFailed"}}));
    EXPECT_EQ(answerOf(ad), json({{"op", "commitAdClickFailed"}}));
    EXPECT_EQ(answerOf(feedback), json({{"op", "commitSuggestionFailed"}}));
    EXPECT_EQ(answerOf(access), servicetest::failure("PeloraReaderProductUpdateConnectDidFailed"));
    // Exactly one new request for each of the four records: click, advertisement, feedback and app
    // start. Fewer would mean that one was answered without being sent, more that one was
    // repeated.
    EXPECT_EQ(scripted.received().size(), sent + 4);
}

}  // namespace
