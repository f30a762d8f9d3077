// Share: from an article, the share control opens the sign-in dialog of the
// microblog service (the fake one on loopback); it is filled in by touches
// and typing; once signed in, sharing again opens the compose panel, which
// posts the text naming the issue with its cover, and the service has them.
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/web/CookieStore.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/PicPageStackViewController.h"
#include "reader/TWebView.h"
#include "share/MBAuthorize.h"
#include "share/MBAuthorizeWebView.h"
#include "share/MBEngine.h"
#include "share/MBSendView.h"
#include "share/MicroblogAdapter.h"
#include "store/MagezineSaveModel.h"
#include "storefront/CustomButton.h"
#include "storefront/MagezineDetailViewController.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/share/ShareTestSupport.h"
#include "tests/support/FakeMicroblogService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace journey {
namespace {

using platform::Point;

constexpr double kPagesMiddleY = 60 + 210;
// A point on an article's text, clear of its bars.
constexpr Point kOnTheText{160, 20 + 90};
constexpr const char* kUploadPath = "/2/statuses/upload.json";

class ShareJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        service_ = std::make_unique<testsupport::FakeMicroblogService>();
        platform::CookieStore::shared().clear();
    }
    void TearDown() override
    {
        // A post still out is answered before the service goes.
        if (auto article = article_.lock())
            if (auto adapter = article->microblogShareView())
                waitFor([&] { return !adapter->sendView() || !adapter->sendView()->isSending(); });
        JourneyTest::TearDown();
        platform::CookieStore::shared().clear();
        service_.reset();
    }

    static bool alertShown(const std::string& message)
    {
        auto alerts = platform::AlertView::visibleAlerts();
        return std::any_of(alerts.begin(), alerts.end(), [&](auto& alert) { return alert->message() == message; });
    }
    bool waitForAlert(const std::string& message)
    {
        bool shown = waitFor([&] { return alertShown(message); });
        advance(platform::AlertView::kFadeDuration);
        return shown;
    }
    void showBars(ArticleDetailViewController& article)
    {
        if (!article.isShow())
            touch(kOnTheText);
        advance(0.5);
        ASSERT_TRUE(article.isShow());
    }

    std::unique_ptr<testsupport::FakeMicroblogService> service_;
    std::weak_ptr<ArticleDetailViewController> article_;
};

TEST_F(ShareJourney, Share)
{
    startAndWait();

    // An issue downloaded from its detail, read from the same button, a page on from its cover.
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    const unsigned sid = detail->magId();
    downloadAndWait(*detail);
    touch(*detail->downReadButton());
    advance(0.5);
    auto stack = top<PicPageStackViewController>();
    ASSERT_TRUE(stack);
    swipe({290, kPagesMiddleY}, {30, kPagesMiddleY}, 0.2);
    touch({160, kPagesMiddleY});
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    article_ = article;
    ASSERT_TRUE(waitFor([&] {
        auto web = article->currentWebView();
        return web && web->document() && !web->isLoading() && article->hasReadPictures();
    }));

    // Not signed in: the share control opens the service's sign-in page over the window.
    showBars(*article);
    touch(*article->shareBtn());
    auto adapter = article->microblogShareView();
    ASSERT_TRUE(adapter);
    auto engine = adapter->microblogEngine();
    ASSERT_TRUE(engine && engine->authorize());
    auto dialog = engine->authorize()->webView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->superview(), &window());
    sharetest::SignInPage page(*dialog, input());
    ASSERT_TRUE(page.waitForSignInPage());
    advance(0.5);
    shot("sign-in");

    // Filled in by touches and typing; signed in, the dialog goes.
    page.fillInAndPress("reader", "pelora", "#ok");
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SignedInMessage));
    advance(0.5);
    EXPECT_NE(dialog->superview(), &window());
    EXPECT_TRUE(platform::CredentialStore::shared().item(MBEngine::AccessTokenKey));
    shot("signed-in");
    ASSERT_TRUE(input().tapAlertButton(0));
    advance(0.5);

    // Shared again: the compose panel holds the text naming the issue and its cover.
    showBars(*article);
    touch(*article->shareBtn());
    auto panel = adapter->sendView();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->superview(), &window());
    advance(0.5);
    const std::string text = panel->contentTextView()->text();
    const auto issueName = shelfRow(sid)->name;
    ASSERT_TRUE(issueName);
    EXPECT_NE(text.find(*issueName), std::string::npos) << text;
    ASSERT_TRUE(panel->contentImage());
    shot("compose");

    // Posted: the service has the text and the cover.
    touch(*panel->sendButton());
    ASSERT_TRUE(waitForAlert(MicroblogAdapter::SentMessage));
    EXPECT_NE(panel->superview(), &window());
    shot("sent");
    auto upload = service_->record().last(kUploadPath);
    ASSERT_TRUE(upload) << "no picture post reached the service";
    EXPECT_EQ(upload->method, "POST");
    auto statuses = service_->server().statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].text, text);
    EXPECT_EQ(statuses[0].uid, testsupport::FakeMicroblogService::userID());
    ASSERT_TRUE(statuses[0].picture);
    auto posted = platform::Image::fromData(*statuses[0].picture);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->size(), panel->contentImage()->size());
    ASSERT_TRUE(input().tapAlertButton(0));
    advance(0.5);
}

}  // namespace
}  // namespace journey
