// Replies that fail in every way a server or a proxy can make them fail:
// each call still answers exactly once, and the stored good reply survives.
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"
#include "tests/service/CatalogueTestSupport.h"
#include "tests/service/ScriptedServer.h"

#include <gtest/gtest.h>

#include <mutex>

using nlohmann::json;
using servicetest::Recorder;
using servicetest::ScriptedServer;

namespace {

const char* const popularPath = "/pelorareader/magazine2/popular";
const char* const detailPath = "/pelorareader/magazine2/detail/7";

const char* const goodList = R"([{"id": "7", "name": "读者", "period": "2013-03"}])";
const char* const newerList = R"([{"id": "8", "name": "知音", "period": "2013-04"}])";
const char* const goodObject = R"({"id": "7", "name": "读者", "series": []})";

// Holds one scripted answer that the test swaps between calls. The mutex covers answer_ because
// the server's handler reads it through answer() while the test writes it through answerWith().
class FailingRepliesTest : public servicetest::CatalogueTest {
protected:
    // What the scripted server answers the catalogue calls with now.
    void answerWith(ScriptedServer::Answer answer)
    {
        std::lock_guard guard(lock_);
        answer_ = std::move(answer);
    }
    ScriptedServer::Answer answer()
    {
        std::lock_guard guard(lock_);
        return answer_;
    }

    // Every answer one call gets, once the loop has had time for a second.
    std::vector<json> answersOf(bool detail)
    {
        auto recorder = std::make_shared<Recorder>();
        // Keeps the endpoint alive past the block that makes it, through the wait and the extra
        // loop time below.
        std::shared_ptr<BaseInteerface> call;
        if (detail) {
            auto endpoint = std::make_shared<MagazineDetailInterface>();
            endpoint->setDelegate(recorder);
            endpoint->getMagezineDetailWithMagid(7);
            call = endpoint;
        } else {
            auto endpoint = std::make_shared<MagazineDownloadPopularInterface>();
            endpoint->setDelegate(recorder);
            endpoint->getMagazineDownloadPopular();
            call = endpoint;
        }
        EXPECT_TRUE(waitUntilAnswered(*call));
        // The whole list comes back instead of the last answer, so a second answer caught in this
        // extra time makes the comparison with a one-element list fail.
        platform::RunLoop::main().runFor(0.1);
        return recorder->calls;
    }

    std::optional<InterfaceCache::StoredResponse> stored(bool detail)
    {
        // The address has to start with the base the calls use, so scriptedBase_ must be set
        // before this is asked. The session id s matches the one the test gives MySingleton.
        std::string url = scriptedBase_ + (detail ? detailPath : popularPath) + "?phpsessid=s";
        return InterfaceCache::sharedCache()->cachedResponseForURL(url);
    }

    std::string scriptedBase_;

private:
    std::mutex lock_;
    ScriptedServer::Answer answer_;
};

json popularModel(const char* id, const char* name, const char* period)
{
    // The replies carry the id as text and the model carries it as a number, so "7" becomes 7.
    // Fields that the reply does not have are expected as null, not left out.
    return {{"sid", std::stoi(id)}, {"period", period}, {"imageCover", nullptr}, {"date", nullptr}, {"name", name},
        {"star", nullptr}, {"tend", nullptr}, {"downLoadUrl", nullptr}, {"downLoadNum", nullptr}};
}

TEST_F(FailingRepliesTest, EachFailingReplyAnswersOnceAndLeavesTheGoodReplyStored)
{
    ScriptedServer scripted([this](const ScriptedServer::Received&) { return answer(); });
    scriptedBase_ = scripted.baseUrl();
    useBaseUrl(scripted.baseUrl());
    MySingleton::sharedSingleton().setSessionId("s");

    using H = platform::HeaderMap;
    const H ok {{"result", "success"}};
    const json good = {{"op", "getMagazineDownloadPopularSuccessed"},
        {"models", {popularModel("7", "读者", "2013-03")}}};
    const json goodDetail = {{"op", "getMagazineDetailSuccessed"},
        {"model",
            {{"sid", 7}, {"period", nullptr}, {"series", json::array()}, {"downLoadNum", nullptr},
                {"historyArray", nullptr}, {"name", "读者"}, {"imageDetail", nullptr}, {"starDetail", nullptr},
                {"star", nullptr}, {"intro", nullptr}, {"downLoadUrl", nullptr}, {"imageCover", nullptr}}}};
    // The two failure names end differently, Failed for the object call and Faild for the list
    // call, and they are compared as exact text.
    auto failed = [](bool detail, std::optional<std::string> code = std::nullopt) {
        return servicetest::failure(detail ? "getMagazineDetailFailed" : "getMagazineDownloadPopularFaild", code);
    };

    struct Case {
        const char* what;
        bool detail;  // the object call, else the list call
        ScriptedServer::Answer reply;
        bool failsWithCode;
        std::optional<std::string> code;
    };
    ScriptedServer::Answer cutOff {ok, goodList};
    cutOff.cutShort = true;
    // A code is expected wherever the reply has an error-code header, even when the result header
    // is missing. A body that does not fit the call gives a failure without a code.
    const Case cases[] = {
        {"no body", false, {ok, ""}, true, std::nullopt},
        {"not JSON", false, {ok, "<html><body>维护中</body></html>"}, true, std::nullopt},
        {"an object for a list call", false, {ok, goodObject}, true, std::nullopt},
        {"a list for an object call", true, {ok, goodList}, true, std::nullopt},
        {"no result header", false, {H {{"error-code", "104"}}, goodList}, true, "104"},
        {"no catalogue headers at all", false, {H {}, goodList}, true, std::nullopt},
        {"failure with a body", false, {H {{"result", "failure"}, {"error-code", "104"}}, goodList}, true, "104"},
        {"failure without a body", false, {H {{"result", "failure"}, {"error-code", "104"}}, ""}, true, "104"},
        {"capitalised failure with a body", true, {H {{"Result", "failure"}, {"Error-Code", "104"}}, goodObject}, true,
            "104"},
        // The transfer fails: the stored reply is the answer.
        {"cut off", false, cutOff, false, std::nullopt},
    };
    // Each round first puts a good reply in the cache and takes a snapshot of it, so no case
    // depends on what the one before left behind.
    for (const auto& c : cases) {
        answerWith({ok, c.detail ? goodObject : goodList});
        ASSERT_EQ(json(answersOf(c.detail)), json({c.detail ? goodDetail : good})) << c.what;
        auto before = stored(c.detail);
        ASSERT_TRUE(before) << c.what;

        answerWith(c.reply);
        json expected = c.failsWithCode ? failed(c.detail, c.code) : (c.detail ? goodDetail : good);
        EXPECT_EQ(json(answersOf(c.detail)), json({expected})) << c.what;
        auto after = stored(c.detail);
        ASSERT_TRUE(after) << c.what;
        // Body and headers are compared separately, since a bad reply could replace one half and
        // leave the other.
        EXPECT_EQ(after->body, before->body) << c.what;
        EXPECT_EQ(after->headers, before->headers) << c.what;
    }

    // A good reply with its names capitalised replaces the stored one.
    answerWith({H {{"Result", "success"}, {"Total-Count", "1"}}, newerList});
    EXPECT_EQ(json(answersOf(false)),
        json({{{"op", "getMagazineDownloadPopularSuccessed"}, {"models", {popularModel("8", "知音", "2013-04")}}}}));
    EXPECT_EQ(stored(false)->body, newerList);

    // Cut off with nothing stored: the failure.
    InterfaceCache::sharedCache()->clearCachedResponses();
    answerWith(cutOff);
    EXPECT_EQ(json(answersOf(false)), json({failed(false)}));
    EXPECT_FALSE(stored(false));
}

TEST_F(FailingRepliesTest, OfflineBrowsingStillAnswersFromTheGoodReply)
{
    logIn();
    auto answerOfPopular = [] {
        auto recorder = std::make_shared<Recorder>();
        auto popular = std::make_shared<MagazineDownloadPopularInterface>();
        popular->setDelegate(recorder);
        popular->getMagazineDownloadPopular();
        EXPECT_TRUE(waitUntilAnswered(*popular));
        platform::RunLoop::main().runFor(0.1);
        return json(recorder->calls);
    };
    // This first call fills the cache and is also the yardstick for the later fallbacks, hence the
    // checks that it is one success with a non-empty list.
    json good = answerOfPopular();
    ASSERT_EQ(good.size(), 1u);
    ASSERT_EQ(good[0]["op"], "getMagazineDownloadPopularSuccessed");
    ASSERT_FALSE(good[0]["models"].empty());

    // Each switch is turned off before the next one goes on, so a single fault is at work in each
    // step.
    server().switches().setFailureWithBody(true, popularPath);
    EXPECT_EQ(answerOfPopular(), json({servicetest::failure("getMagazineDownloadPopularFaild", "104")}));
    server().switches().setFailureWithBody(false);

    // Cut short, the transfer fails and the stored reply answers.
    server().switches().setCutShort(true, popularPath);
    EXPECT_EQ(answerOfPopular(), good);
    server().switches().setCutShort(false);

    // The transfer itself succeeds here, so the stored reply does not step in and the call fails
    // without a code. The offline step below shows that the broken reply was not stored.
    server().switches().setMalformedJson(true, popularPath);
    EXPECT_EQ(answerOfPopular(), json({servicetest::failure("getMagazineDownloadPopularFaild")}));
    server().switches().setMalformedJson(false);

    platform::Settings::shared().set("reachability", "offline");
    // Emptied so that a count of zero afterwards shows the offline answer came without a request.
    server().log().clear();
    EXPECT_EQ(answerOfPopular(), good);
    EXPECT_EQ(server().log().count(), 0u);
}

}  // namespace
