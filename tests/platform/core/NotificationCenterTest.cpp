/*
 * Checks how notifications reach observers: filtering by name and posting object, the life of a
 * subscription, changes made during a post, and the thread of delivery. Each test registers
 * closures that record what they hear, posts, and compares the record.
 */
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <optional>
#include <thread>

using namespace platform;

namespace {

class NotificationCenterTest : public testsupport::PlatformTest {
protected:
    NotificationCenter center;  // a private centre: no leftovers between tests
};

TEST_F(NotificationCenterTest, ObserversFilterByObjectAndReceiveUserInfo)
{
    // Only the addresses of these two matter; they stand for two different posting objects.
    int poster = 0, otherPoster = 0;
    std::vector<std::string> heard;
    auto any = center.addObserver("downloadStart", [&](const Notification& n) {
        // The lookup gives a null pointer when the key is absent, so the second post, which has no
        // user info, is recorded as "any:-".
        auto* model = n.value<std::string>("MagezineSaveModel");
        heard.push_back("any:" + (model ? *model : std::string("-")));
    });
    auto mine = center.addObserver("downloadStart", &poster, [&](const Notification&) { heard.push_back("mine"); });
    auto unrelated = center.addObserver("stopDownLoad", [&](const Notification&) { heard.push_back("stop"); });

    center.post("downloadStart", &poster, {{"MagezineSaveModel", std::string("issue 7")}});
    center.post("downloadStart", &otherPoster);
    // The first post reaches both matching observers in the order they were added; the second
    // comes from another object and reaches only the one without an object filter.
    EXPECT_EQ(heard, (std::vector<std::string>{"any:issue 7", "mine", "any:-"}));
}

TEST_F(NotificationCenterTest, ObservationEndsWithItsSubscription)
{
    int calls = 0;
    {
        auto subscription = center.addObserver("updateBookShel", [&](const Notification&) { ++calls; });
        center.post("updateBookShel");
    }
    center.post("updateBookShel");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("updateBookShel"), 0u);
}

TEST_F(NotificationCenterTest, ObserverMayEndItselfOrAnotherDuringAPost)
{
    std::vector<std::string> heard;
    // Optionals let a callback end a subscription by resetting it while the post is still under
    // way.
    std::optional<Subscription> first, second, third;
    first = center.addObserver("n", [&](const Notification&) {
        heard.push_back("first");
        first.reset();   // itself: its closure stays alive until it returns
        third.reset();   // a later one: it must not be called
    });
    second = center.addObserver("n", [&](const Notification&) { heard.push_back("second"); });
    third = center.addObserver("n", [&](const Notification&) { heard.push_back("third"); });
    center.post("n");
    center.post("n");
    // The first post gives "first" and "second", as third was ended before its turn; the second
    // post finds only second left.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(NotificationCenterTest, DeliveryIsSynchronousOnThePostingThread)
{
    std::thread::id heardOn;
    auto subscription = center.addObserver("n", [&](const Notification&) { heardOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.post("n");
    }).join();
    // Both ids are written on the worker; the join above makes them visible here.
    EXPECT_EQ(heardOn, poster);
}

}  // namespace
