// The session, the login and the request layer against real loopback servers.
#include "platform/core/RunLoop.h"
#include "service/DefaultLoginInterface.h"
#include "service/DeviceUtil.h"
#include "service/MainCategoryInterface.h"
#include "service/MySingleton.h"
#include "service/StringAdditions.h"
#include "tests/service/CatalogueTestSupport.h"
#include "tests/service/ScriptedServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using servicetest::ProbeCall;
using servicetest::Recorder;
using servicetest::ScriptedServer;

namespace {

// Only the path: tests put it behind a base URL to send a request, and use it as it stands to pick
// out log entries and to aim the server's switches.
const char* const categories = "/pelorareader/magazine2/main_category";
const char* const loginPath = "/account/login/pelorareader/mac";

// The tests count on CatalogueTest for a sample server and for a start without a session id. A
// test that needs a session calls logIn() or sets an id itself.
class RequestLayerTest : public servicetest::CatalogueTest { };

// With no session id the query carries the literal text (null). The sample server refuses that,
// and the call logs in and sends itself again with the new id, so one call() leaves three log
// entries: call, login, call.
TEST_F(RequestLayerTest, FirstCallGoesOutWithoutSessionThenLoginAndResend)
{
    auto probe = std::make_shared<ProbeCall>();
    probe->call(categories, {{"page", "1"}});
    ASSERT_TRUE(runUntil([&] { return !probe->answers.empty(); }));

    auto log = server().log().entries();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].target, std::string(categories) + "?phpsessid=(null)&page=1");
    EXPECT_EQ(log[1].target, loginPath);
    EXPECT_EQ(log[1].header("mac"), DeviceUtil::getMacAddress());
    auto session = MySingleton::sharedSingleton().sessionId();
    ASSERT_TRUE(session.has_value());
    EXPECT_TRUE(server().server().isSessionLive(*session));
    EXPECT_EQ(log[2].target, std::string(categories) + "?phpsessid=" + *session + "&page=1");

    // The refused first reply is kept from the delegate, which hears only the answer to the resent
    // request.
    ASSERT_EQ(probe->answers.size(), 1u);
    EXPECT_FALSE(probe->answers[0].failed);
    EXPECT_EQ(probe->answers[0].headers["result"], "success");
    // The call lets go of its login object once the login has done its work.
    EXPECT_EQ(probe->login(), nullptr);
}

// Each parameter goes out twice, as a query item after phpsessid in the order given and as a
// request header of the same name.
TEST_F(RequestLayerTest, ParametersGoInTheQueryAndAsHeaders)
{
    std::string session = logIn();
    auto probe = std::make_shared<ProbeCall>();
    probe->call("/software/recommend_for/p_iphone", {{"page-no", "2"}, {"page-size", "6"}});
    ASSERT_TRUE(runUntil([&] { return !probe->answers.empty(); }));

    auto sent = server().log().last("/software/recommend_for/p_iphone");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->target, "/software/recommend_for/p_iphone?phpsessid=" + session + "&page-no=2&page-size=6");
    EXPECT_EQ(sent->header("page-no"), "2");
    EXPECT_EQ(sent->header("page-size"), "6");
    // The session was live, so the call had no reason to start a login of its own.
    EXPECT_EQ(server().log().count(loginPath), 0u);
    EXPECT_EQ(probe->answers[0].headers["page-num"], "2");
}

TEST_F(RequestLayerTest, TheSessionIdIsPercentEncodedInTheQuery)
{
    // Left as it is, the & would end the parameter after "a b", and the rest would be read as a
    // second parameter c with the value d/e.
    MySingleton::sharedSingleton().setSessionId("a b&c=d/e");
    auto probe = std::make_shared<ProbeCall>();
    // Setting the URL by hand lets requestUrl() be read before anything is sent.
    probe->setInterfaceUrl(MySingleton::sharedSingleton().baseInterfaceUrl() + categories);
    EXPECT_EQ(probe->requestUrl(), server().baseUrl() + categories + "?phpsessid=a%20b%26c%3Dd%2Fe");

    // The server does not know it, so the call logs in and is sent again.
    probe->call(categories);
    ASSERT_TRUE(runUntil([&] { return !probe->answers.empty(); }));
    auto log = server().log().entries();
    ASSERT_EQ(log.size(), 3u);
    // rawParam() gives the text as it was sent and param() the decoded one, so the pair shows that
    // the encoding loses nothing on the way.
    EXPECT_EQ(log[0].rawParam("phpsessid"), "a%20b%26c%3Dd%2Fe");
    EXPECT_EQ(log[0].param("phpsessid"), "a b&c=d/e");
    EXPECT_FALSE(probe->answers[0].failed);
}

TEST_F(RequestLayerTest, NothingHappensWithoutAUrl)
{
    auto probe = std::make_shared<ProbeCall>();
    // The probe is its own delegate here, so the missing URL is the one thing that can keep
    // connect() from sending.
    probe->setBaseDelegate(probe.get());
    probe->connect();
    EXPECT_EQ(probe->request(), nullptr);
    EXPECT_FALSE(probe->hasCallsInFlight());
}

TEST_F(RequestLayerTest, AFailedLoginFailsTheCallWithoutCode)
{
    // The error is limited to the login path: the call itself still reaches the server, is refused
    // for want of a session, and only then runs into the failing login.
    server().switches().setServerError(true, loginPath);
    auto recorder = std::make_shared<Recorder>();
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(recorder);
    call->getMainCategory();
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("getMainCategoryFailed"));
    EXPECT_EQ(server().log().count(loginPath), 1u);
    // Sent once, because the resend follows only a login that finished.
    EXPECT_EQ(server().log().count(categories), 1u);
    EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), std::nullopt);
}

TEST_F(RequestLayerTest, ALoginThatTimesOutFailsTheCallWithoutCode)
{
    // The server answers three seconds after the login has given up, so it is the time-out that
    // ends the login and not a reply.
    server().switches().setDelay(DefaultLoginInterface::TimeOutSeconds + 3.0, loginPath);
    auto recorder = std::make_shared<Recorder>();
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(recorder);
    call->getMainCategory();
    // The limit has to stay above the login's own time-out, or the wait would end before the
    // failure is reported.
    ASSERT_TRUE(waitForCalls(*recorder, 1, 30.0));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("getMainCategoryFailed"));
    EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), std::nullopt);
}

TEST_F(RequestLayerTest, ACallTheServerHoldsBackFailsAfterTheCatalogueTimeOut)
{
    // A live session keeps a login out of the measurement, so that the time waited is that of the
    // catalogue call alone.
    logIn();
    server().switches().setDelay(BaseInteerface::TimeOutSeconds + 10.0, categories);
    auto recorder = std::make_shared<Recorder>();
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(recorder);
    auto sent = std::chrono::steady_clock::now();
    call->getMainCategory();
    ASSERT_EQ(call->request()->timeOutSeconds(), BaseInteerface::TimeOutSeconds);
    // The wait ends 8 seconds after the time-out but the server's answer is held for 10, so a late
    // answer cannot pass for the failure expected here.
    ASSERT_TRUE(waitForCalls(*recorder, 1, BaseInteerface::TimeOutSeconds + 8.0));
    std::chrono::duration<double> waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(recorder->calls[0], servicetest::failure("getMainCategoryFailed"));
    // Not some shorter time-out: the call waited the whole time.
    EXPECT_GE(waited.count(), BaseInteerface::TimeOutSeconds - 0.5);
    // A time-out ends the call; it is not sent a second time.
    EXPECT_EQ(server().log().count(categories), 1u);
}

TEST_F(RequestLayerTest, AServerThatKeepsAnswering102EndsTheCallAfterTheLastLogin)
{
    // Every session is already gone when the resent call arrives.
    server().switches().setSessionLifetime(1e-9);
    auto recorder = std::make_shared<Recorder>();
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(recorder);
    call->getMainCategory();
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(recorder->calls[0], servicetest::failure("getMainCategoryFailed"));
    // The first send comes before any login and each login is followed by one resend. A limit of
    // 2, for example, would give 2 logins and 3 sends, hence the + 1 below.
    EXPECT_EQ(server().log().count(loginPath), size_t(BaseInteerface::MaxLoginsPerCall));
    EXPECT_EQ(server().log().count(categories), size_t(BaseInteerface::MaxLoginsPerCall + 1));
    EXPECT_FALSE(call->hasCallsInFlight());
}

TEST_F(RequestLayerTest, ASecondConnectLeavesTheFirstRunning)
{
    logIn();
    auto probe = std::make_shared<ProbeCall>();
    probe->call(categories);
    probe->call(categories);
    // Two answers on one object show that the second connect neither cancels nor replaces the
    // first request.
    ASSERT_TRUE(runUntil([&] { return probe->answers.size() == 2; }));
    EXPECT_FALSE(probe->answers[0].failed);
    EXPECT_FALSE(probe->answers[1].failed);
}

// Holds the scripted server's answers until the test lets them go.
class Gate {
public:
    // Runs on a server thread, notes the path and blocks there until open(). The gate does not
    // close again, so a request that comes after open() passes straight through.
    void pass(const std::string& path)
    {
        // A unique_lock, because wait() has to release the mutex while it blocks; otherwise
        // arrived(), open() and a second request could not get in.
        std::unique_lock guard(lock_);
        arrived_.push_back(path);
        changed_.notify_all();
        platform::RunLoop::main().post([] {});  // the test waits on the main loop
        // The predicate covers both a wake-up without cause and an open() that came before this
        // request.
        changed_.wait(guard, [this] { return open_; });
    }
    void open()
    {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Counts by path, so that a test can wait for the login and the call separately.
    size_t arrived(const std::string& path)
    {
        std::lock_guard guard(lock_);
        return size_t(std::count(arrived_.begin(), arrived_.end(), path));
    }
    ~Gate() { open(); }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> arrived_;
    bool open_ = false;
};

TEST_F(RequestLayerTest, DestroyingACallMidFlightSendsNothingMore)
{
    // Declared before the server and so destroyed after it, since the script refers to both the
    // gate and the counter.
    Gate gate;
    std::atomic<int> answered {0};
    ScriptedServer scripted([&](const ScriptedServer::Received& request) {
        gate.pass(request.path);
        // Counted after the gate, so the number stays at zero while the answers are held back.
        ++answered;
        return ScriptedServer::Answer {{{"result", "success"}}, "[]"};
    });
    useBaseUrl(scripted.baseUrl());
    MySingleton::sharedSingleton().setSessionId("s");
    {
        auto gone = std::make_shared<Recorder>();
        auto call = std::make_shared<MainCategoryInterface>();
        call->setDelegate(gone);
        call->getMainCategory();
        call->getMainCategory();  // two requests in flight on one object
        // Both requests must have reached the server before the scope ends, or the call could be
        // destroyed with nothing in flight and the test would prove nothing.
        ASSERT_TRUE(runUntil([&] { return gate.arrived(categories) == 2; }));
    }  // the call and its delegate go while both answers are held back
    gate.open();
    ASSERT_TRUE(runUntil([&] { return answered == 2; }));

    // A later call on the same server still works, and nothing else arrives.
    auto recorder = std::make_shared<Recorder>();
    auto later = std::make_shared<MainCategoryInterface>();
    later->setDelegate(recorder);
    later->getMainCategory();
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    // Gives a stray second message time to show up before the records are counted.
    platform::RunLoop::main().runFor(0.2);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(RequestLayerTest, DestroyingACallDuringItsLoginCancelsTheLogin)
{
    Gate gate;
    std::atomic<int> loginsAnswered {0};
    // Everything but the login is answered with error code 102, which sends the call into its
    // login at once.
    ScriptedServer scripted([&](const ScriptedServer::Received& request) {
        if (request.path != loginPath)
            return ScriptedServer::Answer {{{"result", "failure"}, {"error-code", "102"}}, ""};
        gate.pass(request.path);
        ++loginsAnswered;
        return ScriptedServer::Answer {{{"result", "success"}, {"phpsessid", "fresh"}}, ""};
    });
    useBaseUrl(scripted.baseUrl());
    {
        auto gone = std::make_shared<Recorder>();
        auto call = std::make_shared<MainCategoryInterface>();
        call->setDelegate(gone);
        call->getMainCategory();
        ASSERT_TRUE(runUntil([&] { return gate.arrived(loginPath) == 1; }));
        // During the login the call holds the login object and no request of its own; a new
        // request is made only for the resend.
        EXPECT_NE(call->login(), nullptr);
        EXPECT_EQ(call->request(), nullptr);
    }
    gate.open();
    ASSERT_TRUE(runUntil([&] { return loginsAnswered == 1; }));
    // The counter rises before the reply leaves the server, so the loop runs on for a moment to
    // let that reply arrive if anyone still listened for it.
    platform::RunLoop::main().runFor(0.3);
    // Had the login lived on, its answer would have set the session id and
    // sent the call again.
    EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), std::nullopt);
    EXPECT_EQ(scripted.paths(), (std::vector<std::string> {categories, loginPath}));
}

// The callback lets go of the test's own pointer to the call while the call is still delivering
// its answer. Code that runs after a delegate message must therefore not count on the delegate's
// side keeping the call alive.
TEST_F(RequestLayerTest, AScreenMayDropItsCallInsideTheCallback)
{
    logIn();
    auto recorder = std::make_shared<Recorder>();
    auto call = std::make_shared<MainCategoryInterface>();
    call->setDelegate(recorder);
    recorder->onCall = [&](const nlohmann::json&) { call.reset(); };
    call->getMainCategory();
    ASSERT_TRUE(waitForCalls(*recorder, 1));
    EXPECT_EQ(call, nullptr);
    EXPECT_EQ(recorder->calls[0]["op"], "getMainCategorySuccessed");
}

TEST_F(RequestLayerTest, NoServerFailsTheCallWithoutCode)
{
    // Copied first, because the server that gives the URL is destroyed on the next line.
    std::string base = server().baseUrl();
    server_.reset();  // nothing listens there any more
    useBaseUrl(base);
    MySingleton::sharedSingleton().setSessionId("s");
    auto probe = std::make_shared<ProbeCall>();
    probe->call(categories);
    ASSERT_TRUE(runUntil([&] { return !probe->answers.empty(); }));
    EXPECT_TRUE(probe->answers[0].failed);
    // No reply means no error-code header, and the delegate gets nullopt in its place.
    EXPECT_EQ(probe->answers[0].errorCode, std::nullopt);
}

// Reply headers the sample server never sends: when does a call log in again?
TEST_F(RequestLayerTest, WhichRepliesStartALogin)
{
    struct Case {
        platform::HeaderMap first;  // the first answer to the call
        bool logsIn;
    };
    const Case cases[] = {
        {{{"result", "failure"}, {"error-code", "102"}}, true},
        {{{"error-code", "102"}}, true},
        {{{"result", "Success"}, {"error-code", "102"}}, true},
        {{{"result", "success"}, {"error-code", "102"}}, false},
        {{{"result", "failure"}, {"error-code", "0102"}}, false},
        {{{"result", "failure"}, {"error-code", "1020"}}, false},
        {{{"result", "failure"}, {"error-code", "103"}}, false},
        {{{"result", "failure"}}, false},
        // The names in any letter case, as a proxy may write them.
        {{{"result", "failure"}, {"Error-Code", "102"}}, true},
        {{{"RESULT", "failure"}, {"ERROR-CODE", "102"}}, true},
        {{{"Result", "success"}, {"Error-Code", "102"}}, false},
    };
    for (const auto& c : cases) {
        // Counts only requests other than logins, so the first answer to the call is the one under
        // test and a resent call gets a plain success.
        std::atomic<int> calls {0};
        ScriptedServer scripted([&](const ScriptedServer::Received& request) {
            if (request.path == loginPath)
                return ScriptedServer::Answer {{{"result", "success"}, {"phpsessid", "fresh"}}, ""};
            if (calls++ == 0)
                return ScriptedServer::Answer {c.first, "[]"};
            return ScriptedServer::Answer {{{"result", "success"}}, "[]"};
        });
        useBaseUrl(scripted.baseUrl());
        // A login would replace this id with fresh, so the id left at the end shows whether one
        // took place.
        MySingleton::sharedSingleton().setSessionId("old");

        auto probe = std::make_shared<ProbeCall>();
        probe->call(categories);
        ASSERT_TRUE(runUntil([&] { return !probe->answers.empty(); }));
        // Lets a message that is already queued come through, so that a second answer would be
        // counted below.
        platform::RunLoop::main().runPending();

        std::string what = nlohmann::json(c.first).dump();
        ASSERT_EQ(probe->answers.size(), 1u) << what;
        auto paths = scripted.paths();
        if (c.logsIn) {
            EXPECT_EQ(paths, (std::vector<std::string> {categories, loginPath, categories})) << what;
            EXPECT_EQ(scripted.received().back().target, std::string(categories) + "?phpsessid=fresh") << what;
            EXPECT_EQ(probe->answers[0].headers["result"], "success") << what;
            // The headers belong to the second reply alone; nothing of the refused one is mixed
            // in.
            EXPECT_EQ(probe->answers[0].headers.count("error-code"), 0u) << what;
        } else {
            EXPECT_EQ(paths, (std::vector<std::string> {categories})) << what;
            // Without a login the first reply goes to the delegate with its headers unchanged,
            // even when it carries an error code.
            for (const auto& [name, value] : c.first)
                EXPECT_EQ(probe->answers[0].headers[name], value) << what;
            EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), "old") << what;
        }
    }
}

// Keeps the answers as words in a list, so that one comparison shows both which answer came and
// that it came once.
class LoginRecorder : public DefaultLoginInterfaceDelegate {
public:
    std::vector<std::string> answers;
    void loginDidFinished() override { answers.push_back("finished"); }
    void loginDidFailed() override { answers.push_back("failed"); }
};

// Only a result of exactly success finishes a login, and only a finished login touches the session
// id.
TEST_F(RequestLayerTest, LoginAnswers)
{
    struct Case {
        ScriptedServer::Answer answer;
        std::string told;
        std::optional<std::string> session;  // afterwards, starting from "old"
    };
    // A finished login takes over phpsessid as it stands, such as "Ab-9 x" with its space, and
    // without that header it clears the id, so "old" becomes nullopt. A failed login ignores a
    // phpsessid sent along with it and leaves "old" in place.
    const Case cases[] = {
        {{{{"result", "success"}, {"phpsessid", "Ab-9 x"}}, ""}, "finished", "Ab-9 x"},
        {{{{"result", "success"}}, ""}, "finished", std::nullopt},
        {{{{"result", "failure"}, {"phpsessid", "new"}}, ""}, "failed", "old"},
        {{{{"phpsessid", "new"}}, ""}, "failed", "old"},
        {{{{"result", "Success"}, {"phpsessid", "new"}}, ""}, "failed", "old"},
        // The names in any letter case, as a proxy may write them.
        {{{{"Result", "success"}, {"phpsessid", "new"}}, ""}, "finished", "new"},
        {{{{"result", "success"}, {"PHPSESSID", "new"}}, ""}, "finished", "new"},
        {{{}, "", 500}, "failed", "old"},
    };
    for (const auto& c : cases) {
        // A new server for each case starts with an empty log, so exactly one request is expected
        // below.
        ScriptedServer scripted([&](const ScriptedServer::Received&) { return c.answer; });
        useBaseUrl(scripted.baseUrl());
        MySingleton::sharedSingleton().setSessionId("old");

        auto recorder = std::make_shared<LoginRecorder>();
        auto login = std::make_shared<DefaultLoginInterface>();
        login->setDelegate(recorder);
        login->doLogin();
        ASSERT_TRUE(runUntil([&] { return !recorder->answers.empty(); }));

        std::string what = nlohmann::json(c.answer.headers).dump();
        EXPECT_EQ(recorder->answers, std::vector<std::string> {c.told}) << what;
        EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), c.session) << what;
        auto received = scripted.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].target, loginPath);
        EXPECT_EQ(received[0].headers.count("mac"), 1u);
    }
}

// doLogin() does not stop at a session that already exists: it asks the server again, and the new
// id takes the place of the earlier one.
TEST_F(RequestLayerTest, ALaterLoginReplacesTheSession)
{
    auto recorder = std::make_shared<LoginRecorder>();
    auto first = std::make_shared<DefaultLoginInterface>();
    first->setDelegate(recorder);
    first->doLogin();
    ASSERT_TRUE(runUntil([&] { return recorder->answers.size() == 1; }));
    auto session = MySingleton::sharedSingleton().sessionId();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(server().log().last(loginPath)->header("mac"), DeviceUtil::getMacAddress());

    auto second = std::make_shared<DefaultLoginInterface>();
    second->setDelegate(recorder);
    second->doLogin();
    ASSERT_TRUE(runUntil([&] { return recorder->answers.size() == 2; }));
    EXPECT_NE(MySingleton::sharedSingleton().sessionId(), session);
    EXPECT_EQ(recorder->answers, (std::vector<std::string> {"finished", "finished"}));
}

}  // namespace
