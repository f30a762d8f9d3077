#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "service/InterfaceCache.h"
#include "storefront/ApplicationView.h"
#include "storefront/MagazinePopularView.h"
#include "storefront/NewPubsViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Offline, the ranking, the new issues and the apps are answered from the
// replies stored when they were last read; even then the answer comes after
// the screen has set itself up, never inside its call.
class ListScreensOfflineTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The process's one cache keeps the folder of the first test that used
        // it; this test's replies go into its own sandbox.
        InterfaceCache::sharedCache()->setStoragePath(
            platform::files::join(platform::Sandbox::cachesDirectory(), "ResponseCache"));
    }
};

TEST_F(ListScreensOfflineTest, StoredAnswersArriveAfterTheScreensHaveSetThemselvesUp)
{
    launch();
    auto& main = *navigation().viewControllers().front();
    auto ranking = [] { return platform::View::create<MagazinePopularView>({0, 0, 320, 416}); };
    auto newPubs = [] {
        auto screen = platform::ViewController::create<NewPubsViewController>("NewPubsViewController");
        screen->view();
        return screen;
    };
    auto apps = [&] { return platform::InterfaceFile::load(ApplicationView::InterfaceName, &main).first<ApplicationView>(); };

    // Read once online, so that the replies are stored.
    {
        auto table = ranking();
        auto screen = newPubs();
        auto page = apps();
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] {
            return !table->myArray().empty() && !screen->arrayTotal().empty() && !page->myArray().empty();
        }));
        // Replies are stored off the main thread, after they are answered.
        auto& cache = *InterfaceCache::sharedCache();
        const std::string urls[] = {table->magazineDownloadPopularRequest()->requestUrl(),
            screen->newPubsInterface()->requestUrl(), page->appRecommendRequest()->requestUrl()};
        ASSERT_TRUE(waitFor([&] {
            for (const auto& url : urls)
                if (!cache.cachedResponseDataForURL(url))
                    return false;
            return true;
        }));
    }

    platform::Settings::shared().set("reachability", "offline");
    server_->log().clear();
    auto table = ranking();
    auto screen = newPubs();
    auto page = apps();
    ASSERT_TRUE(page);
    EXPECT_TRUE(table->myArray().empty());
    EXPECT_TRUE(screen->arrayTotal().empty());
    EXPECT_TRUE(page->myArray().empty());
    EXPECT_TRUE(page->isRequestingPage());
    ASSERT_TRUE(waitFor([&] {
        return table->myArray().size() == 10 && screen->arrayTotal().size() == 6 && page->myArray().size() == 6;
    }));
    EXPECT_EQ(screen->headViewArray().size(), 6u);
    EXPECT_FALSE(page->isRequestingPage());
    EXPECT_EQ(server_->log().count("/pelorareader/magazine2/"), 0u);
    EXPECT_EQ(server_->log().count("/software/"), 0u);
}

}  // namespace
