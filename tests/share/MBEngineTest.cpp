/*
 * Checks how the engine keeps a sign-in and uses it for its calls. A test puts values into the
 * credential store or the user defaults, makes an engine, which reads them while it is built, and
 * then looks at the engine, at the stores or at the files on disk. Calls go to a fake service
 * whose record shows what was sent, and the engine answers through the recorder or a callback.
 * Time is virtual, so expiry can be set relative to the current clock.
 */
#include "share/MBEngine.h"

#include "platform/core/Clock.h"
#include "platform/core/CredentialStore.h"
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/FakeMicroblogService.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace sharetest;
using microblog::Fault;
using testsupport::FakeMicroblogService;

namespace {

// Needs no window or page: the sign-in is written straight into the store instead of going through
// the dialog.
class MBEngineTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        clock_ = useVirtualTime();
    }

    // The engine takes the stored sign-in as it is built, so whatever it should find has to be
    // stored before this call.
    std::shared_ptr<MBEngine> makeEngine()
    {
        auto engine = std::make_shared<MBEngine>(FakeMicroblogService::AppKey, FakeMicroblogService::AppSecret);
        engine->setDelegate(recorder_);
        return engine;
    }

    // A sign-in stored as a successful one leaves it.
    void storeSignIn(const std::string& token, double expireTime)
    {
        auto& store = platform::CredentialStore::shared();
        store.setItem(MBEngine::UserIDKey, FakeMicroblogService::userID());
        store.setItem(MBEngine::AccessTokenKey, token);
        char text[64];
        // %lf writes six decimals. Doubles near 1.7e9 lie about 2.4e-7 apart, closer than a
        // microsecond, so 1712345678.123456 comes back with the same six digits.
        std::snprintf(text, sizeof text, "%lf", expireTime);
        store.setItem(MBEngine::ExpireTimeKey, text);
    }

    // The user defaults as they are on disk.
    static platform::PlistValue userDefaultsOnDisk()
    {
        // Reads the file and not the defaults in memory, so a removal that was never written out
        // is noticed. A file that is missing or cannot be parsed gives an empty value, in which no
        // key is found; the isSunOrMoon checks show that a file was really read.
        auto bytes = platform::files::readFile(platform::UserDefaults::path());
        if (!bytes)
            return {};
        return platform::parsePropertyList(*bytes).value_or(platform::PlistValue());
    }

    bool waitForEvents(size_t count)
    {
        // Returns at the given count or above it, so tests compare the whole list afterwards to
        // catch an event too many.
        return runUntil([&] { return recorder_->events.size() >= count; });
    }

    std::shared_ptr<platform::ManualClock> clock_;
    std::shared_ptr<EngineRecorder> recorder_ = std::make_shared<EngineRecorder>();
};

TEST_F(MBEngineTest, TheSignInIsStoredAndReadBackToTheMicrosecond)
{
    auto engine = makeEngine();
    EXPECT_FALSE(engine->isLoggedIn());
    EXPECT_EQ(engine->expireTime(), 0);

    // The run passed in is made on the spot and is not the one the engine started. Without that
    // check any run, even one long replaced, could sign the user in.
    engine->authorizeDidSucceedWithAccessToken(*std::make_shared<MBAuthorize>("k", "s"), "ignored", "1", 1);
    EXPECT_FALSE(engine->isLoggedIn());  // not its own run: nothing taken

    storeSignIn("2.00abc", 1712345678.123456);
    auto second = makeEngine();
    EXPECT_EQ(second->userID(), FakeMicroblogService::userID());
    EXPECT_EQ(second->accessToken(), "2.00abc");
    EXPECT_DOUBLE_EQ(second->expireTime(), 1712345678.123456);
    EXPECT_TRUE(second->isLoggedIn());
    // Saving what was just read must give the same text again, so the expiry does not drift when
    // it is loaded and stored over and over.
    EXPECT_TRUE(second->saveAuthorizeDataToKeychain());
    EXPECT_EQ(platform::CredentialStore::shared().item(MBEngine::ExpireTimeKey), "1712345678.123456");

    // Only the credential store holds it, readable by its owner alone.
    auto file = platform::files::readFile(platform::CredentialStore::path());
    ASSERT_TRUE(file);
    EXPECT_NE(file->find("2.00abc"), std::string::npos);
    // The search above proves that the token can be found where it belongs; here it must be
    // missing from the plain file.
    EXPECT_EQ(userDefaultsOnDisk().find(MBEngine::AccessTokenKey), nullptr);
}

TEST_F(MBEngineTest, AnOldPlainSignInMovesIntoTheCredentialStore)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(MBEngine::UserIDKey, "42");
    defaults.setString(MBEngine::AccessTokenKey, "2.00plain");
    // In the user defaults the expiry is a number, while the credential store keeps text, so the
    // move has to convert it: 1712345678.5 becomes "1712345678.500000".
    defaults.setNumber(MBEngine::ExpireTimeKey, 1712345678.5);
    defaults.setString("isSunOrMoon", "YES");

    // Building the engine is what sets off the move; no other call is needed.
    auto engine = makeEngine();
    EXPECT_EQ(engine->userID(), "42");
    EXPECT_EQ(engine->accessToken(), "2.00plain");
    EXPECT_DOUBLE_EQ(engine->expireTime(), 1712345678.5);

    auto& store = platform::CredentialStore::shared();
    EXPECT_EQ(store.item(MBEngine::UserIDKey), "42");
    EXPECT_EQ(store.item(MBEngine::AccessTokenKey), "2.00plain");
    EXPECT_EQ(store.item(MBEngine::ExpireTimeKey), "1712345678.500000");
    // Gone from the plain file for good; what else it held stays.
    auto onDisk = userDefaultsOnDisk();
    for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
        EXPECT_EQ(onDisk.find(key), nullptr) << key;
    ASSERT_NE(onDisk.find("isSunOrMoon"), nullptr);
    // Looks through the raw bytes too, which would show the token even if it had been left under
    // another key.
    auto file = platform::files::readFile(platform::UserDefaults::path());
    EXPECT_EQ(file.value_or("").find("2.00plain"), std::string::npos);
}

TEST_F(MBEngineTest, PlainCopiesBesideAStoredSignInAreRemovedUnread)
{
    storeSignIn("2.00secure", 2e9);
    // A different token from the stored one, so that the next check can tell which of the two was
    // read.
    platform::UserDefaults::standard().setString(MBEngine::AccessTokenKey, "2.00stale");
    auto engine = makeEngine();
    EXPECT_EQ(engine->accessToken(), "2.00secure");
    EXPECT_EQ(userDefaultsOnDisk().find(MBEngine::AccessTokenKey), nullptr);
}

TEST_F(MBEngineTest, SigningOutRemovesEveryStoredValue)
{
    storeSignIn("2.00abc", 2e9);
    auto& defaults = platform::UserDefaults::standard();
    // Name and picture address are kept in the user defaults, not in the credential store, so
    // signing out has to clean both places.
    defaults.setString(MBEngine::ScreenNameKey, "读书的猫");
    defaults.setString(MBEngine::ProfileImageURLKey, "http://127.0.0.1/avatar.png");
    defaults.setString("isSunOrMoon", "NO");

    auto engine = makeEngine();
    // Clears the engine's own fields as well as the stores; the checks that follow look at both.
    engine->deleteAuthorizeDataInKeychain();
    EXPECT_FALSE(engine->isLoggedIn());
    EXPECT_FALSE(engine->accessToken());
    EXPECT_FALSE(engine->userID());
    EXPECT_EQ(engine->expireTime(), 0);
    for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
        EXPECT_FALSE(platform::CredentialStore::shared().item(key)) << key;
    auto onDisk = userDefaultsOnDisk();
    EXPECT_EQ(onDisk.find(MBEngine::ScreenNameKey), nullptr);
    EXPECT_EQ(onDisk.find(MBEngine::ProfileImageURLKey), nullptr);
    EXPECT_NE(onDisk.find("isSunOrMoon"), nullptr);
    // A fresh engine reads the stores again and would bring back anything that was left there.
    EXPECT_FALSE(makeEngine()->isLoggedIn());
}

TEST_F(MBEngineTest, ACallNeedsASignInThatHasNotExpired)
{
    FakeMicroblogService service;
    double now = platform::currentClock().dateNow();
    // An expiry that is 0 or missing means there is no usable sign-in: "notAuthorized", and the
    // token stays stored. An expiry in the past means "expired", and the token is removed. So 0 is
    // not treated as a very old date, while 1.0 is.
    struct Case {
        const char* name;
        std::optional<std::string> token;
        // No value means that the item is not stored at all, which is a different row from a
        // stored 0.
        std::optional<double> expireTime;
        std::string told;
        bool storedAfter;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, "notAuthorized", false},
        {"expiry 0", "2.00abc", 0.0, "notAuthorized", true},
        {"no expiry item", "2.00abc", std::nullopt, "notAuthorized", true},
        {"expired a second ago", "2.00abc", now - 1, "expired", false},
        {"expired long ago", "2.00abc", 1.0, "expired", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& store = platform::CredentialStore::shared();
        // The expired rows remove the token themselves but others leave it, so all three items are
        // cleared before each row is set up.
        for (const char* key : {MBEngine::UserIDKey, MBEngine::AccessTokenKey, MBEngine::ExpireTimeKey})
            store.removeItem(key);
        if (c.token) {
            store.setItem(MBEngine::UserIDKey, FakeMicroblogService::userID());
            store.setItem(MBEngine::AccessTokenKey, *c.token);
        }
        if (c.expireTime)
            store.setItem(MBEngine::ExpireTimeKey, std::to_string(*c.expireTime));
        recorder_->events.clear();
        service.record().clear();

        auto engine = makeEngine();
        engine->sendMicroblogWithText("hello", nullptr);
        // Compared without waiting: the refusal is reported during the call itself.
        EXPECT_EQ(recorder_->events, std::vector<std::string>{c.told});
        EXPECT_FALSE(engine->request());
        EXPECT_EQ(store.item(MBEngine::AccessTokenKey).has_value(), c.storedAfter);
        // Gives a request that should not exist 0.05 s to reach the service before the count is
        // taken.
        runUntil([] { return false; }, 0.05);
        EXPECT_EQ(service.record().count(), 0u);
    }
}

TEST_F(MBEngineTest, AStatusWithoutAPictureIsAFormToTheStatusAddress)
{
    FakeMicroblogService service;
    // The token comes from the service, so that it is one the service accepts; the expiry an hour
    // ahead passes the engine's own check.
    std::string token = service.issueToken();
    storeSignIn(token, platform::currentClock().dateNow() + 3600);
    auto engine = makeEngine();
    engine->sendMicroblogWithText("今天读了《读者》", nullptr);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"succeeded"});
    auto sent = service.record().last("/2/statuses/update.json");
    ASSERT_TRUE(sent);
    // The service tells its API and upload addresses apart by this name, so a status sent to the
    // wrong one is noticed even if the path is right.
    EXPECT_EQ(sent->server, "api");
    EXPECT_EQ(sent->formNames(), (std::vector<std::string>{"status", "access_token"}));
    EXPECT_EQ(sent->formValue("status"), "今天读了《读者》");
    EXPECT_EQ(sent->formValue("access_token"), token);
    EXPECT_EQ(service.record().count("/2/statuses/upload.json"), 0u);

    // A missing text goes as the empty one (which the service refuses).
    recorder_->events.clear();
    engine->sendMicroblogWithText(std::nullopt, nullptr);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(service.record().last("/2/statuses/update.json")->formValue("status"), "");
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"failed"});
}

TEST_F(MBEngineTest, AStatusWithAPictureIsAMultipartUploadToTheUploadAddress)
{
    FakeMicroblogService service;
    std::string token = service.issueToken();
    storeSignIn(token, platform::currentClock().dateNow() + 3600);
    auto picture = testsupport::solidPicture(64, 48, 0x8c2620);
    auto engine = makeEngine();
    engine->sendMicroblogWithText("封面", picture);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"succeeded"});
    ASSERT_TRUE(recorder_->result);
    EXPECT_TRUE(recorder_->result->contains("original_pic"));
    auto statuses = service.server().statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].text, "封面");
    // The upload has to be the PNG encoding of the picture byte for byte, so a scaled or otherwise
    // re-encoded image fails.
    EXPECT_EQ(statuses[0].picture, platform::pngData(picture->surface()));
    EXPECT_EQ(service.record().count("/2/statuses/update.json"), 0u);
    EXPECT_EQ(service.record().last("/2/statuses/upload.json")->server, "upload");
}

TEST_F(MBEngineTest, ASecondPostCancelsTheFirstSilently)
{
    FakeMicroblogService service;
    service.faults().set(Fault::Slow);
    // Keeps the first post unanswered for 0.3 s, so it is still under way when the second one is
    // sent.
    service.faults().setDelay(0.3);
    storeSignIn(service.issueToken(), platform::currentClock().dateNow() + 3600);
    auto engine = makeEngine();
    engine->sendMicroblogWithText("first", nullptr);
    // Held so that the first request can be asked after the engine has replaced it.
    auto first = engine->request();
    engine->sendMicroblogWithText("second", nullptr);
    EXPECT_NE(engine->request(), first);
    EXPECT_FALSE(first->isLoading());
    ASSERT_TRUE(waitForEvents(1));
    // Longer than the 0.3 s delay: a late answer to the first post would arrive in this time and
    // show up as a second event.
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"succeeded"});
    EXPECT_EQ((*recorder_->result)["text"], "second");
}

TEST_F(MBEngineTest, TheProfileArrivesLaterWithoutBlocking)
{
    FakeMicroblogService service;
    std::string token = service.issueToken();
    storeSignIn(token, platform::currentClock().dateNow() + 3600);
    auto engine = makeEngine();

    std::vector<std::optional<std::string>> answers;
    // The two arguments do not reach the service. The address checked further down carries the
    // token and user id of the stored sign-in.
    engine->getUserNameUsingUserID("unused", "unused", [&](const std::optional<std::string>& answer) {
        answers.push_back(answer);
    });
    EXPECT_TRUE(answers.empty());  // nothing waited for the answer
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    ASSERT_TRUE(answers[0]);
    auto profile = nlohmann::json::parse(*answers[0]);
    EXPECT_EQ(profile["screen_name"], "读书的猫");
    EXPECT_TRUE(profile["profile_image_url"].is_string());
    EXPECT_EQ(service.record().last("/2/users/show.json")->target,
        "/2/users/show.json?access_token=" + token + "&uid=" + FakeMicroblogService::userID());

    // A service error, and an engine gone before the answer.
    service.faults().set(Fault::ServerError, "/2/users/");
    // Emptied before each call, because the wait ends at the first entry and an old one would end
    // it at once.
    answers.clear();
    engine->getUserNameUsingUserID("", "", [&](const std::optional<std::string>& answer) { answers.push_back(answer); });
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    EXPECT_FALSE(answers[0]);

    service.faults().set(Fault::Slow);
    service.faults().setDelay(0.2);
    answers.clear();
    engine->getUserNameUsingUserID("", "", [&](const std::optional<std::string>& answer) { answers.push_back(answer); });
    // The answer is still held back for 0.2 s when the engine goes. The callback must then not run
    // at all, not even with an empty answer; the 0.5 s after it give it time to show.
    engine.reset();
    runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(answers.empty());
}

TEST_F(MBEngineTest, WithoutASignInTheProfileIsNone)
{
    auto engine = makeEngine();
    std::vector<std::optional<std::string>> answers;
    engine->getUserNameUsingUserID("", "", [&](const std::optional<std::string>& answer) { answers.push_back(answer); });
    // There is nothing to ask the service, yet the callback still does not run inside the call.
    // Callers can rely on it coming later in every case tested here.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    EXPECT_FALSE(answers[0]);
}

TEST_F(MBEngineTest, TheAddressesComeFromTheSettings)
{
    auto& settings = platform::Settings::shared();
    // The slash at the end is dropped, so that paths beginning with a slash can be added without
    // doubling it.
    settings.set("microblog_api_url", "https://api.example/");
    settings.set("microblog_upload_url", "https://upload.example");
    settings.set("microblog_authorize_url", "");
    settings.set("microblog_redirect_uri", "");
    EXPECT_EQ(MBEngine::apiURL(), "https://api.example");
    EXPECT_EQ(MBEngine::uploadURL(), "https://upload.example");
    EXPECT_EQ(MBEngine::authorizeURL(), "https://api.example/oauth2/authorize");
    EXPECT_EQ(MBEngine::configuredRedirectURI(), "http://");
    EXPECT_EQ(makeEngine()->redirectURI(), "http://");
    // Takes the place of the address built from the API one. The new value shows at the next call,
    // so the settings are read each time and not kept.
    settings.set("microblog_authorize_url", "https://sso.example/authorize");
    EXPECT_EQ(MBEngine::authorizeURL(), "https://sso.example/authorize");
}

}  // namespace
