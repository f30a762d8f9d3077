// Every endpoint's reply handling on fixed replies, without a server.
#include "platform/core/Settings.h"
#include "service/MySingleton.h"
#include "tests/service/Recorder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using nlohmann::json;
using servicetest::Recorder;

namespace {

// Hides the endpoint's type behind two functions, so that one table can mix endpoints: make builds
// one with the recorder as its delegate, and parse hands it a reply.
struct Parser {
    std::function<std::shared_ptr<BaseInteerface>(const std::shared_ptr<Recorder>&)> make;
    std::function<void(BaseInteerface&, const cataloguereply::Reply&)> parse;
};

// T lives on only inside the two lambdas; the tables see nothing but BaseInteerface. T needs a
// default constructor, since make_shared is given no arguments.
template <class T> Parser parser()
{
    return {[](const std::shared_ptr<Recorder>& recorder) {
                auto endpoint = std::make_shared<T>();
                // The endpoint does not keep its delegate alive, so whoever calls make must hold
                // the recorder until the reply has been parsed.
                endpoint->setDelegate(recorder);
                return std::shared_ptr<BaseInteerface>(endpoint);
            },
        [](BaseInteerface& endpoint, const cataloguereply::Reply& reply) {
            // The cast is valid only because make and parse of one Parser share the same T.
            // Handing this an endpoint built by another Parser would be undefined behaviour.
            static_cast<T&>(endpoint).parseReply(reply);
        }};
}

const platform::HeaderMap ok {{"result", "success"}};

struct Case {
    const char* what;
    Parser endpoint;
    // Empty means that the reply had no headers at all, which is a different input from an empty
    // map.
    std::optional<platform::HeaderMap> headers;
    std::string body;
    // What the delegate must hear, in order and complete.
    std::vector<json> calls;
};

json parse(const char* text) { return json::parse(text); }

// The expected failure of an endpoint that passes on an error code. Leave the code out when the
// fault lies in the reply itself. The record endpoints report no code, so their rows spell out the
// op alone.
json fail(const char* op, const std::optional<std::string>& code = std::nullopt)
{
    return servicetest::failure(op, code);
}

// Runs replies through the endpoints by calling parseReply directly, and compares what the
// recorder heard with the expected calls.
class EndpointParsingTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        testsupport::PlatformTest::SetUp();
        // Nothing here reaches a server; the app-start record sends from
        // its constructor, so it goes to a closed port on loopback.
        platform::Settings::shared().set("catalogue_base_url", "http://127.0.0.1:9");
        MySingleton::sharedSingleton().reset();
    }
    void TearDown() override
    {
        MySingleton::sharedSingleton().reset();
        testsupport::PlatformTest::TearDown();
    }

    // A new recorder and a new endpoint are made for each case, so nothing carries over between
    // rows. The whole list of calls is compared, so a missing answer, a second answer or a wrong
    // field all fail the row.
    void check(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            // Held by this local for the whole pass, because the endpoint would otherwise lose its
            // delegate before it answers.
            auto recorder = std::make_shared<Recorder>();
            auto endpoint = c.endpoint.make(recorder);
            c.endpoint.parse(*endpoint, {c.headers, c.body});
            // The loop is not run between the parse and this check, so parseReply has to tell its
            // delegate before it returns.
            EXPECT_EQ(json(recorder->calls), json(c.calls)) << c.what;
        }
    }
};

// Every reply gets exactly one answer: a success, or the failure with the
// server's code (none when the fault is the reply's own).
TEST_F(EndpointParsingTest, Framing)
{
    // The endpoint decides which container it accepts: the slides need a list, the magazine detail
    // an object. A failure declared by the server carries its code, here "104" or "103", while a
    // fault in the body gives a failure without one. One wrong element is enough to fail the
    // reply: in the last row the valid first category is not delivered on its own.
    check({
        {"no reply headers", parser<IndexSlideInterface>(), std::nullopt, "[]", {fail("getIndexSlidePictureFailed")}},
        {"empty list", parser<IndexSlideInterface>(), ok, "[]",
            {parse(R"({"op": "getIndexSlidePictureSuccessed", "models": []})")}},
        {"result name in capitals", parser<IndexSlideInterface>(), platform::HeaderMap {{"RESULT", "success"}}, "[]",
            {parse(R"({"op": "getIndexSlidePictureSuccessed", "models": []})")}},
        {"result value Success", parser<IndexSlideInterface>(), platform::HeaderMap {{"Result", "Success"}}, "[]",
            {fail("getIndexSlidePictureFailed")}},
        {"failure with a code", parser<IndexSlideInterface>(),
            platform::HeaderMap {{"result", "failure"}, {"Error-Code", "104"}}, "[]",
            {fail("getIndexSlidePictureFailed", "104")}},
        {"failure without a code", parser<IndexSlideInterface>(), platform::HeaderMap {{"result", "failure"}}, "",
            {fail("getIndexSlidePictureFailed")}},
        {"no result header", parser<SearchInterface>(), platform::HeaderMap {{"error-code", "103"}}, "[]",
            {fail("getSearchResultFaild", "103")}},
        {"an object where a list is expected", parser<IndexSlideInterface>(), ok, "{}",
            {fail("getIndexSlidePictureFailed")}},
        {"a list where an object is expected", parser<MagazineDetailInterface>(), ok, "[]",
            {fail("getMagazineDetailFailed")}},
        {"a body that is not JSON", parser<MainCategoryInterface>(), ok, "<html>", {fail("getMainCategoryFailed")}},
        {"a body that is not UTF-8", parser<MainCategoryInterface>(), ok, "[{\"mname\": \"\xB6\xC1\"}]",
            {fail("getMainCategoryFailed")}},
        {"a body cut off", parser<McategoryRecommendsInterface>(), ok, R"({"top": [{"slide_id": 1}], "mid)",
            {fail("getMcategoryRecommendsFailed")}},
        {"an empty body", parser<MagazinesInterface>(), ok, "", {fail("getMagazinesFailed")}},
        {"an element that is not an object", parser<MainCategoryInterface>(), ok, "[{\"mcategoryid\": 1}, 2]",
            {fail("getMainCategoryFailed")}},
    });
}

// Sends the number and text rules through a whole endpoint. A missing id becomes 0 and still
// yields a model, but an id that is null, negative, too large or a container turns the entire
// reply into a failure. For example " 31st" gives sid 31, and 4294967296 gives no model at all.
TEST_F(EndpointParsingTest, IntegersAndTexts)
{
    // Wraps one element in brackets, because this endpoint expects a list.
    auto slide = [](const char* element) { return std::string("[") + element + "]"; };
    // The expected success for one element that holds at most an id: the other texts are null and
    // slideId is 0. The additional braces around the model matter, since nlohmann reads a list of
    // pairs led by strings as an object, and the outer level then makes it a list of one.
    auto sid = [](uint32_t value) {
        return std::vector<json> {{{"op", "getIndexRecommendsSuccessed"},
            {"models",
                {{{"slideId", 0}, {"intro", nullptr}, {"sid", value}, {"imageString", nullptr}, {"link", nullptr},
                    {"type", nullptr}}}}}};
    };
    // No code here, because the server reported success and the fault is in the element.
    const std::vector<json> failed {fail("getIndexRecommendsFailed")};
    check({
        {"id as text", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": "25"})"), sid(25)},
        {"id as a number with a fraction", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": 25.9})"), sid(25)},
        {"id as text with a tail", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": " 31st"})"), sid(31)},
        {"id as text without digits", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": "abc"})"), sid(0)},
        {"id missing", parser<IndexRecommendsInterface>(), ok, slide(R"({})"), sid(0)},
        {"id null", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": null})"), failed},
        {"id a list", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": [1]})"), failed},
        {"id an object", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": {}})"), failed},
        {"id negative", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": -3})"), failed},
        {"id as negative text", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": "-3"})"), failed},
        {"id past 32 bits", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": 4294967296})"), failed},
        {"id as text past 32 bits", parser<IndexRecommendsInterface>(), ok, slide(R"({"id": "99999999999"})"), failed},
        {"a text field holding a list", parser<IndexRecommendsInterface>(), ok, slide(R"({"image_cover": ["a"]})"),
            failed},
    });
}

// The totals are taken from the reply headers, not the body, and read as 0 when absent. A count
// that does not fit, such as 4294967296, fails the reply even though its list is fine.
TEST_F(EndpointParsingTest, PagingValuesComeFromTheHeadersWhateverTheLetterCase)
{
    check({
        {"both headers", parser<SubCategory>(),
            platform::HeaderMap {{"Result", "success"}, {"Total-Count", "12"}, {"PAGE-NUM", "2"}}, "[]",
            {parse(R"({"op": "getSubCategorySuccess", "models": [], "totalCount": 12, "pageNum": 2})")}},
        {"headers missing", parser<SubCategory>(), ok, "[]",
            {parse(R"({"op": "getSubCategorySuccess", "models": [], "totalCount": 0, "pageNum": 0})")}},
        {"count out of range", parser<SearchInterface>(),
            platform::HeaderMap {{"result", "success"}, {"total-count", "4294967296"}}, "[]",
            {fail("getSearchResultFaild")}},
        {"app list: the count only", parser<AppRecommendInterface>(),
            platform::HeaderMap {{"result", "success"}, {"total-count", "7"}, {"page-num", "3"}}, "[]",
            {parse(R"({"op": "getAppRecommendSuccessed", "models": [], "totalCount": 7})")}},
    });
}

// Both endpoints read the same shape: "top" fills the model itself and "list" becomes its
// historyArray. A null or missing top does not fail the reply; it leaves a model with sid 0 and
// null texts that can still carry the earlier issues.
TEST_F(EndpointParsingTest, IssueListsWithNullTopAndEmptyLists)
{
    // One id is text and the other a number, and both must end up as numbers in sid.
    const char* history = R"({"top": null, "list": [{"id": "3", "period": "2013-02", "star": "4"}, {"id": 4}]})";
    // The model expected for the reply above. The earlier issues are models of the same form whose
    // own historyArray stays null, so the nesting is one level deep.
    json historyModel = {{"sid", 0}, {"period", nullptr}, {"series", nullptr}, {"downLoadNum", nullptr},
        {"historyArray",
            {{{"sid", 3}, {"period", "2013-02"}, {"series", nullptr}, {"downLoadNum", nullptr},
                 {"historyArray", nullptr}, {"name", nullptr}, {"imageDetail", nullptr}, {"starDetail", nullptr},
                 {"star", "4"}, {"intro", nullptr}, {"downLoadUrl", nullptr}, {"imageCover", nullptr}},
                {{"sid", 4}, {"period", nullptr}, {"series", nullptr}, {"downLoadNum", nullptr},
                    {"historyArray", nullptr}, {"name", nullptr}, {"imageDetail", nullptr}, {"starDetail", nullptr},
                    {"star", nullptr}, {"intro", nullptr}, {"downLoadUrl", nullptr}, {"imageCover", nullptr}}}},
        {"name", nullptr}, {"imageDetail", nullptr}, {"starDetail", nullptr}, {"star", nullptr}, {"intro", nullptr},
        {"downLoadUrl", nullptr}, {"imageCover", nullptr}};
    json current = {{"sid", 9}, {"period", "2013-03"}, {"series", nullptr}, {"downLoadNum", "10"},
        {"historyArray", nullptr}, {"name", "读者"}, {"imageDetail", "d.jpg"}, {"starDetail", nullptr}, {"star", "5"},
        {"intro", "简介"}, {"downLoadUrl", "p.zip"}, {"imageCover", "c.jpg"}};
    // Shows how the reply's keys map to the model's fields, such as download_url to downLoadUrl
    // and image_cover to imageCover. There is no series or star detail in it, so those two stay
    // null in the expected model.
    const char* currentOnly = R"({"top": {"id": 9, "name": "读者", "period": "2013-03", "download_url": "p.zip",
        "download_num": "10", "star": "5", "image_cover": "c.jpg", "image_detail": "d.jpg", "intro": "简介"}, "list": []})";
    // Both totals are 0 because the ok headers hold no paging values.
    auto magazines = [](const json& model) {
        return std::vector<json> {{{"op", "getMagazinesSuccess"}, {"model", model}, {"totalCount", 0}, {"pageNum", 0}}};
    };
    auto barBook = [](const json& model) {
        return std::vector<json> {{{"op", "getBarBookSucceed"}, {"model", model}, {"totalCount", 0}, {"pageNum", 0}}};
    };
    // A missing list, an empty list and an empty object must all leave historyArray null, not an
    // empty array, so code that uses the model has to allow for null.
    json empty = historyModel;
    empty["historyArray"] = nullptr;
    // Null is accepted for "top" but not for "list", where only leaving the key out or sending an
    // empty container means "no earlier issues". An object with members is refused, because it
    // cannot be read as a list.
    check({
        {"top null, two earlier issues", parser<MagazinesInterface>(), ok, history, magazines(historyModel)},
        {"barcode: top null, two earlier issues", parser<BarCodeSearchInterface>(), ok, history, barBook(historyModel)},
        {"current issue, list empty", parser<MagazinesInterface>(), ok, currentOnly, magazines(current)},
        {"top and list missing", parser<BarCodeSearchInterface>(), ok, "{}", barBook(empty)},
        {"list an empty object", parser<MagazinesInterface>(), ok, R"({"top": null, "list": {}})", magazines(empty)},
        {"top a text", parser<MagazinesInterface>(), ok, R"({"top": "x", "list": []})", {fail("getMagazinesFailed")}},
        {"list a text", parser<BarCodeSearchInterface>(), ok, R"({"list": "x"})", {fail("getBarBookFailed")}},
        {"list null", parser<BarCodeSearchInterface>(), ok, R"({"list": null})", {fail("getBarBookFailed")}},
        {"list a number", parser<MagazinesInterface>(), ok, R"({"list": 2})", {fail("getMagazinesFailed")}},
        {"list an object with members", parser<MagazinesInterface>(), ok, R"({"list": {"id": 1}})",
            {fail("getMagazinesFailed")}},
        {"list holding a text", parser<MagazinesInterface>(), ok, R"({"list": [{"id": 1}, "x"]})",
            {fail("getMagazinesFailed")}},
    });
}

// A group without magazines still appears, with an empty arrayPub. That differs from historyArray
// in the issue lists, which is null when there is nothing to hold.
TEST_F(EndpointParsingTest, NewIssueGroups)
{
    const char* groups
        = R"([{"date": "2013-03-01", "magazines": [{"id": "5", "name": "读者", "image_cover": "c5.jpg"}]},
        {"date": "2013-02-28"}, {"date": "2013-02-27", "magazines": []}])";
    // The groups keep the order of the reply. The file path, file address and download state have
    // no key in this reply, so they show the model's starting values: null, null and 0.
    json expected = parse(R"({"op": "getNewPubsSuccessed", "models": [
        {"dateString": "2013-03-01", "arrayPub": [{"sid": 5, "name": "读者", "logoPath": "c5.jpg", "filePath": null,
            "fileUrl": null, "downloadState": 0}]},
        {"dateString": "2013-02-28", "arrayPub": []},
        {"dateString": "2013-02-27", "arrayPub": []}]})");
    // Leaving "magazines" out is fine, but an explicit null is a fault, and a fault inside one
    // group fails the reply as a whole.
    check({
        {"groups with and without magazines", parser<NewPubsInterface>(), ok, groups, {expected}},
        {"magazines null", parser<NewPubsInterface>(), ok, R"([{"date": "d", "magazines": null}])",
            {fail("getNewPubsFailed")}},
        {"magazines a text", parser<NewPubsInterface>(), ok, R"([{"magazines": "x"}])", {fail("getNewPubsFailed")}},
        {"magazines holding a number", parser<NewPubsInterface>(), ok, R"([{"magazines": [1]}])",
            {fail("getNewPubsFailed")}},
    });
}

// Some blocks are handed on as raw JSON without a look at their elements. That is why the middle
// block may hold 1 and "two", which would fail a list read into models.
TEST_F(EndpointParsingTest, RawBlocksAreKeptAsReceived)
{
    const char* body = R"({"top": [{"slide_id": 1, "type": "magazine"}], "middle": [1, "two"], "bottom": {"aid": 3}})";
    // The inner keys keep the reply's spelling, such as slide_id, because these blocks are not
    // mapped to fields.
    json expected = parse(R"({"op": "getMcategoryRecommendsSuccessed", "model": {
        "topArray": [{"slide_id": 1, "type": "magazine"}], "middleArray": [1, "two"], "bottomDic": {"aid": 3}}})");
    // The detail's own id is converted, from the text "12" to the number 12, while the entries in
    // series stay exactly as sent, under the key "id" and not "sid".
    json detail = parse(R"({"op": "getMagazineDetailSuccessed", "model": {"sid": 12, "period": "2013-01",
        "series": [{"id": 11, "period": "2012-12"}], "downLoadNum": null, "historyArray": null, "name": "知音",
        "imageDetail": null, "starDetail": null, "star": null, "intro": null, "downLoadUrl": null, "imageCover": null}})");
    check({
        {"category recommendations", parser<McategoryRecommendsInterface>(), ok, body, {expected}},
        {"detail with its series", parser<MagazineDetailInterface>(), ok,
            R"({"id": "12", "period": "2013-01", "name": "知音", "series": [{"id": 11, "period": "2012-12"}]})",
            {detail}},
    });
}

// The delegate must be told outside whatever turns parsing faults into failures. If the success
// call were covered by it, an exception from the screen would be answered with a failure, and the
// screen would hear both a success and a failure for one reply.
TEST_F(EndpointParsingTest, AScreenRaisingInItsSuccessGetsNoFailureAfterIt)
{
    auto recorder = std::make_shared<Recorder>();
    // Throws on the success alone, so a failure sent after it would still be recorded and show up
    // in the count below.
    recorder->onCall = [](const json& call) {
        if (call["op"] == "getSearchTagsSuccessed")
            throw std::runtime_error("the screen could not show the tags");
    };
    SearchTagsInterface tags;
    tags.setDelegate(recorder);
    // The screen's own fault is its own: it is not turned into a failure.
    EXPECT_THROW(tags.parseReply({ok, R"([{"title": "时尚"}])"}), std::runtime_error);
    // The call was recorded before the exception left the recorder. ASSERT is used because the
    // next lines index the first entry.
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0]["op"], "getSearchTagsSuccessed");
    EXPECT_EQ(recorder->calls[0]["models"], parse(R"([{"mcategoryid": 0, "ename": null, "mname": "时尚"}])"));
}

// An endpoint must not own its delegate. Once the last owner lets go, delegate() returns null, and
// replies or failures that arrive later are dropped without a crash.
TEST_F(EndpointParsingTest, ADelegateThatHasGoneHearsNothing)
{
    // Kept outside the recorder, so what was heard can still be counted after the recorder is
    // destroyed.
    auto heard = std::make_shared<std::vector<json>>();
    IndexSlideInterface slides;
    MainCategoryInterface never;
    {
        auto recorder = std::make_shared<Recorder>();
        // Captures the list and not the recorder. A recorder held by its own callback would never
        // be freed, and the rest of the test would then prove nothing.
        recorder->onCall = [heard](const json& call) { heard->push_back(call); };
        slides.setDelegate(recorder);
        slides.parseReply({ok, R"([{"id": 1}])"});
        ASSERT_EQ(heard->size(), 1u);  // told while it lived
    }
    // The block's end released the last shared pointer to the recorder.
    EXPECT_EQ(slides.delegate(), nullptr);
    // A success, a failure from the server and a failed request each try to reach the delegate, so
    // all three paths have to cope with its absence.
    slides.parseReply({ok, R"([{"id": 1}])"});
    slides.parseReply({platform::HeaderMap {{"result", "failure"}}, ""});
    slides.requestIsFailed(std::nullopt);
    // One never given a delegate answers nobody either.
    EXPECT_EQ(never.delegate(), nullptr);
    never.parseReply({ok, "[]"});
    // Still the one call made while the recorder lived.
    EXPECT_EQ(heard->size(), 1u);
}

// For these endpoints the reply says no more than success or failure. The headers decide, so the
// body is left unread, and an error code such as "104" does not reach the delegate.
TEST_F(EndpointParsingTest, RecordReplies)
{
    auto slide = [] { return parser<SlideClickInterface>(); };
    auto ad = [] { return parser<AdClickInterface>(); };
    auto suggestion = [] { return parser<SuggestionSendInterface>(); };
    json slideOk = {{"op", "commitSlideClickSuccessed"}};
    check({
        {"slide: success", slide(), platform::HeaderMap {{"Result", "success"}}, "", {slideOk}},
        {"slide: failure", slide(), platform::HeaderMap {{"result", "failure"}, {"error-code", "104"}}, "",
            {{{"op", "commitSlideClickFailed"}}}},
        {"slide: no headers", slide(), std::nullopt, "", {{{"op", "commitSlideClickFailed"}}}},
        {"ad: success, body ignored", ad(), ok, "\xFF not json", {{{"op", "commitAdClickSuccessed"}}}},
        {"ad: no result", ad(), platform::HeaderMap {}, "", {{{"op", "commitAdClickFailed"}}}},
        {"feedback: success", suggestion(), ok, "", {{{"op", "commitSuggestionSuccessed"}}}},
        {"feedback: Success", suggestion(), platform::HeaderMap {{"result", "Success"}}, "",
            {{{"op", "commitSuggestionFailed"}}}},
    });

    // A request that fails before any reply does not pass through parseReply, so the table cannot
    // cover it. The answer is the same as for a failed reply, and the code "999" is dropped.
    auto recorder = std::make_shared<Recorder>();
    SlideClickInterface click;
    click.setDelegate(recorder);
    click.requestIsFailed(std::string("999"));
    EXPECT_EQ(json(recorder->calls), json({{{"op", "commitSlideClickFailed"}}}));
}

// The app-start answer is built from the headers alone. On success it carries the update address
// under the lower-case key "updateurl", or null when that header is absent; on failure it carries
// the server's code if there is one.
TEST_F(EndpointParsingTest, AppStartReplies)
{
    // A table of its own, because this endpoint is built with arguments and parser() can only
    // default-construct.
    struct AccessCase {
        std::optional<platform::HeaderMap> headers;
        std::vector<json> calls;
    };
    const AccessCase cases[] = {
        {platform::HeaderMap {{"result", "success"}, {"UpdateUrl", "http://example.test/new"}},
            {parse(R"({"op": "PeloraReaderProductUpdateConnectDidFinished", "result": "success",
                "updateurl": "http://example.test/new"})")}},
        {platform::HeaderMap {{"result", "success"}},
            {parse(
                R"({"op": "PeloraReaderProductUpdateConnectDidFinished", "result": "success", "updateurl": null})")}},
        {platform::HeaderMap {{"result", "failure"}, {"error-code", "101"}},
            {fail("PeloraReaderProductUpdateConnectDidFailed", "101")}},
        {platform::HeaderMap {{"result", "failure"}}, {fail("PeloraReaderProductUpdateConnectDidFailed")}},
        {std::nullopt, {fail("PeloraReaderProductUpdateConnectDidFailed")}},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto access = std::make_shared<PeloraReaderAccessInterface>("pelorareader", "appStore", "appstore", 212, "mac");
        access->setDelegate(recorder);
        access->parseReply({c.headers, ""});
        // The expected lists hold the answer to parseReply alone, with no entry for the send that
        // the constructor started.
        EXPECT_EQ(json(recorder->calls), json(c.calls));
    }
}

}  // namespace
